// Frame time of 300 alpha blits of a 32x32 picture (a full 20x15 board)
// against a bare clear-and-present loop, per renderer, side by side in one run.
//   wine bench_blits.exe [all|opengl|d3d9|d3d8] [frames]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KGraphic.h"
#include "KWindow.h"
#include "frame_timing.h"

namespace {

struct Renderer {
  const char *name;
  int type;
};
const Renderer kRenderers[] = {
    {"opengl", K_RENDERER_OPENGL}, {"d3d9", K_RENDERER_D3D9}, {"d3d8", K_RENDERER_D3D8}};

struct Result {
  bool opened = false;
  bool pictures = false;
  double bare = 0, board = 0;
};

Result measure(int type, int frames) {
  Result r;
  KWindow *window = createWindow(type, false);
  if (!window || !window->createGameWindow(640, 480, 32, true, "Tobrel blit benchmark")) {
    delete window;
    return r;
  }
  r.opened = true;
  window->setMaxFrameRate(-1);  // no vertical sync, no limiter
  r.bare = benchFrameTime(window, frames, [] {});
  std::vector<uint32_t> px = benchSoftSprite();
  if (KGraphic *sprite = createGraphic()) {
    if (sprite->loadPixels(px.data(), 32, 32, true, true)) {
      r.pictures = true;
      r.board = benchFrameTime(window, frames, [&] {
        for (int row = 0; row < 15; row++)
          for (int col = 0; col < 20; col++)
            sprite->blitAlphaRect(0, 0, 32, 32, int16_t(col * 32), int16_t(row * 32));
      });
    }
    delete sprite;
  }
  delete window;
  return r;
}

bool chosen(const char *which, int i) {
  return !std::strcmp(which, "all") || !std::strcmp(which, kRenderers[i].name);
}

}  // namespace

int main(int argc, char **argv) {
  const char *which = argc > 1 ? argv[1] : "all";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
  bool any = false;
  for (int i = 0; i < 3; i++)
    any = any || chosen(which, i);
  if (!any || frames <= 0) {
    std::fprintf(stderr, "usage: bench_blits [all|opengl|d3d9|d3d8] [frames]\n");
    return 2;
  }
  Result results[3];
  for (int i = 0; i < 3; i++)
    if (chosen(which, i))
      results[i] = measure(kRenderers[i].type, frames);
  std::printf("frames per case: %d (ms per frame)\n", frames);
  std::printf("%-8s %12s %14s %12s %10s\n", "renderer", "bare frame", "300 blits", "blit cost",
              "per blit");
  int failures = 0;
  for (int i = 0; i < 3; i++) {
    if (!chosen(which, i))
      continue;
    const Result &r = results[i];
    if (!r.opened) {
      std::printf("%-8s %12s\n", kRenderers[i].name, "no window");
      failures++;
    } else if (!r.pictures) {
      std::printf("%-8s %12.3f %14s\n", kRenderers[i].name, r.bare, "no pictures");
    } else {
      std::printf("%-8s %12.3f %14.3f %12.3f %8.2f us\n", kRenderers[i].name, r.bare, r.board,
                  r.board - r.bare, (r.board - r.bare) * 1000.0 / 300.0);
    }
  }
  return failures ? 1 : 0;
}
