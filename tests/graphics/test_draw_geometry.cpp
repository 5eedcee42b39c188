// The device-free drawing maths that every back end shares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "KDrawGeometry.h"

using namespace kdraw;

namespace {

// A pixel from its red, green, blue, alpha bytes.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

GraphicTile tile(float x1, float y1, float x2, float y2, uint32_t page, float x, float y) {
  return GraphicTile{x1, y1, x2, y2, page, x, y};
}

}  // namespace

// ----------------------------------------------------------------- page sizing

TEST(PageSizing, PowerOfTwo) {
  const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {513, 1024}};
  for (auto &c : cases)
    EXPECT_EQ(pow2(c[0]), c[1]) << c[0];
}

TEST(PageSizing, UntiledAndTiledRules) {
  struct Case {
    bool tiled;
    int w, h;
    bool nonSquare, mip;
    int pw, ph;
  } cases[] = {
      {false, 300, 200, false, false, 512, 512}, {false, 300, 200, true, false, 512, 256},
      {false, 300, 200, true, true, 512, 512},   {false, 100, 60, false, false, 128, 128},
      {false, 100, 60, true, false, 128, 64},    {false, 1, 1, true, false, 1, 1},
      {false, 20, 3, true, false, 32, 4},        {true, 20, 3, true, false, 64, 64},
      {true, 20, 3, false, false, 64, 64},       {true, 300, 10, true, false, 512, 64},
      {true, 300, 10, false, false, 512, 512},   {true, 256, 256, false, false, 256, 256},
  };
  for (const Case &c : cases) {
    PageSize s = c.tiled ? tiledPageSize(c.w, c.h, c.nonSquare)
                         : untiledPageSize(c.w, c.h, c.nonSquare, c.mip);
    EXPECT_EQ(s.width, c.pw) << c.w << "x" << c.h << " tiled " << c.tiled;
    EXPECT_EQ(s.height, c.ph) << c.w << "x" << c.h << " tiled " << c.tiled;
  }
}

// ------------------------------------------------------------------------ tiles

TEST(DefaultTiles, BuiltInLayouts) {
  GraphicTile out[8];
  std::memset(out, 0xAB, sizeof(out));
  ASSERT_EQ(getDefaultTiles(800, 600, out), 7);
  const GraphicTile want[7] = {
      tile(0, 0, 512, 512, 0, 0, 0),       tile(0, 511, 512, 600, 1, 0, 0),
      tile(511, 0, 800, 422, 1, 0, 90),    tile(511, 421, 733, 600, 1, 290, 91),
      tile(511, 421, 733, 422, 1, 290, 90), tile(732, 421, 800, 600, 1, 290, 272),
      tile(732, 421, 800, 422, 1, 290, 271)};
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(std::memcmp(&out[i], &want[i], sizeof(GraphicTile)), 0) << i;
  GraphicTile zero{};
  EXPECT_EQ(std::memcmp(&out[7], &zero, sizeof zero), 0) << "terminator";
  EXPECT_EQ(countPages(out, 7), 2);
  for (int page = 0; page < 2; page++) {
    PageSize e = pageExtent(out, 7, page);
    PageSize s = tiledPageSize(e.width, e.height, false);
    EXPECT_EQ(s.width, 512);
    EXPECT_EQ(s.height, 512);
  }

  ASSERT_EQ(getDefaultTiles(1024, 768, out), 4);
  EXPECT_EQ(out[1].x1, 512);
  EXPECT_EQ(out[2].y1, 512);
  EXPECT_EQ(out[3].textureIndex, 3u);
  EXPECT_EQ(out[4].x2, 0);
  EXPECT_EQ(countPages(out, 4), 4);

  std::memset(out, 0xAB, sizeof(out));
  ASSERT_EQ(getDefaultTiles(801, 600, out), 1);
  EXPECT_EQ(out[0].x2, 801);
  EXPECT_EQ(out[0].y2, 600);
  EXPECT_EQ(out[0].textureIndex, 0u);
  EXPECT_NE(out[1].x2, 0) << "the single tile writes no terminator";
}

TEST(TileIntake, ListEndsAndLimits) {
  GraphicTile list[20];
  for (int i = 0; i < 20; i++)
    list[i] = tile(0, float(i), 10, float(i + 1), 0, 0, float(i));
  GraphicTile out[kMaxTiles];
  EXPECT_EQ(takeTiles(list, 100, 100, 4096, out), 16) << "cut to 16";

  list[3] = tile(5, 0, 5, 10, 0, 0, 0);
  EXPECT_EQ(takeTiles(list, 100, 100, 4096, out), 3) << "ends at x1 == x2";
  list[0] = tile(5, 0, 5, 10, 0, 0, 0);
  EXPECT_EQ(takeTiles(list, 100, 100, 4096, out), 0);

  GraphicTile skip[3] = {tile(0, 0, 4, 4, 8, 0, 0), tile(0, 0, 4, 4, 7, 0, 0), {}};
  ASSERT_EQ(takeTiles(skip, 10, 10, 4096, out), 1) << "page 8 is skipped";
  EXPECT_EQ(out[0].textureIndex, 7u);
  EXPECT_EQ(countPages(out, 1), 8);
}

