// The OpenGL window's frame: presentation with the letterbox bars and the
// brightness overlay, the message pump, the inactive wait and the limiter.
#include "KWindowGL.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KTouchEmulation.h"
#include "KWindowShared_win32.h"

void KWindowGL::processEvents() { KWindowShared::processEvents(windowHandle, accelerators); }

void KWindowGL::setMaxFrameRate(int fps) {
  maxFrameRate = fps;
  applySwapInterval();
}

void KWindowGL::resetFrameTiming() {
  lastFrameTime = -1;
  averageFrameTime = 0.0;
  frameTimeCount = 0;
  for (double &t : frameTimes)
    t = 0.0;
}

double KWindowGL::getAverageFrameTime() { return averageFrameTimeOrDefault(averageFrameTime); }
void KWindowGL::setBrightness(float level) { brightness = level; }
void KWindowGL::setDrawCursor(bool draw) { drawCursor = draw; }
bool KWindowGL::isMouseInWindow() { return !mouseOutside && hasFocus(); }

void KWindowGL::flipBackBuffer(bool waitWhileInactive) {
  // 1. Keep the pointer on the game area, only while this window is in front:
  // confining it while another program has the focus would trap the user.
  if (fullScreen && hasFocus()) {
    int cursorX = KWindowLinks::inputGetCursorX();
    int cursorY = KWindowLinks::inputGetCursorY();
    KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                         actualHeight, aspectCorrected,
                                         KWindowLinks::inputIsSystemCursorHidden());
    KWindowShared::clipCursorTo(clip);
    if (KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale))
      KWindowLinks::inputSetMousePosition(cursorX, cursorY);
  }

  // 2.-4. End clipping, draw the engine cursor, neutral view.
  if (clippingEnabled)
    setClipping(false, 0, 0, 0, 0);
  if (drawCursor && !mouseOutside && hasFocus())
    KWindowLinks::inputDrawCursorImage();
  setWorldView(0, 0, 0, 1.0f, false);

  // 5. Letterbox bars.
  if (aspectCorrected) {
    KRectF strips[2];
    computeEdgeStrips(gameWidth, gameHeight, strips);
    for (const KRectF &r : strips)
      KWindowLinks::graphicFillScreenRect(r.x1, r.y1, r.x2, r.y2, 0, 0, 0, 1);
    KRectF bars[2];
    if (computeLetterboxBars(actualX, actualY, actualWidth, actualHeight, bars)) {
      glViewport(0, 0, windowWidth, windowHeight);
      glDisable(GL_SCISSOR_TEST);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, windowWidth, 0, windowHeight, -100, 100);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      KWindowLinks::graphicSetYFlipHeight((float)windowHeight);
      for (const KRectF &r : bars)
        KWindowLinks::graphicFillScreenRect(r.x1, r.y1, r.x2, r.y2, 0, 0, 0, 1);
      glViewport(actualX, actualY, actualWidth, actualHeight);
      glEnable(GL_SCISSOR_TEST);
      setWorldView(0, 0, 0, 1.0f, false);
      KWindowLinks::graphicSetYFlipHeight((float)gameHeight);
    }
  }

  // 6. Brightness.
  float alpha;
  if (brightnessOverlayAlpha(brightness, &alpha))
    KWindowLinks::graphicFillScreenRect(-1, -1, (float)gameWidth + 1, (float)gameHeight + 1, 0, 0,
                                        0, alpha);

  // 7.-8. Present and pump.
  SwapBuffers(hdc);
  KWindowLinks::graphicEndFrame();
  processEvents();

  // 9. Wait while another window is in front. A close request ends the wait
  // too, so a window closed from the background still ends the program.
  if (waitWhileInactive) {
    if (skipNextWait) {
      skipNextWait = false;
    } else {
      while (!quitRequested && IsWindow(windowHandle) && GetForegroundWindow() != windowHandle) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
          break;
        if (got != 0 && !TranslateAcceleratorW(windowHandle, accelerators, &msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        resetFrameTiming();
      }
    }
  }

  // 10.-12. Touch emulation, limiter, frame duration.
  uint32_t now = KWindowLinks::getMilliseconds();
  if (touchEmulation && eventCallback)
    updateTouchEmulation((int32_t)(now - (uint32_t)lastFrameTime), eventCallback);
  now = runFrameLimiter(maxFrameRate, lastFrameTime, &limiterCarry, now,
                        &KWindowLinks::getMilliseconds, []() { Sleep(1); });
  int32_t dt = frameDuration(now, lastFrameTime);
  lastFrameTime = (int32_t)now;
  averageFrameTime = recordFrameTime(frameTimes, &frameTimeCount, dt);

  // 13. Return to fullscreen. The flag goes first: the toggle flips a frame
  // itself, and a refused mode change must not toggle again from there.
  if (pendingFullScreen) {
    pendingFullScreen = false;
    toggleFullScreen(true);
  }
}
