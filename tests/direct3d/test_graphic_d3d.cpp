// The Direct3D 9 and 8 pictures' texture side on Wine's real devices: the
// format chosen from the window's probes and the texels each format holds,
// read back with LockRect; mip chains, reuse, the restore sources, failed
// uploads, and draws that must not happen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../graphics/draw_oracle.h"
#include "KD3DTextureFormats.h"
#include "KGraphicD3D.h"
#include "KGraphicGL.h"
#include "KWindowD3D.h"
#include "d3d_test_util.h"
#include "d3d_texture_read.h"

using namespace drawtest;
using d3dtest::writePng;



namespace {

// The texels writeTextureRect makes of the rectangle, laid out as the level
// read back (its pitch and size).
std::vector<uint8_t> expectedLevel(const d3dtest::LevelBytes &got, const kdraw::PixelSource &src,
                                   int x2, int y2) {
  std::vector<uint8_t> want(got.bytes.size(), 0);
  kd3d::writeTextureRect(src, got.format, want.data(), got.pitch, got.width, got.height, 0, 0, x2,
                         y2, 0, 0);
  return want;
}

// Compares the rows the image covers (the rest of a level is padding).
int differingBytes(const d3dtest::LevelBytes &got, const std::vector<uint8_t> &want, int w,
                   int h) {
  const int bpp = kd3d::textureBytesPerPixel(got.format);
  int bad = 0;
  for (int y = 0; y < h && y < got.height; y++)
    for (int x = 0; x < w * bpp && x < got.pitch; x++)
      if (got.bytes[size_t(y) * got.pitch + x] != want[size_t(y) * got.pitch + x])
        bad++;
  return bad;
}

// The back buffer's game area, W x H (all zero when it cannot be read).
template <class Win>
std::vector<uint32_t> grabBackBuffer(Win *window) {
  KImage image;
  std::vector<uint32_t> out(size_t(W) * H, 0);
  if (window->getBackBufferAsImage(W, H, &image) && image.getPixels())
    std::copy(image.getPixels(), image.getPixels() + out.size(), out.begin());
  return out;
}

// The pixels that differ from a picture of w x h coordinate pixels blitted
// whole at (x, y) onto a black back buffer.
template <class Win, class Picture>
int blitMismatches(Win *window, Picture &p, int w, int h, int x, int y) {
  p.blitRect(0, 0, float(w), float(h), float(x), float(y));
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, float(w), float(h), float(x), float(y), false, false, 1, 1));
  return mismatches(grabBackBuffer(window), e);
}

}  // namespace

template <class Win>
class D3DPictures : public ::testing::Test {
protected:
  typedef d3dtest::Backend<Win> B;
  typedef typename B::Module Picture;
  static Win *window;
  static uint8_t probed[7];

  static void SetUpTestSuite() {
    window = static_cast<Win *>(createWindow(B::type, false));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel picture test"));
    std::memcpy(probed, window->textureFormats, 7);
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window, nullptr);
    std::memcpy(window->textureFormats, probed, 7);
    window->deviceLost = false;
    Picture::endFrame();
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
  }
  void TearDown() override {
    if (window) {
      std::memcpy(window->textureFormats, probed, 7);
      window->flipBackBuffer(false);
    }
  }
  std::vector<uint32_t> grab() { return grabBackBuffer(window); }
};
template <class Win>
Win *D3DPictures<Win>::window = nullptr;
template <class Win>
uint8_t D3DPictures<Win>::probed[7];

typedef ::testing::Types<KWindowD3D9, KWindowD3D> Backends;
TYPED_TEST_SUITE(D3DPictures, Backends);

TYPED_TEST(D3DPictures, EachFormatHoldsThePackedTexels) {
  typedef typename TestFixture::Picture Picture;
  // Flags in probe order: X1R5G5B5, R5G6B5, A1R5G5B5, A4R4G4B4, R8G8B8,
  // X8R8G8B8, A8R8G8B8. Wine offers no R8G8B8 textures, so that row is
  // reached only where the adapter has them.
  struct Case {
    uint8_t flags[7];
    bool hiQ, alpha, oneBit;
    uint32_t want;
  } cases[] = {
      {{1, 1, 1, 1, 1, 1, 1}, true, true, false, kd3d::FMT_A8R8G8B8},
      {{1, 1, 1, 1, 0, 1, 0}, true, false, false, kd3d::FMT_X8R8G8B8},
      {{1, 1, 1, 1, 0, 0, 0}, false, false, false, kd3d::FMT_R5G6B5},
      {{1, 0, 1, 1, 0, 0, 0}, false, false, false, kd3d::FMT_X1R5G5B5},
      {{1, 1, 1, 1, 0, 0, 0}, false, true, true, kd3d::FMT_A1R5G5B5},
      {{1, 1, 0, 1, 0, 0, 0}, false, true, true, kd3d::FMT_A4R4G4B4},
  };
  // A keyed magenta pixel beside opaque colours: keyed and bled in the alpha
  // formats, magenta in the opaque ones.
  std::vector<uint32_t> px = coordImage(6, 4);
  px[1 * 6 + 2] = rgba(255, 0, 255, 255);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.want);
    std::memcpy(this->window->textureFormats, c.flags, 7);
    Picture g;
    g.setColorKey(true, 255, 0, 255);
    g.setPreferOneBitAlpha(c.oneBit);
    ASSERT_TRUE(g.loadPixels(px.data(), 6, 4, c.hiQ, c.alpha));
    EXPECT_EQ(g.textureFormats[0], int32_t(c.want));
    d3dtest::LevelBytes got;
    ASSERT_TRUE(d3dtest::readLevel(g.textures[0], 0, &got));
    EXPECT_EQ(got.format, c.want);
    const kdraw::PixelSource src{px.data(), 6, 4, nullptr, 0, 0, true,
                                 kdraw::packColorKey(255, 0, 255)};
    EXPECT_EQ(differingBytes(got, expectedLevel(got, src, 6, 4), 6, 4), 0);
  }

  // The mask form: alpha from the mask's green byte.
  std::memcpy(this->window->textureFormats, this->probed, 7);
  std::vector<uint32_t> mask(24);
  for (int i = 0; i < 24; i++)
    mask[i] = rgba(0, uint32_t(i * 10), 0, 255);
  ASSERT_TRUE(writePng("colour.png", px, 6, 4));
  ASSERT_TRUE(writePng("mask.png", mask, 6, 4));
  Picture m;
  ASSERT_TRUE(m.loadImageWithMask("colour.png", "mask.png", true));
  d3dtest::LevelBytes got;
  ASSERT_TRUE(d3dtest::readLevel(m.textures[0], 0, &got));
  EXPECT_EQ(got.format, uint32_t(kd3d::FMT_A8R8G8B8));
  const kdraw::PixelSource src{px.data(), 6, 4, mask.data(), 6, 4, false, 0};
  EXPECT_EQ(differingBytes(got, expectedLevel(got, src, 6, 4), 6, 4), 0);
}