TEST(TileIntake, ClampsToTheImageAndDropsWhatCannotBeStored) {
  GraphicTile list[] = {
      tile(-4, -2, 50, 40, 0, 0, 0),       // clamped to (0, 0)-(32, 16)
      tile(40, 0, 60, 10, 0, 0, 0),        // entirely right of the image: dropped
      tile(0, 0, 8, 8, 1, -3, 0),          // negative page position: dropped
      tile(0, 0, 8, 8, 1, 5000, 0),        // would need a page above the limit
      tile(0, 0, 8, NAN, 1, 0, 0),         // not a number: dropped
      tile(16, 8, 32, 16, 2, 100, 100),    // kept as it is
      {},
  };
  GraphicTile out[kMaxTiles];
  ASSERT_EQ(takeTiles(list, 32, 16, 4096, out), 2);
  EXPECT_EQ(out[0].x1, 0);
  EXPECT_EQ(out[0].y1, 0);
  EXPECT_EQ(out[0].x2, 32);
  EXPECT_EQ(out[0].y2, 16);
  EXPECT_EQ(out[1].x1, 16);
  EXPECT_EQ(out[1].textureIndex, 2u);
  EXPECT_EQ(countPages(out, 2), 3);

  // A tile that needs a page exactly as large as the largest texture fits;
  // one pixel more, by its size or by its place on the page, does not.
  GraphicTile edge[] = {
      tile(0, 0, 64, 64, 0, 0, 0),  // 64 x 64 at (0, 0): kept
      tile(0, 0, 64, 32, 1, 0, 32), // reaches row 64 of its page: kept
      tile(0, 0, 65, 8, 2, 0, 0),   // 65 wide: dropped
      tile(0, 0, 64, 8, 3, 1, 0),   // reaches column 65: dropped
      {},
  };
  ASSERT_EQ(takeTiles(edge, 100, 100, 64, out), 2);
  EXPECT_EQ(out[0].textureIndex, 0u);
  EXPECT_EQ(out[1].textureIndex, 1u);
}

// ------------------------------------------------------------------ pixel prep

TEST(PixelPreparation, ColorKeyMatchesBlueGreenRedOrder) {
  const uint32_t key = packColorKey(255, 0, 255);
  EXPECT_EQ(key, 0xFF00FFu);
  EXPECT_TRUE(matchesKey(rgba(255, 0, 255, 255), key));
  EXPECT_TRUE(matchesKey(rgba(255, 0, 255, 0), key)) << "whatever its own alpha";
  EXPECT_FALSE(matchesKey(rgba(255, 1, 255, 255), key));
  // c1 is compared with blue, c3 with red.
  const uint32_t k2 = packColorKey(10, 20, 30);
  EXPECT_TRUE(matchesKey(rgba(30, 20, 10, 255), k2));
  EXPECT_FALSE(matchesKey(rgba(10, 20, 30, 255), k2));
}

TEST(PixelPreparation, BleedingTakesTheFirstOpaqueNeighbour) {
  // A transparent centre in a 3x3 image; each row of the table makes some
  // neighbours opaque and names the one whose colour the centre must take.
  // Neighbour index: 0 above-left 1 above 2 above-right 3 left 5 right
  // 6 below-left 7 below 8 below-right.
  struct Case {
    std::vector<int> opaque;
    int expect;  // -1: keeps its own colour
  } cases[] = {
      {{1, 7}, 7}, {{1, 0, 2}, 1}, {{0, 2, 6, 8, 3, 5}, 0}, {{2, 6, 8}, 2},
      {{6, 8, 3}, 6}, {{8, 3, 5}, 8}, {{3, 5}, 3}, {{5}, 5}, {{}, -1},
  };
  for (const Case &c : cases) {
    uint32_t px[9];
    for (int i = 0; i < 9; i++)
      px[i] = rgba(10 * i, 100 + i, 200 + i, 0);
    for (int i : c.opaque)
      px[i] |= 0xFFu << 24;
    PixelSource s{px, 3, 3, nullptr, 0, 0, false, 0};
    uint32_t got = preparedPixel(s, 1, 1);
    uint32_t want = (c.expect < 0 ? px[4] : px[c.expect]) & 0xFFFFFFu;
    EXPECT_EQ(got, want) << "expected neighbour " << c.expect;
  }
}

