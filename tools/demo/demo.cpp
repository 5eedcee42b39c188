// Opens the OpenGL game window and draws a test scene: a board of tiles, a
// sprite sheet with colour-keyed and alpha sprites, turned, zoomed, flipped
// and stretched blits, a tiled picture, a masked blit and primitives. Every
// picture is drawn here in code and passed through the PNG codec.
#include <cmath>
#include <cstdio>
#include <vector>

#include "KGraphic.h"
#include "KImage.h"
#include "KWindow.h"

namespace {

uint32_t rgba(int r, int g, int b, int a) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// Encodes pixels as PNG and loads them into a picture, as a file would be.
bool loadThroughPng(KGraphic *g, std::vector<uint32_t> &px, int w, int h, bool alpha,
                    bool tiled = false) {
  KImage img;
  uint32_t *p = KImage::allocPixels(w, h);
  if (!p)
    return false;
  for (size_t i = 0; i < px.size(); i++)
    p[i] = px[i];
  img.setPixels(w, h, alpha, p);
  uint8_t *file = nullptr;
  uint32_t size = 0;
  if (!img.encode(KImage::PNG, &file, &size, 0))
    return false;
  bool ok = g->loadImageFromMemory("demo.png", file, size, true, alpha, tiled);
  delete[] file;
  return ok;
}

// 256x64 sheet: four 32x32 floor tiles on the top row, then sprites on a
// magenta key: a ball, an arrow, a soft glow (alpha) and a ring.
std::vector<uint32_t> makeSheet() {
  const int W = 256, H = 64;
  std::vector<uint32_t> px(W * H, rgba(255, 0, 255, 255));
  const int floor[4][3] = {{70, 90, 60}, {90, 110, 70}, {120, 100, 70}, {60, 60, 80}};
  for (int t = 0; t < 4; t++)
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        int shade = ((x / 8 + y / 8) & 1) ? 12 : 0;
        if (x == 0 || y == 0)
          shade = 40;
        px[y * W + t * 32 + x] =
            rgba(floor[t][0] + shade, floor[t][1] + shade, floor[t][2] + shade, 255);
      }
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      const float dx = x - 15.5f, dy = y - 15.5f, d = std::sqrt(dx * dx + dy * dy);
      uint32_t *row = &px[(32 + y) * W];
      if (d < 14) {  // ball, lit from the top-left
        int l = int(255 - 7 * std::sqrt((dx + 5) * (dx + 5) + (dy + 5) * (dy + 5)));
        row[x] = rgba(l < 60 ? 60 : l, 40, 40, 255);
      }
      if (y >= 12 && y < 20 && x >= 4 && x < 20)  // arrow pointing right
        row[32 + x] = rgba(250, 220, 40, 255);
      if (x >= 20 && x < 30 && std::abs(y - 16) < 30 - x)
        row[32 + x] = rgba(250, 220, 40, 255);
      int glow = int(255 * (1 - d / 16));
      row[64 + x] = glow > 0 ? rgba(120, 200, 255, glow) : rgba(0, 0, 0, 0);
      if (d > 10 && d < 14)
        row[96 + x] = rgba(60, 230, 120, 255);
    }
  return px;
}

}  // namespace

