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
#include "draw_oracle.h"
#include "gl_grab.h"
#include "KGraphicGL.h"
#include "KImage.h"
#include "KLog.h"
#include "KWindow.h"
#include "KWindowGL.h"

using namespace drawtest;

namespace {

std::vector<uint32_t> grab(KWindowGL *w) { return grabGL(w); }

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
