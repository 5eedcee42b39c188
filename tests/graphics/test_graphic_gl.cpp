// OpenGL pictures drawn for real: each test draws a known scene into the back
// buffer, reads it back before any flip and compares it with what the shared
// geometry says must be there. The pictures encode their own pixel
// coordinates, so one readback shows which texel landed where.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KDrawGeometry.h"
#include "KGraphicGL.h"
#include "KImage.h"
#include "KLog.h"
#include "KWindow.h"
#include "KWindowGL.h"

namespace {

const int W = 640, H = 480;

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Pixel (x, y) holds x and y in red and green, their high bits in blue
// (always 16 or more, so it is never the black background).
uint32_t coordPixel(int x, int y, uint32_t a = 255) {
  return rgba(uint32_t(x & 255), uint32_t(y & 255), 16u + uint32_t(x >> 8) + 4u * uint32_t(y >> 8),
              a);
}

std::vector<uint32_t> coordImage(int w, int h, uint32_t a = 255) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[size_t(y) * w + x] = coordPixel(x, y, a);
  return px;
}

// The coordinate image as an image record (to encode).
bool setCoordImage(KImage &img, int w, int h) {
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

Texel decode(uint32_t p) {
  const int r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
  if (b < 16)
    return {-1, -1};
  return {r + 256 * ((b - 16) & 3), g + 256 * ((b - 16) >> 2)};
}

// The game area of the back buffer, top row first.
std::vector<uint32_t> grab(KWindowGL *w) {
  std::vector<uint32_t> rows(size_t(W) * H), out(size_t(W) * H);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(w->actualX, w->actualY, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      out[size_t(y) * W + x] = rows[size_t(H - 1 - y) * W + x];
  return out;
}

// What a destination must show: the source texel of each game pixel.
struct Expected {
  std::vector<Texel> t = std::vector<Texel>(size_t(W) * H, Texel{-1, -1});
  Texel &at(int x, int y) { return t[size_t(y) * W + x]; }
};

// Paints an axis-aligned quad of the geometry core (game space, texture
// coordinates in source pixels) with nearest sampling at pixel centres.
void paintQuad(Expected &e, const kdraw::TexturedQuad &q) {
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
void paintTransformed(Expected &e, float sx1, float sy1, float sx2, float sy2, float dx, float dy,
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
void paintParallelogram(Expected &e, const kdraw::Point s[4], const kdraw::Point d[4]) {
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
int mismatches(const std::vector<uint32_t> &got, Expected &want, int report = 5) {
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

int channel(uint32_t p, int i) { return int((p >> (8 * i)) & 255); }

bool closeTo(uint32_t p, int r, int g, int b, int tol = 1) {
  return std::abs(channel(p, 0) - r) <= tol && std::abs(channel(p, 1) - g) <= tol &&
         std::abs(channel(p, 2) - b) <= tol;
}

}  // namespace

class GraphicGL : public ::testing::Test {
protected:
  static KWindowGL *window;
  static bool nonSquare;

  static void SetUpTestSuite() {
    window = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel drawing test"));
    ASSERT_EQ(KGraphicGL::currentWindow, window) << "the window attaches the drawing module";
    nonSquare = window->nonSquareTextures;
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window, nullptr);
    window->nonSquareTextures = nonSquare;
    KGraphicGL::endFrame();
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
  }
  void TearDown() override { window->flipBackBuffer(false); }
};
KWindowGL *GraphicGL::window = nullptr;
bool GraphicGL::nonSquare = false;

TEST_F(GraphicGL, PlainBlitsLandTexelForTexel) {
  struct Case {
    bool squarePages;
    float sx1, sy1, sx2, sy2;
    int dx, dy;
    bool flipX, flipY, alpha;
  } cases[] = {
      {false, 0, 0, 32, 32, 100, 50, false, false, false},
      {false, 0, 0, 32, 32, 100, 50, true, false, false},
      {false, 5, 7, 45, 30, 0, 0, false, true, true},
      {true, 5, 7, 45, 30, 600, 460, true, true, true},
      {true, 0, 0, 48, 40, -10, -20, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "case dx " << c.dx << " flips " << c.flipX << c.flipY);
    window->nonSquareTextures = nonSquare && !c.squarePages;
    std::vector<uint32_t> px = coordImage(48, 40);
    KGraphicGL g;
    ASSERT_TRUE(g.loadPixels(px.data(), 48, 40, true, true));
    window->setWorldView(0, 0, 0, 1, true);
    if (c.alpha)
      g.blitAlphaRect(c.sx1, c.sy1, c.sx2, c.sy2, int16_t(c.dx), int16_t(c.dy), c.flipX, c.flipY);
    else
      g.blitRect(c.sx1, c.sy1, c.sx2, c.sy2, int16_t(c.dx), int16_t(c.dy), c.flipX, c.flipY);
    Expected e;
    paintQuad(e, kdraw::rectQuad(c.sx1, c.sy1, c.sx2, c.sy2, float(c.dx), float(c.dy), c.flipX,
                                 c.flipY, 1, 1));
    EXPECT_EQ(mismatches(grab(window), e), 0);
  }
}

TEST_F(GraphicGL, TransformedAndStretchedBlits) {
  std::vector<uint32_t> px = coordImage(64, 32);
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(px.data(), 64, 32, true, true));
  struct Case {
    float angle, zoom;
    bool flipX, flipY;
    float cx, cy;
  } cases[] = {
      {0, 1, false, false, 7, 3}, {90, 1, false, false, 0, 0}, {180, 1, true, false, 0, 0},
      {270, 2, false, true, 0, 0}, {0, 2, false, false, -32, -16}, {90, 3, true, true, 10, -4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " zoom " << c.zoom);
    window->setWorldView(0, 0, 0, 1, true);
    g.blitRectTransformed(0, 0, 64, 32, 200, 150, c.angle, c.zoom, c.flipX, c.flipY, c.cx, c.cy);
    Expected e;
    paintTransformed(e, 0, 0, 64, 32, 200, 150, c.angle, c.zoom, c.flipX, c.flipY, c.cx, c.cy);
    EXPECT_EQ(mismatches(grab(window), e), 0);
  }
  // Zoom 0 or below and alpha 0 draw nothing.
  window->setWorldView(0, 0, 0, 1, true);
  g.blitRectTransformed(0, 0, 64, 32, 200, 150, 0, 0);
  g.blitRectTransformed(0, 0, 64, 32, 200, 150, 0, -1);
  g.blitAlphaRectTransformed(0, 0, 64, 32, 200, 150, 0, 1, 0);
  g.blitAlphaRectStretched(0, 0, 64, 32, 0, 0, 640, 480, 0);
  Expected none;
  EXPECT_EQ(mismatches(grab(window), none), 0);

  // Stretched over the whole game area.
  g.blitAlphaRectStretched(0, 0, 64, 32, 0, 0, 640, 480, 1, 0);
  Expected all;
  paintQuad(all, kdraw::stretchedQuad(0, 0, 64, 32, 0, 0, 640, 480, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), all), 0);
  // A quarter turn of a stretched rectangle about its centre.
  window->setWorldView(0, 0, 0, 1, true);
  g.blitAlphaRectStretched(0, 0, 64, 32, 100, 100, 228, 164, 1, 90, true, false);
  Expected turned;
  paintTransformed(turned, 0, 0, 64, 32, 100 + 32, 100 + 16, 90, 2, true, false, 0, 0);
  EXPECT_EQ(mismatches(grab(window), turned), 0);
}

TEST_F(GraphicGL, TiledPicturesMatchTheirUntiledTwin) {
  std::vector<uint32_t> px = coordImage(800, 600);
  KGraphicGL tiled;
  ASSERT_TRUE(tiled.loadPixels(px.data(), 800, 600, true, true, true));
  ASSERT_TRUE(tiled.isTiled());
  EXPECT_EQ(tiled.tileCount, 7);
  EXPECT_EQ(tiled.textureCount, 2);
  EXPECT_EQ(tiled.textureWidths[0], 512);
  EXPECT_EQ(tiled.textureWidths[1], 512);

  struct Case {
    float sx1, sy1, sx2, sy2, dx, dy;
    bool flipX, flipY;
  } cases[] = {
      {400, 300, 800, 600, 0, 0, false, false},  // across every seam
      {480, 380, 760, 600, 100, 50, true, false},
      {0, 400, 640, 600, 0, 100, false, true},
      {-10, 0, 200, 100, 20, 20, false, false},  // leading cut
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.sx1 << "," << c.sy1);
    window->setWorldView(0, 0, 0, 1, true);
    tiled.blitAlphaRectF(c.sx1, c.sy1, c.sx2, c.sy2, c.dx, c.dy, c.flipX, c.flipY);
    Expected e;
    const float lead = c.sx1 < 0 ? -c.sx1 : 0;
    paintQuad(e, kdraw::rectQuad(c.sx1 + lead, c.sy1, c.sx2, c.sy2, c.dx + lead, c.dy, c.flipX,
                                 c.flipY, 1, 1));
    EXPECT_EQ(mismatches(grab(window), e), 0);
  }
  // One rotation for the whole walk.
  window->setWorldView(0, 0, 0, 1, true);
  tiled.blitTiledRectTransformed(400, 300, 800, 600, 120, 40, 90, 1, false, false, 0, 0);
  Expected e;
  paintTransformed(e, 400, 300, 800, 600, 120, 40, 90, 1, false, false, 0, 0);
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // A picture without a built-in layout holds one tile and draws like an
  // untiled one.
  std::vector<uint32_t> small = coordImage(100, 60);
  KGraphicGL one;
  ASSERT_TRUE(one.loadPixels(small.data(), 100, 60, true, true, true));
  EXPECT_EQ(one.tileCount, 1);
  window->setWorldView(0, 0, 0, 1, true);
  one.blitRect(0, 0, 100, 60, 10, 10);
  Expected single;
  paintQuad(single, kdraw::rectQuad(0, 0, 100, 60, 10, 10, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), single), 0);
}