int main() {
  KWindow *window = createWindow(K_RENDERER_OPENGL, false);
  if (!window || !window->createGameWindow(640, 480, 32, true, "Tobrel demo")) {
    std::fprintf(stderr, "demo: no OpenGL window\n");
    return 1;
  }
  window->setMaxFrameRate(60);

  // Pictures of the window's renderer.
  KGraphic &sheet = *createGraphic(), &big = *createGraphic(), &mask = *createGraphic();
  std::vector<uint32_t> sheetPx = makeSheet();
  sheet.setColorKey(true, 255, 0, 255);
  bool ok = loadThroughPng(&sheet, sheetPx, 256, 64, true);

  // An 800x600 gradient with a grid, loaded tiled over two pages.
  std::vector<uint32_t> bigPx(800 * 600);
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++) {
      bool line = x % 50 == 0 || y % 50 == 0;
      bigPx[y * 800 + x] = line ? rgba(255, 255, 255, 255)
                                : rgba(x * 255 / 800, 80, y * 255 / 600, 255);
    }
  ok = loadThroughPng(&big, bigPx, 800, 600, false, true) && ok;

  // A mask fading from opaque on the left to clear on the right (the masked
  // blit takes the mask picture's alpha).
  std::vector<uint32_t> maskPx(64 * 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      maskPx[y * 64 + x] = rgba(255, 255, 255, 255 - x * 4);
  mask.loadPixels(maskPx.data(), 64, 64, true, true);
  if (!ok)
    std::fprintf(stderr, "demo: a picture did not load\n");

  int frame = 0;
  while (!window->isQuitRequested()) {
    window->setClearColor(0.05f, 0.05f, 0.1f, 1);
    window->setWorldView(0, 0, 0, 1, true);
    // The board: 14 x 10 cells of the four floor tiles.
    for (int row = 0; row < 10; row++)
      for (int col = 0; col < 14; col++)
        sheet.blitRect(float((row * 3 + col) % 4 * 32), 0, float((row * 3 + col) % 4 * 32 + 32),
                       32, int16_t(col * 32), int16_t(row * 32));
    // Sprites: keyed ball, arrows flipped and turned, the glow blended.
    for (int i = 0; i < 5; i++)
      sheet.blitAlphaRect(0, 32, 32, 64, int16_t(40 + i * 64), 40);
    sheet.blitAlphaRect(32, 32, 64, 64, 40, 100);
    sheet.blitAlphaRect(32, 32, 64, 64, 100, 100, true, false);
    sheet.blitAlphaRectTransformed(32, 32, 64, 64, 160, 100, 90, 1, 1);
    sheet.blitAlphaRectTransformed(32, 32, 64, 64, 240, 100, float(frame * 3 % 360), 2, 1);
    sheet.setBlendMode(K_BLEND_ADDITIVE);
    sheet.blitAlphaRectTransformed(64, 32, 96, 64, 320, 100, 0, 3, 0.8f);
    sheet.setBlendMode(K_BLEND_ALPHA);
    sheet.setBlitColor(1, 0.5f, 0.5f, 1);
    sheet.blitAlphaRectStretched(96, 32, 128, 64, 40, 180, 200, 230, 1, 0);
    sheet.setBlitColor(1, 1, 1, 1);
    // The tiled picture, a window onto its seams.
    big.blitRect(400, 300, 600, 460, 440, 20);
    big.blitRectTransformed(380, 280, 620, 480, 440, 220, 15, 0.7f);
    // Masked: the big picture fading to the right.
    big.blitAlphaRectWithMask(0, 0, 200, 200, &mask, 0, 0, 64, 64, 40, 250, 240, 330);
    // Primitives.
    sheet.fillRect(0, 448, 640, 480, 0.1f, 0.1f, 0.1f, 0.8f);
    for (int i = 0; i < 20; i++)
      sheet.fillRect(float(10 + i * 31), 454, float(34 + i * 31), 474, i / 20.0f, 1 - i / 20.0f,
                     0.5f, 1);
    sheet.drawLine(0, 447.5f, 640, 447.5f, 1, 1, 1, 1);
    sheet.fillQuad(300, 340, 420, 360, 400, 430, 280, 420, 0.9f, 0.6f, 0.2f, 0.6f);
    for (int i = 0; i < 64; i++)
      sheet.drawPixel(float(450 + (i % 8) * 4) + 0.5f, float(350 + (i / 8) * 4) + 0.5f, 1, 1, 1, 1);

    window->flipBackBuffer(true);
    frame++;
  }
  delete &sheet;
  delete &big;
  delete &mask;
  delete window;
  return 0;
}
