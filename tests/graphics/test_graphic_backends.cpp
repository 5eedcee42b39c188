// The drawing of every back end against one oracle: the same case tables
// run on OpenGL, Direct3D 9 and Direct3D 8, each reading its back buffer
// before the flip. Nearest filtering at whole pixels must land texel for
// texel; blended colours within 1 per channel.
#include <gtest/gtest.h>

#include <vector>

#include "KDrawGeometry.h"
#include "KGraphicD3D.h"
#include "KGraphicGL.h"
#include "KImage.h"
#include "KWindow.h"
#include "KWindowD3D.h"
#include "KWindowGL.h"
#include "draw_oracle.h"
#include "gl_grab.h"

using namespace drawtest;

namespace {

// Where the window shows the game area, in window pixels.
template <class Window> void setActualRect(Window *w, int x, int y, int width, int height) {
  w->actualX = x;
  w->actualY = y;
  w->actualWidth = width;
  w->actualHeight = height;
}

struct OpenGL {
  typedef KWindowGL Window;
  typedef KGraphicGL Picture;
  static constexpr int type = K_RENDERER_OPENGL;
  static void endFrame() { KGraphicGL::endFrame(); }
  static std::vector<uint32_t> grab(Window *w) { return grabGL(w); }
  static bool masks(Window *w) { return w->multitextureSupported; }
  // Shows the game area on the rectangle (x, y, width, height) of the window,
  // as an aspect-corrected window does.
  static void showAt(Window *w, int x, int y, int width, int height) {
    setActualRect(w, x, y, width, height);
    glViewport(x, y, width, height);
  }
};

template <class Win, class Pic, int Type>
struct Direct3D {
  typedef Win Window;
  typedef Pic Picture;
  static constexpr int type = Type;
  static void endFrame() { Pic::endFrame(); }
  static std::vector<uint32_t> grab(Window *w) {
    KImage image;
    std::vector<uint32_t> out(size_t(W) * H, 0);
    if (!w->getBackBufferAsImage(W, H, &image) || !image.getPixels()) {
      ADD_FAILURE() << "the back buffer could not be read";
      return out;
    }
    std::copy(image.getPixels(), image.getPixels() + out.size(), out.begin());
    return out;
  }
  static bool masks(Window *) { return true; }
  // Ending a clipping rectangle puts the viewport back on the actual rectangle.
  static void showAt(Window *w, int x, int y, int width, int height) {
    setActualRect(w, x, y, width, height);
    w->setClipping(true, 0, 0, 1, 1);
    w->setClipping(false, 0, 0, 0, 0);
  }
};
typedef Direct3D<KWindowD3D9, KGraphicD3D9, K_RENDERER_D3D9> Direct3D9;
typedef Direct3D<KWindowD3D, KGraphicD3D, K_RENDERER_D3D8> Direct3D8;

}  // namespace

// Fixture that shares one window among all tests of a back end. The statics belong to the template
// instance, so each back end has its own window, created before its first test and deleted after
// its last.
template <class B>
class Pictures : public ::testing::Test {
protected:
  static typename B::Window *window;
  // The window's own nonSquareTextures setting as read after creation. Tests may overwrite the one
  // in the window, and SetUp puts it back from here.
  static bool nonSquare;

  static void SetUpTestSuite() {
    // The cast is unchecked, so B::type must be the constant that makes createWindow build a
    // B::Window.
    window = static_cast<typename B::Window *>(createWindow(B::type, false));
    // A fatal failure here leaves only this function. The window stays null, and the same check in
    // SetUp then stops each test before its body runs.
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel drawing test"));
    nonSquare = window->nonSquareTextures;
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window, nullptr);
    // PlainBlitsLandTexelForTexel ends on a square-page case and leaves this false, so without the
    // reset later tests would inherit it.
    window->nonSquareTextures = nonSquare;
    B::endFrame();
    // The clear colour has to be in place before setWorldView, since the tests count on that call,
    // with true as its last argument, to wipe the back buffer with it.
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
  }
  // GoogleTest calls TearDown even after a fatal failure in SetUp, hence the null check. The flip
  // waits until here because the grabs read the back buffer.
  void TearDown() override {
    if (window)
      window->flipBackBuffer(false);
  }
  std::vector<uint32_t> grab() { return B::grab(window); }
};
template <class B>
typename B::Window *Pictures<B>::window = nullptr;
template <class B>
bool Pictures<B>::nonSquare = false;