TYPED_TEST(D3DPictures, MipChainsAndTextureReuse) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(100, 100);
  Picture g;
  g.setMipmapping(true);
  ASSERT_TRUE(g.loadPixels(px.data(), 100, 100, true, true));
  EXPECT_EQ(g.textureWidths[0], 128);
  d3dtest::LevelBytes level1;
  ASSERT_TRUE(d3dtest::readLevel(g.textures[0], 1, &level1));
  EXPECT_EQ(level1.levels, 2);
  EXPECT_EQ(level1.width, 64);
  // The second level holds the image resampled to 50x50.
  KImage half;
  uint32_t *hp = KImage::allocPixels(100, 100);
  std::copy(px.begin(), px.end(), hp);
  half.setPixels(100, 100, true, hp);
  half.resample(50, 50);
  const kdraw::PixelSource hs{half.getPixels(), 50, 50, nullptr, 0, 0, false, 0};
  EXPECT_EQ(differingBytes(level1, expectedLevel(level1, hs, 50, 50), 50, 50), 0);

  // Same size, format and levels: the texture stays. The same size without
  // mips needs a chain of another length: a new texture of one level.
  auto *first = g.textures[0];
  ASSERT_TRUE(g.loadPixels(px.data(), 100, 100, true, true));
  EXPECT_EQ(g.textures[0], first);
  g.setMipmapping(false);
  ASSERT_TRUE(g.loadPixels(px.data(), 100, 100, true, true));
  d3dtest::LevelBytes level0;
  ASSERT_TRUE(d3dtest::readLevel(g.textures[0], 0, &level0));
  EXPECT_EQ(level0.levels, 1);
  // A 256x256 mipmapped page has three levels, a 64x64 one one.
  Picture big, small;
  big.setMipmapping(true);
  small.setMipmapping(true);
  std::vector<uint32_t> b = coordImage(256, 256);
  ASSERT_TRUE(big.loadPixels(b.data(), 256, 256, true, true));
  ASSERT_TRUE(small.loadPixels(b.data(), 64, 64, true, true));
  ASSERT_TRUE(d3dtest::readLevel(big.textures[0], 0, &level0));
  EXPECT_EQ(level0.levels, 3);
  ASSERT_TRUE(d3dtest::readLevel(small.textures[0], 0, &level0));
  EXPECT_EQ(level0.levels, 1);
}

TYPED_TEST(D3DPictures, LoadsKeepOneSourceToRebuildFrom) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(40, 30), mask(40 * 30, rgba(0, 255, 0, 255));
  ASSERT_TRUE(writePng("c40.png", px, 40, 30));
  ASSERT_TRUE(writePng("m40.png", mask, 40, 30));
  std::vector<uint32_t> small(8 * 8, rgba(200, 10, 10, 255));

  // Pixels, then a file of another size: refreshPixels has nothing to copy
  // from (the old array is 8x8, the picture 40x30).
  Picture g;
  ASSERT_TRUE(g.loadPixels(small.data(), 8, 8, true, true));
  ASSERT_TRUE(g.loadImage("c40.png", true, true));
  EXPECT_EQ(g.callerPixels, nullptr);
  EXPECT_EQ(g.ownPixels, nullptr);
  g.refreshPixels();
  // Flushed and rebuilt: the file's content, not the old pixels.
  g.freeGraphic();
  ASSERT_TRUE(g.restore());
  EXPECT_EQ(blitMismatches(this->window, g, 40, 30, 5, 5), 0);

  // With a mask, then without: the rebuild takes no mask.
  Picture m;
  ASSERT_TRUE(m.loadImageWithMask("c40.png", "m40.png", true));
  EXPECT_STREQ(m.maskFileName, "m40.png");
  ASSERT_TRUE(m.loadImage("c40.png", true, true));
  EXPECT_STREQ(m.maskFileName, "");
  EXPECT_STREQ(m.colorFileName, "c40.png");
  // From memory after a file: nothing left to rebuild from.
  uint8_t junk[4] = {0, 1, 2, 3};
  EXPECT_FALSE(m.loadImageFromMemory("x.png", junk, 4, true, true));
  EXPECT_STREQ(m.colorFileName, "");
  m.freeGraphic();
  EXPECT_FALSE(m.restore());
  EXPECT_EQ(m.textureCount, 0);
  // Pixels after a file: the own copy, not the file.
  ASSERT_TRUE(m.loadPixels(small.data(), 8, 8, true, true));
  EXPECT_STREQ(m.colorFileName, "");
  EXPECT_NE(m.ownPixels, nullptr);

  // loadPixels refuses empty and overflowing sizes.
  Picture r;
  EXPECT_FALSE(r.loadPixels(small.data(), 0, 8, true, true));
  EXPECT_FALSE(r.loadPixels(small.data(), 8, -1, true, true));
  EXPECT_FALSE(r.loadPixels(small.data(), 65536, 65536, true, true));
  EXPECT_FALSE(r.loadPixels(nullptr, 8, 8, true, true));
  // A mask smaller than the image is refused.
  std::vector<uint32_t> tinyMask(4, rgba(0, 255, 0, 255));
  ASSERT_TRUE(writePng("m2.png", tinyMask, 2, 2));
  clearLog();
  EXPECT_FALSE(r.loadImageWithMask("c40.png", "m2.png", true));
  EXPECT_EQ(countInLog(std::string(TestFixture::B::prefix) + "mask m2.png is smaller than c40.png"),
            1u);
}

TYPED_TEST(D3DPictures, FailedUploadsAnswerFalseAndTilesDoNotOutliveThem) {
  typedef typename TestFixture::Picture Picture;
  // A page twice the largest texture cannot be made: false and a log line.
  const int side = this->window->maxTextureWidth * 2;
  std::vector<uint32_t> row(size_t(side), rgba(1, 2, 3, 255));
  Picture g;
  clearLog();
  EXPECT_FALSE(g.loadPixels(row.data(), side, 1, true, true));
  EXPECT_EQ(countInLog("CreateTexture returned"), 1u);

  // Tiled, then untiled: the tiles go with the tiled upload.
  std::vector<uint32_t> big = coordImage(800, 600), px = coordImage(32, 32);
  Picture t;
  ASSERT_TRUE(t.loadPixels(big.data(), 800, 600, true, true, true));
  EXPECT_EQ(t.tileCount, 7);
  EXPECT_EQ(t.textureCount, 2);
  ASSERT_TRUE(t.loadPixels(px.data(), 32, 32, true, true, false));
  EXPECT_FALSE(t.isTiled());
  EXPECT_EQ(t.textureCount, 1);
  EXPECT_EQ(t.textures[1], nullptr);
  EXPECT_EQ(blitMismatches(this->window, t, 32, 32, 0, 0), 0);
}

