// OpenGL render targets, back-buffer capture, fragment programs and vertex
// batches drawn for real: each case draws into pbuffers or the back buffer
// and reads the pixels back, on a windowed window and (on desktops of another
// shape) a letterboxed fullscreen one. The targets drawn into have no alpha: under
// Wine, binding a 32-bit pbuffer as a texture ends the process with an X
// error from Mesa's software renderer (BadMatch in its image upload), so
// alpha targets are only built here, never drawn into.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KBatchGL.h"
#include "KGraphicGL.h"
#include "KImage.h"
#include "KLog.h"
#include "KPixelShaderGL.h"
#include "KWindow.h"
#include "KWindowGL.h"
#include "../window/window_test_util.h"

namespace {

const int W = 640, H = 480;
const uint32_t kTargetRect = 0x84F5;

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream &operator<<(std::ostream &os, const Rgba &c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// A pixel of the current drawing surface counted from its first row (which
// holds game row 0 in a target, the bottom row in the window).
Rgba surfacePixel(int x, int row) {
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

// A pixel of the window's game area, game coordinates (y down), alpha forced
// opaque (the window's buffer may have none).
Rgba gamePixel(KWindowGL *w, int x, int y) {
  glReadBuffer(GL_BACK);
  Rgba c = surfacePixel(w->actualX + x, w->actualY + H - 1 - y);
  c.a = 255;
  return c;
}

// Counts the live texture names among the first few thousand.
int liveTextures() {
  int n = 0;
  for (GLuint i = 1; i < 4096; i++)
    n += glIsTexture(i) ? 1 : 0;
  return n;
}

BOOL WINAPI refuseFormat(HDC, const int *, const FLOAT *, UINT, int *, UINT *found) {
  *found = 0;
  return FALSE;
}
HPBUFFERARB WINAPI refusePbuffer(HDC, int, int, int, const int *) { return nullptr; }

}  // namespace

class TargetGL : public ::testing::Test {
protected:
  static KWindowGL *window;
  static bool nonSquare;

  static void SetUpTestSuite() {
    window = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
    ASSERT_NE(window, nullptr);
    clearLog();
    ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel render targets"));
    nonSquare = window->nonSquareTextures;
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->renderTargetsSupported) << logText();
    window->nonSquareTextures = nonSquare;
    KGraphicGL::endFrame();
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    clearLog();
  }
  void TearDown() override { window->flipBackBuffer(false); }

  // Asserts that the window draws into itself again.
  void expectBackInTheWindow() {
    EXPECT_EQ(wglGetCurrentContext(), window->hglrc);
    EXPECT_FALSE(window->renderingToTarget);
    EXPECT_EQ(window->currentWidth, W);
    EXPECT_EQ(window->currentHeight, H);
    EXPECT_EQ(KGraphicGL::yFlipHeight, float(H));
    EXPECT_EQ(KGraphicGL::renderTargetStack.top(), nullptr);
  }
};
KWindowGL *TargetGL::window = nullptr;
bool TargetGL::nonSquare = false;

TEST_F(TargetGL, CreationLogsSupportAndPagesFollowTheTargetRule) {
  EXPECT_EQ(countInLog("OpenGL: render targets are NOT supported"), 0u);
  struct Case {
    int w, h;
    bool nonSquare;
    int pw, ph;
    uint32_t target;
  } cases[] = {
      {100, 50, false, 128, 128, GL_TEXTURE_2D},
      {100, 50, true, 128, 64, kTargetRect},
      {10, 10, true, 64, 64, GL_TEXTURE_2D},
      {256, 256, false, 256, 256, GL_TEXTURE_2D},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " non-square " << c.nonSquare);
    if (c.nonSquare && !nonSquare)
      continue;
    window->nonSquareTextures = c.nonSquare;
    KGraphicGL t;
    ASSERT_TRUE(t.createRenderTarget(c.w, c.h, false, true, false));
    EXPECT_EQ(t.getWidth(), float(c.w));
    EXPECT_EQ(t.getHeight(), float(c.h));
    EXPECT_EQ(t.getTextureWidth(), float(c.pw));
    EXPECT_EQ(t.getTextureHeight(), float(c.ph));
    EXPECT_EQ(t.textureTargets[0], c.target);
    EXPECT_EQ(t.textureCount, 1);
    EXPECT_FALSE(t.isTiled());
    EXPECT_EQ(t.clearRequested, 1);
    EXPECT_FALSE(t.isRenderTargetLost());
  }
  EXPECT_EQ(wglGetCurrentContext(), window->hglrc);
}

