#pragma once
// Helpers of the Direct3D window tests: both back ends behind one typed
// fixture, the log, and pixels read back from the back buffer and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "KGraphicD3D.h"
#include "KImage.h"
#include "KLog.h"
#include "KWindowD3D.h"
#include "window_test_util.h"

namespace d3dtest {

template <class W>
struct Backend;
template <>
struct Backend<KWindowD3D9> {
  static constexpr int type = K_RENDERER_D3D9;
  static constexpr const char *prefix = "D3D9: ";
  typedef KGraphicD3D9 Module;
};
template <>
struct Backend<KWindowD3D> {
  static constexpr int type = K_RENDERER_D3D8;
  static constexpr const char *prefix = "D3D8: ";
  typedef KGraphicD3D Module;
};

// A new window of W's back end, opened; the test checks the device.
template <class W>
W *openWindow(int width, int height, int depth, bool windowed, bool correction = false,
              bool depthBuffer = false) {
  W *w = static_cast<W *>(createWindow(Backend<W>::type, depthBuffer));
  w->setAspectCorrection(correction);
  EXPECT_TRUE(w->createGameWindow(width, height, depth, windowed, "Tobrel test"));
  return w;
}

// A frame cleared to a colour, presented.
template <class W>
void clearedFrame(W *w, float r, float g, float b) {
  w->setClearColor(r, g, b, 1);
  w->setWorldView(0, 0, 0, 1, true);
  w->flipBackBuffer(false);
}

// What the display shows once a presented frame has arrived there: the
// device may present on a thread of its own, so the pixel is read until it
// matches or a second has passed, and the last reading is answered.
template <class Match>
Rgb screenPixelWhen(int x, int y, Match match) {
  Rgb c = screenPixel(x, y);
  for (int i = 0; i < 100 && !match(c); i++) {
    Sleep(10);
    c = screenPixel(x, y);
  }
  return c;
}
inline Rgb screenPixelOnceIs(int x, int y, Rgb expected) {
  return screenPixelWhen(x, y, [&](const Rgb &c) { return c == expected; });
}

// The game area of the back buffer, read at the game size.
template <class W>
Rgb backBufferPixel(W *w, int x, int y) {
  KImage image;
  if (!w->getBackBufferAsImage(w->gameWidth, w->gameHeight, &image))
    return {-1, -1, -1};
  return imagePixel(image, x, y);
}

// Writes 32-bit pixels (R, G, B, A bytes) as a PNG file.
inline bool writePng(const char *name, const std::vector<uint32_t> &px, int w, int h) {
  KImage img;
  uint32_t *p = KImage::allocPixels(w, h);
  if (!p)
    return false;
  std::copy(px.begin(), px.end(), p);
  img.setPixels(w, h, true, p);
  uint8_t *file = nullptr;
  uint32_t size = 0;
  if (!img.encode(KImage::PNG, &file, &size, 0))
    return false;
  FILE *f = std::fopen(name, "wb");
  bool ok = f && std::fwrite(file, 1, size, f) == size;
  if (f && std::fclose(f) != 0)
    ok = false;
  delete[] file;
  return ok;
}

}  // namespace d3dtest