TEST_F(GraphicGL, QuadBlitsOnUntiledAndTiledPictures) {
  typedef kdraw::Point P;
  struct Case {
    const char *what;
    bool tiled;
    P s[4], d[4];
  } cases[] = {
      {"enlarged twice", false, {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
       {{10, 10}, {138, 10}, {138, 138}, {10, 138}}},
      {"quarter turn", false, {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
       {{300, 100}, {300, 164}, {236, 164}, {236, 100}}},
      {"mirrored", false, {{64, 0}, {0, 0}, {0, 48}, {64, 48}},
       {{400, 300}, {464, 300}, {464, 348}, {400, 348}}},
      {"tiled, across every seam", true, {{100, 50}, {740, 50}, {740, 530}, {100, 530}},
       {{0, 0}, {640, 0}, {640, 480}, {0, 480}}},
      {"tiled, turned", true, {{400, 300}, {700, 300}, {700, 500}, {400, 500}},
       {{420, 40}, {420, 340}, {220, 340}, {220, 40}}},
  };
  std::vector<uint32_t> small = coordImage(64, 64), big = coordImage(800, 600);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    KGraphicGL g;
    if (c.tiled)
      ASSERT_TRUE(g.loadPixels(big.data(), 800, 600, true, true, true));
    else
      ASSERT_TRUE(g.loadPixels(small.data(), 64, 64, true, true));
    window->setWorldView(0, 0, 0, 1, true);
    g.blitAlphaQuad(c.s[0].x, c.s[0].y, c.s[1].x, c.s[1].y, c.s[2].x, c.s[2].y, c.s[3].x,
                    c.s[3].y, c.d[0].x, c.d[0].y, c.d[1].x, c.d[1].y, c.d[2].x, c.d[2].y,
                    c.d[3].x, c.d[3].y);
    Expected e;
    paintParallelogram(e, c.s, c.d);
    EXPECT_EQ(mismatches(grab(window), e), 0);
  }
  // A source quadrilateral without area (all corners on one line) draws
  // nothing on a tiled picture instead of dividing by zero.
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(big.data(), 800, 600, true, true, true));
  window->setWorldView(0, 0, 0, 1, true);
  g.blitAlphaQuad(0, 0, 100, 100, 200, 200, 300, 300, 0, 0, 640, 0, 640, 480, 0, 480);
  Expected none;
  EXPECT_EQ(mismatches(grab(window), none), 0);
}