TEST(PixelPreparation, BleedingNeverWrapsAroundOrLeavesTheImage) {
  // A transparent 3x3 image at the start of a larger buffer. Stepping right of
  // the right-hand column lands on the next row's first pixel, left of the
  // left-hand column on the row above's last one, and right of or below the
  // bottom-right corner past the image. Those places are made opaque, so
  // taking one of them as a neighbour shows.
  struct Case {
    const char *what;
    int x, y;
    std::vector<int> opaque;  // buffer indices
    int expect;               // the index whose colour is taken, -1: its own
  } cases[] = {
      {"right-hand column: not the next row's first pixel", 2, 1, {6, 9}, -1},
      {"bottom-right corner: not past the image", 2, 2, {9, 10, 11, 12}, -1},
      {"left-hand column: not the row above's last pixel", 0, 1, {2}, -1},
      {"right-hand column still takes its real left neighbour", 2, 1, {4, 6}, 4},
      {"bottom-right corner takes the pixel above", 2, 2, {5, 9}, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> buffer(16);
    for (int i = 0; i < 16; i++)
      buffer[size_t(i)] = rgba(10 * i, 100 + i, 200 + i, 0);
    for (int i : c.opaque)
      buffer[size_t(i)] |= 0xFFu << 24;
    PixelSource s{buffer.data(), 3, 3, nullptr, 0, 0, false, 0};
    const int self = c.y * 3 + c.x;
    EXPECT_EQ(preparedPixel(s, c.x, c.y), buffer[size_t(c.expect < 0 ? self : c.expect)] & 0xFFFFFFu);
  }
}

TEST(PixelPreparation, KeyMaskAndNeighboursOutsideTheRectangle) {
  const uint32_t M = rgba(255, 0, 255, 255), R = rgba(200, 10, 10, 255), G = rgba(10, 200, 10, 255);
  // Row 0 holds red, row 1 magenta keyed pixels, row 2 green: a keyed pixel
  // prefers the one below.
  uint32_t px[] = {R, R, M, M, G, G};
  PixelSource s{px, 2, 3, nullptr, 0, 0, true, packColorKey(255, 0, 255)};
  EXPECT_EQ(preparedPixel(s, 0, 1), G & 0xFFFFFFu);
  EXPECT_EQ(preparedPixel(s, 0, 0), R) << "opaque pixels pass unchanged";

  // Writing only row 1 (as the top row of a tile) still reads row 0 and 2 of
  // the image; a keyed neighbour counts as opaque by its own alpha.
  uint32_t page[4] = {1, 1, 1, 1};
  writeRect(s, true, page, 2, 2, 0, 1, 2, 2, 0, 0);
  EXPECT_EQ(page[0], G & 0xFFFFFFu);
  EXPECT_EQ(page[2], 1u) << "nothing outside the rectangle";

  uint32_t top[] = {M, M, R, R};  // keyed row with only the row below opaque
  PixelSource t{top, 2, 2, nullptr, 0, 0, true, packColorKey(255, 0, 255)};
  EXPECT_EQ(preparedPixel(t, 1, 0), R & 0xFFFFFFu);

  // With a mask the alpha is the mask's green byte; keyed pixels stay 0, and
  // neighbours are opaque by the mask.
  uint32_t col[] = {R, M, G, G};
  uint32_t mask[] = {rgba(0, 77, 0, 0), rgba(0, 255, 0, 255), rgba(9, 0, 9, 255),
                     rgba(0, 1, 0, 0)};
  PixelSource m{col, 2, 2, mask, 2, 2, true, packColorKey(255, 0, 255)};
  EXPECT_EQ(preparedPixel(m, 0, 0), (R & 0xFFFFFFu) | (77u << 24));
  EXPECT_EQ(preparedPixel(m, 1, 0), G & 0xFFFFFFu) << "keyed; below (1,1) is opaque by the mask";
  EXPECT_EQ(preparedPixel(m, 0, 1), R & 0xFFFFFFu) << "mask green 0: above is opaque";
  EXPECT_EQ(preparedPixel(m, 1, 1), (G & 0xFFFFFFu) | (1u << 24));
}

TEST(PixelPreparation, WriteRectCopiesWithoutAlphaAndNeverLeavesItsBuffers) {
  uint32_t px[12];
  for (int i = 0; i < 12; i++)
    px[i] = rgba(255, 0, 255, 0) + uint32_t(i << 8);
  px[0] = rgba(255, 0, 255, 0);
  PixelSource s{px, 4, 3, nullptr, 0, 0, true, packColorKey(255, 0, 255)};
  // Without alpha: copied unchanged, no key applied.
  std::vector<uint32_t> dst(4 * 4, 0);
  writeRect(s, false, dst.data(), 4, 4, 0, 0, 4, 3, 0, 1);
  EXPECT_EQ(dst[4], px[0]);
  EXPECT_EQ(dst[4 * 3 + 3], px[11]);
  EXPECT_EQ(dst[0], 0u);
  // A rectangle reaching past the image and a position past the buffer: the
  // writes are clipped (the sanitizers check the exact-size buffers).
  std::vector<uint32_t> small(3 * 2, 7);
  writeRect(s, true, small.data(), 3, 2, -1, 0, 9, 9, 1, 0);
  EXPECT_EQ(small[0], 7u);
  EXPECT_EQ(small[1], 7u);
  EXPECT_EQ(small[2], preparedPixel(s, 0, 0));
  EXPECT_EQ(small[5], preparedPixel(s, 0, 1));
  writeRect(s, true, small.data(), 3, 2, 0, 0, 4, 3, 5, 5);
  writeRect(s, false, small.data(), 3, 2, 0, 0, 4, 3, -2, -1);
  EXPECT_EQ(small[0], px[4 + 2]);
}

// ----------------------------------------------------------------- state tables

TEST(StateTables, BlendModesAndFactors) {
  struct Case {
    int mode, src, dst;
  } modes[] = {{0, 4, 1}, {1, 4, 5}, {2, 1, 5}, {3, 0, 5}, {4, 4, 1}, {5, 0, 9}};
  for (auto &c : modes) {
    int s = -1, d = -1;
    ASSERT_TRUE(blendModeFactors(c.mode, &s, &d));
    EXPECT_EQ(s, c.src) << c.mode;
    EXPECT_EQ(d, c.dst) << c.mode;
  }
  int s = 42, d = 43;
  EXPECT_FALSE(blendModeFactors(6, &s, &d));
  EXPECT_FALSE(blendModeFactors(-1, &s, &d));
  EXPECT_EQ(s, 42);
  EXPECT_EQ(d, 43);

  EXPECT_EQ(sourceFactor(4), K_FACTOR_SRC_ALPHA);
  EXPECT_EQ(destFactor(1), K_FACTOR_ONE);
  EXPECT_EQ(sourceFactor(99), K_FACTOR_SRC_ALPHA);
  EXPECT_EQ(destFactor(99), K_FACTOR_ONE);
  EXPECT_EQ(sourceFactor(-1), K_FACTOR_SRC_ALPHA);
  EXPECT_EQ(destFactor(10), K_FACTOR_ONE_MINUS_SRC_COLOR);

  const uint32_t gl[11] = {0, 1, 0x306, 0x307, 0x302, 0x303, 0x304, 0x305, 0x308, 0x300, 0x301};
  const uint32_t d3d[11] = {1, 2, 9, 10, 5, 6, 7, 8, 11, 3, 4};
  for (int i = 0; i < 11; i++) {
    EXPECT_EQ(kOpenGLValues.factor[i], gl[i]) << i;
    EXPECT_EQ(kDirect3DValues.factor[i], d3d[i]) << i;
  }
  EXPECT_EQ(kOpenGLValues.wrap[0], 0x812Fu);
  EXPECT_EQ(kOpenGLValues.wrap[2], 0x8370u);
  EXPECT_EQ(kDirect3DValues.wrap[0], 3u);
  EXPECT_EQ(kDirect3DValues.wrap[1], 1u);
  EXPECT_TRUE(isWrapMode(2));
  EXPECT_FALSE(isWrapMode(7));
  EXPECT_FALSE(isWrapMode(-1));
}

TEST(StateTables, FiltersFollowMipmapping) {
  const BackendValues &v = kOpenGLValues;
  EXPECT_EQ(filterValue(v, false, false), 0x2600u);
  EXPECT_EQ(filterValue(v, true, false), 0x2601u);
  EXPECT_EQ(filterValue(v, false, true), 0x2701u) << "nearest takes the linear-mip-nearest form";
  EXPECT_EQ(filterValue(v, true, true), 0x2703u);
  EXPECT_EQ(filterForMipmapping(v, 0x2600, true), 0x2701u);
  EXPECT_EQ(filterForMipmapping(v, 0x2601, true), 0x2703u);
  EXPECT_EQ(filterForMipmapping(v, 0x2701, false), 0x2600u);
  EXPECT_EQ(filterForMipmapping(v, 0x2703, false), 0x2601u);
  // Magnification never takes a mip form; a page without mip levels must not
  // keep one for minification either.
  EXPECT_EQ(magFilter(v, 0x2701), 0x2600u);
  EXPECT_EQ(magFilter(v, 0x2703), 0x2601u);
  EXPECT_EQ(minFilterWithoutMips(v, 0x2701), 0x2600u);
  EXPECT_EQ(minFilterWithoutMips(v, 0x2703), 0x2601u);
  EXPECT_EQ(minFilterWithoutMips(v, 0x2601), 0x2601u);
  EXPECT_EQ(filterValue(kDirect3DValues, true, true), 2u);
  EXPECT_EQ(filterValue(kDirect3DValues, false, true), 1u);
}

TEST(StateTables, BlitColourClampAndDevicePacking) {
  float c[4];
  EXPECT_TRUE(clampBlitColor(2, -1, 0.5f, 1, c));
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.5f);
  EXPECT_EQ(c[3], 1.0f);
  EXPECT_FALSE(clampBlitColor(1, 1, 1, 1, c));
  EXPECT_FALSE(clampBlitColor(5, 1, 3, 1, c));
  EXPECT_TRUE(clampBlitColor(1, 1, 1, NAN, c));
  EXPECT_EQ(c[3], 0.0f);

  EXPECT_EQ(packDeviceColor(1, 1, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(packDeviceColor(1, 0.5f, 0, 1 * 0.5f), (127u << 24) | (255u << 16) | (127u << 8));
  EXPECT_EQ(packDeviceColor(1, 0, 0, 1), 0xFFFF0000u);
}

// ------------------------------------------------------------------------ quads

TEST(Quads, CornersFlipsAndTextureCoordinates) {
  // blitRect of (0,0)-(32,32) at (100,50) covers 100..131 x 50..81.
  TexturedQuad q = rectQuad(0, 0, 32, 32, 100, 50, false, false, 64, 128);
  EXPECT_EQ(q.pos[0].x, 100);
  EXPECT_EQ(q.pos[0].y, 50);
  EXPECT_EQ(q.pos[3].x, 132);
  EXPECT_EQ(q.pos[3].y, 82);
  EXPECT_EQ(q.tex[3].x, 0.5f);
  EXPECT_EQ(q.tex[3].y, 0.25f);
  // flipX: source column 0 (texture s 0) at the right edge.
  TexturedQuad f = rectQuad(0, 0, 32, 32, 100, 50, true, false, 64, 128);
  EXPECT_EQ(f.pos[0].x, 132);
  EXPECT_EQ(f.tex[0].x, 0.0f);
  EXPECT_EQ(f.pos[1].x, 100);
  EXPECT_EQ(f.pos[0].y, 50);
  TexturedQuad fy = rectQuad(4, 8, 12, 10, 0, 0, false, true, 1, 1);
  EXPECT_EQ(fy.pos[0].y, 2);
  EXPECT_EQ(fy.pos[2].y, 0);
  EXPECT_EQ(fy.tex[0].y, 8);

  TexturedQuad st = stretchedQuad(0, 0, 10, 10, 0, 0, 640, 480, false, false, 16, 16);
  EXPECT_EQ(st.pos[3].x, 640);
  EXPECT_EQ(st.pos[3].y, 480);
  EXPECT_EQ(st.tex[3].x, 10.0f / 16);
}

TEST(Quads, BackEndPointMaps) {
  // OpenGL draws (x, flip - y); Direct3D textured (x - 0.5, -y + 0.5).
  TexturedQuad q = rectQuad(0, 0, 32, 32, 10, 20, false, false, 1, 1);
  TexturedQuad gl = q, d3d = q;
  mapQuad(VertexMap{0, 480}, &gl);
  mapQuad(VertexMap{-0.5f, 0.5f}, &d3d);
  EXPECT_EQ(gl.pos[0].x, 10);
  EXPECT_EQ(gl.pos[0].y, 460);
  EXPECT_EQ(gl.pos[3].y, 428);
  EXPECT_EQ(d3d.pos[0].x, 9.5f);
  EXPECT_EQ(d3d.pos[0].y, -19.5f);
  Point p = VertexMap{0, 0}.apply(Point{10, 20});
  EXPECT_EQ(p.y, -20);
}

// ----------------------------------------------------------------------- pivots

TEST(Pivots, TurnAndZoomAboutTheDestinationCentre) {
  // A 10x20 source at (0,0), angle 90: turns about (5,10); its top-left
  // corner lands at (-5, 15).
  Pivot p = rectPivot(0, 0, 10, 20, 0, 0);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 10);
  Point tl = transformAboutPivot(p, Point{-p.ox, -p.oy}, 90, 1);
  EXPECT_NEAR(tl.x, -5, 1e-4);
  EXPECT_NEAR(tl.y, 15, 1e-4);
  // Angle 0 and zoom 1: the plain blit, whatever cx, cy.
  Pivot q = rectPivot(30, 40, 10, 20, 7, -3);
  Point a = transformAboutPivot(q, Point{-q.ox, -q.oy}, 0, 1);
  EXPECT_NEAR(a.x, 30, 1e-4);
  EXPECT_NEAR(a.y, 40, 1e-4);
  // Zoom 2 keeps the centre; with cx = -w/2, cy = -h/2 the top-left stays.
  Point b = transformAboutPivot(p, Point{-p.ox, -p.oy}, 0, 2);
  EXPECT_NEAR(b.x, -5, 1e-4);
  EXPECT_NEAR(b.y, -10, 1e-4);
  Pivot c = rectPivot(30, 40, 10, 20, -5, -10);
  Point d = transformAboutPivot(c, Point{-c.ox, -c.oy}, 33, 2);
  EXPECT_NEAR(d.x, 30, 1e-4);
  EXPECT_NEAR(d.y, 40, 1e-4);
}

// ------------------------------------------------------------------ tiled walk

namespace {

// Draws the walk's pieces into a destination grid the size of the source
// rectangle (no transform), storing at each pixel which image pixel landed
// there, and counting hits.
struct Coverage {
  int w, h;
  std::vector<int> hits, srcX, srcY;
  Coverage(int w_, int h_) : w(w_), h(h_), hits(w * h), srcX(w * h, -1), srcY(w * h, -1) {}
};

Coverage drawWalk(const GraphicTile *tiles, int n, float sx1, float sy1, float sx2, float sy2,
                  bool flipX, bool flipY) {
  TiledPiece pieces[kMaxTiles];
  float ox, oy;
  int count = walkTiles(tiles, n, sx1, sy1, sx2, sy2, flipX, flipY, 0, 0, &ox, &oy, pieces);
  Coverage c(int(sx2 - sx1), int(sy2 - sy1));
  for (int k = 0; k < count; k++) {
    const TiledPiece &p = pieces[k];
    const GraphicTile &t = tiles[p.tile];
    const int pw = int(p.tx2 - p.tx1), ph = int(p.ty2 - p.ty1);
    for (int j = 0; j < ph; j++)
      for (int i = 0; i < pw; i++) {
        // Page texel back to the image pixel; the emitter mirrors each quad.
        const int ix = int(p.tx1 - t.x + t.x1) + i, iy = int(p.ty1 - t.y + t.y1) + j;
        const int gx = int(p.px + ox) + (flipX ? pw - 1 - i : i);
        const int gy = int(p.py + oy) + (flipY ? ph - 1 - j : j);
        if (gx < 0 || gy < 0 || gx >= c.w || gy >= c.h) {
          ADD_FAILURE() << "piece outside the destination";
          continue;
        }
        c.hits[gy * c.w + gx]++;
        c.srcX[gy * c.w + gx] = ix;
        c.srcY[gy * c.w + gx] = iy;
      }
  }
  return c;
}

}  // namespace

TEST(TiledWalk, BuiltInLayoutDrawsEachPixelOnce) {
  GraphicTile tiles[8];
  int n = getDefaultTiles(800, 600, tiles);
  TiledPiece pieces[kMaxTiles];
  float ox, oy;
  ASSERT_EQ(walkTiles(tiles, n, 0, 0, 800, 600, false, false, 0, 0, &ox, &oy, pieces), 5);
  EXPECT_EQ(ox, 400);
  EXPECT_EQ(oy, 300);
  // Band 1: the big tile and the 288x422 piece right of it.
  EXPECT_EQ(pieces[0].tile, 0);
  EXPECT_EQ(pieces[1].tile, 2);
  EXPECT_EQ(pieces[1].tx1, 1);
  EXPECT_EQ(pieces[1].ty1, 90);
  EXPECT_EQ(pieces[1].tx2 - pieces[1].tx1, 288);
  EXPECT_EQ(pieces[1].ty2 - pieces[1].ty1, 422);
  EXPECT_EQ(pieces[1].px, 512 - 400);
  // Band 2 (from 422): the two pieces right of 512; band 3: the strip below.
  EXPECT_EQ(pieces[2].tile, 3);
  EXPECT_EQ(pieces[3].tile, 5);
  EXPECT_EQ(pieces[4].tile, 1);
  EXPECT_EQ(pieces[4].py, 512 - 300);

  for (bool fx : {false, true})
    for (bool fy : {false, true}) {
      Coverage c = drawWalk(tiles, n, 0, 0, 800, 600, fx, fy);
      int bad = 0;
      for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
          const int i = y * 800 + x;
          const int wantX = fx ? 799 - x : x, wantY = fy ? 599 - y : y;
          if (c.hits[i] != 1 || c.srcX[i] != wantX || c.srcY[i] != wantY)
            bad++;
        }
      EXPECT_EQ(bad, 0) << "flipX " << fx << " flipY " << fy;
    }
}

