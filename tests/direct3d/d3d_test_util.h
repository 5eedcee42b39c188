#pragma once
// Helpers of the Direct3D window tests: both back ends behind one typed
// fixture, the log, and pixels read back from the back buffer and the screen.
#include <gtest/gtest.h>

#include <string>

#include "KGraphicD3D.h"
#include "KImage.h"
#include "KLog.h"
#include "KWindowD3D.h"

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

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline std::string logText() { return std::string(KLog::pendingText, KLog::pendingLength); }
inline void clearLog() { KLog::pendingLength = 0; }
inline size_t countInLog(const std::string &needle) {
  std::string log = logText();
  size_t n = 0;
  for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
    n++;
  return n;
}

inline Rgb imagePixel(const KImage &image, int x, int y) {
  uint32_t p = image.getPixels()[(size_t)y * image.getWidth() + x];
  return {(int)(p & 0xFF), (int)((p >> 8) & 0xFF), (int)((p >> 16) & 0xFF)};
}

// One pixel of what the display shows, in screen coordinates.
inline Rgb screenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return {(int)GetRValue(c), (int)GetGValue(c), (int)GetBValue(c)};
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

}  // namespace d3dtest