// Each test below is instantiated once per type in this list, so seven tests make 21 runs.
typedef ::testing::Types<OpenGL, Direct3D9, Direct3D8> Backends;
TYPED_TEST_SUITE(Pictures, Backends);

TYPED_TEST(Pictures, PlainBlitsLandTexelForTexel) {
  typedef typename TypeParam::Picture Picture;
  // A source rectangle, the whole-pixel target of its upper left corner, and the flips. The fourth
  // row puts 40 x 23 texels at (600, 460), so its last three rows fall below the 480-pixel game
  // area; the fifth starts at (-10, -20) and loses its first 10 columns and 20 rows.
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
    // A case can only switch non-square textures off, never claim them for a window that lacks
    // them. The picture is loaded after this line, inside the loop, so that it is built under the
    // setting of its own case.
    this->window->nonSquareTextures = this->nonSquare && !c.squarePages;
    std::vector<uint32_t> px = coordImage(48, 40);
    Picture g;
    ASSERT_TRUE(g.loadPixels(px.data(), 48, 40, true, true));
    this->window->setWorldView(0, 0, 0, 1, true);
    // Both calls are held to the same oracle: with no extra alpha given, blitAlphaRect must land
    // the same texels as blitRect.
    if (c.alpha)
      g.blitAlphaRect(c.sx1, c.sy1, c.sx2, c.sy2, int16_t(c.dx), int16_t(c.dy), c.flipX, c.flipY);
    else
      g.blitRect(c.sx1, c.sy1, c.sx2, c.sy2, int16_t(c.dx), int16_t(c.dy), c.flipX, c.flipY);
    // A fresh Expected stands for the cleared black screen, so a stray pixel outside the painted
    // quad counts as a mismatch too.
    Expected e;
    paintQuad(e, kdraw::rectQuad(c.sx1, c.sy1, c.sx2, c.sy2, float(c.dx), float(c.dy), c.flipX,
                                 c.flipY, 1, 1));
    EXPECT_EQ(mismatches(this->grab(), e), 0);
  }
}

TYPED_TEST(Pictures, TransformedAndStretchedBlits) {
  typedef typename TypeParam::Picture Picture;
  std::vector<uint32_t> px = coordImage(64, 32);
  Picture g;
  ASSERT_TRUE(g.loadPixels(px.data(), 64, 32, true, true));
  // Angles are quarter turns and zooms whole numbers, which keeps texel edges on pixel edges.
  // Other values would make the exact comparison depend on how each back end rounds.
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
    this->window->setWorldView(0, 0, 0, 1, true);
    g.blitRectTransformed(0, 0, 64, 32, 200, 150, c.angle, c.zoom, c.flipX, c.flipY, c.cx, c.cy);
    Expected e;
    paintTransformed(e, 0, 0, 64, 32, 200, 150, c.angle, c.zoom, c.flipX, c.flipY, c.cx, c.cy);
    EXPECT_EQ(mismatches(this->grab(), e), 0);
  }
  // Zoom 0 or below and alpha 0 draw nothing.
  this->window->setWorldView(0, 0, 0, 1, true);
  g.blitRectTransformed(0, 0, 64, 32, 200, 150, 0, 0);
  g.blitRectTransformed(0, 0, 64, 32, 200, 150, 0, -1);
  g.blitAlphaRectTransformed(0, 0, 64, 32, 200, 150, 0, 1, 0);
  g.blitAlphaRectStretched(0, 0, 64, 32, 0, 0, 640, 480, 0);
  // One grab covers all four calls above: if any of them draws, the screen no longer matches the
  // untouched Expected.
  Expected none;
  EXPECT_EQ(mismatches(this->grab(), none), 0);

  // Stretched over the whole game area.
  g.blitAlphaRectStretched(0, 0, 64, 32, 0, 0, 640, 480, 1, 0);
  // No clear is needed before this blit, as the screen was just shown to be empty and the quad
  // covers all of it. The scale is 640 / 64 = 10 across and 480 / 32 = 15 down, both whole, so
  // nearest filtering stays exact.
  Expected all;
  paintQuad(all, kdraw::stretchedQuad(0, 0, 64, 32, 0, 0, 640, 480, false, false, 1, 1));
  EXPECT_EQ(mismatches(this->grab(), all), 0);
  // A quarter turn of a stretched rectangle about its centre.
  this->window->setWorldView(0, 0, 0, 1, true);
  g.blitAlphaRectStretched(0, 0, 64, 32, 100, 100, 228, 164, 1, 90, true, false);
  Expected turned;
  // The same picture written as a zoom. The target is 128 x 64 with its centre at (164, 132); a 64
  // x 32 rectangle at (132, 116) has that same centre, and zoom 2 about it gives the target size.
  paintTransformed(turned, 0, 0, 64, 32, 100 + 32, 100 + 16, 90, 2, true, false, 0, 0);
  EXPECT_EQ(mismatches(this->grab(), turned), 0);
}