TEST(TiledWalk, PartialRectanglesLeadingCutAndHoles) {
  GraphicTile tiles[8];
  int n = getDefaultTiles(800, 600, tiles);
  // A rectangle across the tile seams matches an untiled blit pixel for pixel.
  Coverage c = drawWalk(tiles, n, 500, 400, 760, 530, false, false);
  int bad = 0;
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      int i = y * c.w + x;
      if (c.hits[i] != 1 || c.srcX[i] != 500 + x || c.srcY[i] != 400 + y)
        bad++;
    }
  EXPECT_EQ(bad, 0);

  // Starting at x -10: the first 10 columns stay empty, the image follows.
  GraphicTile one[1] = {tile(0, 0, 32, 8, 0, 0, 0)};
  TiledPiece pieces[kMaxTiles];
  float ox, oy;
  ASSERT_EQ(walkTiles(one, 1, -10, 0, 32, 8, false, false, 0, 0, &ox, &oy, pieces), 1);
  EXPECT_EQ(ox, 21);
  EXPECT_EQ(pieces[0].px + ox, 10);
  EXPECT_EQ(pieces[0].tx1, 0);
  EXPECT_EQ(pieces[0].tx2, 32);
  ASSERT_EQ(walkTiles(one, 1, -10, 0, 32, 8, true, false, 0, 0, &ox, &oy, pieces), 1);
  EXPECT_EQ(pieces[0].px + ox, 10) << "with flipX the empty strip stays at the left";

  // A hole at the start of a band skips the rest below it.
  GraphicTile holed[2] = {tile(0, 0, 16, 4, 0, 0, 0), tile(0, 6, 16, 10, 0, 0, 4)};
  EXPECT_EQ(walkTiles(holed, 2, 0, 0, 16, 10, false, false, 0, 0, &ox, &oy, pieces), 1);
  // No tiles: nothing.
  EXPECT_EQ(walkTiles(holed, 0, 0, 0, 16, 10, false, false, 0, 0, &ox, &oy, pieces), 0);
}