TEST_F(TargetGL, FirstBeginClearsToBlackAndTheTargetBlitsUpright) {
  KGraphicGL t;
  ASSERT_TRUE(t.createRenderTarget(64, 64, true, false, false));
  window->setClearColor(1, 0, 0, 1);  // a begin must not use the window's colour
  t.beginRenderToTarget();
  EXPECT_TRUE(window->renderingToTarget);
  EXPECT_EQ(window->currentWidth, 64);
  EXPECT_EQ(KGraphicGL::yFlipHeight, 0.0f);
  EXPECT_EQ(wglGetCurrentContext(), t.pbufferContext);
  EXPECT_EQ(surfacePixel(5, 5), kBlack) << "cleared to (0, 0, 0, 0), not the window's colour";
  EXPECT_EQ(surfacePixel(60, 60), kBlack);
  EXPECT_EQ(window->clearColor[0], 1.0f) << "the window's clear colour is put back";
  t.fillRect(0, 0, 16, 8, 0, 1, 0, 1);  // game rows 0-7: the target's first rows
  EXPECT_EQ(surfacePixel(3, 2), kGreen);
  EXPECT_EQ(surfacePixel(3, 60), kBlack);
  t.endRenderToTarget();
  expectBackInTheWindow();

  // A later begin keeps the drawing; after requestClear it clears again.
  t.beginRenderToTarget();
  EXPECT_EQ(surfacePixel(3, 2), kGreen);
  t.endRenderToTarget();
  t.requestClear();
  t.beginRenderToTarget();
  EXPECT_EQ(surfacePixel(3, 2), kBlack);
  t.fillRect(0, 0, 16, 8, 0, 0, 1, 1);
  t.endRenderToTarget();

  // Blitted like any picture, top row on top.
  window->setClearColor(1, 1, 1, 1);
  window->setWorldView(0, 0, 0, 1, true);
  t.blitAlphaRect(0, 0, 64, 64, 100, 200);
  EXPECT_EQ(gamePixel(window, 103, 202), kBlue);
  EXPECT_EQ(gamePixel(window, 103, 250), kBlack);
  EXPECT_EQ(gamePixel(window, 130, 202), kBlack);
  EXPECT_EQ(gamePixel(window, 170, 202), (Rgba{255, 255, 255, 255})) << "outside the target";
  window->setClearColor(0, 0, 0, 1);
}

TEST_F(TargetGL, EndingAnInnerTargetDrawsIntoTheOuterAgain) {
  KGraphicGL a, b;
  ASSERT_TRUE(a.createRenderTarget(64, 64, true, false, false));
  ASSERT_TRUE(b.createRenderTarget(64, 64, true, false, false));
  a.beginRenderToTarget();
  a.fillRect(0, 0, 8, 8, 1, 0, 0, 1);
  b.beginRenderToTarget();
  b.fillRect(0, 0, 8, 8, 0, 0, 1, 1);
  b.endRenderToTarget();
  EXPECT_EQ(wglGetCurrentContext(), a.pbufferContext) << "drawing continues into A";
  EXPECT_TRUE(window->renderingToTarget);
  EXPECT_EQ(surfacePixel(2, 2), kRed) << "A was not cleared a second time";
  a.fillRect(16, 0, 24, 8, 0, 1, 0, 1);
  a.endRenderToTarget();
  expectBackInTheWindow();

  a.blitAlphaRect(0, 0, 64, 64, 0, 0);
  b.blitAlphaRect(0, 0, 64, 64, 100, 0);
  EXPECT_EQ(gamePixel(window, 2, 2), kRed);
  EXPECT_EQ(gamePixel(window, 18, 2), kGreen);
  EXPECT_EQ(gamePixel(window, 102, 2), kBlue);
  EXPECT_EQ(gamePixel(window, 118, 2), kBlack) << "A's drawing did not reach B";
}

