// Frame time of 300 alpha blits of a 32x32 picture (a full 20x15 board)
// against a bare clear-and-present loop, in the same run and window.
//   wine bench_blits.exe [frames]
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KGraphicGL.h"
#include "KWindow.h"

namespace {

double nowMs() {
  static LARGE_INTEGER freq = {};
  if (!freq.QuadPart)
    QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

template <class Draw>
double frameTime(KWindow *window, int frames, Draw draw) {
  for (int i = 0; i < 10; i++) {  // warm-up
    window->setWorldView(0, 0, 0, 1, true);
    draw();
    window->flipBackBuffer(false);
  }
  const double start = nowMs();
  for (int i = 0; i < frames; i++) {
    window->setWorldView(0, 0, 0, 1, true);
    draw();
    window->flipBackBuffer(false);
  }
  return (nowMs() - start) / frames;
}

}  // namespace

int main(int argc, char **argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  KWindow *window = createWindow(K_RENDERER_OPENGL, false);
  if (!window || !window->createGameWindow(640, 480, 32, true, "Tobrel blit benchmark")) {
    std::fprintf(stderr, "bench_blits: no OpenGL window\n");
    return 1;
  }
  window->setMaxFrameRate(-1);  // no vertical sync, no limiter

  // A soft round sprite: every blit blends.
  std::vector<uint32_t> px(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      const float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f));
      const int a = d < 16 ? int(255 * (1 - d / 16)) : 0;
      px[y * 32 + x] = 0x0040C0FFu | (uint32_t(a) << 24);
    }
  KGraphicGL sprite;
  if (!sprite.loadPixels(px.data(), 32, 32, true, true)) {
    std::fprintf(stderr, "bench_blits: upload failed\n");
    return 1;
  }

  const double bare = frameTime(window, frames, [] {});
  const double board = frameTime(window, frames, [&] {
    for (int row = 0; row < 15; row++)
      for (int col = 0; col < 20; col++)
        sprite.blitAlphaRect(0, 0, 32, 32, int16_t(col * 32), int16_t(row * 32));
  });
  std::printf("frames per case: %d\n", frames);
  std::printf("bare clear and present: %.3f ms per frame\n", bare);
  std::printf("300 alpha blits 32x32:  %.3f ms per frame\n", board);
  std::printf("cost of the blits:      %.3f ms per frame, %.2f us per blit\n", board - bare,
              (board - bare) * 1000.0 / 300.0);
  delete window;
  return 0;
}
