// Wiring of the game window to its neighbours: the system object's clock and
// current window, the input module and the OpenGL drawing module.
#include "KWindowLinks.h"

#include <windows.h>

#include "KBatchGL.h"
#include "KGraphicGL.h"
#include "KPixelShaderGL.h"
#include "KRenderTarget.h"
#include "KInput.h"
#include "KSystem.h"
#include "KWindow.h"
#include "KWindowGL.h"

namespace KWindowLinks {
uint32_t getMilliseconds() { return KSystem::getMilliseconds(); }

void inputAttach(KWindow *window) { KInput::attachWindow(window); }
void inputDetach() { KInput::detachWindow(); }
bool inputSetMouseTransform(int offsetX, int offsetY, float scale) {
  return KInput::setMouseTransform(offsetX, offsetY, scale);
}
void inputSetMousePosition(int x, int y) { KInput::setMousePosition(x, y); }
int16_t inputGetCursorX() { return KInput::getCursorX(); }
int16_t inputGetCursorY() { return KInput::getCursorY(); }
bool inputIsSystemCursorHidden() { return KInput::isSystemCursorHidden(); }
void inputDrawCursorImage() { KInput::drawCursorImage(); }
int inputTranslateVirtualKey(int virtualKey) { return KInput::translateVirtualKey(virtualKey); }
void inputSetWheelDelta(uint16_t delta) { KInput::setWheelDelta(delta); }

void inputSetTouchFromGame(HWND window, int gameX, int gameY, int phase) {
  // The input module keeps the touch in client pixels and maps it to game
  // units when asked; the event's position is in game units already. Take
  // the client position it was measured from, so it is mapped only once.
  POINT p;
  int x, y;
  if (GetCursorPos(&p) && ScreenToClient(window, &p)) {
    x = p.x;
    y = p.y;
  } else {
    x = KInput::gameToClient(gameX, KInput::mouseOffsetX, KInput::mouseScale);
    y = KInput::gameToClient(gameY, KInput::mouseOffsetY, KInput::mouseScale);
  }
  KInput::setTouchState(x, y, phase);
}
void inputSetTouchEmulation(bool on) { KInput::setTouchEmulation(on); }

void systemSetCurrentWindow(KWindow *window) { KSystem::setCurrentWindow(window); }

void graphicAttachWindow(KWindowGL *window) { KGraphicGL::attachWindow(window); }
void graphicFreeAll() { KGraphicGL::freeAll(); }
void batchReleaseAll() { KBatchGL::releaseAll(); }
void pixelShaderAttachWindow(KWindowGL *window) { KPixelShaderGL::attachWindow(window); }
void pixelShaderUnbind() { KPixelShaderGL::unbind(); }
bool graphicCanMakeTargets(HDC dc) { return KGraphicGL::canMakePbuffers(dc); }
void graphicDetachWindow(KWindowGL *window) {
  if (KGraphicGL::currentWindow == window)
    KGraphicGL::attachWindow(nullptr);
  if (KPixelShaderGL::currentWindow == window)
    KPixelShaderGL::attachWindow(nullptr);
}
void graphicFillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                           float a) {
  KGraphicGL::fillScreenRect(x1, y1, x2, y2, r, g, b, a);
}
void graphicEndFrame() { KGraphicGL::endFrame(); }
bool renderTargetTest() { return kdraw::probeRenderTargets(createGraphic()); }
float graphicGetYFlipHeight() { return KGraphicGL::yFlipHeight; }
void graphicSetYFlipHeight(float height) { KGraphicGL::yFlipHeight = height; }
}  // namespace KWindowLinks