TEST_F(TargetGL, EndFrameEndsAForgottenTargetWithOneLine) {
  KGraphicGL t;
  ASSERT_TRUE(t.createRenderTarget(64, 64, true, false, false));
  t.beginRenderToTarget();
  t.fillRect(0, 0, 8, 8, 0, 0, 1, 1);
  window->flipBackBuffer(false);
  EXPECT_EQ(countInLog("OpenGL: missing endRenderToTarget"), 1u);
  expectBackInTheWindow();
  window->setWorldView(0, 0, 0, 1, true);
  t.blitAlphaRect(0, 0, 64, 64, 10, 10);
  EXPECT_EQ(gamePixel(window, 12, 12), kBlue) << "ended, so its texture shows the drawing";
  window->flipBackBuffer(false);
  EXPECT_EQ(countInLog("OpenGL: missing endRenderToTarget"), 1u);
}

TEST_F(TargetGL, TargetsFreedOrReloadedWhileBegunLeaveTheStack) {
  KGraphicGL *a = new KGraphicGL, *b = new KGraphicGL;
  ASSERT_TRUE(a->createRenderTarget(64, 64, true, false, false));
  ASSERT_TRUE(b->createRenderTarget(64, 64, true, false, false));
  a->beginRenderToTarget();
  b->beginRenderToTarget();
  delete b;  // drawn into: drawing goes back to A
  EXPECT_EQ(wglGetCurrentContext(), a->pbufferContext);
  EXPECT_EQ(KGraphicGL::renderTargetStack.top(), a);
  EXPECT_EQ(KGraphicGL::renderTargetStack.entry[1], nullptr);
  delete a;
  expectBackInTheWindow();
  KGraphicGL::endFrame();
  EXPECT_EQ(countInLog("OpenGL: missing endRenderToTarget"), 0u);

  // Any load makes a target an ordinary picture again.
  std::vector<uint32_t> px(16 * 16, 0xFF00FF00u);
  KGraphicGL t;
  ASSERT_TRUE(t.createRenderTarget(64, 64, true, false, false));
  t.beginRenderToTarget();
  ASSERT_TRUE(t.loadPixels(px.data(), 16, 16, true, false));
  EXPECT_EQ(t.pbufferContext, nullptr);
  EXPECT_EQ(t.pbuffer, nullptr);
  expectBackInTheWindow();
  t.beginRenderToTarget();  // an ordinary picture: nothing happens
  t.endRenderToTarget();
  expectBackInTheWindow();
  EXPECT_FALSE(t.isRenderTargetLost());
  t.blitRect(0, 0, 16, 16, 0, 0);
  EXPECT_EQ(gamePixel(window, 4, 4), kGreen);
}

TEST_F(TargetGL, SingleLevelTargetsSampleWithoutMips) {
  KGraphicGL t;
  t.setMipmapping(true);
  t.setLinearFiltering(false);
  EXPECT_EQ(t.filter, uint32_t(GL_LINEAR_MIPMAP_NEAREST));
  ASSERT_TRUE(t.createRenderTarget(64, 64, true, false, false));
  glBindTexture(GL_TEXTURE_2D, t.textures[0]);
  GLint minFilter = 0, magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(minFilter, GL_NEAREST);
  EXPECT_EQ(magFilter, GL_NEAREST);
  t.beginRenderToTarget();
  t.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
  t.endRenderToTarget();
  KGraphicGL::resetDrawingState();
  // Drawn smaller, so minified: an incomplete texture would draw nothing.
  t.blitAlphaRectStretched(0, 0, 64, 64, 0, 0, 16, 16);
  EXPECT_EQ(gamePixel(window, 8, 8), kGreen);
}

TEST_F(TargetGL, FailuresLeaveTheWindowSupportAndFreeTheTexture) {
  std::vector<uint32_t> px(16 * 16, 0xFF0000FFu);
  KGraphicGL t;
  ASSERT_TRUE(t.loadPixels(px.data(), 16, 16, true, false));
  window->renderTargetsSupported = false;
  EXPECT_FALSE(t.createRenderTarget(64, 64, true, true, false));
  window->renderTargetsSupported = true;
  EXPECT_EQ(t.textureCount, 1) << "untouched without support";
  t.blitRect(0, 0, 16, 16, 0, 0);
  EXPECT_EQ(gamePixel(window, 4, 4), kRed);

  // The driver refusing the pixel format or the pbuffer (its entry points
  // replaced): the picture ends up empty, the target's page freed too.
  struct Refusal {
    const char *line;
    bool format;
  } refusals[] = {{"OpenGL: wglChoosePixelFormatARB ERROR", true},
                  {"OpenGL: wglCreatePbufferARB ERROR", false}};
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.line);
    ASSERT_TRUE(t.loadPixels(px.data(), 16, 16, true, false));
    const int before = liveTextures();
    auto choose = wglChoosePixelFormatARB;
    auto create = wglCreatePbufferARB;
    if (r.format)
      wglChoosePixelFormatARB = &refuseFormat;
    else
      wglCreatePbufferARB = &refusePbuffer;
    clearLog();
    EXPECT_FALSE(t.createRenderTarget(64, 64, true, false, false));
    EXPECT_FALSE(KGraphicGL::canMakePbuffers(window->hdc)) << "what creation asks";
    wglChoosePixelFormatARB = choose;
    wglCreatePbufferARB = create;
    EXPECT_EQ(countInLog(r.line), 2u);
    EXPECT_EQ(t.textureCount, 0);
    EXPECT_EQ(t.pbuffer, nullptr);
    EXPECT_EQ(liveTextures(), before - 1) << "the loaded page went, the target's page too";
    expectBackInTheWindow();
  }
  EXPECT_TRUE(KGraphicGL::canMakePbuffers(window->hdc));
}