// ------------------------------------------------------------------ quad blits

namespace {

float signedArea(const KTriangle &t) {
  return (t.p1.x - t.p0.x) * (t.p2.y - t.p0.y) - (t.p2.x - t.p0.x) * (t.p1.y - t.p0.y);
}

bool sameTriangle(const KTriangle &a, const KTriangle &b) {
  return a.p0.x == b.p0.x && a.p0.y == b.p0.y && a.p1.x == b.p1.x && a.p1.y == b.p1.y &&
         a.p2.x == b.p2.x && a.p2.y == b.p2.y;
}

}  // namespace

TEST(QuadBlits, CoveringTilesOfTheBuiltInLayouts) {
  GraphicTile tiles[8], out[kMaxTiles];
  int n = getDefaultTiles(800, 600, tiles);
  ASSERT_EQ(getCoveringTiles(n, tiles, 800, 600, out), 5);
  const GraphicTile want[5] = {
      tile(0, 0, 512, 512, 0, 0, 0),       tile(512, 0, 800, 422, 1, 1, 90),
      tile(512, 422, 733, 600, 1, 291, 92), tile(733, 422, 800, 600, 1, 291, 273),
      tile(0, 512, 512, 600, 1, 0, 1),
  };
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].x1, want[i].x1);
    EXPECT_EQ(out[i].y1, want[i].y1);
    EXPECT_EQ(out[i].x2, want[i].x2);
    EXPECT_EQ(out[i].y2, want[i].y2);
    EXPECT_EQ(out[i].textureIndex, want[i].textureIndex);
    EXPECT_EQ(out[i].x, want[i].x);
    EXPECT_EQ(out[i].y, want[i].y);
  }
  // Quadrants and a single tile come back as they are.
  n = getDefaultTiles(1024, 768, tiles);
  ASSERT_EQ(getCoveringTiles(n, tiles, 1024, 768, out), 4);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(std::memcmp(&out[i], &tiles[i], sizeof(GraphicTile)), 0) << i;
  n = getDefaultTiles(300, 200, tiles);
  ASSERT_EQ(getCoveringTiles(n, tiles, 300, 200, out), 1);
  EXPECT_EQ(std::memcmp(&out[0], &tiles[0], sizeof(GraphicTile)), 0);
  // A gap at the start of a band ends the scan; a gap inside one ends the band.
  const GraphicTile gapped[3] = {tile(0, 0, 10, 10, 0, 0, 0), tile(20, 0, 30, 10, 0, 10, 0),
                                 tile(0, 12, 30, 20, 0, 0, 10)};
  EXPECT_EQ(getCoveringTiles(3, gapped, 30, 20, out), 1);
}

