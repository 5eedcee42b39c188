#pragma once
// The game area of an OpenGL window's back buffer, top row first, read
// before the flip.
#include <vector>

#include "KWindowGL.h"
#include "draw_oracle.h"

namespace drawtest {

inline std::vector<uint32_t> grabGL(KWindowGL *w) {
  std::vector<uint32_t> rows(size_t(W) * H), out(size_t(W) * H);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(w->actualX, w->actualY, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      out[size_t(y) * W + x] = rows[size_t(H - 1 - y) * W + x];
  return out;
}

}  // namespace drawtest