TEST_F(GraphicGL, TileIntakeAndTileResets) {
  std::vector<uint32_t> px = coordImage(32, 32);
  // A caller tile reaching past the image is clamped to it, so the upload
  // reads no pixel outside the caller's array.
  GraphicTile list[3] = {{0, 0, 64, 64, 0, 0, 0}, {0, 0, 8, 8, 9, 0, 0}, {}};
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true, true, list));
  ASSERT_EQ(g.tileCount, 1);
  EXPECT_EQ(g.tiles[0].x2, 32);
  EXPECT_EQ(g.tiles[0].y2, 32);
  EXPECT_EQ(g.textureCount, 1);
  g.blitRect(0, 0, 32, 32, 0, 0);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 32, 32, 0, 0, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // An untiled upload after a tiled one is untiled: its blits must not walk
  // the old tiles over pages that are gone.
  std::vector<uint32_t> big = coordImage(800, 600);
  KGraphicGL h;
  ASSERT_TRUE(h.loadPixels(big.data(), 800, 600, true, true, true));
  ASSERT_TRUE(h.isTiled());
  ASSERT_TRUE(h.loadPixels(px.data(), 32, 32, true, true, false));
  EXPECT_FALSE(h.isTiled());
  EXPECT_EQ(h.textureCount, 1);
  window->setWorldView(0, 0, 0, 1, true);
  h.blitRect(0, 0, 32, 32, 0, 0);
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // A list whose first entry is empty: no tiles, no pages, and a success.
  GraphicTile empty[1] = {{4, 0, 4, 10, 0, 0, 0}};
  KGraphicGL k;
  EXPECT_TRUE(k.loadPixels(px.data(), 32, 32, true, true, true, empty));
  EXPECT_EQ(k.tileCount, 0);
  EXPECT_EQ(k.textureCount, 0);
}