TYPED_TEST(D3DPictures, DrawsThatMustNotHappen) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(32, 32);
  Picture g, mask, empty;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true));
  ASSERT_TRUE(mask.loadPixels(px.data(), 32, 32, true, true));
  // Masks of another back end, or without a page, draw nothing.
  KGraphicGL foreign;
  g.blitAlphaRectWithMask(0, 0, 32, 32, &foreign, 0, 0, 32, 32, 0, 0, 32, 32);
  g.blitAlphaRectWithMask(0, 0, 32, 32, &empty, 0, 0, 32, 32, 0, 0, 32, 32);
  empty.blitAlphaRectWithMask(0, 0, 32, 32, &mask, 0, 0, 32, 32, 0, 0, 32, 32);
  g.blitAlphaRectWithMask(0, 0, 32, 32, nullptr, 0, 0, 32, 32, 0, 0, 32, 32);
  Expected none;
  EXPECT_EQ(mismatches(this->grab(), none), 0);
  // A mask blit with a real mask draws and leaves stage 1 clean for the
  // next plain blit.
  g.blitAlphaRectWithMask(0, 0, 32, 32, &mask, 0, 0, 32, 32, 100, 100, 132, 132);
  g.blitRect(0, 0, 32, 32, 200, 100);
  Expected both;
  paintQuad(both, kdraw::rectQuad(0, 0, 32, 32, 100, 100, false, false, 1, 1));
  paintQuad(both, kdraw::rectQuad(0, 0, 32, 32, 200, 100, false, false, 1, 1));
  EXPECT_EQ(mismatches(this->grab(), both), 0);

  // With the device marked lost every draw is skipped and the mark stays.
  this->window->setWorldView(0, 0, 0, 1, true);
  this->window->deviceLost = true;
  g.blitAlphaRect(0, 0, 32, 32, 0, 0);
  g.fillRect(0, 0, 100, 100, 1, 1, 1, 1);
  g.blitAlphaQuad(0, 0, 32, 0, 32, 32, 0, 32, 0, 0, 64, 0, 64, 64, 0, 64);
  EXPECT_TRUE(this->window->deviceLost);
  this->window->deviceLost = false;
  EXPECT_EQ(mismatches(this->grab(), none), 0);
}

// ------------------------------------------------------------ render targets

namespace {

// The colour at (x, y) of what the back buffer holds.
uint32_t at(const std::vector<uint32_t> &px, int x, int y) { return px[size_t(y) * W + x] & 0xFFFFFFu; }

}  // namespace

TYPED_TEST(D3DPictures, RenderTargetsNestClearAndSurviveResets) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  Picture a, b;
  ASSERT_TRUE(a.createRenderTarget(256, 256, true, true, false));
  EXPECT_TRUE(a.isRenderTarget);
  EXPECT_EQ(a.textureFormats[0], int32_t(kd3d::FMT_A8R8G8B8));
  EXPECT_EQ(a.textureWidths[0], 256);
  // Square pages only: 100x30 takes a 128x128 page.
  w->nonSquareTextures = false;
  ASSERT_TRUE(b.createRenderTarget(100, 30, true, true, false));
  EXPECT_EQ(b.textureWidths[0], 128);
  EXPECT_EQ(b.textureHeights[0], 128);
  w->nonSquareTextures = true;

  // A: red on its left half; inside it, B: blue; after B ends, drawing goes
  // on into A (green at its bottom right).
  a.beginRenderToTarget();
  EXPECT_TRUE(w->renderingToTarget);
  EXPECT_EQ(w->currentWidth, 256);
  a.fillRect(0, 0, 128, 256, 1, 0, 0, 1);
  b.beginRenderToTarget();
  EXPECT_EQ(w->currentWidth, 100);
  b.fillRect(0, 0, 100, 30, 0, 0, 1, 1);
  b.endRenderToTarget();
  EXPECT_TRUE(w->renderingToTarget) << "back into A";
  EXPECT_EQ(w->currentWidth, 256);
  a.fillRect(192, 192, 256, 256, 0, 1, 0, 1);
  a.endRenderToTarget();
  EXPECT_FALSE(w->renderingToTarget);
  EXPECT_EQ(w->currentWidth, W);

  // On white: A's untouched part is transparent black (its first begin
  // cleared it), so white shows there.
  w->setClearColor(1, 1, 1, 1);
  w->setWorldView(0, 0, 0, 1, true);
  a.blitAlphaRect(0, 0, 256, 256, 0, 0);
  b.blitAlphaRect(0, 0, 100, 30, 300, 0);
  std::vector<uint32_t> px = this->grab();
  EXPECT_EQ(at(px, 10, 10), 0x0000FFu) << std::hex << at(px, 10, 10);
  EXPECT_EQ(at(px, 200, 10), 0xFFFFFFu) << std::hex << at(px, 200, 10);
  EXPECT_EQ(at(px, 250, 250), 0x00FF00u) << std::hex << at(px, 250, 250);
  EXPECT_EQ(at(px, 350, 10), 0xFF0000u) << std::hex << at(px, 350, 10);

  // A second begin keeps the content; requestClear clears it again.
  a.beginRenderToTarget();
  a.endRenderToTarget();
  a.requestClear();
  b.beginRenderToTarget();
  b.endRenderToTarget();
  w->setWorldView(0, 0, 0, 1, true);
  a.blitAlphaRect(0, 0, 256, 256, 0, 0);
  px = this->grab();
  EXPECT_EQ(at(px, 10, 10), 0x0000FFu);

  // A reset: targets are released and rebuilt, each reports the loss once;
  // a loaded picture keeps its texture.
  std::vector<uint32_t> c = coordImage(16, 16);
  Picture loaded;
  ASSERT_TRUE(loaded.loadPixels(c.data(), 16, 16, true, true));
  auto *kept = loaded.textures[0];
  EXPECT_FALSE(a.isRenderTargetLost());
  Picture::releaseAll(false);
  EXPECT_EQ(a.textureCount, 0);
  EXPECT_EQ(loaded.textures[0], kept);
  Picture::restoreAll();
  Picture::attachWindow(w);
  EXPECT_EQ(a.textureCount, 1);
  EXPECT_TRUE(a.isRenderTargetLost());
  EXPECT_FALSE(a.isRenderTargetLost());
  EXPECT_TRUE(b.isRenderTargetLost());

  // A load makes a target an ordinary picture: the next release leaves it.
  ASSERT_TRUE(b.loadPixels(c.data(), 16, 16, true, true));
  EXPECT_FALSE(b.isRenderTarget);
  auto *bTex = b.textures[0];
  Picture::releaseAll(false);
  EXPECT_EQ(b.textures[0], bTex);
  Picture::restoreAll();
  Picture::attachWindow(w);
}

