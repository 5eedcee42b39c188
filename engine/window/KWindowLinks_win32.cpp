// Wiring of the game window to its neighbours. Where a neighbour is not part
// of the engine yet, the window falls back to a minimal local equivalent.
#include "KWindowLinks.h"

#include <windows.h>
#include <mmsystem.h>
#include <GL/gl.h>

#include "KWindow.h"
#include "KWindowGL.h"

namespace {
KWindow *g_inputWindow = nullptr;
int g_mouseOffsetX = 0, g_mouseOffsetY = 0;
float g_mouseScale = 1.0f;
float g_yFlipHeight = 0.0f;

bool clientCursor(POINT *p) {
  if (!g_inputWindow || !GetCursorPos(p))
    return false;
  return ScreenToClient(g_inputWindow->getWindowHandle(), p) != 0;
}
}  // namespace

namespace KWindowLinks {
uint32_t getMilliseconds() { return (uint32_t)timeGetTime(); }

void inputAttach(KWindow *window) {
  g_inputWindow = window;
  g_mouseOffsetX = g_mouseOffsetY = 0;
  g_mouseScale = 1.0f;
}
void inputDetach() { g_inputWindow = nullptr; }
bool inputSetMouseTransform(int offsetX, int offsetY, float scale) {
  bool changed = offsetX != g_mouseOffsetX || offsetY != g_mouseOffsetY || scale != g_mouseScale;
  g_mouseOffsetX = offsetX;
  g_mouseOffsetY = offsetY;
  g_mouseScale = scale;
  return changed;
}
void inputSetMousePosition(int x, int y) {
  if (!g_inputWindow)
    return;
  POINT p;
  p.x = (LONG)((float)x / g_mouseScale + (float)g_mouseOffsetX);
  p.y = (LONG)((float)y / g_mouseScale + (float)g_mouseOffsetY);
  if (ClientToScreen(g_inputWindow->getWindowHandle(), &p))
    SetCursorPos(p.x, p.y);
}
int16_t inputGetCursorX() {
  POINT p;
  if (!clientCursor(&p))
    return 0;
  return (int16_t)(((float)p.x + 0.5f - (float)g_mouseOffsetX) * g_mouseScale);
}
int16_t inputGetCursorY() {
  POINT p;
  if (!clientCursor(&p))
    return 0;
  return (int16_t)(((float)p.y + 0.5f - (float)g_mouseOffsetY) * g_mouseScale);
}
bool inputIsSystemCursorHidden() { return false; }
void inputDrawCursorImage() {}
int inputTranslateVirtualKey(int virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return 25 + virtualKey - 'A';
  return 100;
}
void inputSetWheelDelta(uint16_t) {}
void inputSetTouchState(int, int, int) {}
void inputSetTouchEmulation(bool) {}

void systemSetCurrentWindow(KWindow *) {}

void graphicAttachWindow(KWindowGL *window) {
  g_yFlipHeight = window ? (float)window->gameHeight : 0.0f;
}
void graphicFreeAll() {}
void batchReleaseAll() {}
void pixelShaderAttachWindow(KWindowGL *) {}
void graphicFillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                           float a) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(r, g, b, a);
  glBegin(GL_QUADS);
  glVertex2f(x1, g_yFlipHeight - y1);
  glVertex2f(x2, g_yFlipHeight - y1);
  glVertex2f(x2, g_yFlipHeight - y2);
  glVertex2f(x1, g_yFlipHeight - y2);
  glEnd();
  glColor4f(1, 1, 1, 1);
}
void graphicEndFrame() {}
bool renderTargetTest() { return true; }
float graphicGetYFlipHeight() { return g_yFlipHeight; }
void graphicSetYFlipHeight(float height) { g_yFlipHeight = height; }
}  // namespace KWindowLinks
