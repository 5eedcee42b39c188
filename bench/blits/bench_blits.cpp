// Frame time of 300 alpha blits of a 32x32 picture (a full 20x15 board)
// against a bare clear-and-present loop, in the same run and window.
//   wine bench_blits.exe [frames]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KGraphicGL.h"
#include "KWindow.h"
#include "frame_timing.h"

int main(int argc, char **argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  KWindow *window = createWindow(K_RENDERER_OPENGL, false);
  if (!window || !window->createGameWindow(640, 480, 32, true, "Tobrel blit benchmark")) {
    std::fprintf(stderr, "bench_blits: no OpenGL window\n");
    return 1;
  }
  window->setMaxFrameRate(-1);  // no vertical sync, no limiter

  std::vector<uint32_t> px = benchSoftSprite();
  KGraphicGL sprite;
  if (!sprite.loadPixels(px.data(), 32, 32, true, true)) {
    std::fprintf(stderr, "bench_blits: upload failed\n");
    return 1;
  }

  const double bare = benchFrameTime(window, frames, [] {});
  const double board = benchFrameTime(window, frames, [&] {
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