TYPED_TEST(D3DPictures, ForgottenAndDeletedTargets) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  Picture a;
  ASSERT_TRUE(a.createRenderTarget(64, 64, true, true, false));
  clearLog();
  a.beginRenderToTarget();
  Picture::endFrame();
  EXPECT_EQ(countInLog(std::string(TestFixture::B::prefix) + "missing endRenderToTarget"), 1u);
  EXPECT_FALSE(w->renderingToTarget);
  // Deleted while begun: off the stack, drawing back on the back buffer.
  {
    Picture *t = new Picture;
    ASSERT_TRUE(t->createRenderTarget(64, 64, true, true, false));
    t->beginRenderToTarget();
    EXPECT_TRUE(w->renderingToTarget);
    delete t;
  }
  EXPECT_FALSE(w->renderingToTarget);
  EXPECT_EQ(Picture::renderTargetStack.top(), nullptr);
  w->setWorldView(0, 0, 0, 1, true);
  a.fillRect(0, 0, 10, 10, 1, 0, 0, 1);
  EXPECT_EQ(at(this->grab(), 5, 5), 0x0000FFu);
  // begin on a picture that is no target, or whose device is marked lost,
  // changes nothing.
  Picture plain;
  plain.beginRenderToTarget();
  EXPECT_FALSE(w->renderingToTarget);
  w->deviceLost = true;
  a.beginRenderToTarget();
  EXPECT_FALSE(w->renderingToTarget);
  w->deviceLost = false;
}

TYPED_TEST(D3DPictures, CaptureKeepsTheBackBufferAsItsOwnCopy) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> c = coordImage(64, 64);
  Picture g, shot;
  ASSERT_TRUE(g.loadPixels(c.data(), 64, 64, true, true));
  g.blitRect(0, 0, 64, 64, 10, 20);
  ASSERT_TRUE(shot.captureBackBuffer(nullptr));
  EXPECT_EQ(shot.getWidth(), W);
  EXPECT_EQ(shot.getHeight(), H);
  ASSERT_NE(shot.ownPixels, nullptr);
  EXPECT_FALSE(shot.hasAlpha);
  // Drawn back at an offset, the capture shows the same texels there.
  this->window->setWorldView(0, 0, 0, 1, true);
  shot.blitRect(0, 0, 200, 200, 100, 100);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 64, 64, 110, 120, false, false, 1, 1));
  EXPECT_EQ(mismatches(this->grab(), e), 0);
}

// ------------------------------------------- video memory, through the proxy

#include "d3d_proxy.h"

namespace {
template <class W>
struct ProxyVersion;
template <>
struct ProxyVersion<KWindowD3D9> {
  static constexpr int number = 9;
};
template <>
struct ProxyVersion<KWindowD3D> {
  static constexpr int number = 8;
};
}  // namespace

template <class Win>
class D3DVideoMemory : public ::testing::Test {
protected:
  typedef d3dtest::Backend<Win> B;
  typedef typename B::Module Picture;
  static constexpr int version = ProxyVersion<Win>::number;
  Win *window = nullptr;
  d3dproxy::State &proxy() { return d3dproxy::state(version); }
  std::string line(const char *text) { return std::string(B::prefix) + text; }
  std::vector<uint32_t> grab() { return grabBackBuffer(window); }
  // Fills a 64 x 64 target with a colour, draws it on the back buffer and
  // answers the pixel at its middle.
  uint32_t drawnThrough(Picture &t, float r, float g, float b) {
    t.beginRenderToTarget();
    EXPECT_TRUE(window->renderingToTarget);
    t.fillRect(0, 0, 64, 64, r, g, b, 1);
    t.endRenderToTarget();
    window->setWorldView(0, 0, 0, 1, true);
    t.blitAlphaRect(0, 0, 64, 64, 0, 0);
    return at(grab(), 30, 30);
  }
  void SetUp() override {
    proxy().clear();
    d3dproxy::install(version, true);
    window = static_cast<Win *>(createWindow(B::type, false));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel memory test"));
  }
  void TearDown() override {
    delete window;
    d3dproxy::install(version, false);
    proxy().clear();
  }
};
TYPED_TEST_SUITE(D3DVideoMemory, Backends);

TYPED_TEST(D3DVideoMemory, FullVideoMemoryFlushesReloadablePicturesOnly) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(32, 32);
  ASSERT_TRUE(writePng("f1.png", px, 32, 32));
  // Emptied by its owner: it keeps its name but holds no texture.
  Picture emptied, fromMemory, p1, p2, p3;
  ASSERT_TRUE(emptied.loadImage("f1.png", true, true));
  emptied.freeGraphic();
  ASSERT_TRUE(fromMemory.loadPixels(px.data(), 32, 32, true, true));
  ASSERT_TRUE(p1.loadImage("f1.png", true, true));
  ASSERT_TRUE(p2.loadImage("f1.png", true, true));
  ASSERT_TRUE(p3.loadImage("f1.png", true, true));
  auto *memoryTexture = fromMemory.textures[0];
  auto *p3Texture = p3.textures[0];

  struct Case {
    int failures;
    bool made;
    const char *last;
  } cases[] = {
      {2, true, "render target created after flushing 2 textures"},
      {1, true, "render target created after flushing 1 texture\n"},
      {100, false,
       "after flushing managed textures, size 64x64, pixel format 21, ERROR"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.last);
    clearLog();
    this->proxy().script.targetOutOfMemory = c.failures;
    d3dproxy::Record &rec = this->proxy().record;
    rec.asksBeforeFull = -1;
    const int presents = rec.presents, resets = rec.resets;
    Picture target;
    EXPECT_EQ(target.createRenderTarget(64, 64, true, true, false), c.made);
    // No device wait ran from the first full answer on: the reloads neither
    // asked the device's state nor flipped nor reset.
    EXPECT_GE(rec.asksBeforeFull, 0);
    EXPECT_EQ(rec.testCooperativeLevel, rec.asksBeforeFull);
    EXPECT_EQ(rec.presents, presents);
    EXPECT_EQ(rec.resets, resets);
    EXPECT_EQ(countInLog(this->line("out of VRAM for render target, size 64x64, pixel format 21, "
                                    "flushing")),
              1u);
    EXPECT_EQ(countInLog(c.last), 1u) << logText();
    // Every flushed picture is back; the others were never touched.
    for (Picture *p : {&p1, &p2, &p3})
      EXPECT_EQ(p->textureCount, 1);
    EXPECT_EQ(emptied.textureCount, 0);
    EXPECT_EQ(fromMemory.textures[0], memoryTexture);
    if (c.failures < 3) {
      EXPECT_EQ(p3.textures[0], p3Texture);
    }
    this->proxy().script.targetOutOfMemory = 0;
  }
  // The reloaded pictures draw their file.
  this->window->setWorldView(0, 0, 0, 1, true);
  p1.blitRect(0, 0, 32, 32, 0, 0);
  Expected e;
  paintQuad(e, kdraw::rectQuad(0, 0, 32, 32, 0, 0, false, false, 1, 1));
  KImage image;
  ASSERT_TRUE(this->window->getBackBufferAsImage(W, H, &image));
  std::vector<uint32_t> got(image.getPixels(), image.getPixels() + size_t(W) * H);
  EXPECT_EQ(mismatches(got, e), 0);
}