TEST(QuadBlits, TriangleClipping) {
  KTriangle out[16];
  struct Case {
    const char *what;
    KTriangle t;
    int count;
    bool unchanged;
  } cases[] = {
      {"inside", KTriangle(2, 2, 8, 3, 4, 9), 1, true},
      {"outside", KTriangle(20, 20, 30, 20, 25, 30), 0, false},
      // One corner cut off leaves a quadrilateral: two triangles.
      {"one vertex left", KTriangle(-5, 5, 8, 2, 8, 8), 2, false},
      {"two vertices left", KTriangle(-5, 2, 8, 5, -5, 8), 1, false},
      {"on the edges", KTriangle(0, 0, 10, 0, 0, 10), 1, true},
      {"reversed winding", KTriangle(2, 2, 4, 9, 8, 3), 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = clipTriangleToRect(c.t.p0.x, c.t.p0.y, c.t.p1.x, c.t.p1.y, c.t.p2.x, c.t.p2.y, 0,
                                     0, 10, 10, out);
    ASSERT_EQ(n, c.count);
    if (c.unchanged) {
      EXPECT_TRUE(sameTriangle(out[0], c.t));
    }
    for (int i = 0; i < n; i++) {
      EXPECT_GT(signedArea(out[i]) * signedArea(c.t), 0) << "winding kept, " << i;
      for (const KPoint2D &p : {out[i].p0, out[i].p1, out[i].p2}) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 10);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 10);
      }
    }
  }
  // A triangle around the whole rectangle: at most 16 pieces, exactly the
  // rectangle's area.
  const int n = clipTriangleToRect(-100, -100, 300, -100, -100, 300, 0, 0, 10, 10, out);
  ASSERT_GE(n, 1);
  ASSERT_LE(n, 16);
  double area = 0;
  for (int i = 0; i < n; i++)
    area += std::fabs(signedArea(out[i])) / 2;
  EXPECT_NEAR(area, 100, 1e-3);
  // A tilted one that crosses all four edges stays within the bound too.
  const int m = clipTriangleToRect(-3, 5, 5, -4, 14, 14, 0, 0, 10, 10, out);
  EXPECT_LE(m, 16);
  EXPECT_GE(m, 4);
}

