// Frame time of a render-target round trip - begin a 640x480 target, 300
// alpha blits of a 32x32 picture into it, end, blit the target to the
// window - against the bare clear-and-present frame and the same 300 blits
// straight into the window, on every renderer that opens here, in one run.
//   wine bench_targets.exe [frames]
// The target has no alpha channel: Mesa's software renderer under Wine cannot
// bind a 32-bit pbuffer as a texture.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KGraphic.h"
#include "KWindow.h"
#include "frame_timing.h"

namespace {

void board(KGraphic *sprite) {
  for (int row = 0; row < 15; row++)
    for (int col = 0; col < 20; col++)
      sprite->blitAlphaRect(0, 0, 32, 32, int16_t(col * 32), int16_t(row * 32));
}

void runRenderer(int type, const char *name, int frames) {
  std::printf("%s:\n", name);
  KWindow *window = createWindow(type, false);
  if (!window || !window->createGameWindow(640, 480, 32, true, "Tobrel target benchmark")) {
    std::printf("  no window on this renderer\n");
    delete window;
    return;
  }
  window->setMaxFrameRate(-1);  // no vertical sync, no limiter

  std::vector<uint32_t> px = benchSoftSprite();
  KGraphic *sprite = createGraphic();
  KGraphic *target = createGraphic();
  if (!sprite || !target || !sprite->loadPixels(px.data(), 32, 32, true, true)) {
    std::printf("  no pictures on this renderer\n");
  } else {
    const double bare = benchFrameTime(window, frames, [] {});
    const double direct = benchFrameTime(window, frames, [&] { board(sprite); });
    std::printf("  bare clear and present:      %8.3f ms per frame\n", bare);
    std::printf("  300 blits into the window:   %8.3f ms per frame\n", direct);
    if (!target->createRenderTarget(640, 480, true, false, false)) {
      std::printf("  no render target on this renderer\n");
    } else {
      const double trip = benchFrameTime(window, frames, [&] {
        target->beginRenderToTarget();
        board(sprite);
        target->endRenderToTarget();
        target->blitRect(0, 0, 640, 480, 0, 0);
      });
      std::printf("  target round trip:           %8.3f ms per frame\n", trip);
      std::printf("  the trip over the bare frame: %7.3f ms, over the direct blits: %.3f ms\n",
                  trip - bare, trip - direct);
    }
  }
  delete target;
  delete sprite;
  delete window;
}

}  // namespace

int main(int argc, char **argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  std::printf("frames per case: %d\n", frames);
  runRenderer(K_RENDERER_OPENGL, "OpenGL", frames);
  runRenderer(K_RENDERER_D3D9, "Direct3D 9", frames);
  runRenderer(K_RENDERER_D3D8, "Direct3D 8", frames);
  return 0;
}