TYPED_TEST(D3DVideoMemory, ATargetWithoutItsSurfaceIsFreed) {
  typedef typename TestFixture::Picture Picture;
  this->proxy().script.targetSurfaceFails = true;
  Picture t;
  EXPECT_FALSE(t.createRenderTarget(64, 64, true, true, false));
  // No default-pool texture stays behind to block a Reset.
  EXPECT_EQ(t.textureCount, 0);
  EXPECT_EQ(t.textures[0], nullptr);
  EXPECT_FALSE(t.isRenderTarget);
  this->proxy().script.targetSurfaceFails = false;
  EXPECT_TRUE(t.createRenderTarget(64, 64, true, true, false));
}

TYPED_TEST(D3DVideoMemory, DrawsOnALostDeviceAreSkippedAndRaiseTheFlag) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(32, 32), big = coordImage(800, 600);
  Picture g, tiled;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true));
  ASSERT_TRUE(tiled.loadPixels(big.data(), 800, 600, true, true, true));
  this->window->setWorldView(0, 0, 0, 1, true);
  // The device answers lost to the draw's own test: nothing is drawn, the
  // window learns of the loss, and the state setups still went out.
  struct Draw {
    const char *what;
    std::function<void()> draw;
  } draws[] = {
      {"alpha blit", [&] { g.blitAlphaRect(0, 0, 32, 32, 0, 0); }},
      {"fill", [&] { g.fillRect(0, 0, 100, 100, 1, 1, 1, 1); }},
      {"tiled blit", [&] { tiled.blitAlphaRectF(0, 0, 640, 480, 0, 0); }},
      {"quad blit", [&] {
         tiled.blitAlphaQuad(0, 0, 640, 0, 640, 480, 0, 480, 0, 0, 640, 0, 640, 480, 0, 480);
       }},
  };
  for (const Draw &d : draws) {
    SCOPED_TRACE(d.what);
    this->window->deviceLost = false;
    this->proxy().script.lostAnswers = 1;
    const int asked = this->proxy().record.testCooperativeLevel;
    d.draw();
    EXPECT_TRUE(this->window->deviceLost);
    // A tiled draw stops at its first piece.
    EXPECT_EQ(this->proxy().record.testCooperativeLevel, asked + 1);
  }
  EXPECT_EQ(Picture::cachedTexture, tiled.textures[0]) << "the bind went out";
  this->proxy().script.lostAnswers = 0;
  this->window->deviceLost = false;
  Expected none;
  KImage image;
  ASSERT_TRUE(this->window->getBackBufferAsImage(W, H, &image));
  std::vector<uint32_t> got(image.getPixels(), image.getPixels() + size_t(W) * H);
  EXPECT_EQ(mismatches(got, none), 0);
}

TYPED_TEST(D3DVideoMemory, TheWorldTransformIsSetOnlyWhenItChanges) {
  typedef typename TestFixture::Picture Picture;
  std::vector<uint32_t> px = coordImage(32, 32);
  Picture g;
  ASSERT_TRUE(g.loadPixels(px.data(), 32, 32, true, true));
  Picture::endFrame();  // the identity, and no transform pending
  const int before = this->proxy().record.worldTransforms;
  g.blitRect(0, 0, 32, 32, 0, 0);
  g.blitRect(0, 0, 32, 32, 40, 0);
  EXPECT_EQ(this->proxy().record.worldTransforms, before) << "plain blits keep the identity";
  g.blitRectTransformed(0, 0, 32, 32, 100, 100, 45, 1);
  g.blitRect(0, 0, 32, 32, 0, 40);
  g.blitRect(0, 0, 32, 32, 40, 40);
  EXPECT_EQ(this->proxy().record.worldTransforms, before + 2)
      << "the blit's matrix, then the identity once";
}

TYPED_TEST(D3DVideoMemory, TargetDepthSurfacesTakeTheFirstFormatMade) {
  typedef typename TestFixture::Picture Picture;
  d3dproxy::State &proxy = this->proxy();
  // On a window without a depth buffer a target asking for depth has none.
  Picture plain;
  ASSERT_TRUE(plain.createRenderTarget(64, 64, true, true, true));
  EXPECT_EQ(plain.depthSurface, nullptr);
  EXPECT_TRUE(proxy.record.depthSurfaceFormats.empty());

  delete this->window;
  this->window = d3dtest::openWindow<TypeParam>(W, H, 32, true, false, true);
  ASSERT_TRUE(this->window->depthBuffer);
  const std::vector<uint32_t> all = {80, 73, 77, 71, 75, 79};
  struct Case {
    std::vector<uint32_t> refused, tried;
    bool made;
  } cases[] = {
      {{}, {80}, true},
      {{80, 73}, {80, 73, 77}, true},
      {{80, 73, 77, 71}, {80, 73, 77, 71, 75}, true},
      {all, all, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "refused " << c.refused.size());
    proxy.script.refusedDepthSurfaces = c.refused;
    proxy.record.depthSurfaceFormats.clear();
    clearLog();
    Picture t;
    EXPECT_EQ(t.createRenderTarget(64, 64, true, true, true), c.made);
    EXPECT_EQ(proxy.record.depthSurfaceFormats, c.tried);
    EXPECT_EQ(t.depthSurface != nullptr, c.made);
    if (c.made) {
      // A target with its own depth surface begins and draws.
      t.beginRenderToTarget();
      EXPECT_TRUE(this->window->renderingToTarget);
      t.fillRect(0, 0, 64, 64, 1, 0, 0, 1);
      t.endRenderToTarget();
      continue;
    }
    // None made: the last refusal is logged and the colour texture goes too.
    EXPECT_EQ(countInLog(this->line("CreateDepthStencilSurface returned 0x8876086A while creating "
                                    "render target depth buffer, ERROR")),
              1u)
        << logText();
    EXPECT_EQ(t.textureCount, 0);
    EXPECT_EQ(t.textures[0], nullptr);
    EXPECT_FALSE(t.isRenderTarget);
  }
  proxy.script.refusedDepthSurfaces.clear();
  // Without depth, none is asked for.
  proxy.record.depthSurfaceFormats.clear();
  Picture noDepth;
  ASSERT_TRUE(noDepth.createRenderTarget(64, 64, true, true, false));
  EXPECT_TRUE(proxy.record.depthSurfaceFormats.empty());
}