TYPED_TEST(Pictures, TiledPicturesMatchTheirUntiledTwin) {
  typedef typename TypeParam::Picture Picture;
  std::vector<uint32_t> px = coordImage(800, 600);
  Picture tiled;
  ASSERT_TRUE(tiled.loadPixels(px.data(), 800, 600, true, true, true));
  ASSERT_TRUE(tiled.isTiled());
  // These counts and widths pin the built-in layout for 800 x 600. Neither page is wide enough for
  // the whole picture, so the blits below have to join pieces from both.
  EXPECT_EQ(tiled.tileCount, 7);
  EXPECT_EQ(tiled.textureCount, 2);
  EXPECT_EQ(tiled.textureWidths[0], 512);
  EXPECT_EQ(tiled.textureWidths[1], 512);

  // The oracle paints each case as one unbroken quad, so a gap, an overlap or a shifted tile at a
  // seam shows up as mismatches.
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
    this->window->setWorldView(0, 0, 0, 1, true);
    tiled.blitAlphaRectF(c.sx1, c.sy1, c.sx2, c.sy2, c.dx, c.dy, c.flipX, c.flipY);
    Expected e;
    // Columns left of the source are expected to be cut, not squeezed. With sx1 = -10 the lead is
    // 10: source 0 to 200 is drawn from x = 30 instead of 20. Only an unflipped row with a
    // negative sx1 is covered; a negative sy1 would need the same shift in y.
    const float lead = c.sx1 < 0 ? -c.sx1 : 0;
    paintQuad(e, kdraw::rectQuad(c.sx1 + lead, c.sy1, c.sx2, c.sy2, c.dx + lead, c.dy, c.flipX,
                                 c.flipY, 1, 1));
    EXPECT_EQ(mismatches(this->grab(), e), 0);
  }
  // One rotation for the whole walk.
  this->window->setWorldView(0, 0, 0, 1, true);
  // The 400 x 300 source at (120, 40) has its centre at (320, 190). Turned as a whole it spans x
  // 170 to 470 and y -10 to 390, so ten rows leave the screen. Tiles turned about their own
  // centres would come apart.
  tiled.blitTiledRectTransformed(400, 300, 800, 600, 120, 40, 90, 1, false, false, 0, 0);
  Expected e;
  paintTransformed(e, 400, 300, 800, 600, 120, 40, 90, 1, false, false, 0, 0);
  EXPECT_EQ(mismatches(this->grab(), e), 0);

  // A picture without a built-in layout holds one tile and draws like an
  // untiled one.
  std::vector<uint32_t> small = coordImage(100, 60);
  Picture one;
  ASSERT_TRUE(one.loadPixels(small.data(), 100, 60, true, true, true));
  EXPECT_EQ(one.tileCount, 1);
  this->window->setWorldView(0, 0, 0, 1, true);
  one.blitRect(0, 0, 100, 60, 10, 10);
  Expected single;
  paintQuad(single, kdraw::rectQuad(0, 0, 100, 60, 10, 10, false, false, 1, 1));
  EXPECT_EQ(mismatches(this->grab(), single), 0);
}