TEST_F(GraphicGL, MipChainsAndPagesWithoutMips) {
  window->nonSquareTextures = false;
  // A long thin image: its mip levels shrink the page to 1x1 while the image
  // keeps at least one pixel per side.
  std::vector<uint32_t> thin = coordImage(300, 1);
  KGraphicGL g;
  g.setMipmapping(true);
  EXPECT_EQ(g.filter, 0x2701u);
  ASSERT_TRUE(g.loadPixels(thin.data(), 300, 1, true, true));
  EXPECT_EQ(g.textureWidths[0], 512);
  EXPECT_EQ(g.textureHeights[0], 512);
  EXPECT_TRUE(g.pageHasMips[0]);
  glBindTexture(GL_TEXTURE_2D, g.textures[0]);
  GLint w9 = 0, h9 = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &w9);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_HEIGHT, &h9);
  EXPECT_EQ(w9, 1);
  EXPECT_EQ(h9, 1);
  // Level 1 holds the image resampled to 150x1: its column 100 shows source
  // column 200 (or its neighbour), not column 100 of an image left unscaled.
  std::vector<uint32_t> level1(256 * 256);
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
  EXPECT_NEAR(decode(level1[100]).x, 200, 1);
  EXPECT_EQ(decode(level1[160]).x, -1) << "nothing right of the 150 resampled columns";
  KGraphicGL::endFrame();
  window->setWorldView(0, 0, 0, 1, true);
  g.blitRect(0, 0, 300, 1, 0, 10);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 300, 1, 0, 10, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // Tiled pages carry no mip levels: they must still draw textured.
  std::vector<uint32_t> big = coordImage(800, 600);
  KGraphicGL t;
  t.setMipmapping(true);
  t.setLinearFiltering(false);
  ASSERT_TRUE(t.loadPixels(big.data(), 800, 600, true, true, true));
  EXPECT_FALSE(t.pageHasMips[0]);
  window->setWorldView(0, 0, 0, 1, true);
  t.blitRect(0, 0, 640, 480, 0, 0);
  Expected f;
  paintQuad(f, kdraw::rectQuad(0, 0, 640, 480, 0, 0, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), f), 0);

  // Mipmapping switched on after an upload without mips: still textured.
  std::vector<uint32_t> px = coordImage(32, 32);
  KGraphicGL late;
  ASSERT_TRUE(late.loadPixels(px.data(), 32, 32, true, true));
  late.setMipmapping(true);
  window->setWorldView(0, 0, 0, 1, true);
  late.blitRect(0, 0, 32, 32, 0, 0);
  Expected l;
  paintQuad(l, kdraw::rectQuad(0, 0, 32, 32, 0, 0, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), l), 0);
}

TEST_F(GraphicGL, PrimitivesAndBlending) {
  KGraphicGL g;
  // fillRect at alpha 0 draws nothing; at 0.5 it mixes half and half.
  g.fillRect(0, 0, 640, 480, 1, 1, 1, 0);
  g.fillRect(10, 10, 110, 60, 1, 0, 0, 1);
  g.fillRect(60, 10, 160, 60, 0, 0, 1, 0.5f);
  // Clockwise corners fill the whole quadrilateral.
  g.fillQuad(200, 200, 300, 200, 300, 300, 200, 300, 0, 1, 0, 1);
  g.drawLine(0, 400.5f, 640, 400.5f, 1, 1, 0, 1);
  std::vector<uint32_t> px = grab(window);
  EXPECT_TRUE(closeTo(px[5 * W + 5], 0, 0, 0));
  EXPECT_TRUE(closeTo(px[30 * W + 30], 255, 0, 0));
  EXPECT_TRUE(closeTo(px[30 * W + 80], 128, 0, 128)) << std::hex << px[30 * W + 80];
  EXPECT_TRUE(closeTo(px[30 * W + 140], 0, 0, 128));
  EXPECT_TRUE(closeTo(px[201 * W + 201], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[298 * W + 298], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[201 * W + 298], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[298 * W + 201], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[400 * W + 320], 255, 255, 0));

  // Alpha blits: extra alpha and blit colour alpha multiply.
  std::vector<uint32_t> white(16 * 16, rgba(255, 255, 255, 255));
  KGraphicGL w;
  ASSERT_TRUE(w.loadPixels(white.data(), 16, 16, true, true));
  window->setWorldView(0, 0, 0, 1, true);
  w.blitAlphaRectTransformed(0, 0, 16, 16, 0, 0, 0, 1, 0.5f);
  w.setBlitColor(1, 1, 1, 0.5f);
  w.blitAlphaRectTransformed(0, 0, 16, 16, 20, 0, 0, 1, 0.5f);
  w.setBlitColor(2, -1, 0.5f, 1);  // clamped to (1, 0, 0.5, 1)
  EXPECT_TRUE(w.blitColorNotWhite);
  w.blitAlphaRect(0, 0, 16, 16, 40, 0);
  w.setBlitColor(1, 1, 1, 1);
  EXPECT_FALSE(w.blitColorNotWhite);
  w.setBlendMode(K_BLEND_ADDITIVE);
  g.fillRect(60, 0, 76, 16, 0.25f, 0, 0, 1);
  w.setBlitColor(0, 0.5f, 0, 1);
  w.blitAlphaRect(0, 0, 16, 16, 60, 0);
  px = grab(window);
  EXPECT_TRUE(closeTo(px[8 * W + 8], 128, 128, 128));
  EXPECT_TRUE(closeTo(px[8 * W + 28], 64, 64, 64, 2));
  EXPECT_TRUE(closeTo(px[8 * W + 48], 255, 0, 128));
  EXPECT_TRUE(closeTo(px[8 * W + 68], 64, 128, 0, 2));
}