TYPED_TEST(D3DVideoMemory, TargetsSwitchScenesOnlyWhenTheWindowHasOne) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  d3dproxy::Record &rec = this->proxy().record;
  Picture a, b;
  ASSERT_TRUE(a.createRenderTarget(64, 64, true, true, false));
  ASSERT_TRUE(b.createRenderTarget(32, 32, true, true, false));
  struct Case {
    bool windowScene;
    int scenes;  // scene ends (and as many begins) for begin A, begin B, end B, end A
  } cases[] = {{true, 5}, {false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.windowScene ? "inside the window's scene" : "outside it");
    ASSERT_TRUE(w->inScene) << "a frame is going";
    // The device stays in its scene either way; only the window's word counts.
    w->inScene = c.windowScene;
    const int begins = rec.beginScenes, ends = rec.endScenes, switches = rec.targetSwitches;
    a.beginRenderToTarget();
    b.beginRenderToTarget();
    b.endRenderToTarget();
    a.endRenderToTarget();
    EXPECT_EQ(rec.endScenes - ends, c.scenes);
    EXPECT_EQ(rec.beginScenes - begins, c.scenes);
    EXPECT_EQ(w->inScene, c.windowScene) << "the window's state is its own";
    // A, B, the back buffer and A again, then the back buffer.
    EXPECT_EQ(rec.targetSwitches - switches, 5);
    EXPECT_FALSE(w->renderingToTarget);
    w->inScene = true;
  }
}

// ------------------------------------------ targets across loads and resets

namespace {
// Flips until the window has its device back (a few frames at most).
template <class Win>
void flipUntilBack(Win *w) {
  for (int i = 0; i < 10 && (i == 0 || w->deviceLost); i++)
    w->flipBackBuffer(false);
}
}  // namespace

TYPED_TEST(D3DVideoMemory, ALoadIntoATargetLeavesNothingToBlockAReset) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  d3dproxy::Record &rec = this->proxy().record;
  std::vector<uint32_t> px = coordImage(16, 16);
  struct Case {
    const char *what;
    bool begun, capture;
  } cases[] = {{"loadPixels", false, false},
               {"loadPixels on a begun target", true, false},
               {"captureBackBuffer", false, true},
               {"captureBackBuffer on a begun target", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Picture t;
    ASSERT_TRUE(t.createRenderTarget(100, 30, true, true, false));
    w->setClearColor(0, 0, 0, 1);
    w->setWorldView(0, 0, 0, 1, true);
    if (c.begun) {
      t.beginRenderToTarget();
      ASSERT_TRUE(w->renderingToTarget);
    }
    if (c.capture)
      ASSERT_TRUE(t.captureBackBuffer(nullptr));
    else
      ASSERT_TRUE(t.loadPixels(px.data(), 16, 16, true, true));
    // An ordinary picture now: no target surfaces, and drawing is back on
    // the back buffer.
    EXPECT_FALSE(t.isRenderTarget);
    EXPECT_EQ(t.targetSurface, nullptr);
    EXPECT_FALSE(w->renderingToTarget);
    EXPECT_EQ(Picture::renderTargetStack.top(), nullptr);
    t.endRenderToTarget();  // nothing to end
    w->setWorldView(0, 0, 0, 1, true);
    t.fillRect(0, 0, 10, 10, 1, 0, 0, 1);
    EXPECT_EQ(at(this->grab(), 5, 5), 0x0000FFu) << std::hex << at(this->grab(), 5, 5);

    // A loss: the Reset works at once and the picture still draws its pixels.
    const int failed = rec.failedResets;
    this->proxy().loseDevice(0);
    flipUntilBack(w);
    EXPECT_FALSE(w->deviceLost);
    EXPECT_EQ(rec.failedResets, failed) << logText();
    EXPECT_FALSE(t.isRenderTargetLost());
    if (!c.capture) {
      w->setWorldView(0, 0, 0, 1, true);
      EXPECT_EQ(blitMismatches(w, t, 16, 16, 0, 0), 0);
    }
  }
}

