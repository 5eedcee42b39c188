// The game's wrapper over the engine's game window and its eight picture
// sheets: creates them, draws tiles of the main sheet, guards against clicks
// that belong to a window drag, and frees everything at shutdown. Every
// drawing helper skips silently when the sheet it needs is missing.
#pragma once

#include <cstdint>

#include <windows.h>

class KWindow;
class KGraphic;

enum GameSheet : int {
  SHEET_TILES = 0,       // "tiles.png": 13 tiles of 32x32 per row, sprites below y 208
  SHEET_DOORS = 1,       // "doors.png"
  SHEET_BACKGROUND = 2,  // "background.png"
  SHEET_FONTS = 3,       // "fonts.png": font style 0
  SHEET_FONTS2 = 4,      // "fonts2.png": font style 1
  SHEET_WALLS = 5,       // "walls_32x32.png"
  SHEET_BIGWALLS = 6,    // "bigwalls_32x32.png"
  SHEET_CHEESE = 7,      // "cheese_32x32.png"
  SHEET_COUNT = 8,
};

class GameDisplay {
 public:
  KWindow* window = nullptr;
  int32_t frameRate = 60;
  bool fullscreen = false;
  int16_t width = 640, height = 480;
  bool clickLatch = false;  // a title-bar press is being held
  HINSTANCE instance = nullptr;
  KGraphic* sheets[SHEET_COUNT] = {};
  uint8_t rendererChoice = 0;  // 0 asks for Direct3D 8, anything else OpenGL

  static const char* sheetFile(int index);

  // Makes the window and loads the sheets; false when no window could be
  // opened (the sheets are still created, so drawing stays safe).
  bool init(bool fullscreenWanted);
  void loadSheets();
  bool isClickThrough();
  void destroy();

  KGraphic* sheet(int index) const { return index >= 0 && index < SHEET_COUNT ? sheets[index] : nullptr; }

  void drawTile(int16_t tile, int16_t x, int16_t y, float alpha = 1.0f, float angle = 0.0f, float zoom = 1.0f);
  void drawLowerTile(int16_t tile, int16_t x, int16_t y, float alpha = 1.0f, float angle = 0.0f,
                     float zoom = 1.0f);
  void drawPanel();
  void drawBackground();
  // Moves the system pointer out of the way, to (640, 480); with the left
  // button held, once it is released (finishParking).
  void parkPointer();
  // Called once a frame: does a waiting park once the left button is up,
  // unless the pointer is no longer to go (stillWanted false drops it). The
  // pointer leaving the game area or the window losing the foreground while
  // it waits drops it too.
  void finishParking(bool stillWanted);
  bool parkPending = false;
  bool inGameArea(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void blitStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2,
                     float alpha, float angle, float cx, float cy);
  // A rectangle of a sheet drawn as it is (keyed and blended).
  void blitAlpha(int index, float sx1, float sy1, float sx2, float sy2, int16_t x, int16_t y);

 private:
  void drawSheetTile(int16_t tile, int yOffset, int16_t x, int16_t y, float alpha, float angle, float zoom);
};