TYPED_TEST(Pictures, QuadBlitsOnUntiledAndTiledPictures) {
  typedef typename TypeParam::Picture Picture;
  typedef kdraw::Point P;
  // Source corner s[i] lands on target corner d[i], and the pairing alone sets turn and mirroring:
  // in "mirrored" the source's right edge, x = 64, goes to the target's left edge, x = 400.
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
    Picture g;
    if (c.tiled)
      ASSERT_TRUE(g.loadPixels(big.data(), 800, 600, true, true, true));
    else
      ASSERT_TRUE(g.loadPixels(small.data(), 64, 64, true, true));
    this->window->setWorldView(0, 0, 0, 1, true);
    g.blitAlphaQuad(c.s[0].x, c.s[0].y, c.s[1].x, c.s[1].y, c.s[2].x, c.s[2].y, c.s[3].x,
                    c.s[3].y, c.d[0].x, c.d[0].y, c.d[1].x, c.d[1].y, c.d[2].x, c.d[2].y,
                    c.d[3].x, c.d[3].y);
    Expected e;
    // The oracle takes parallelograms; every row of the table is a rectangle on both sides, and a
    // new row must keep to shapes it can map.
    paintParallelogram(e, c.s, c.d);
    EXPECT_EQ(mismatches(this->grab(), e), 0);
  }
  // A source quadrilateral without area (all corners on one line) draws
  // nothing on a tiled picture instead of dividing by zero.
  Picture g;
  ASSERT_TRUE(g.loadPixels(big.data(), 800, 600, true, true, true));
  this->window->setWorldView(0, 0, 0, 1, true);
  // The target is the whole screen, so anything drawn from this degenerate source would be seen.
  g.blitAlphaQuad(0, 0, 100, 100, 200, 200, 300, 300, 0, 0, 640, 0, 640, 480, 0, 480);
  Expected none;
  EXPECT_EQ(mismatches(this->grab(), none), 0);
}

TYPED_TEST(Pictures, PrimitivesAndBlending) {
  typedef typename TypeParam::Picture Picture;
  // The primitives are drawn through a picture that never loads any pixels.
  Picture g;
  // fillRect at alpha 0 draws nothing; at 0.5 it mixes half and half.
  g.fillRect(0, 0, 640, 480, 1, 1, 1, 0);
  g.fillRect(10, 10, 110, 60, 1, 0, 0, 1);
  // Overlaps the red rectangle from x = 60 to 110. Half blue over red gives (128, 0, 128) at x =
  // 80, and over black (0, 0, 128) at x = 140.
  g.fillRect(60, 10, 160, 60, 0, 0, 1, 0.5f);
  // Clockwise corners fill the whole quadrilateral.
  g.fillQuad(200, 200, 300, 200, 300, 300, 200, 300, 0, 1, 0, 1);
  // The half puts the line on the centre of pixel row 400, so rounding can't move it to a
  // neighbouring row.
  g.drawLine(0, 400.5f, 640, 400.5f, 1, 1, 0, 1);
  std::vector<uint32_t> px = this->grab();
  EXPECT_TRUE(closeTo(px[5 * W + 5], 0, 0, 0));
  EXPECT_TRUE(closeTo(px[30 * W + 30], 255, 0, 0));
  EXPECT_TRUE(closeTo(px[30 * W + 80], 128, 0, 128)) << std::hex << px[30 * W + 80];
  EXPECT_TRUE(closeTo(px[30 * W + 140], 0, 0, 128));
  // One sample close to each corner: whichever diagonal splits the quad into triangles, a missing
  // half leaves at least one of the four black.
  EXPECT_TRUE(closeTo(px[201 * W + 201], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[298 * W + 298], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[201 * W + 298], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[298 * W + 201], 0, 255, 0));
  EXPECT_TRUE(closeTo(px[400 * W + 320], 255, 255, 0));

  // Alpha blits: extra alpha and blit colour alpha multiply.
  std::vector<uint32_t> white(16 * 16, rgba(255, 255, 255, 255));
  Picture w;
  ASSERT_TRUE(w.loadPixels(white.data(), 16, 16, true, true));
  this->window->setWorldView(0, 0, 0, 1, true);
  w.blitAlphaRectTransformed(0, 0, 16, 16, 0, 0, 0, 1, 0.5f);
  w.setBlitColor(1, 1, 1, 0.5f);
  // 0.5 from the blit colour times 0.5 from the argument is 0.25, or 64 of 255 on black. The check
  // below allows 2 here.
  w.blitAlphaRectTransformed(0, 0, 16, 16, 20, 0, 0, 1, 0.5f);
  w.setBlitColor(2, -1, 0.5f, 1);  // clamped to (1, 0, 0.5, 1)
  EXPECT_TRUE(w.blitColorNotWhite);
  w.blitAlphaRect(0, 0, 16, 16, 40, 0);
  w.setBlitColor(1, 1, 1, 1);
  EXPECT_FALSE(w.blitColorNotWhite);
  w.setBlendMode(K_BLEND_ADDITIVE);
  g.fillRect(60, 0, 76, 16, 0.25f, 0, 0, 1);
  // Green 0.5 is added to the red 0.25 already there, giving (64, 128, 0). Ordinary blending of
  // this opaque white picture would replace the red and leave (0, 128, 0).
  w.setBlitColor(0, 0.5f, 0, 1);
  w.blitAlphaRect(0, 0, 16, 16, 60, 0);
  px = this->grab();
  EXPECT_TRUE(closeTo(px[8 * W + 8], 128, 128, 128));
  EXPECT_TRUE(closeTo(px[8 * W + 28], 64, 64, 64, 2));
  EXPECT_TRUE(closeTo(px[8 * W + 48], 255, 0, 128));
  EXPECT_TRUE(closeTo(px[8 * W + 68], 64, 128, 0, 2));
}