TYPED_TEST(D3DVideoMemory, ATargetWhoseRebuildFailsStaysLostUntilARebuildWorks) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  d3dproxy::State &proxy = this->proxy();
  d3dproxy::Record &rec = proxy.record;
  // A picture the flush can empty and reload.
  std::vector<uint32_t> px = coordImage(32, 32);
  ASSERT_TRUE(writePng("rebuilt.png", px, 32, 32));
  Picture loaded;
  ASSERT_TRUE(loaded.loadImage("rebuilt.png", true, true));
  Picture t;
  ASSERT_TRUE(t.createRenderTarget(64, 64, true, true, false));
  const std::string full = this->line("out of VRAM for render target, size 64x64");
  // The target back with its surface: it tells of the loss once, and what
  // is drawn into it shows.
  auto backAndDrawing = [&] {
    EXPECT_EQ(t.textureCount, 1);
    EXPECT_NE(t.targetSurface, nullptr);
    EXPECT_TRUE(t.isRenderTargetLost());
    EXPECT_FALSE(t.isRenderTargetLost());
    const uint32_t drawn = this->drawnThrough(t, 0, 1, 0);
    EXPECT_EQ(drawn, 0x00FF00u) << std::hex << drawn;
  };
  // The caller's redraw, query then begin, draw and end, finds video memory
  // back at its query or only at its begin; or the device is lost again
  // before the window's next flip, and memory is back with the Reset after.
  struct Case {
    const char *what;
    bool queryFirst, lostAgain;
  } cases[] = {{"memory back at the query", true, false},
               {"memory back at the begin", false, false},
               {"lost again before the next flip", false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A loss whose first Reset fails; the Reset that works finds video
    // memory full even after the flush, so the target's rebuild is refused.
    proxy.script.targetOutOfMemory = 1000;
    proxy.script.resetFailures = 1;
    proxy.loseDevice(0);
    clearLog();
    w->flipBackBuffer(false);
    ASSERT_TRUE(w->deviceLost);
    // On the unreset device every query answers lost (the first tells of
    // the release, the next ones of the missing surface) and builds nothing.
    const int creates = rec.targetCreates;
    for (int i = 0; i < 2; i++)
      EXPECT_TRUE(t.isRenderTargetLost()) << "query " << i;
    EXPECT_EQ(rec.targetCreates, creates);
    EXPECT_EQ(rec.unresetStateCalls, 0);
    flipUntilBack(w);
    ASSERT_FALSE(w->deviceLost);
    EXPECT_EQ(countInLog(full), 1u) << logText();
    EXPECT_EQ(t.textureCount, 0);
    EXPECT_TRUE(t.isRenderTarget) << "still a target, awaiting its rebuild";

    if (c.lostAgain) {
      // The device is lost before the window has flipped again, so only the
      // device knows. Nothing is built on it, by a query or a begin, before
      // or after the flip that finds the loss; every query answers lost.
      proxy.loseDevice(1000);
      const int made = rec.targetCreates, switches = rec.targetSwitches;
      clearLog();
      for (int flip = 0; flip < 2; flip++) {
        SCOPED_TRACE(flip ? "after the flip" : "before the flip");
        for (int i = 0; i < 2; i++) {
          EXPECT_TRUE(t.isRenderTargetLost()) << "query " << i;
          t.beginRenderToTarget();
          EXPECT_FALSE(w->renderingToTarget);
          t.endRenderToTarget();
        }
        EXPECT_EQ(rec.targetCreates, made);
        EXPECT_EQ(rec.targetSwitches, switches);
        EXPECT_EQ(t.targetSurface, nullptr);
        if (!flip) {
          w->flipBackBuffer(false);
          ASSERT_TRUE(w->deviceLost);
        }
      }
      EXPECT_EQ(countInLog("out of VRAM"), 0u) << logText();
      // The device asks for its Reset, and video memory is back: the
      // restore after it builds the target, which draws again.
      proxy.script.lostAnswers = 0;
      proxy.script.targetOutOfMemory = 0;
      flipUntilBack(w);
      ASSERT_FALSE(w->deviceLost);
      EXPECT_EQ(rec.targetCreates, made + 1) << "built once, by the restore";
      backAndDrawing();
      w->setWorldView(0, 0, 0, 1, true);
      EXPECT_EQ(blitMismatches(w, loaded, 32, 32, 100, 0), 0) << "the flushed picture is whole";
      continue;
    }

    // While memory stays short every query and begin tries again, flush
    // included: each answers lost, and the drawing stays on the back buffer.
    w->setClearColor(0, 0, 0, 1);
    for (int i = 0; i < 2; i++) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(t.isRenderTargetLost());
      w->setWorldView(0, 0, 0, 1, true);
      t.beginRenderToTarget();
      EXPECT_FALSE(w->renderingToTarget);
      t.fillRect(0, 0, 10, 10, 1, 0, 0, 1);
      t.endRenderToTarget();
      EXPECT_FALSE(w->renderingToTarget);
      EXPECT_EQ(at(this->grab(), 5, 5), 0x0000FFu) << std::hex << at(this->grab(), 5, 5);
    }
    EXPECT_EQ(countInLog(full), 5u) << "the restore, then two queries and two begins";
    EXPECT_EQ(t.targetSurface, nullptr);
    EXPECT_EQ(t.textureCount, 0);
    EXPECT_EQ(loaded.textureCount, 1) << "flushed and reloaded each time";

    // Memory back: one refusal, which the flush makes room for.
    proxy.script.targetOutOfMemory = 1;
    clearLog();
    if (c.queryFirst) {
      EXPECT_TRUE(t.isRenderTargetLost()) << "built again, without what was drawn";
      EXPECT_NE(t.targetSurface, nullptr);
      EXPECT_FALSE(t.isRenderTargetLost());
    }
    t.beginRenderToTarget();
    EXPECT_TRUE(w->renderingToTarget);
    t.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    t.endRenderToTarget();
    EXPECT_FALSE(w->renderingToTarget);
    EXPECT_EQ(countInLog(this->line("render target created after flushing 1 texture\n")), 1u)
        << logText();
    EXPECT_EQ(t.textureCount, 1);
    EXPECT_NE(t.targetSurface, nullptr);
    if (!c.queryFirst) {
      // Built by the begin: the next query still tells of the loss, once.
      EXPECT_TRUE(t.isRenderTargetLost());
      EXPECT_FALSE(t.isRenderTargetLost());
    }
    EXPECT_EQ(loaded.textureCount, 1);
    w->setWorldView(0, 0, 0, 1, true);
    t.blitAlphaRect(0, 0, 64, 64, 0, 0);
    EXPECT_EQ(at(this->grab(), 30, 30), 0x00FF00u) << std::hex << at(this->grab(), 30, 30);
    w->setWorldView(0, 0, 0, 1, true);
    EXPECT_EQ(blitMismatches(w, loaded, 32, 32, 100, 0), 0) << "the flushed picture is whole";
    proxy.script.targetOutOfMemory = 0;
  }

  // A further loss, with memory to spare: nothing blocks the Reset, the
  // target is built again and reports the loss once more.
  this->proxy().script.targetOutOfMemory = 0;
  const int failed = rec.failedResets;
  this->proxy().loseDevice(0);
  flipUntilBack(w);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(rec.failedResets, failed);
  backAndDrawing();
}

