// The OpenGL window's frame: presentation with the letterbox bars and the
// brightness overlay, the message pump, the inactive wait and the limiter.
#include "KWindowGL.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KTouchEmulation.h"
#include "KWindowFrame_win32.h"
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
  KWindowShared::confineCursorForFrame(this);

  // 2.-6. Clipping off, cursor, neutral view, letterbox bars, brightness.
  KWindowShared::drawFrameOverlays(
      this,
      [](float x1, float y1, float x2, float y2, float a) {
        KWindowLinks::graphicFillScreenRect(x1, y1, x2, y2, 0, 0, 0, a);
      },
      [this]() {
        glViewport(0, 0, windowWidth, windowHeight);
        glDisable(GL_SCISSOR_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, windowWidth, 0, windowHeight, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        KWindowLinks::graphicSetYFlipHeight((float)windowHeight);
      },
      [this]() {
        glViewport(actualX, actualY, actualWidth, actualHeight);
        glEnable(GL_SCISSOR_TEST);
        setWorldView(0, 0, 0, 1.0f, false);
        KWindowLinks::graphicSetYFlipHeight((float)gameHeight);
      });

  // 7.-8. Present and pump.
  SwapBuffers(hdc);
  KWindowLinks::graphicEndFrame();
  processEvents();

  // 9.-12. Wait while another window is in front; touch emulation, limiter,
  // frame duration.
  KWindowShared::waitWhileInactive(this, waitWhileInactive, &GetForegroundWindow);
  KWindowShared::finishFrameTiming(this, maxFrameRate);

  // 13. Return to fullscreen. The flag goes first: the toggle flips a frame
  // itself, and a refused mode change must not toggle again from there.
  if (pendingFullScreen) {
    pendingFullScreen = false;
    toggleFullScreen(true);
  }
}
