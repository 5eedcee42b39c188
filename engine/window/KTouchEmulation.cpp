/*
 * Rewrites left-button mouse events in place as touch events, and plays mouse events back to the
 * callback for a touch event. The end of a touch is not played back at once: its point and a
 * countdown are stored, and updateTouchEmulation sends the button-up when the time has run out.
 * The functions share one set of file-level state, so a single touch is followed at a time.
 */
#include "KTouchEmulation.h"

#include <cstring>

namespace {
bool touchIsDown = false;
int32_t lastTouchX = -1, lastTouchY = -1;
int32_t pendingReleaseX = 0, pendingReleaseY = 0;
// Milliseconds until the stored button-up is sent; negative when none is pending.
int32_t releaseCountdown = -1;
// Clock value of the last press, or 0xFFFFFFFF when there is no press to pair a second one with.
uint32_t lastTapTime = 0xFFFFFFFFu;
uint32_t (*touchClock)() = nullptr;

void send(KEventCallback callback, int32_t type, int32_t x, int32_t y, int32_t button) {
  if (!callback)
    return;
  KEvent e;
  std::memset(&e, 0, sizeof(e));
  e.type = type;
  e.mouseX = x;
  e.mouseY = y;
  e.button = button;
  callback(&e);
}

void makeTouch(KEvent *event, int32_t phase, int32_t prevX, int32_t prevY) {
  event->type = K_EVENT_TOUCH;
  event->touchPhase = phase;
  event->touchField1 = 1;
  event->touchField2 = 0;
  event->touchField3 = 1;
  // The position has to be copied before the mouse fields are cleared below.
  event->touchX = event->mouseX;
  event->touchY = event->mouseY;
  event->previousTouchX = prevX;
  event->previousTouchY = prevY;
  event->mouseX = 0;
  event->mouseY = 0;
}
}  // namespace

void setTouchEmulationClock(uint32_t (*clock)()) { touchClock = clock; }

void resetTouchEmulation() {
  touchIsDown = false;
  lastTouchX = lastTouchY = -1;
  pendingReleaseX = pendingReleaseY = 0;
  releaseCountdown = -1;
  lastTapTime = 0xFFFFFFFFu;
}

void emulateTouchFromMouse(KEvent *event, KEventCallback callback) {
  switch (event->type) {
  case K_EVENT_MOUSEDOWN:
  case K_EVENT_DBLCLICK: {
    if (event->button != K_BUTTON_LEFT) {
      event->type = K_EVENT_NONE;
      return;
    }
    uint32_t now = touchClock ? touchClock() : 0;
    // A new press can come before the delayed button-up has gone out. It is sent now, so that the
    // callback sees it ahead of the next button-down.
    if (touchIsDown || releaseCountdown >= 0) {
      releaseCountdown = -1;
      touchIsDown = false;
      lastTouchX = lastTouchY = -1;
      send(callback, K_EVENT_MOUSEUP, pendingReleaseX, pendingReleaseY, K_BUTTON_LEFT);
      send(callback, K_EVENT_MOUSEMOVE, -1000, -1000, K_BUTTON_LEFT);
    }
    makeTouch(event, K_TOUCH_BEGAN, -1, -1);
    touchIsDown = true;
    lastTouchX = event->touchX;
    lastTouchY = event->touchY;
    if (lastTapTime != 0xFFFFFFFFu && (int32_t)(now - lastTapTime) < DOUBLE_TAP_MS) {
      if (callback) {
        KEvent tap;
        std::memset(&tap, 0, sizeof(tap));
        tap.type = K_EVENT_DBLTAP;
        tap.touchX = event->touchX;
        tap.touchY = event->touchY;
        callback(&tap);
      }
      // A press that completed a double tap cannot start another. With presses at 1000, 1300 and
      // 1500 ms, the second is a double tap and the third begins a new pair.
      now = 0xFFFFFFFFu;
    }
    lastTapTime = now;
    return;
  }
  case K_EVENT_MOUSEMOVE:
    if (touchIsDown) {
      makeTouch(event, K_TOUCH_MOVED, lastTouchX, lastTouchY);
      lastTouchX = event->touchX;
      lastTouchY = event->touchY;
    } else {
      event->type = K_EVENT_NONE;
    }
    return;
  case K_EVENT_MOUSEUP:
  case K_EVENT_DEACTIVATED:
    // Losing activation ends a touch too, because the button-up may then go to another window.
    // Without a touch the deactivation passes through unchanged.
    if (touchIsDown &&
        (event->type == K_EVENT_DEACTIVATED || event->button == K_BUTTON_LEFT)) {
      makeTouch(event, K_TOUCH_ENDED, lastTouchX, lastTouchY);
      touchIsDown = false;
      lastTouchX = lastTouchY = -1;
    } else if (event->type == K_EVENT_MOUSEUP) {
      event->type = K_EVENT_NONE;
    }
    return;
  default:
    return;
  }
}

void emulateMouseFromTouch(KEvent *event, KEventCallback callback) {
  if (!callback)
    return;
  if (event->type == K_EVENT_TOUCH) {
    switch (event->touchPhase) {
    case K_TOUCH_BEGAN:
      send(callback, K_EVENT_MOUSEDOWN, event->touchX, event->touchY, K_BUTTON_LEFT);
      send(callback, K_EVENT_MOUSEMOVE, event->touchX, event->touchY, 0);
      break;
    case K_TOUCH_MOVED:
      send(callback, K_EVENT_MOUSEMOVE, event->touchX, event->touchY, 0);
      break;
    case K_TOUCH_ENDED:
      pendingReleaseX = event->touchX;
      pendingReleaseY = event->touchY;
      releaseCountdown = TOUCH_RELEASE_DELAY_MS;
      break;
    default:
      break;
    }
  } else if (event->type == K_EVENT_DBLTAP) {
    send(callback, K_EVENT_DBLCLICK, event->touchX, event->touchY, K_BUTTON_LEFT);
  }
}

void updateTouchEmulation(int32_t elapsedMs, KEventCallback callback) {
  if (releaseCountdown < 0)
    return;
  // With 20 ms pending and frames of 16 ms, the first call leaves 4 and the second sends the
  // release.
  if (releaseCountdown <= elapsedMs) {
    releaseCountdown = -1;
    if (callback) {
      send(callback, K_EVENT_MOUSEUP, pendingReleaseX, pendingReleaseY, K_BUTTON_LEFT);
      send(callback, K_EVENT_MOUSEMOVE, -1000, -1000, K_BUTTON_LEFT);
    }
  } else {
    releaseCountdown -= elapsedMs;
  }
}