TYPED_TEST(D3DVideoMemory, TargetsAreBuiltAgainWithTheirOwnQualityAndAlpha) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  d3dproxy::State &proxy = this->proxy();
  // Wine has no 16-bit render targets with alpha (nor R8G8B8 ones): here
  // the adapter makes those in A8R8G8B8, and the device is asked for what
  // the picture chose.
  proxy.profile.targetStandIns = {{kd3d::FMT_A4R4G4B4, kd3d::FMT_A8R8G8B8}};
  struct Case {
    bool hiQuality, alpha;
    uint32_t format;  // asked for, and recorded by the picture
    uint32_t made;    // what the level describes
  } cases[] = {{true, true, kd3d::FMT_A8R8G8B8, kd3d::FMT_A8R8G8B8},
               {true, false, kd3d::FMT_X8R8G8B8, kd3d::FMT_X8R8G8B8},
               {false, true, kd3d::FMT_A4R4G4B4, kd3d::FMT_A8R8G8B8},
               {false, false, kd3d::FMT_R5G6B5, kd3d::FMT_R5G6B5}};
  const int n = int(sizeof cases / sizeof cases[0]);
  std::vector<uint32_t> asked;
  for (const Case &c : cases)
    asked.push_back(c.format);
  auto trace = [](const Case &c) {
    return testing::Message() << "hiQuality " << c.hiQuality << ", alpha " << c.alpha;
  };
  Picture targets[n];
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(trace(cases[i]));
    ASSERT_TRUE(targets[i].createRenderTarget(64, 64, cases[i].hiQuality, cases[i].alpha, false));
    EXPECT_EQ(d3dtest::levelFormat(targets[i].textures[0], 0), cases[i].made);
  }
  ASSERT_EQ(proxy.record.targetFormats, asked);

  // A loss: each target is released for the Reset and built again after it
  // in its format and with its wishes, once, and draws.
  proxy.record.targetFormats.clear();
  proxy.loseDevice(0);
  flipUntilBack(w);
  ASSERT_FALSE(w->deviceLost);
  EXPECT_EQ(proxy.record.targetFormats, asked);
  for (int i = 0; i < n; i++) {
    const Case &c = cases[i];
    Picture &t = targets[i];
    SCOPED_TRACE(trace(c));
    EXPECT_TRUE(t.isRenderTargetLost());
    EXPECT_EQ(t.hiQuality != 0, c.hiQuality);
    EXPECT_EQ(t.hasAlpha != 0, c.alpha);
    EXPECT_EQ(t.textureFormats[0], int32_t(c.format));
    EXPECT_EQ(d3dtest::levelFormat(t.textures[0], 0), c.made);
    const uint32_t drawn = this->drawnThrough(t, 1, 0, 0);
    EXPECT_EQ(drawn, 0x0000FFu) << std::hex << drawn;
  }
}

TYPED_TEST(D3DVideoMemory, AFlushKeepsTheLayoutOfATiledPicture) {
  typedef typename TestFixture::Picture Picture;
  struct Case {
    const char *what;
    uint32_t maxTexture;  // the adapter's largest texture; 0: this machine's
    int width, height;    // 0: twice the largest texture, in a strip
  } cases[] = {{"800x600", 0, 800, 600},
               {"800x600 on 512x512 textures", 512, 800, 600},
               {"wider than the largest texture", 0, 0, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    delete this->window;
    this->proxy().clear();
    this->proxy().profile.maxTexture = c.maxTexture;
    this->window = d3dtest::openWindow<TypeParam>(W, H, 32, true);
    TypeParam *w = this->window;
    ASSERT_NE(w->device, nullptr);
    if (c.maxTexture) {
      ASSERT_EQ(w->maxTextureWidth, int(c.maxTexture));
    }
    const int pw = c.width ? c.width : w->maxTextureWidth * 2, ph = c.height;
    ASSERT_TRUE(writePng("tiled.png", coordImage(pw, ph), pw, ph));
    // The strip is laid as two pages of the largest size; the others take
    // their default tiles.
    const float side = float(w->maxTextureWidth);
    GraphicTile strip[3] = {{0, 0, side, float(ph), 0, 0, 0},
                            {side, 0, 2 * side, float(ph), 1, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0}};
    Picture p;
    ASSERT_TRUE(p.loadImage("tiled.png", true, true, true, K_LOAD_DECODE_AND_UPLOAD,
                            c.width ? nullptr : strip));
    const int tiles = p.tileCount, pages = p.textureCount;
    ASSERT_GT(tiles, 1);
    std::vector<float> widths(p.textureWidths, p.textureWidths + pages),
        heights(p.textureHeights, p.textureHeights + pages);
    auto draw = [&] {
      w->setWorldView(0, 0, 0, 1, true);
      p.blitRect(0, 0, float(pw), float(ph), 0, 0);
      return this->grab();
    };
    const std::vector<uint32_t> before = draw();

    // A target that finds video memory full once: the picture is flushed and
    // reloaded from its file.
    this->proxy().script.targetOutOfMemory = 1;
    clearLog();
    Picture target;
    ASSERT_TRUE(target.createRenderTarget(64, 64, true, true, false));
    EXPECT_EQ(countInLog("render target created after flushing 1 texture\n"), 1u) << logText();
    EXPECT_EQ(p.tileCount, tiles);
    EXPECT_EQ(p.textureCount, pages);
    for (int i = 0; i < pages && i < p.textureCount; i++) {
      EXPECT_NE(p.textures[i], nullptr) << i;
      EXPECT_EQ(p.textureWidths[i], widths[i]) << i;
      EXPECT_EQ(p.textureHeights[i], heights[i]) << i;
      EXPECT_LE(p.textureWidths[i], float(w->maxTextureWidth)) << i;
    }
    EXPECT_TRUE(draw() == before);
  }
}

TYPED_TEST(D3DVideoMemory, ScreenRectanglesAndBlitsKeepTheBlendCacheTrue) {
  typedef typename TestFixture::Picture Picture;
  TypeParam *w = this->window;
  // A blue picture drawn additively: its blend pair is not the screen
  // rectangle's.
  std::vector<uint32_t> blue(32 * 32, rgba(0, 0, 200, 255));
  Picture g;
  ASSERT_TRUE(g.loadPixels(blue.data(), 32, 32, true, true));
  g.setBlendMode(K_BLEND_ADDITIVE);
  auto pixel = [&] { return at(this->grab(), 5, 5); };
  // On black: the rectangle, then the picture added over it.
  auto screenThenBlit = [&] {
    w->setWorldView(0, 0, 0, 1, true);
    Picture::fillScreenRect(0, 0, 64, 64, 1, 0, 0, 0.5f);
    EXPECT_EQ(pixel(), rgba(127, 0, 0, 0)) << std::hex << pixel();
    g.blitAlphaRect(0, 0, 32, 32, 0, 0);
    EXPECT_EQ(pixel(), rgba(127, 0, 200, 0)) << std::hex << pixel();
  };
  // On black: the picture, the rectangle blended over it, the picture added
  // again (its pair must be sent again after the rectangle's).
  auto blitScreenBlit = [&] {
    w->setWorldView(0, 0, 0, 1, true);
    g.blitAlphaRect(0, 0, 32, 32, 0, 0);
    Picture::fillScreenRect(0, 0, 64, 64, 1, 0, 0, 0.5f);
    EXPECT_EQ(pixel(), rgba(127, 0, 100, 0)) << std::hex << pixel();
    g.blitAlphaRect(0, 0, 32, 32, 0, 0);
    EXPECT_EQ(pixel(), rgba(127, 0, 255, 0)) << std::hex << pixel();
  };
  screenThenBlit();
  blitScreenBlit();
  // A reset puts the device's blend states back to their defaults: the cache
  // must not claim otherwise.
  this->proxy().loseDevice(0);
  flipUntilBack(w);
  ASSERT_FALSE(w->deviceLost);
  screenThenBlit();
  blitScreenBlit();
}