TEST_F(TargetGL, CaptureMatchesTheScreenshot) {
  // A scene of three colours and a gradient.
  window->setWorldView(0, 0, 0, 1, true);
  KGraphicGL paint;
  paint.fillRect(0, 0, 320, 240, 1, 0, 0, 1);
  paint.fillRect(320, 240, 640, 480, 0, 0.5f, 1, 1);
  for (int i = 0; i < 64; i++)
    paint.fillRect(float(i * 4), 300, float(i * 4 + 4), 340, i / 63.0f, 1, 0, 1);
  ASSERT_TRUE(window->saveBackBuffer("capture.png", 3));
  KGraphicGL shot;
  ASSERT_TRUE(shot.captureBackBuffer(nullptr));
  EXPECT_EQ(shot.getWidth(), float(W));
  EXPECT_EQ(shot.getHeight(), float(H));
  EXPECT_FALSE(shot.hasAlpha);

  KImage file;
  {
    FILE *f = std::fopen("capture.png", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(4 << 20);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_TRUE(file.decode(3, bytes.data(), uint32_t(n)));
  }
  window->setWorldView(0, 0, 0, 1, true);
  shot.blitRect(0, 0, float(W), float(H), 0, 0);
  int bad = 0;
  for (int y = 0; y < H; y += 3)
    for (int x = 0; x < W; x += 3) {
      const uint32_t p = file.getPixels()[y * W + x];
      const Rgba want{int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255), 255};
      if (!(gamePixel(window, x, y) == want) && bad++ < 5)
        ADD_FAILURE() << "at " << x << "," << y << " got " << gamePixel(window, x, y)
                      << " want " << want;
    }
  EXPECT_EQ(bad, 0);

  // A callback's values are cut to their low byte; rows come top first.
  static int firstRowSeen;
  firstRowSeen = -1;
  PixelCallback over = [](int x, int y, int *r, int *g, int *b) {
    if (firstRowSeen < 0)
      firstRowSeen = y;
    *r = 300;
  };
  ASSERT_TRUE(shot.captureBackBuffer(over));
  EXPECT_EQ(firstRowSeen, 0);
  window->setWorldView(0, 0, 0, 1, true);
  shot.blitRect(0, 0, float(W), float(H), 0, 0);
  EXPECT_EQ(gamePixel(window, 10, 10), (Rgba{44, 0, 0, 255}));
  EXPECT_EQ(gamePixel(window, 400, 400), (Rgba{44, 128, 255, 255}));
}