TEST_F(GraphicGL, StateCacheSendsOnlyChanges) {
  std::vector<uint32_t> px = coordImage(32, 32);
  KGraphicGL a, b;
  ASSERT_TRUE(a.loadPixels(px.data(), 32, 32, true, true));
  ASSERT_TRUE(b.loadPixels(px.data(), 32, 32, true, true));
  KGraphicGL::endFrame();
  KGraphicGL::stateCalls = {};
  a.blitAlphaRect(0, 0, 32, 32, 0, 0);
  EXPECT_EQ(KGraphicGL::stateCalls.bindTexture, 1u);
  EXPECT_EQ(KGraphicGL::stateCalls.blendFunc, 1u);
  EXPECT_EQ(KGraphicGL::stateCalls.texParameter, 2u);  // filter and wrap, once
  EXPECT_EQ(KGraphicGL::stateCalls.color, 0u) << "white stays white";
  a.blitAlphaRect(0, 0, 32, 32, 40, 0);
  EXPECT_EQ(KGraphicGL::stateCalls.bindTexture, 1u);
  EXPECT_EQ(KGraphicGL::stateCalls.blendFunc, 1u);
  EXPECT_EQ(KGraphicGL::stateCalls.texParameter, 2u);
  b.blitAlphaRect(0, 0, 32, 32, 80, 0);
  EXPECT_EQ(KGraphicGL::stateCalls.bindTexture, 2u);
  EXPECT_EQ(KGraphicGL::stateCalls.blendFunc, 1u) << "same pair, no blend change";
  // A non-white blit colour is sent, and white is restored once.
  a.setBlitColor(1, 0, 0, 1);
  a.blitRect(0, 0, 32, 32, 0, 40);
  EXPECT_EQ(KGraphicGL::stateCalls.color, 1u);
  a.setBlitColor(1, 1, 1, 1);
  a.blitRect(0, 0, 32, 32, 0, 40);
  a.blitRect(0, 0, 32, 32, 0, 40);
  EXPECT_EQ(KGraphicGL::stateCalls.color, 2u);
  // setWrapMode with an unknown value keeps the mode but re-sends it.
  a.setWrapMode(7);
  EXPECT_EQ(a.wrapMode, uint32_t(GL_CLAMP_TO_EDGE));
  EXPECT_TRUE(a.wrapDirty[0]);
  a.setBlendMode(6);
  a.setBlendMode(-1);
  EXPECT_EQ(a.blendSrc, uint32_t(GL_SRC_ALPHA));
  EXPECT_EQ(a.blendDst, uint32_t(GL_ONE_MINUS_SRC_ALPHA));
  a.setBlendFactors(99, 99);
  EXPECT_EQ(a.blendSrc, uint32_t(GL_SRC_ALPHA));
  EXPECT_EQ(a.blendDst, uint32_t(GL_ONE));
}

TEST_F(GraphicGL, MaskBlits) {
  if (!window->multitextureSupported)
    GTEST_SKIP() << "no multitexturing on this renderer";
  std::vector<uint32_t> px = coordImage(32, 32);
  // Mask: opaque on the left half (green 255), clear on the right.
  std::vector<uint32_t> mk(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++)
      mk[y * 32 + x] = x < 16 ? rgba(0, 255, 0, 255) : rgba(255, 0, 255, 0);
  KGraphicGL g, mask, empty;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true));
  mask.setBlendFactors(K_FACTOR_ONE, K_FACTOR_ZERO);
  ASSERT_TRUE(mask.loadPixels(mk.data(), 32, 32, true, true));
  g.blitAlphaRectWithMask(0, 0, 32, 32, &mask, 0, 0, 32, 32, 100, 100, 132, 132);
  std::vector<uint32_t> got = grab(window);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 16, 32, 100, 100, false, false, 1, 1));
  EXPECT_EQ(mismatches(got, e), 0);

  // An empty mask or an empty picture draws nothing and leaves the cache
  // naming what is really bound.
  window->setWorldView(0, 0, 0, 1, true);
  g.blitAlphaRectWithMask(0, 0, 32, 32, &empty, 0, 0, 32, 32, 0, 0, 32, 32);
  empty.blitAlphaRectWithMask(0, 0, 32, 32, &mask, 0, 0, 32, 32, 0, 0, 32, 32);
  g.blitAlphaRectWithMask(0, 0, 32, 32, nullptr, 0, 0, 32, 32, 0, 0, 32, 32);
  Expected none;
  EXPECT_EQ(mismatches(grab(window), none), 0);
  EXPECT_NE(KGraphicGL::cachedTexture, 0xFFFFFFFFu) << "the earlier mask blit's page";
  EXPECT_EQ(KGraphicGL::cachedTexture, g.textures[0]);

  // After a mask blit a normal blit of another picture uses its own page.
  g.blitAlphaRectWithMask(0, 0, 32, 32, &mask, 0, 0, 32, 32, 0, 0, 32, 32);
  window->setWorldView(0, 0, 0, 1, true);
  std::vector<uint32_t> other = coordImage(64, 64);
  KGraphicGL h;
  ASSERT_TRUE(h.loadPixels(other.data(), 64, 64, true, true));
  h.blitRect(0, 0, 64, 64, 200, 200);
  Expected o;
  paintQuad(o, kdraw::rectQuad(0, 0, 64, 64, 200, 200, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), o), 0);
}