TEST(QuadBlits, BarycentricMapping) {
  // Triangle (0,0) (10,0) (0,10), doubled area 100, values at its corners.
  const float area = 100;
  float x, y;
  struct Case {
    float px, py, wantX, wantY;
  } cases[] = {
      {0, 0, 100, 200},
      {10, 0, 140, 200},
      {0, 10, 100, 260},
      {10.f / 3, 10.f / 3, (100 + 140 + 100) / 3.0f, (200 + 200 + 260) / 3.0f},  // centroid
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(interpolateBarycentric(area, 0, 0, 10, 0, 0, 10, c.px, c.py, 100, 200, 140, 200,
                                       100, 260, &x, &y));
    EXPECT_NEAR(x, c.wantX, 1e-3) << c.px << "," << c.py;
    EXPECT_NEAR(y, c.wantY, 1e-3) << c.px << "," << c.py;
  }
  // A triangle without area has no barycentric coordinates: nothing written.
  x = y = -7;
  EXPECT_FALSE(interpolateBarycentric(0, 0, 0, 5, 5, 10, 10, 3, 3, 1, 1, 2, 2, 3, 3, &x, &y));
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST(QuadBlits, TiledQuadPiecesTileTheDestination) {
  // The whole 800x600 image onto a sheared quadrilateral: the pieces'
  // triangles must add up to the destination's area, and every texture
  // coordinate must map back to the image point its position came from.
  GraphicTile tiles[8], cover[kMaxTiles];
  const int nt = getDefaultTiles(800, 600, tiles);
  const int nc = getCoveringTiles(nt, tiles, 800, 600, cover);
  const Point s[4] = {{0, 0}, {800, 0}, {800, 600}, {0, 600}};
  const Point d[4] = {{10, 20}, {410, 40}, {430, 340}, {30, 320}};
  double area = 0;
  for (int k = 0; k < nc; k++) {
    QuadTriangle tri[kMaxQuadTriangles];
    const int n = quadPieceTriangles(cover[k], s, d, tri);
    EXPECT_GT(n, 0) << k;
    for (int i = 0; i < n; i++) {
      const Point *p = tri[i].pos;
      area += std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) -
                        (p[2].x - p[0].x) * (p[1].y - p[0].y)) /
              2;
      for (int v = 0; v < 3; v++) {
        // Page pixel back to the image, then through the map of the
        // parallelogram (one affine map serves both halves).
        const float ix = tri[i].tex[v].x - cover[k].x + cover[k].x1;
        const float iy = tri[i].tex[v].y - cover[k].y + cover[k].y1;
        EXPECT_NEAR(p[v].x, 10 + ix * 0.5f + iy * (20.0f / 600), 0.01f);
        EXPECT_NEAR(p[v].y, 20 + ix * (20.0f / 800) + iy * 0.5f, 0.01f);
      }
    }
  }
  EXPECT_NEAR(area, 400.0 * 300 - 20.0 * 20, 1.0);
  // A degenerate source (all corners on one line) gives no triangles.
  const Point flat[4] = {{0, 0}, {100, 100}, {200, 200}, {300, 300}};
  QuadTriangle tri[kMaxQuadTriangles];
  EXPECT_EQ(quadPieceTriangles(cover[0], flat, d, tri), 0);
  // Pieces one pixel wide are not drawn.
  EXPECT_EQ(quadPieceTriangles(tile(5, 0, 6, 100, 0, 0, 0), s, d, tri), 0);
}

