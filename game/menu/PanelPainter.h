// Translucent rounded boxes drawn from nine pieces of "tiles.png".
#pragma once

#include <cstdint>

class MenuHost;

class PanelPainter {
 public:
  void drawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float r, float g, float b,
               float a);
  // A box centred on the 640x480 screen.
  void drawCentredBox(int16_t width, int16_t height, float r, float g, float b, float a);
  // A white box: the screens' usual panel.
  void box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float a) {
    drawBox(x1, y1, x2, y2, 1, 1, 1, a);
  }

  MenuHost* game = nullptr;
};