TEST_F(GraphicGL, ColorKeyBleedingAndUpload) {
  const uint32_t M = rgba(255, 0, 255, 255), R = rgba(200, 0, 0, 255);
  // Keyed pixels turn transparent whatever their own alpha.
  std::vector<uint32_t> px(4 * 4, M);
  for (int x = 0; x < 4; x++)
    px[x] = R;
  KGraphicGL g;
  g.setColorKey(true, 255, 0, 255);
  EXPECT_EQ(g.colorKey, 0xFF00FFu);
  ASSERT_TRUE(g.loadPixels(px.data(), 4, 4, true, true));
  g.blitAlphaRect(0, 0, 4, 4, 10, 10);
  std::vector<uint32_t> got = grab(window);
  EXPECT_TRUE(closeTo(got[10 * W + 10], 200, 0, 0));
  EXPECT_TRUE(closeTo(got[12 * W + 12], 0, 0, 0)) << "keyed: transparent";
  g.setColorKey(false, 1, 2, 3);
  EXPECT_EQ(g.colorKey, 0u);

  // Same size, format and target: the page is updated in place.
  window->nonSquareTextures = false;
  std::vector<uint32_t> a = coordImage(512, 512), b = coordImage(512, 512, 254);
  KGraphicGL u;
  ASSERT_TRUE(u.loadPixels(a.data(), 512, 512, true, true));
  const uint32_t name = u.textures[0];
  ASSERT_TRUE(u.loadPixels(b.data(), 512, 512, true, true));
  EXPECT_EQ(u.textures[0], name);
  EXPECT_EQ(u.textureFormats[0], GL_RGBA8);
  // No alpha: RGB pages.
  KGraphicGL o;
  ASSERT_TRUE(o.loadPixels(a.data(), 300, 200, false, false));
  EXPECT_EQ(o.textureFormats[0], GL_RGB);
  EXPECT_EQ(o.textureWidths[0], 512);
  EXPECT_EQ(o.textureHeights[0], 512);
  EXPECT_EQ(o.textureTargets[0], uint32_t(GL_TEXTURE_2D));
  if (nonSquare) {
    window->nonSquareTextures = true;
    ASSERT_TRUE(o.loadPixels(a.data(), 300, 200, false, false));
    EXPECT_EQ(o.textureHeights[0], 256);
    EXPECT_EQ(o.textureTargets[0], 0x84F5u);
    EXPECT_EQ(o.getTexCoordDivisorX(), 1.0f);
  }
  o.freeGraphic();
  EXPECT_EQ(o.textureCount, 0);
  EXPECT_EQ(o.textures[0], 0xFFFFFFFFu);
}

