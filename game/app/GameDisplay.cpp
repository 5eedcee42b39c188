#include "GameDisplay.h"
#include <string>

#include "KGraphic.h"
#include "KInput.h"
#include "KLog.h"
#include "KSystem.h"
#include "KWindow.h"
#include "KWindowShared_win32.h"

namespace {
struct SheetInfo {
  const char* file;
  bool keyed;
  bool alpha;
};
const SheetInfo kSheets[SHEET_COUNT] = {
    {"tiles.png", true, true},        {"doors.png", true, true},
    {"background.png", true, true},   {"fonts.png", true, true},
    {"fonts2.png", true, true},       {"walls_32x32.png", false, false},
    {"bigwalls_32x32.png", false, false}, {"cheese_32x32.png", true, true},
};

// Whether the window carries the engine's fullscreen style (windowed ones
// have a caption instead).
bool hasFullScreenStyle(HWND handle) {
  return handle && (DWORD(GetWindowLongW(handle, GWL_STYLE)) & KWindowShared::kFullScreenStyle) != 0;
}
}  // namespace

const char* GameDisplay::sheetFile(int index) {
  return index >= 0 && index < SHEET_COUNT ? kSheets[index].file : "";
}

bool GameDisplay::init(bool fullscreenWanted) {
  const bool direct3D = rendererChoice == 0;
  window = createWindow(direct3D ? K_RENDERER_D3D8 : K_RENDERER_OPENGL, false);
  bool open = window && window->createGameWindow(width, height, -1, !fullscreenWanted, "Tobrel", 0);
  // Without a Direct3D 8 device (no d3d8.dll, no adapter, a refused mode) the
  // game draws through OpenGL rather than not at all.
  if (!open && direct3D) {
    KLog::log("Game: no Direct3D 8 window, falling back to OpenGL");
    delete window;
    window = createWindow(K_RENDERER_OPENGL, false);
    open = window && window->createGameWindow(width, height, -1, !fullscreenWanted, "Tobrel", 0);
  }
  // A window that could not be opened at all is kept until shutdown (the
  // sheets below are made for its back end and freed before it); the caller
  // treats the start as failed.
  if (open) window->setMaxFrameRate(frameRate);
  // A display that lacks the game's mode gets a window instead, and creation
  // still succeeds: the flag follows the window's style, not the wish.
  fullscreen = fullscreenWanted && open && hasFullScreenStyle(window->getWindowHandle());
  loadSheets();
  return open;
}

void GameDisplay::loadSheets() {
  for (KGraphic* g : sheets)
    if (g) g->freeGraphic();
  for (int i = 0; i < SHEET_COUNT; ++i) {
    if (!sheets[i]) sheets[i] = createGraphic();
    KGraphic* g = sheets[i];
    if (!g) continue;
    if (kSheets[i].keyed) g->setColorKey(true, 255, 0, 255);
    std::string path = KSystem::resolveDataPath(kSheets[i].file);
    g->loadImage(path.c_str(), true, kSheets[i].alpha, false, K_LOAD_DECODE_AND_UPLOAD, nullptr);
  }
}

bool GameDisplay::isClickThrough() {
  if (fullscreen) {
    clickLatch = false;
    return false;
  }
  if (clickLatch) {
    if (KInput::isLeftButtonDown()) return true;
    clickLatch = false;
    return false;
  }
  if (KInput::isLeftButtonDown() && int16_t(KInput::getMouseY()) < 0 && window && window->hasFocus()) {
    clickLatch = true;
    return true;
  }
  return false;
}

void GameDisplay::destroy() {
  for (KGraphic* g : sheets)
    if (g) g->freeGraphic();
  for (KGraphic*& g : sheets) {
    delete g;
    g = nullptr;
  }
  delete window;
  window = nullptr;
}

void GameDisplay::drawSheetTile(int16_t tile, int yOffset, int16_t x, int16_t y, float alpha, float angle,
                                float zoom) {
  KGraphic* g = sheets[SHEET_TILES];
  if (!g) return;
  float sx = float(tile % 13 * 32), sy = float(tile / 13 * 32 + yOffset);
  if (alpha == 1.0f && angle == 0.0f && zoom == 1.0f)
    g->blitAlphaRect(sx, sy, sx + 32, sy + 32, x, y, false, false);
  else
    g->blitAlphaRectTransformed(sx, sy, sx + 32, sy + 32, x, y, angle, zoom, alpha, false, false, 0, 0);
}

void GameDisplay::drawTile(int16_t tile, int16_t x, int16_t y, float alpha, float angle, float zoom) {
  drawSheetTile(tile, 0, x, y, alpha, angle, zoom);
}

void GameDisplay::drawLowerTile(int16_t tile, int16_t x, int16_t y, float alpha, float angle, float zoom) {
  drawSheetTile(tile, 208, x, y, alpha, angle, zoom);
}

void GameDisplay::drawPanel() { blitAlpha(SHEET_TILES, 0, 240, 360, 361, 75, 15); }

void GameDisplay::drawBackground() {
  if (KGraphic* g = sheets[SHEET_BACKGROUND]) g->blitRect(0, 0, 640, 480, 0, 0, false, false);
}

// The park spot is just outside the client area. Under Wine, a left button
// released after the pointer was moved out of the window while it was held
// is never reported: the button would read as held until the player's next
// press ends, and that press (the next click on the board) would be lost.
// A park asked for while the button is held therefore waits for its release.
void GameDisplay::parkPointer() {
  parkPending = KInput::isLeftButtonDown();
  if (!parkPending) KInput::setMousePosition(640, 480);
}

// The waiting park belongs to the press that asked for it. Once the pointer
// has left the game area, or another window has come to the front, that
// press is over as far as the game can tell: its release may be made where
// Wine never reports it, and the button then reads as held until the
// player's next click ends. A park done at that release would throw the
// pointer off the board just after the click; the pointer is no longer the
// game's to move anyway.
void GameDisplay::finishParking(bool stillWanted) {
  if (!parkPending) return;
  if (!inGameArea(KInput::getMouseX(), KInput::getMouseY()) || (window && !window->hasFocus())) {
    parkPending = false;
    return;
  }
  if (KInput::isLeftButtonDown()) return;
  parkPending = false;
  if (stillWanted) KInput::setMousePosition(640, 480);
}

void GameDisplay::blitStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                float dy2, float alpha, float angle, float cx, float cy) {
  if (KGraphic* g = sheets[SHEET_TILES])
    g->blitAlphaRectStretched(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, alpha, angle, false, false, cx, cy);
}

void GameDisplay::blitAlpha(int index, float sx1, float sy1, float sx2, float sy2, int16_t x, int16_t y) {
  if (KGraphic* g = sheet(index)) g->blitAlphaRect(sx1, sy1, sx2, sy2, x, y, false, false);
}
