#pragma once
// What the game window needs from its neighbours: the clock, the input
// module, the system object and the OpenGL drawing module. The window reaches
// them only through these functions, so each neighbour is wired in one place.
#include <cstdint>

#include <windows.h>

class KWindow;
class KWindowGL;

namespace KWindowLinks {
uint32_t getMilliseconds();

// Input module.
void inputAttach(KWindow *window);
void inputDetach();
bool inputSetMouseTransform(int offsetX, int offsetY, float scale);
void inputSetMousePosition(int x, int y);
int16_t inputGetCursorX();
int16_t inputGetCursorY();
bool inputIsSystemCursorHidden();
void inputDrawCursorImage();
int inputTranslateVirtualKey(int virtualKey);
void inputSetWheelDelta(uint16_t delta);
// Stores the touch of an event (game units) in the input module.
void inputSetTouchFromGame(HWND window, int gameX, int gameY, int phase);
void inputSetTouchEmulation(bool on);

// System object.
void systemSetCurrentWindow(KWindow *window);

// OpenGL drawing modules.
void graphicAttachWindow(KWindowGL *window);
void graphicFreeAll();
// From the window's destructor: the drawing and pixel-shader modules forget
// the window when they are still attached to it.
void graphicDetachWindow(KWindowGL *window);
void batchReleaseAll();
void pixelShaderAttachWindow(KWindowGL *window);
void pixelShaderUnbind();
// Whether a pbuffer render target can really be made on dc.
bool graphicCanMakeTargets(HDC dc);
void graphicFillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                           float a);
void graphicEndFrame();
// The render-target test of creation: true when no picture can be made.
bool renderTargetTest();
float graphicGetYFlipHeight();
void graphicSetYFlipHeight(float height);
}  // namespace KWindowLinks