TEST_F(GraphicGL, LoadsThroughTheResourceLayerAndCodecs) {
  // A PNG made here from a coordinate image, read back through loadImage.
  KImage src;
  ASSERT_TRUE(setCoordImage(src, 40, 30));
  uint8_t *file = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(src.encode(KImage::PNG, &file, &size, 0));
  FILE *f = std::fopen("coords.png", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file, 1, size, f);
  std::fclose(f);

  KGraphicGL g;
  EXPECT_FALSE(g.loadImage("coords.png", true, true, false, 3)) << "bad load mode";
  EXPECT_FALSE(g.loadImage("missing.png", true, true));
  ASSERT_TRUE(g.loadImage("coords.png", true, true));
  EXPECT_EQ(g.getWidth(), 40);
  EXPECT_EQ(g.getHeight(), 30);
  EXPECT_FALSE(g.loadImage("coords.png", true, true, false, 3));
  EXPECT_EQ(g.textureCount, 1) << "a bad mode leaves the picture loaded";
  g.blitRect(0, 0, 40, 30, 5, 5);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 40, 30, 5, 5, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // Decode now, upload later: the second call's quality is ignored.
  KGraphicGL d;
  ASSERT_TRUE(d.loadImageFromMemory("x.png", file, size, true, true, false, K_LOAD_DECODE_ONLY));
  EXPECT_EQ(d.textureCount, 0);
  ASSERT_TRUE(d.loadImageFromMemory("x.png", nullptr, 0, false, true, false, K_LOAD_UPLOAD_ONLY));
  EXPECT_EQ(d.textureFormats[0], GL_RGBA8);
  EXPECT_FALSE(d.loadImageFromMemory("x.png", nullptr, 0, true, true, false, K_LOAD_UPLOAD_ONLY))
      << "nothing left to upload";
  // A JPEG has no alpha: without colour keying the page is RGB, whatever the
  // caller asked for.
  uint8_t *jpeg = nullptr;
  uint32_t jpegSize = 0;
  ASSERT_TRUE(src.encode(KImage::JPEG, &jpeg, &jpegSize, 90));
  KGraphicGL j;
  ASSERT_TRUE(j.loadImageFromMemory("x.jpg", jpeg, jpegSize, true, true));
  EXPECT_EQ(j.textureFormats[0], GL_RGB8);
  EXPECT_FALSE(j.hasAlpha);
  j.setColorKey(true, 255, 0, 255);
  ASSERT_TRUE(j.loadImageFromMemory("x.jpg", jpeg, jpegSize, false, true));
  EXPECT_EQ(j.textureFormats[0], GL_RGBA) << "keying needs alpha";
  delete[] jpeg;
  // Garbage: false, picture emptied.
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(d.loadImageFromMemory("x.png", junk, 8, true, true));
  EXPECT_EQ(d.textureCount, 0);

  // A mask: alpha from its green byte; a mask smaller than the image is refused.
  KImage m;
  uint32_t *mp = KImage::allocPixels(40, 30);
  for (int i = 0; i < 40 * 30; i++)
    mp[i] = (i % 40) < 20 ? rgba(0, 255, 0, 255) : rgba(0, 0, 0, 255);
  m.setPixels(40, 30, false, mp);
  uint8_t *maskFile = nullptr;
  uint32_t maskSize = 0;
  ASSERT_TRUE(m.encode(KImage::PNG, &maskFile, &maskSize, 0));
  KGraphicGL wm;
  ASSERT_TRUE(wm.loadImageWithMaskFromMemory("c.png", file, size, "m.png", maskFile, maskSize,
                                             true));
  window->setWorldView(0, 0, 0, 1, true);
  wm.blitAlphaRect(0, 0, 40, 30, 0, 0);
  Expected half;
  paintQuad(half, kdraw::rectQuad(0, 0, 20, 30, 0, 0, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), half), 0);
  m.resample(20, 30);
  uint8_t *smallFile = nullptr;
  uint32_t smallSize = 0;
  ASSERT_TRUE(m.encode(KImage::PNG, &smallFile, &smallSize, 0));
  EXPECT_FALSE(wm.loadImageWithMaskFromMemory("c.png", file, size, "m.png", smallFile, smallSize,
                                              true));
  EXPECT_EQ(wm.textureCount, 0);
  delete[] file;
  delete[] maskFile;
  delete[] smallFile;
  std::remove("coords.png");
}

TEST_F(GraphicGL, RefreshAfterAnotherLoadLeavesTheNewContent) {
  // A caller's 8x8 array, then a 40x30 image from memory: refreshPixels must
  // not copy 40x30 pixels out of the old 8x8 array.
  std::vector<uint32_t> small(64, rgba(200, 10, 10, 255));
  KImage src;
  ASSERT_TRUE(setCoordImage(src, 40, 30));
  uint8_t *file = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(src.encode(KImage::PNG, &file, &size, 0));
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(small.data(), 8, 8, true, true));
  ASSERT_TRUE(g.loadImageFromMemory("x.png", file, size, true, true));
  delete[] file;
  EXPECT_EQ(g.callerPixels, nullptr);
  g.refreshPixels();
  g.blitRect(0, 0, 40, 30, 5, 5);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 40, 30, 5, 5, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), e), 0);
}

