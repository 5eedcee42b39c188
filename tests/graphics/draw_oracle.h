#pragma once
// The drawing tests' oracle: pictures that encode their own pixel
// coordinates, and the images the shared geometry says a draw must leave, so
// one readback of any back end shows which texel landed where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "KDrawGeometry.h"
#include "KImage.h"

namespace drawtest {


const int W = 640, H = 480;

inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Pixel (x, y) holds x and y in red and green, their high bits in blue
// (always 16 or more, so it is never the black background).
inline uint32_t coordPixel(int x, int y, uint32_t a = 255) {
  return rgba(uint32_t(x & 255), uint32_t(y & 255), 16u + uint32_t(x >> 8) + 4u * uint32_t(y >> 8),
              a);
}

inline std::vector<uint32_t> coordImage(int w, int h, uint32_t a = 255) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[size_t(y) * w + x] = coordPixel(x, y, a);
  return px;
}

// The coordinate image as an image record (to encode).
inline bool setCoordImage(KImage &img, int w, int h) {
  uint32_t *pixels = KImage::allocPixels(w, h);
  if (!pixels)
    return false;
  std::vector<uint32_t> c = coordImage(w, h);
  std::copy(c.begin(), c.end(), pixels);
  img.setPixels(w, h, true, pixels);
  return true;
}

struct Texel {
  int x, y;  // -1, -1: background
  bool operator==(const Texel &o) const { return x == o.x && y == o.y; }
};

inline Texel decode(uint32_t p) {
  const int r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
  if (b < 16)
    return {-1, -1};
  return {r + 256 * ((b - 16) & 3), g + 256 * ((b - 16) >> 2)};
}

// What a destination must show: the source texel of each game pixel.
struct Expected {
  std::vector<Texel> t = std::vector<Texel>(size_t(W) * H, Texel{-1, -1});
  Texel &at(int x, int y) { return t[size_t(y) * W + x]; }
};

// Paints an axis-aligned quad of the geometry core (game space, texture
// coordinates in source pixels) with nearest sampling at pixel centres.
inline void paintQuad(Expected &e, const kdraw::TexturedQuad &q) {
  const float x0 = q.pos[0].x, x1 = q.pos[1].x, y0 = q.pos[0].y, y1 = q.pos[2].y;
  const float lo_x = std::fmin(x0, x1), hi_x = std::fmax(x0, x1);
  const float lo_y = std::fmin(y0, y1), hi_y = std::fmax(y0, y1);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      if (cx < lo_x || cx >= hi_x || cy < lo_y || cy >= hi_y)
        continue;
      const float u = q.tex[0].x + (q.tex[1].x - q.tex[0].x) * (cx - x0) / (x1 - x0);
      const float v = q.tex[0].y + (q.tex[2].y - q.tex[0].y) * (cy - y0) / (y1 - y0);
      e.at(x, y) = Texel{int(std::floor(u)), int(std::floor(v))};
    }
}

// Paints a transformed blit: each pixel centre taken back through the turn and
// zoom about the pivot into the quad.
inline void paintTransformed(Expected &e, float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                      float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  const float w = sx2 - sx1, h = sy2 - sy1;
  const kdraw::Pivot p = kdraw::rectPivot(dx, dy, w, h, cx, cy);
  const double t = angle * 3.14159265358979323846 / 180.0, c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const double ddx = x + 0.5 - p.x, ddy = y + 0.5 - p.y;
      const double lx = (ddx * c - ddy * s) / zoom + p.ox, ly = (ddx * s + ddy * c) / zoom + p.oy;
      if (lx < 0 || lx >= w || ly < 0 || ly >= h)
        continue;
      const double fx = flipX ? w - lx : lx, fy = flipY ? h - ly : ly;
      e.at(x, y) = Texel{int(std::floor(sx1 + fx)), int(std::floor(sy1 + fy))};
    }
}

// Paints a quad blit whose destination is a parallelogram (so both of its
// triangles share one affine map): each pixel centre solved for its place
// between corners 1, 2 and 4 and taken to the same place in the source.
inline void paintParallelogram(Expected &e, const kdraw::Point s[4], const kdraw::Point d[4]) {
  const double ux = d[1].x - d[0].x, uy = d[1].y - d[0].y;
  const double vx = d[3].x - d[0].x, vy = d[3].y - d[0].y;
  const double det = ux * vy - uy * vx;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const double px = x + 0.5 - d[0].x, py = y + 0.5 - d[0].y;
      const double a = (px * vy - py * vx) / det, b = (ux * py - uy * px) / det;
      if (a < 0 || a >= 1 || b < 0 || b >= 1)
        continue;
      const double sx = s[0].x + a * (s[1].x - s[0].x) + b * (s[3].x - s[0].x);
      const double sy = s[0].y + a * (s[1].y - s[0].y) + b * (s[3].y - s[0].y);
      e.at(x, y) = Texel{int(std::floor(sx)), int(std::floor(sy))};
    }
}

// Counts the pixels that differ, naming the first few.
inline int mismatches(const std::vector<uint32_t> &got, Expected &want, int report = 5) {
  int bad = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const Texel g = decode(got[size_t(y) * W + x]);
      if (g == want.at(x, y))
        continue;
      if (bad++ < report)
        ADD_FAILURE() << "at (" << x << ", " << y << ") got (" << g.x << ", " << g.y
                      << ") want (" << want.at(x, y).x << ", " << want.at(x, y).y << ")";
    }
  return bad;
}

inline int channel(uint32_t p, int i) { return int((p >> (8 * i)) & 255); }

inline bool closeTo(uint32_t p, int r, int g, int b, int tol = 1) {
  return std::abs(channel(p, 0) - r) <= tol && std::abs(channel(p, 1) - g) <= tol &&
         std::abs(channel(p, 2) - b) <= tol;
}

}  // namespace drawtest
