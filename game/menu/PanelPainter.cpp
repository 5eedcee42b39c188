/*
 * Builds a box from small pieces of one picture sheet: four fixed corners, then edges and a
 * filling repeated up to the far side. The tint is set on the sheet itself, while the opacity goes
 * with each piece. Without a game or a sheet nothing is drawn.
 */
#include "PanelPainter.h"

#include <algorithm>

#include "KGraphic.h"
#include "MenuHost.h"
#include "MenuTypes.h"

void PanelPainter::drawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float r, float g,
                           float b, float a) {
  KGraphic* tiles = game ? game->sheet(0) : nullptr;
  if (!tiles) return;
  tiles->setBlitColor(r, g, b, 1.0f);
  auto piece = [&](int sx1, int sy1, int sx2, int sy2, int dx, int dy) {
    tiles->blitAlphaRectTransformed(float(sx1), float(sy1), float(sx2), float(sy2), int16_t(dx),
                                    int16_t(dy), 0, 1, a, false, false, 0, 0);
  };
  const int R = x2 - 5, D = y2 - 5;
  piece(100, 168, 105, 173, x1, y1);
  piece(135, 168, 141, 173, R, y1);
  piece(100, 203, 105, 208, x1, D);
  piece(135, 203, 140, 208, R, D);
  for (int c = x1 + 5; c < R; c += 30) {
    // The last piece is trimmed to end at the corner: with x1 110 and x2 530, R is 525 and the
    // last c is 505, so cut is 10 and 20 pixels are drawn.
    const int cut = std::max(0, c + 30 - R);
    piece(105, 168, 135 - cut, 173, c, y1);
    piece(105, 203, 135 - cut, 208, c, D);
  }
  for (int r0 = y1 + 5; r0 < D; r0 += 30) {
    const int cut = std::max(0, r0 + 30 - D);
    piece(100, 173, 105, 203 - cut, x1, r0);
    piece(135, 173, 140, 203 - cut, R, r0);
  }
  for (int r0 = y1 + 5; r0 < D; r0 += 32) {
    const int cutY = std::max(0, r0 + 32 - D);
    for (int c = x1 + 5; c < R; c += 32) {
      const int cutX = std::max(0, c + 32 - R);
      piece(104, 172, 136 - cutX, 204 - cutY, c, r0);
    }
  }
  // Other drawing code uses this sheet too, so the tint goes back to white.
  tiles->setBlitColor(1, 1, 1, 1);
}

void PanelPainter::drawCentredBox(int16_t width, int16_t height, float r, float g, float b,
                                  float a) {
  const int x1 = (SCREEN_WIDTH - width) / 2, y1 = (SCREEN_HEIGHT - height) / 2;
  drawBox(int16_t(x1), int16_t(y1), int16_t(x1 + width), int16_t(y1 + height), r, g, b, a);
}