TEST_F(GraphicGL, FilteringAndWrapping) {
  window->nonSquareTextures = false;
  // Repeat and mirrored repeat beyond the right edge of a 64x64 page.
  std::vector<uint32_t> px = coordImage(64, 64);
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(px.data(), 64, 64, true, true));
  struct Case {
    int mode;
    int (*wrap)(int);
  } cases[] = {
      {K_WRAP_REPEAT, [](int x) { return x % 64; }},
      {K_WRAP_MIRRORED_REPEAT, [](int x) { return x < 64 ? x : 127 - x; }},
      {K_WRAP_CLAMP, [](int x) { return x < 64 ? x : 63; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "wrap mode " << c.mode);
    g.setWrapMode(c.mode);
    window->setWorldView(0, 0, 0, 1, true);
    g.blitRect(0, 0, 128, 64, 10, 10);
    Expected e;
    paintQuad(e, kdraw::rectQuad(0, 0, 128, 64, 10, 10, false, false, 1, 1));
    for (Texel &t : e.t)
      if (t.x >= 0)
        t.x = c.wrap(t.x);
    EXPECT_EQ(mismatches(grab(window), e), 0);
  }

  // Linear filtering: a black and a white texel stretched over 200 pixels
  // ramp between the texel centres, within one step per channel (read on a
  // row above the texel's centre, where the page's empty row below does not
  // blend in).
  std::vector<uint32_t> two = {rgba(0, 0, 0, 255), rgba(255, 255, 255, 255)};
  KGraphicGL ramp;
  ASSERT_TRUE(ramp.loadPixels(two.data(), 2, 1, true, false));
  ramp.setLinearFiltering(true);
  EXPECT_EQ(ramp.filter, uint32_t(GL_LINEAR));
  window->setWorldView(0, 0, 0, 1, true);
  ramp.blitAlphaRectStretched(0, 0, 2, 1, 0, 0, 200, 10, 1, 0);
  std::vector<uint32_t> got = grab(window);
  int bad = 0;
  for (int x = 0; x < 200; x++) {
    const double u = (x + 0.5) / 100.0 - 0.5;
    const int want = int(std::lround(255 * (u < 0 ? 0 : u > 1 ? 1 : u)));
    if (!closeTo(got[2 * W + x], want, want, want, 1) && bad++ < 5)
      ADD_FAILURE() << "x " << x << " got " << channel(got[2 * W + x], 0) << " want " << want;
  }
  EXPECT_EQ(bad, 0);
  // Nearest again: a hard step in the middle.
  ramp.setLinearFiltering(false);
  window->setWorldView(0, 0, 0, 1, true);
  ramp.blitAlphaRectStretched(0, 0, 2, 1, 0, 0, 200, 10, 1, 0);
  got = grab(window);
  EXPECT_TRUE(closeTo(got[2 * W + 99], 0, 0, 0, 0));
  EXPECT_TRUE(closeTo(got[2 * W + 100], 255, 255, 255, 0));
}

TEST_F(GraphicGL, ViewAndClippingMoveAndCutTheDrawing) {
  std::vector<uint32_t> px = coordImage(32, 32);
  KGraphicGL g;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true));
  // (10, 0) moves right, (0, 10) moves up.
  window->setWorldView(10, 10, 0, 1, true);
  g.blitRect(0, 0, 32, 32, 100, 100);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 32, 32, 110, 90, false, false, 1, 1));
  EXPECT_EQ(mismatches(grab(window), e), 0);

  // Clipping restricts the scissor to the truncated rectangle.
  window->setWorldView(0, 0, 0, 1, true);
  window->setClipping(true, 100.7f, 50.2f, 120.9f, 70.5f);
  g.blitRect(0, 0, 32, 32, 90, 40);
  window->setClipping(false, 0, 0, 0, 0);
  Expected c;
  kdraw::TexturedQuad q = kdraw::rectQuad(0, 0, 32, 32, 90, 40, false, false, 1, 1);
  paintQuad(c, q);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (x < 100 || x >= 120 || y < 50 || y >= 70)
        c.at(x, y) = Texel{-1, -1};
  EXPECT_EQ(mismatches(grab(window), c), 0);
}

TEST_F(GraphicGL, ModuleHooks) {
  // fillScreenRect draws with alpha above 0 only.
  KGraphicGL::fillScreenRect(0, 0, 20, 20, 1, 1, 1, 0);
  KGraphicGL::fillScreenRect(0, 0, 20, 20, 0, 0, 1, 1);
  std::vector<uint32_t> px = grab(window);
  EXPECT_TRUE(closeTo(px[10 * W + 10], 0, 0, 255));
  EXPECT_TRUE(closeTo(px[30 * W + 30], 0, 0, 0));
  // freeAll empties every picture; the pictures stay usable.
  std::vector<uint32_t> c = coordImage(16, 16);
  KGraphicGL a, b;
  ASSERT_TRUE(a.loadPixels(c.data(), 16, 16, true, true));
  ASSERT_TRUE(b.loadPixels(c.data(), 16, 16, true, true, true));
  KGraphicGL::freeAll();
  EXPECT_EQ(a.textureCount, 0);
  EXPECT_EQ(b.textureCount, 0);
  EXPECT_FALSE(b.isTiled());
  a.refreshPixels();
  EXPECT_EQ(a.textureCount, 1);
  EXPECT_EQ(KGraphicGL::instanceList.getCount() >= 2, true);
}