TEST_F(TargetGL, FragmentProgramsBindUnbindAndTakeConstants) {
  ASSERT_TRUE(window->pixelShadersSupported);
  EXPECT_EQ(KPixelShaderGL::currentWindow, window);
  // Null on a window with programs switches them off even when none was set.
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  window->setPixelShader(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));

  const char *text =
      "!!ARBfp1.0\n"
      "PARAM c = program.local[0];\n"
      "MOV result.color, c;\n"
      "END\n";
  KPixelShaderGL shader(text);
  EXPECT_EQ(KPixelShaderGL::instanceList.getCount(), 1u);
  ASSERT_TRUE(shader.create());
  KPixelShaderGL other(text);  // the same program, not the window's
  ASSERT_TRUE(other.create());
  window->setPixelShader(&shader);
  EXPECT_EQ(window->pixelShader, &shader);
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
  window->setPixelShaderConstant(0, blue);
  KGraphicGL paint;
  // Red asked, the window's program says blue; a constant given to another
  // program leaves the window's bound.
  struct Fill {
    const char *what;
    KPixelShaderGL *constantTo;
  } fills[] = {{"the window's program", nullptr}, {"after another's constant", &other}};
  for (const Fill &f : fills) {
    SCOPED_TRACE(f.what);
    if (f.constantTo)
      f.constantTo->setConstant(0, green);
    window->setWorldView(0, 0, 0, 1, true);
    paint.fillRect(0, 0, 50, 50, 1, 0, 0, 1);
    EXPECT_EQ(gamePixel(window, 10, 10), kBlue);
  }
  window->setPixelShader(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  paint.fillRect(0, 0, 50, 50, 1, 0, 0, 1);
  EXPECT_EQ(gamePixel(window, 10, 10), kRed);
  window->setPixelShaderConstant(0, blue);  // no shader: nothing happens

  // A refused text leaves no program; a shader without one is stored, not bound.
  KPixelShaderGL broken("!!ARBfp1.0\nMOV result.color, nothing;\nEND\n");
  EXPECT_FALSE(broken.create());
  EXPECT_FALSE(broken.hasProgram());
  EXPECT_EQ(countInLog("OpenGL: fragment program error at"), 1u);
  window->setPixelShader(&broken);
  EXPECT_EQ(window->pixelShader, &broken);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  window->setPixelShader(nullptr);

  // Released with the window's lists and made again.
  KPixelShader::releaseAll(KPixelShaderGL::instanceList);
  EXPECT_FALSE(shader.hasProgram());
  KPixelShader::restoreAll(KPixelShaderGL::instanceList);
  EXPECT_TRUE(shader.hasProgram());
}

TEST_F(TargetGL, VertexBatchesDrawTheirVertices) {
  ASSERT_TRUE(window->vertexBuffersSupported);
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
  };
  static_assert(sizeof(ScreenVertex) == 28, "the DYNTL layout");
  KBatchGL quad(K_BATCH_DYNTL, 4);
  EXPECT_EQ(quad.lock(), nullptr) << "no buffer yet";
  ASSERT_TRUE(quad.createBuffer());
  auto *v = static_cast<ScreenVertex *>(quad.lock());
  ASSERT_NE(v, nullptr);
  const uint32_t orange = 0xFFFF8000u;  // A R G B
  const ScreenVertex corners[4] = {{200, 100, 0, 1, orange, 0, 0},
                                   {260, 100, 0, 1, orange, 1, 0},
                                   {200, 140, 0, 1, orange, 0, 1},
                                   {260, 140, 0, 1, orange, 1, 1}};
  for (int i = 0; i < 4; i++)
    v[i] = corners[i];
  quad.draw(GL_TRIANGLE_STRIP, 0, 4);  // still locked: nothing
  EXPECT_EQ(gamePixel(window, 230, 120), kBlack);
  quad.unlock();
  // Ranges outside the four vertices draw nothing, also one that starts inside
  // and runs past the end (its first triangle would cover (250, 130)).
  const struct {
    int32_t first, count;
  } outside[] = {{0, 5}, {-1, 4}, {1, 4}, {2, 3}, {4, 1}};
  for (const auto &r : outside) {
    quad.draw(GL_TRIANGLE_STRIP, r.first, r.count);
    EXPECT_EQ(gamePixel(window, 230, 120), kBlack) << r.first << ", " << r.count;
    EXPECT_EQ(gamePixel(window, 250, 130), kBlack) << r.first << ", " << r.count;
  }
  quad.draw(GL_TRIANGLE_STRIP, 0, 4);
  const Rgba drawn{255, 128, 0, 255};
  EXPECT_EQ(gamePixel(window, 230, 101), drawn) << "game y down";
  EXPECT_EQ(gamePixel(window, 230, 139), drawn);
  EXPECT_EQ(gamePixel(window, 230, 99), kBlack);
  EXPECT_EQ(gamePixel(window, 230, 141), kBlack);
  EXPECT_EQ(gamePixel(window, 199, 120), kBlack);
  EXPECT_EQ(gamePixel(window, 261, 120), kBlack);
  // The blits draw as before.
  KGraphicGL paint;
  paint.fillRect(0, 0, 10, 10, 1, 0, 0, 1);
  EXPECT_EQ(gamePixel(window, 5, 5), kRed);

  // The window's release marks the batch lost; made again, by the list's
  // restore or by its owner, it is not, and draws.
  struct Again {
    const char *what;
    bool byOwner;
  } agains[] = {{"the list's restore", false}, {"its owner", true}};
  for (const Again &a : agains) {
    SCOPED_TRACE(a.what);
    KBatchGL::releaseAll();
    EXPECT_EQ(quad.vertexBuffer, nullptr);
    EXPECT_EQ(quad.lost, 1);
    if (a.byOwner)
      EXPECT_TRUE(quad.createBuffer());
    else
      KBatch::restoreAll(KBatchGL::instanceList);
    EXPECT_NE(quad.vertexBuffer, nullptr);
    EXPECT_EQ(quad.lost, 0);
    auto *again = static_cast<ScreenVertex *>(quad.lock());
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 4; i++)
      again[i] = corners[i];
    quad.unlock();
    window->setWorldView(0, 0, 0, 1, true);
    quad.draw(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(gamePixel(window, 230, 120), drawn);
  }
  KBatchGL refused(K_BATCH_STAT3D, -4);
  EXPECT_FALSE(refused.createBuffer());
}