TYPED_TEST(Pictures, NestedTargetsDrawTheSameScene) {
  typedef typename TypeParam::Picture Picture;
  // Targets without alpha: Mesa under Wine cannot bind a 32-bit pbuffer.
  Picture a, b;
  ASSERT_TRUE(a.createRenderTarget(100, 80, true, false, false));
  ASSERT_TRUE(b.createRenderTarget(64, 64, true, false, false));
  this->window->setClearColor(1, 0, 0, 1);  // the first begins clear to black, not this
  a.beginRenderToTarget();
  // Filling only the upper left quarter makes a picture that comes back upside down or mirrored
  // visible in the comparison.
  a.fillRect(0, 0, 50, 40, 0, 1, 0, 1);
  b.beginRenderToTarget();
  b.fillRect(8, 8, 40, 24, 0, 0, 1, 1);
  b.endRenderToTarget();  // back into A, without a second clear
  // Shows that drawing returned to A: this quarter, blitted at (10, 10), must appear at (60, 50)
  // to (110, 90), with the earlier green quarter still present.
  a.fillRect(50, 40, 100, 80, 0, 0, 1, 1);
  a.endRenderToTarget();
  // Set after both targets are finished, so grey belongs to the screen alone and the unpainted
  // parts of the targets must still be black.
  this->window->setClearColor(0.5f, 0.5f, 0.5f, 1);
  this->window->setWorldView(0, 0, 0, 1, true);
  a.blitRect(0, 0, 100, 80, 10, 10);
  b.blitRect(0, 0, 64, 64, 200, 10);

  struct Box {
    int x1, y1, x2, y2;
    uint32_t color;
  } boxes[] = {
      // painted in order, later boxes over earlier ones
      {0, 0, W, H, rgba(128, 128, 128, 255)},    {10, 10, 110, 90, rgba(0, 0, 0, 255)},
      {10, 10, 60, 50, rgba(0, 255, 0, 255)},    {60, 50, 110, 90, rgba(0, 0, 255, 255)},
      {200, 10, 264, 74, rgba(0, 0, 0, 255)},    {208, 18, 240, 34, rgba(0, 0, 255, 255)},
  };
  // The first box covers the whole screen, so every element is set before the comparison.
  std::vector<uint32_t> want(size_t(W) * H);
  for (const Box &box : boxes)
    for (int y = box.y1; y < box.y2; y++)
      for (int x = box.x1; x < box.x2; x++)
        want[size_t(y) * W + x] = box.color;
  const std::vector<uint32_t> got = this->grab();
  int bad = 0;
  for (size_t i = 0; i < want.size(); i++) {
    const uint32_t w = want[i];
    if (closeTo(got[i], channel(w, 0), channel(w, 1), channel(w, 2)))
      continue;
    // Every wrong pixel is counted, but only the first five are printed, to keep a wholly wrong
    // picture from flooding the log.
    if (bad++ < 5)
      ADD_FAILURE() << "at (" << i % W << ", " << i / W << ") got " << std::hex << got[i]
                    << " want " << w;
  }
  EXPECT_EQ(bad, 0);
}

