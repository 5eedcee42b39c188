/*
 * Turns window messages into KEvent records for the game's callback, then applies the window's own
 * handling. A message passes through up to three stages: the optional hook, which can suppress the
 * event; the callback, which can end processing by answering false; and a second switch for cursor
 * visibility, screen saver and quitting, before DefWindowProcW. The window object found through
 * the handle's user data carries the state shared between messages, such as mouseOutside and
 * quitRequested.
 */
#pragma once
// The game window procedure, one body for every back end: W is the back end's
// window class, whose fields the procedure reads.
#include <cstring>

#include <windows.h>

#include "KTouchEmulation.h"
#include "KWindowLinks.h"
#include "KWindowShared_win32.h"

namespace KWindowShared {

inline void freshEvent(KEvent *e) {
  std::memset(e, 0, sizeof(*e));
  e->keyCode = 100;  // K_KEY_NONE
}

template <class W>
LRESULT gameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  W *window = reinterpret_cast<W *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages can arrive before the user data is set, for instance while CreateWindowExW is still
  // running.
  if (!window)
    return DefWindowProcW(hwnd, message, wParam, lParam);

  // A hook that answers false skips only the event; the second switch below still runs.
  if (!window->messageHook || window->messageHook(hwnd, message, wParam, lParam)) {
    KEvent ev;
    freshEvent(&ev);
    switch (message) {
    case WM_MOUSEMOVE:
      ev.type = K_EVENT_MOUSEMOVE;
      break;
    case WM_LBUTTONDOWN: ev.type = K_EVENT_MOUSEDOWN; ev.button = K_BUTTON_LEFT; break;
    case WM_RBUTTONDOWN: ev.type = K_EVENT_MOUSEDOWN; ev.button = K_BUTTON_RIGHT; break;
    case WM_MBUTTONDOWN: ev.type = K_EVENT_MOUSEDOWN; ev.button = K_BUTTON_MIDDLE; break;
    case WM_LBUTTONUP: ev.type = K_EVENT_MOUSEUP; ev.button = K_BUTTON_LEFT; break;
    case WM_RBUTTONUP: ev.type = K_EVENT_MOUSEUP; ev.button = K_BUTTON_RIGHT; break;
    case WM_MBUTTONUP: ev.type = K_EVENT_MOUSEUP; ev.button = K_BUTTON_MIDDLE; break;
    case WM_LBUTTONDBLCLK: ev.type = K_EVENT_DBLCLICK; ev.button = K_BUTTON_LEFT; break;
    case WM_RBUTTONDBLCLK: ev.type = K_EVENT_DBLCLICK; ev.button = K_BUTTON_RIGHT; break;
    case WM_MBUTTONDBLCLK: ev.type = K_EVENT_DBLCLICK; ev.button = K_BUTTON_MIDDLE; break;
    case WM_MOUSEWHEEL:
      ev.type = K_EVENT_MOUSEWHEEL;
      // The signed wheel step is kept as 16 unsigned bits, so a step of -120 is stored as 65416.
      ev.wheelDelta = HIWORD(wParam);
      KWindowLinks::inputSetWheelDelta(ev.wheelDelta);
      break;
    case WM_ACTIVATE: {
      WORD state = LOWORD(wParam);
      if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        ev.type = K_EVENT_ACTIVATED;
        if (window->fullScreen) {
          ShowWindow(window->windowHandle, SW_SHOWNORMAL);
          SetFocus(window->windowHandle);
        } else if (KWindowLinks::inputIsSystemCursorHidden()) {
          hideSystemCursorFully();
        }
      } else if (state == WA_INACTIVE) {
        ev.type = K_EVENT_DEACTIVATED;
        // The clip is a system-wide setting, so it is released before another window takes over.
        ClipCursor(nullptr);
        if (!window->fullScreen) {
          if (KWindowLinks::inputIsSystemCursorHidden())
            showSystemCursorFully();
          window->skipNextWait = true;
        }
      }
      break;
    }
    case WM_CONTEXTMENU:
      ev.type = K_EVENT_CONTEXTMENU;
      break;
    case WM_KEYDOWN:
      ev.type = K_EVENT_KEYDOWN;
      ev.virtualKey = (uint32_t)wParam;
      ev.keyCode = KWindowLinks::inputTranslateVirtualKey((int)wParam);
      ev.keyByte = (uint8_t)((lParam >> 16) & 0xFF);
      break;
    case WM_KEYUP:
      ev.type = K_EVENT_KEYUP;
      ev.keyCode = KWindowLinks::inputTranslateVirtualKey((int)wParam);
      ev.virtualKey = (uint32_t)wParam;
      ev.keyByte = (uint8_t)(wParam & 0xFF);
      break;
    case WM_CHAR:
      // A code below 256 produces two events, K_EVENT_CHAR and then K_EVENT_WIDECHAR. The first
      // goes out directly: its answer is ignored, and it carries no message or mouse position.
      if (wParam < 256 && window->eventCallback) {
        KEvent charEv;
        freshEvent(&charEv);
        charEv.type = K_EVENT_CHAR;
        charEv.keyByte = (uint8_t)wParam;
        window->eventCallback(&charEv);
      }
      ev.type = K_EVENT_WIDECHAR;
      ev.charCode = (uint32_t)wParam;
      break;
    default:
      break;
    }
    ev.message = message;
    ev.mouseX = KWindowLinks::inputGetCursorX();
    ev.mouseY = KWindowLinks::inputGetCursorY();
    ev.lParam = (uint32_t)lParam;

    if (KEventCallback callback = window->eventCallback) {
      if (window->touchEmulation) {
        // Runs before the callback because it may turn ev into a touch event, which the next test
        // looks for.
        emulateTouchFromMouse(&ev, callback);
        if (ev.type == K_EVENT_TOUCH)
          KWindowLinks::inputSetTouchFromGame(hwnd, ev.touchX, ev.touchY, ev.touchPhase);
      }
      // Windows sends the double-click message in place of the second button-down, so a matching
      // press is delivered first.
      if (ev.type == K_EVENT_DBLCLICK) {
        KEvent downEv = ev;
        downEv.type = K_EVENT_MOUSEDOWN;
        callback(&downEv);
      }
      if (ev.type != K_EVENT_NONE) {
        // Answering false also skips the second switch and DefWindowProcW. WM_CLOSE and WM_DESTROY
        // carry no event type, so the callback cannot hold back quitting.
        if (!callback(&ev))
          return 0;
        if (window->touchEmulation)
          emulateMouseFromTouch(&ev, callback);
      }
    }
  }

  switch (message) {
  case WM_SYSCOMMAND:
    if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER)
      return 0;
    break;
  case WM_MOUSEMOVE:
    if (!window->fullScreen && window->mouseOutside && window->hasFocus()) {
      if (KWindowLinks::inputIsSystemCursorHidden())
        hideSystemCursorFully();
      window->mouseOutside = false;
    }
    break;
  case WM_NCMOUSEMOVE:
    // mouseOutside makes the cursor change once per crossing between client area and frame, not on
    // every move.
    if (!window->fullScreen && !window->mouseOutside) {
      if (KWindowLinks::inputIsSystemCursorHidden())
        showSystemCursorFully();
      window->mouseOutside = true;
    }
    break;
  case WM_CLOSE:
  case WM_DESTROY:
    window->quitRequested = true;
    PostQuitMessage(0);
    // Returning here keeps DefWindowProcW from destroying the window on WM_CLOSE; quitRequested
    // and the quit message report the wish to close.
    return 1;
  default:
    break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace KWindowShared
