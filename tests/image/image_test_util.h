#pragma once
// Helpers shared by the image tests: log capture, pixel access and fixtures.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "KImage.h"
#include "KLog.h"
#include "../fixture_output.h"

typedef std::vector<uint8_t> Bytes;

// Clears the engine's pending log, so a test can read what it logged.
inline void clearLog() {
  KLog::logFile = nullptr;
  KLog::pendingLength = 0;
}

inline std::string logText() { return std::string(KLog::pendingText, KLog::pendingLength); }

inline bool logHas(const std::string &text) { return logText().find(text) != std::string::npos; }

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgba &c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

inline Rgba pixelAt(const KImage &image, int x, int y) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(image.getPixels()) +
                     (size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

// A new pixel array (new[]) filled from RGBA values.
inline uint32_t *makePixels(const std::vector<Rgba> &values) {
  uint32_t *pixels = new uint32_t[values.size()];
  memcpy(pixels, values.data(), values.size() * 4);
  return pixels;
}

// A w x h image whose pixels follow a simple pattern (every channel varies).
inline void fillPattern(KImage &image, int w, int h, bool alpha) {
  std::vector<Rgba> v;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      v.push_back(Rgba{uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 71), uint8_t(x * y * 13 + 7),
                       uint8_t(alpha ? (x * 29 + y * 3 + 1) : 255)});
  image.freePixels();
  image.setPixels(w, h, alpha, makePixels(v));
}

inline bool samePixels(const KImage &a, const KImage &b) {
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
         memcmp(a.getPixels(), b.getPixels(), size_t(a.getWidth()) * a.getHeight() * 4) == 0;
}

// An image holding one known pixel, to show that a failed decode leaves it be.
inline void setMarker(KImage &image) {
  image.freePixels();
  image.setPixels(1, 1, true, makePixels({Rgba{1, 2, 3, 4}}));
}

inline bool hasMarker(const KImage &image) {
  return image.getWidth() == 1 && image.getHeight() == 1 && image.hasAlpha() &&
         pixelAt(image, 0, 0) == (Rgba{1, 2, 3, 4});
}

inline void putLE16(Bytes &b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

inline void putLE32(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++)
    b[at + i] = uint8_t(v >> (8 * i));
}