// ------------------------------------------------------------- view, clipping

TEST(View, WorldViewAndViewMatrix) {
  struct Case {
    float dx, dy, angle, zoom, x, y, ex, ey;
  } cases[] = {
      {0, 0, 0, 1, 123, 45, 123, 45},  {10, 0, 0, 1, 0, 0, 10, 0},
      {0, 10, 0, 1, 0, 20, 0, 10},     {0, 0, 90, 1, 320, 0, 80, 240},
      {0, 0, 90, 1, 320, 240, 320, 240}, {0, 0, 0, 2, 0, 0, -320, -240},
      {0, 0, 0, 2, 320, 240, 320, 240},
  };
  for (const Case &c : cases) {
    Point p = worldViewPoint(640, 480, c.dx, c.dy, c.angle, c.zoom, Point{c.x, c.y});
    EXPECT_NEAR(p.x, c.ex, 1e-3) << c.angle << " " << c.zoom;
    EXPECT_NEAR(p.y, c.ey, 1e-3) << c.angle << " " << c.zoom;
  }
  // Odd sizes: the centre is the truncated half.
  Point odd = worldViewPoint(641, 481, 0, 0, 180, 1, Point{320, 240});
  EXPECT_NEAR(odd.x, 320, 1e-3);
  EXPECT_NEAR(odd.y, 240, 1e-3);

  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
  Point a = viewMatrixPoint(identity, Point{12, 34});
  EXPECT_EQ(a.x, 12);
  EXPECT_EQ(a.y, 34);
  Point b = viewMatrixPoint(move, Point{12, 34});
  EXPECT_EQ(b.x, 17);
  EXPECT_EQ(b.y, 27) << "5 right and 7 up";
  // A quarter turn counter-clockwise about the top-left corner.
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Point r = viewMatrixPoint(turn, Point{10, 0});
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, -10, 1e-5);
}

TEST(View, ClippingScissor) {
  struct Case {
    ClipSurface s;
    float x1, y1, x2, y2;
    Scissor want;
  } cases[] = {
      // Clamped to the whole game area, scaled onto a letterboxed window.
      {{640, 480, 0, 60, 1280, 960, false}, -10, -10, 700, 500, {0, 60, 1280, 960}},
      // Unscaled: truncated corners, y measured from the bottom.
      {{640, 480, 0, 0, 640, 480, false}, 100.7f, 50.2f, 200.9f, 150.5f, {100, 330, 100, 100}},
      // Into a render target: no mapping, rows upright.
      {{256, 128, 0, 0, 640, 480, true}, 10, 20, 30, 60, {10, 20, 20, 40}},
      // Reversed or empty: no size, so everything is clipped.
      {{640, 480, 0, 0, 640, 480, false}, 200, 0, 100, 10, {200, 470, 0, 0}},
      {{640, 480, 0, 0, 640, 480, false}, 0, 50, 100, 20, {0, 460, 0, 0}},
      {{256, 128, 0, 0, 640, 480, true}, 10, 20, 10, 60, {10, 20, 0, 0}},
      // Narrower or shorter than one whole pixel once truncated: empty too.
      {{256, 128, 0, 0, 640, 480, true}, 10.2f, 20, 10.8f, 60, {10, 20, 0, 0}},
      {{256, 128, 0, 0, 640, 480, true}, 10, 20.1f, 30, 20.9f, {10, 20, 0, 0}},
      // The same after the mapping onto a window shown at half size: one game
      // pixel covers no whole window pixel, two cover one.
      {{640, 480, 160, 120, 320, 240, false}, 100, 100, 101, 200, {210, 260, 0, 0}},
      {{640, 480, 160, 120, 320, 240, false}, 100, 100, 200, 101, {210, 310, 0, 0}},
      {{640, 480, 160, 120, 320, 240, false}, 100, 100, 102, 200, {210, 260, 1, 50}},
      // Not a number counts as 0.
      {{640, 480, 0, 0, 640, 480, false}, NAN, 0, 10, 10, {0, 470, 10, 10}},
      // A surface of no size divides by nothing.
      {{0, 0, 0, 0, 640, 480, false}, 0, 0, 10, 10, {0, 480, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << " - " << c.x2 << ", " << c.y2);
    Scissor s = clipScissor(c.s, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(s.x, c.want.x);
    EXPECT_EQ(s.y, c.want.y);
    EXPECT_EQ(s.width, c.want.width);
    EXPECT_EQ(s.height, c.want.height);
    // Direct3D's viewport of the same rectangle is empty exactly when the
    // scissor has no size.
    EXPECT_EQ(clipViewport(c.s, c.x1, c.y1, c.x2, c.y2).empty, s.width == 0 || s.height == 0);
  }
}

// ------------------------------------------------------------ render targets

TEST(RenderTargetStack, KeepsTheLastFourTopFirst) {
  int a, b, c, d, e;
  TargetStack<int> s;
  EXPECT_EQ(s.top(), nullptr);
  for (int *p : {&a, &b, &c, &d, &e})
    s.push(p);
  EXPECT_EQ(s.pop(), &e);
  EXPECT_EQ(s.pop(), &d);
  EXPECT_EQ(s.pop(), &c);
  EXPECT_EQ(s.pop(), &b);
  EXPECT_EQ(s.pop(), nullptr) << "the first fell off";
  s.push(&a);
  s.clear();
  EXPECT_EQ(s.top(), nullptr);
}
