#pragma once
// What the window benchmarks share: their sprite, the high-resolution
// counter, and the mean time of a frame that clears, draws and presents.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KWindow.h"

// A soft round 32x32 sprite, so every blit of it blends.
inline std::vector<uint32_t> benchSoftSprite() {
  std::vector<uint32_t> px(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      const float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f));
      const int a = d < 16 ? int(255 * (1 - d / 16)) : 0;
      px[y * 32 + x] = 0x0040C0FFu | (uint32_t(a) << 24);
    }
  return px;
}

inline double benchNowMs() {
  static LARGE_INTEGER freq = {};
  if (!freq.QuadPart)
    QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// Milliseconds per frame over frames frames, after ten of warm-up.
template <class Draw>
double benchFrameTime(KWindow *window, int frames, Draw draw) {
  for (int i = 0; i < 10; i++) {
    window->setWorldView(0, 0, 0, 1, true);
    draw();
    window->flipBackBuffer(false);
  }
  const double start = benchNowMs();
  for (int i = 0; i < frames; i++) {
    window->setWorldView(0, 0, 0, 1, true);
    draw();
    window->flipBackBuffer(false);
  }
  return (benchNowMs() - start) / frames;
}