// A clipping rectangle keeps drawing inside it; a reversed or empty one clips
// everything, whatever rectangle was in force before, until clipping is
// switched off or a valid rectangle is set. The same into a render target and
// on a window that shows the game area at half its size, where a rectangle
// that covers no whole pixel once mapped is empty as well.
TYPED_TEST(Pictures, ClippingRectangles) {
  typedef typename TypeParam::Picture Picture;
  struct Rect {
    float x1, y1, x2, y2;
  };
  // Into the window 1:1, into a render target of the game's size blitted onto
  // it, or into the window's centred half-size actual rectangle (160, 120,
  // 320, 240).
  enum class Surface { Window, Target, HalfSize };
  struct Case {
    const char *what;
    std::vector<Rect> before;  // set first, in this order
    Rect clip;
    int x1, y1, x2, y2;  // what the fill covers in window pixels; x1 == x2: nothing
    Surface on = Surface::Window;
  } cases[] = {
      {"ordinary", {}, {100, 100, 200, 150}, 100, 100, 200, 150},
      {"clamped to the game area", {}, {-10, -20, 50, 40}, 0, 0, 50, 40},
      {"reversed x", {{100, 100, 300, 300}}, {300, 120, 50, 400}, 0, 0, 0, 0},
      {"reversed y", {{100, 100, 300, 300}}, {120, 300, 400, 200}, 0, 0, 0, 0},
      {"no width", {{100, 100, 300, 300}}, {200, 100, 200, 250}, 0, 0, 0, 0},
      {"no height", {{100, 100, 300, 300}}, {100, 200, 250, 200}, 0, 0, 0, 0},
      {"reversed, then a valid one", {{100, 100, 300, 300}, {300, 300, 100, 100}},
       {20, 30, 60, 70}, 20, 30, 60, 70},
      {"target: ordinary", {}, {100, 100, 200, 150}, 100, 100, 200, 150, Surface::Target},
      {"target: narrower than a pixel", {{100, 100, 300, 300}}, {100.2f, 100, 100.8f, 250},
       0, 0, 0, 0, Surface::Target},
      {"target: shorter than a pixel", {{100, 100, 300, 300}}, {100, 200.1f, 250, 200.9f},
       0, 0, 0, 0, Surface::Target},
      {"half size: ordinary", {}, {100, 100, 200, 150}, 210, 170, 260, 195, Surface::HalfSize},
      {"half size: one game pixel wide", {{100, 100, 300, 300}}, {100, 100, 101, 200},
       0, 0, 0, 0, Surface::HalfSize},
      {"half size: one game pixel high", {{100, 100, 300, 300}}, {100, 100, 200, 101},
       0, 0, 0, 0, Surface::HalfSize},
      {"half size: two game pixels wide", {}, {100, 100, 102, 200}, 210, 170, 211, 220,
       Surface::HalfSize},
  };
  const uint32_t red = rgba(255, 0, 0, 255), black = rgba(0, 0, 0, 255);
  Picture g, target;
  ASSERT_TRUE(target.createRenderTarget(W, H, true, false, false));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Draws on the case's surface and leaves the window as the fixture made
    // it, ready to be read.
    auto onSurface = [&](bool first, auto paint) {
      if (c.on == Surface::Target) {
        if (first)
          target.requestClear();
        target.beginRenderToTarget();
      } else if (c.on == Surface::HalfSize) {
        TypeParam::showAt(this->window, 160, 120, 320, 240);
      }
      paint();
      if (c.on == Surface::Target) {
        target.endRenderToTarget();
        target.blitRect(0, 0, W, H, 0, 0);
      } else if (c.on == Surface::HalfSize) {
        TypeParam::showAt(this->window, 0, 0, W, H);
      }
    };
    this->window->setWorldView(0, 0, 0, 1, true);
    onSurface(true, [&] {
      for (const Rect &r : c.before)
        this->window->setClipping(true, r.x1, r.y1, r.x2, r.y2);
      this->window->setClipping(true, c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
      g.fillRect(0, 0, W, H, 1, 0, 0, 1);
    });
    const std::vector<uint32_t> got = this->grab();
    int bad = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
        const uint32_t w = inside ? red : black;
        const uint32_t p = got[size_t(y) * W + x];
        if (closeTo(p, channel(w, 0), channel(w, 1), channel(w, 2)))
          continue;
        if (bad++ < 3)
          ADD_FAILURE() << "at (" << x << ", " << y << ") got " << std::hex << p << " want " << w;
      }
    EXPECT_EQ(bad, 0);
    // Switched off, the whole game area is drawn again. Ending a target or
    // moving the actual rectangle back ended the clipping, so it is set again
    // first.
    onSurface(false, [&] {
      if (c.on != Surface::Window)
        this->window->setClipping(true, c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
      this->window->setClipping(false, 0, 0, 0, 0);
      g.fillRect(0, 0, W, H, 0, 0, 1, 1);
    });
    const std::vector<uint32_t> all = this->grab();
    const int lastX = c.on == Surface::HalfSize ? 160 + 320 - 1 : W - 1;
    const int lastY = c.on == Surface::HalfSize ? 120 + 240 - 1 : H - 1;
    EXPECT_TRUE(closeTo(all[size_t(lastY) * W + lastX], 0, 0, 255));
    EXPECT_TRUE(closeTo(all[size_t(200) * W + 200], 0, 0, 255));
  }
}
