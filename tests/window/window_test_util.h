#pragma once
// Helpers of the window tests: pixels read back from the window and the log.
#include <cstdio>
#include <string>
#include <vector>

#include "KImage.h"

#include "KLog.h"
#include "KWindowGL.h"
#include "KWindowMath.h"

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One pixel of a colour buffer in client coordinates, y downwards.
inline Rgb readPixel(KWindowGL *w, GLenum buffer, int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(buffer);
  glReadPixels(x, w->windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

// One pixel of what the display shows, in screen coordinates (a presented
// frame: the front buffer of a window is not readable under every driver).
inline Rgb screenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return {(int)GetRValue(c), (int)GetGValue(c), (int)GetBValue(c)};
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

// Reads an image file back (false when it is missing or does not decode).
inline bool loadImageFile(const char *name, KImage *image) {
  FILE *f = std::fopen(name, "rb");
  if (!f)
    return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return image->decode(KImage::getFormatFromFileName(name), bytes.data(), (uint32_t)bytes.size());
}

inline Rgb imagePixel(const KImage &image, int x, int y) {
  uint32_t p = image.getPixels()[(size_t)y * image.getWidth() + x];
  return {(int)(p & 0xFF), (int)((p >> 8) & 0xFF), (int)((p >> 16) & 0xFF)};
}

// Clears a rectangle of the back buffer (window pixels, y down) to a colour.
inline void clearRect(KWindowGL *w, int x, int y, int width, int height, float r, float g,
                      float b) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, w->windowHeight - y - height, width, height);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}