// After the fixture's window: a window of its own.
TEST(ShaderModuleGL, ForgetsAWindowThatIsGone) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  ASSERT_TRUE(w->createGameWindow(W, H, 32, true, "Tobrel shader window"));
  KPixelShaderGL shader("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
  ASSERT_TRUE(shader.create());
  EXPECT_EQ(KPixelShaderGL::currentWindow, w);
  delete w;
  EXPECT_EQ(KPixelShaderGL::currentWindow, nullptr);
  const float v[4] = {1, 1, 1, 1};
  shader.bind();  // no window: nothing, and no freed window read
  shader.setConstant(0, v);
  KPixelShaderGL::unbind();
  EXPECT_FALSE(shader.create());
}

// On a letterboxed fullscreen window (a desktop of another shape than the
// game's), ending a target gives the window back its viewport and scissor on
// the actual rectangle, bars and offset included.
TEST(TargetOnALetterbox, EndingATargetRestoresTheLetterboxedViewport) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  w->setAspectCorrection(true);
  ASSERT_TRUE(w->createGameWindow(W, H, -1, false, "Tobrel letterboxed targets"));
  if (!w->fullScreen || !w->aspectCorrected || (w->actualX == 0 && w->actualY == 0)) {
    delete w;
    GTEST_SKIP() << "needs a desktop whose shape is not the game's";
  }
  ASSERT_TRUE(w->renderTargetsSupported);
  const int ax = w->actualX, ay = w->actualY, aw = w->actualWidth, ah = w->actualHeight;
  // A game pixel's centre in window pixels, rows counted from the bottom.
  auto windowPixel = [&](int gx, int gy) {
    glReadBuffer(GL_BACK);
    Rgba c = surfacePixel(ax + int((gx + 0.5f) * aw / W),
                          ay + ah - 1 - int((gy + 0.5f) * ah / H));
    c.a = 255;
    return c;
  };
  KGraphicGL target, paint;
  ASSERT_TRUE(target.createRenderTarget(64, 64, true, false, false));
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  target.beginRenderToTarget();
  paint.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
  target.endRenderToTarget();

  GLint viewport[4], scissor[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{ax, ay, aw, ah}));
  EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{ax, ay, aw, ah}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(w->renderingToTarget);

  // The game area drawn where it belongs, the target blitted at its corner.
  paint.fillRect(0, 0, W, H, 1, 0, 0, 1);
  target.blitRect(0, 0, 64, 64, 0, 0);
  EXPECT_EQ(windowPixel(10, 10), kGreen);
  EXPECT_EQ(windowPixel(60, 60), kGreen);
  EXPECT_EQ(windowPixel(70, 10), kRed);
  EXPECT_EQ(windowPixel(W - 1, H - 1), kRed);
  EXPECT_EQ(windowPixel(0, H - 1), kRed);
  // The bars stay black.
  const Rgba bar = ax > 0 ? surfacePixel(ax / 2, ay + ah / 2) : surfacePixel(ax + aw / 2, ay / 2);
  EXPECT_EQ((Rgba{bar.r, bar.g, bar.b, 255}), kBlack);
  w->flipBackBuffer(false);
  delete w;
}
