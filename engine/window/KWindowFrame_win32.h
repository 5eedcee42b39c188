#pragma once
// Steps of the frame and of the display-mode layout that every back end runs
// the same way, over the back end's window class W (its fields are read by
// name): the fullscreen cursor confinement, the wait while another window is
// in front, the touch/limiter/duration block, the desktop aspect correction
// and the image-file tail of a screenshot.
#include <cstdint>

#include <windows.h>

#include "KLog.h"
#include "KTouchEmulation.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KWindowShared_win32.h"

class KImage;

namespace KWindowShared {

typedef HWND(WINAPI *ForegroundQuery)();

// The game size drawn 1:1 at the client's top-left, without correction: the
// windowed layout, and the one a failed fullscreen switch falls back to.
template <class W>
void plainLayout(W *w) {
  w->actualX = w->actualY = 0;
  w->actualWidth = w->gameWidth;
  w->actualHeight = w->gameHeight;
  w->aspectCorrected = false;
  w->aspectScale = 1.0f;
}

// The layout a createGameWindow starts from: the plain layout of the game
// size, no pending toggle or skipped wait.
template <class W>
void startLayout(W *w, int width, int height, bool windowed) {
  w->gameWidth = width;
  w->gameHeight = height;
  plainLayout(w);
  w->fullScreen = !windowed;
  w->pendingFullScreen = false;
  w->skipNextWait = false;
}

// After a display change the pointer counts as inside the window again: a
// cursor the game keeps hidden is hidden from the system once more.
template <class W>
void cursorBackInside(W *w) {
  if (w->mouseOutside) {
    if (KWindowLinks::inputIsSystemCursorHidden())
      hideSystemCursorFully();
    w->mouseOutside = false;
  }
}

// Keeps the pointer on the game area in fullscreen, only while this window is
// in front: confining it while another program has the focus would trap the
// user.
template <class W>
void confineCursorForFrame(W *w) {
  if (!w->fullScreen || !w->hasFocus())
    return;
  int cursorX = KWindowLinks::inputGetCursorX();
  int cursorY = KWindowLinks::inputGetCursorY();
  KCursorClip clip = computeCursorClip(w->gameWidth, w->gameHeight, w->actualX, w->actualY,
                                       w->actualWidth, w->actualHeight, w->aspectCorrected,
                                       KWindowLinks::inputIsSystemCursorHidden());
  clipCursorTo(clip);
  if (KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale))
    KWindowLinks::inputSetMousePosition(cursorX, cursorY);
}

// Steps 2 to 6 of a flip: clipping off, the engine cursor, the neutral view,
// the letterbox strips and bars and the brightness overlay. fill draws an
// untextured black rectangle (x1, y1, x2, y2, alpha); toWindowPixels switches
// drawing to window pixels for the bars, backToGame back to the game area.
template <class W, class Fill, class ToWindow, class ToGame>
void drawFrameOverlays(W *w, Fill fill, ToWindow toWindowPixels, ToGame backToGame) {
  if (w->clippingEnabled)
    w->setClipping(false, 0, 0, 0, 0);
  if (w->drawCursor && !w->mouseOutside && w->hasFocus())
    KWindowLinks::inputDrawCursorImage();
  w->setWorldView(0, 0, 0, 1.0f, false);
  if (w->aspectCorrected) {
    KRectF strips[2];
    computeEdgeStrips(w->gameWidth, w->gameHeight, strips);
    for (const KRectF &r : strips)
      fill(r.x1, r.y1, r.x2, r.y2, 1.0f);
    KRectF bars[2];
    if (computeLetterboxBars(w->actualX, w->actualY, w->actualWidth, w->actualHeight, bars)) {
      toWindowPixels();
      for (const KRectF &r : bars)
        fill(r.x1, r.y1, r.x2, r.y2, 1.0f);
      backToGame();
    }
  }
  float alpha;
  if (brightnessOverlayAlpha(w->brightness, &alpha))
    fill(-1, -1, (float)w->gameWidth + 1, (float)w->gameHeight + 1, alpha);
}

// Blocks in the message loop while another window is in front. A close
// request ends the wait too, so a window closed from the background still
// ends the program.
template <class W>
void waitWhileInactive(W *w, bool waitWhileInactiveAsked, ForegroundQuery foreground) {
  if (!waitWhileInactiveAsked)
    return;
  if (w->skipNextWait) {
    w->skipNextWait = false;
    return;
  }
  while (!w->quitRequested && IsWindow(w->windowHandle) && foreground() != w->windowHandle) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1)
      break;
    if (got != 0 && !TranslateAcceleratorW(w->windowHandle, w->accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    w->resetFrameTiming();
  }
}

// Touch emulation, the frame limiter at limiterRate frames per second and the
// frame duration.
template <class W>
void finishFrameTiming(W *w, int32_t limiterRate) {
  uint32_t now = KWindowLinks::getMilliseconds();
  if (w->touchEmulation && w->eventCallback)
    updateTouchEmulation((int32_t)(now - (uint32_t)w->lastFrameTime), w->eventCallback);
  now = runFrameLimiter(limiterRate, w->lastFrameTime, &w->limiterCarry, now,
                        &KWindowLinks::getMilliseconds, []() { Sleep(1); });
  int32_t dt = frameDuration(now, w->lastFrameTime);
  w->lastFrameTime = (int32_t)now;
  w->averageFrameTime = recordFrameTime(w->frameTimes, &w->frameTimeCount, dt);
}

// Decides the fullscreen layout for a desktop; width and height hold the game
// size on entry and the window size (the display mode) on return. Logs with
// the back end's prefix ("OpenGL: ", "D3D9: " ...) unless quiet.
template <class W>
void applyAspectCorrection(W *w, const char *prefix, bool loud, int desktopWidth,
                           int desktopHeight, int *width, int *height) {
  KAspectLayout l = computeAspectLayout(*width, *height, desktopWidth, desktopHeight,
                                        w->fullScreen, w->aspectCorrectionAllowed);
  w->actualX = l.x;
  w->actualY = l.y;
  w->actualWidth = l.width;
  w->actualHeight = l.height;
  w->aspectCorrected = l.corrected;
  w->aspectScale = l.scale;
  w->widescreen = l.widescreen;
  if (loud) {
    switch (l.kind) {
    case K_ASPECT_NOT_ALLOWED:
      KLog::log("%sactual game window: %d x %d", prefix, w->actualWidth, w->actualHeight);
      break;
    case K_ASPECT_WIDESCREEN:
    case K_ASPECT_NARROW:
      KLog::log("%sdesktop dimensions are %dx%d: %s", prefix, desktopWidth, desktopHeight,
                l.kind == K_ASPECT_WIDESCREEN ? "widescreen" : "narrow");
      KLog::log("%senabling 4:3 aspect correction, actual game window resized to %dx%d", prefix,
                w->actualWidth, w->actualHeight);
      break;
    case K_ASPECT_NONE:
      KLog::log("%sdesktop dimensions are %dx%d: 4:3 screen", prefix, desktopWidth,
                desktopHeight);
      break;
    default:
      break;
    }
  }
  *width = l.windowWidth;
  *height = l.windowHeight;
}

// The tail of saveBackBuffer: encodes the grabbed image (already at the asked
// size) and writes the file. False when encoding fails (logged with the
// prefix) or the file cannot be opened or fully written.
bool encodeAndWriteImage(KImage &image, const char *fileName, int format, const char *prefix);

}  // namespace KWindowShared
