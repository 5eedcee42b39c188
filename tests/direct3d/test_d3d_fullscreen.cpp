// Fullscreen Direct3D windows on desktops of their own size: the letterbox
// layout, bars and brightness on the screen next to the OpenGL window's frame
// of the same content, the fullscreen toggle both ways and to a mode the
// display does not offer, the Direct3D 8 window losing the foreground, and a
// 16-bit desktop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "d3d_proxy.h"
#include "d3d_test_util.h"
#include "KD3DFormats.h"
#include "KWindowGL.h"

using namespace d3dtest;

namespace {
int awayAnswers;
HWND self;
// Another window is in front for awayAnswers questions, then the game's.
HWND WINAPI scriptedForeground() {
  if (awayAnswers > 0) {
    awayAnswers--;
    return GetDesktopWindow();
  }
  return self;
}

bool desktopIs(int width, int height) {
  return GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height;
}
#define NEED_DESKTOP(w, h)                                                   \
  if (!desktopIs(w, h))                                                      \
  GTEST_SKIP() << "needs a " #w "x" #h " desktop"

template <class W>
struct Number;
template <>
struct Number<KWindowD3D9> {
  static constexpr int value = 9;
};
template <>
struct Number<KWindowD3D> {
  static constexpr int value = 8;
};

// Screen pixels of a presented frame at sample points.
std::vector<Rgb> samples(const std::vector<POINT> &at, const std::vector<Rgb> &expected) {
  std::vector<Rgb> out;
  for (size_t i = 0; i < at.size(); i++)
    out.push_back(screenPixelOnceIs(at[i].x, at[i].y, expected[i]));
  return out;
}
}  // namespace

template <class W>
class D3DFullScreen : public ::testing::Test {
protected:
  typedef Backend<W> B;
  std::string line(const char *text) { return std::string(B::prefix) + text; }
  W *open(int width, int height, bool windowed, bool correction) {
    return openWindow<W>(width, height, -1, windowed, correction);
  }
  void frame(W *w, float r, float g, float b) { clearedFrame(w, r, g, b); }
};
typedef ::testing::Types<KWindowD3D9, KWindowD3D> Backends;
TYPED_TEST_SUITE(D3DFullScreen, Backends);

TYPED_TEST(D3DFullScreen, WidescreenBarsAndBrightnessMatchOpenGL) {
  NEED_DESKTOP(1280, 800);
  const std::vector<POINT> at = {{0, 400},   {106, 400},  {107, 400}, {640, 0},
                                 {1169, 797}, {1173, 400}, {1279, 799}};
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  const std::vector<Rgb> expected = {black, black, red, red, red, black, black};

  // The OpenGL window's frame of the same content.
  KWindowGL *gl = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  gl->setAspectCorrection(true);
  ASSERT_TRUE(gl->createGameWindow(640, 480, -1, false, "Tobrel"));
  gl->setClearColor(1, 0, 0, 1);
  gl->setWorldView(0, 0, 0, 1, true);
  gl->flipBackBuffer(false);
  glFinish();
  const std::vector<Rgb> openGL = samples(at, expected);
  gl->setBrightness(0.5f);
  gl->setClearColor(1, 1, 1, 1);
  gl->setWorldView(0, 0, 0, 1, true);
  gl->flipBackBuffer(false);
  glFinish();
  const Rgb openGLDim = screenPixelWhen(640, 400, [](const Rgb &c) { return c.r < 200; });
  delete gl;

  clearLog();
  // 32 bits asked, as the OpenGL window has: the frames compare exactly.
  TypeParam *w = openWindow<TypeParam>(640, 480, 32, false, true);
  ASSERT_NE(w->device, nullptr);
  EXPECT_TRUE(w->fullScreen);
  EXPECT_TRUE(w->aspectCorrected);
  EXPECT_EQ(w->actualX, 107);
  EXPECT_EQ(w->actualWidth, 1066);
  EXPECT_EQ(w->backBufferWidth(), 1280u);
  EXPECT_EQ(w->backBufferHeight(), 800u);
  EXPECT_EQ(countInLog(this->line("desktop dimensions are 1280x800: widescreen")), 1u);
  EXPECT_EQ(countInLog(this->line("switched to fullscreen mode, 1280x800x32")), 1u);
  this->frame(w, 1, 0, 0);
  const std::vector<Rgb> direct3D = samples(at, expected);
  EXPECT_EQ(direct3D, openGL);
  EXPECT_EQ(direct3D, expected);
  w->setBrightness(0.5f);
  this->frame(w, 1, 1, 1);
  const Rgb dim = screenPixelWhen(640, 400, [](const Rgb &c) { return c.r < 200; });
  EXPECT_NEAR(dim.r, openGLDim.r, 1);
  EXPECT_NEAR(dim.r, 128, 1);
  EXPECT_EQ(screenPixel(50, 400), black);

  // The game area alone, scaled back to the game size.
  KImage image;
  ASSERT_TRUE(w->getBackBufferAsImage(640, 480, &image));
  EXPECT_EQ(image.getWidth(), 640);
  w->setBrightness(1);
  delete w;
}

// One frame (clear, a filled rectangle, brightness) on the OpenGL window and on
// this back end, read from the screen on a grid: the same pixels, within one
// step per channel, bars included.
TYPED_TEST(D3DFullScreen, FrameOnTheScreenMatchesOpenGLOnEveryLayout) {
  if (!desktopIs(1280, 800) && !desktopIs(1280, 1024))
    GTEST_SKIP() << "needs a 1280x800 or 1280x1024 desktop";
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto draw = [](KWindow *w, float brightness) {
    w->setBrightness(brightness);
    w->setClearColor(1, 0, 0, 1);
    w->setWorldView(0, 0, 0, 1, true);
    KGraphic *g = createGraphic();
    ASSERT_NE(g, nullptr);
    g->fillRect(100, 100, 300, 200, 0, 0, 1, 1);
    g->fillRect(320, 240, 640, 480, 0, 1, 0, 0.5f);
    delete g;
    w->flipBackBuffer(false);
  };
  auto grid = [&](const Rgb &settledAt) {
    // The frame has arrived once its centre shows what the first reading
    // expects; then the grid is read.
    screenPixelOnceIs(width / 2 - 7, height / 2 + 3, settledAt);
    std::vector<Rgb> out;
    for (int gy = 0; gy < 12; gy++)
      for (int gx = 0; gx < 16; gx++)
        out.push_back(screenPixel(gx * width / 16 + 5, gy * height / 12 + 5));
    return out;
  };
  for (float brightness : {1.0f, 0.5f}) {
    KWindowGL *gl = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
    gl->setAspectCorrection(true);
    ASSERT_TRUE(gl->createGameWindow(640, 480, -1, false, "Tobrel"));
    draw(gl, brightness);
    glFinish();
    const Rgb centre = screenPixelWhen(width / 2 - 7, height / 2 + 3,
                                       [](const Rgb &c) { return c.r > 0 || c.g > 0; });
    const std::vector<Rgb> openGL = grid(centre);
    delete gl;

    TypeParam *w = openWindow<TypeParam>(640, 480, 32, false, true);
    ASSERT_NE(w->device, nullptr);
    EXPECT_TRUE(w->aspectCorrected);
    draw(w, brightness);
    const std::vector<Rgb> direct3D = grid(centre);
    ASSERT_EQ(direct3D.size(), openGL.size());
    int differing = 0;
    for (size_t i = 0; i < openGL.size(); i++) {
      const Rgb &a = openGL[i], &b = direct3D[i];
      if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) {
        differing++;
        ADD_FAILURE() << "grid point " << i << ": OpenGL " << a << ", Direct3D " << b
                      << " at brightness " << brightness;
      }
    }
    EXPECT_EQ(differing, 0);
    delete w;
  }
}

TYPED_TEST(D3DFullScreen, ToggleBothWaysResetsTheDevice) {
  NEED_DESKTOP(1280, 800);
  TypeParam *w = openWindow<TypeParam>(640, 480, 32, true, true);
  ASSERT_NE(w->device, nullptr);
  clearLog();
  EXPECT_TRUE(w->toggleFullScreen(true));
  EXPECT_EQ(w->backBufferFormat(), (uint32_t)kd3d::FMT_X8R8G8B8);
  EXPECT_TRUE(w->fullScreen);
  EXPECT_EQ(w->backBufferWidth(), 1280u);
  EXPECT_EQ(w->actualX, 107);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  EXPECT_EQ(countInLog(this->line("toggled to fullscreen mode, 1280x800")), 1u);
  w->setClearColor(0, 0, 1, 1);
  w->setWorldView(0, 0, 0, 1, true);
  EXPECT_EQ(backBufferPixel(w, 320, 240), (Rgb{0, 0, 255}));
  w->flipBackBuffer(false);
  EXPECT_FALSE(IsIconic(w->getWindowHandle()));
  EXPECT_EQ(GetForegroundWindow(), w->getWindowHandle());
  EXPECT_FALSE(w->deviceLost);
  // Wine's Direct3D 8 does not show the frames of a device reset from windowed
  // to fullscreen with the COPY swap effect (vertical sync on) on this X
  // server; the back buffer above holds them, and with DISCARD (no vertical
  // sync) they show. Its screen is checked where the window starts in
  // fullscreen.
  if (Number<TypeParam>::value == 9) {
    EXPECT_EQ(screenPixelOnceIs(640, 400, Rgb{0, 0, 255}), (Rgb{0, 0, 255}));
    EXPECT_EQ(screenPixel(50, 400), (Rgb{0, 0, 0}));
  }
  EXPECT_TRUE(w->toggleFullScreen(true));  // already there
  EXPECT_TRUE(w->toggleFullScreen(false));
  EXPECT_FALSE(w->fullScreen);
  EXPECT_EQ(w->backBufferWidth(), 640u);
  EXPECT_EQ(w->actualX, 0);
  EXPECT_EQ(w->actualWidth, 640);
  EXPECT_FALSE(w->deviceLost);
  this->frame(w, 0, 1, 0);
  EXPECT_EQ(backBufferPixel(w, 10, 10), (Rgb{0, 0, 0}));
  delete w;
}

TYPED_TEST(D3DFullScreen, SixteenBitDesktop) {
  NEED_DESKTOP(640, 480);
  if (GetDeviceCaps(GetDC(nullptr), BITSPIXEL) != 16)
    GTEST_SKIP() << "needs a 16-bit desktop";
  TypeParam *w = this->open(320, 240, true, false);
  ASSERT_NE(w->device, nullptr);
  EXPECT_EQ(w->backBufferFormat(), (uint32_t)kd3d::FMT_R5G6B5);
  EXPECT_EQ(w->getColorDepth(), 16);
  w->setClearColor(0.5f, 0.75f, 0.25f, 1);
  w->setWorldView(0, 0, 0, 1, true);
  Rgb c = backBufferPixel(w, 5, 5);
  EXPECT_EQ(c.r % 8, 0);
  EXPECT_EQ(c.g % 4, 0);
  EXPECT_EQ(c.b % 8, 0);
  EXPECT_NEAR(c.r, 127, 8);
  EXPECT_NEAR(c.g, 191, 4);
  delete w;
  // Fullscreen at -1 asks for 16 bits: R5G6B5 is the first choice.
  TypeParam *f = this->open(640, 480, false, false);
  ASSERT_NE(f->device, nullptr);
  EXPECT_EQ(f->backBufferFormat(), (uint32_t)kd3d::FMT_R5G6B5);
  delete f;
}

TYPED_TEST(D3DFullScreen, Direct3D8MinimisesWhenAnotherWindowComesToTheFront) {
  NEED_DESKTOP(1024, 768);
  d3dproxy::State &proxy = d3dproxy::state(Number<TypeParam>::value);
  proxy.clear();
  d3dproxy::install(Number<TypeParam>::value, true);
  TypeParam *w = this->open(1024, 768, false, false);
  ASSERT_NE(w->device, nullptr);
  ASSERT_TRUE(w->fullScreen);
  this->frame(w, 0, 0, 1);

  // Another window is in front for a few questions, then this one again.
  self = w->getWindowHandle();
  awayAnswers = 3;
  TypeParam::foregroundWindow = &scriptedForeground;
  for (int i = 0; i < 4; i++)
    PostMessageW(self, WM_NULL, 0, 0);  // the inactive wait takes messages
  const int resets = proxy.record.resets;
  clearLog();
  this->frame(w, 1, 0, 0);
  const bool direct3D8 = Number<TypeParam>::value == 8;
  EXPECT_EQ(IsIconic(self) != 0, direct3D8);
  EXPECT_EQ(w->deviceLost, direct3D8);
  EXPECT_EQ(proxy.record.resets, resets + (direct3D8 ? 1 : 0));
  TypeParam::foregroundWindow = &GetForegroundWindow;
  ShowWindow(self, SW_RESTORE);
  SetForegroundWindow(self);
  // Back in front: the device answers success and the restore runs.
  for (int i = 0; i < 3 && w->deviceLost; i++)
    this->frame(w, 0, 1, 0);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  delete w;
  d3dproxy::install(Number<TypeParam>::value, false);
}

TYPED_TEST(D3DFullScreen, GpuWaitEndsWhenTheGpuNeverAnswers) {
  NEED_DESKTOP(1024, 768);
  if (Number<TypeParam>::value != 9)
    GTEST_SKIP() << "Direct3D 9 waits on an event query";
  d3dproxy::State &proxy = d3dproxy::state(9);
  proxy.clear();
  d3dproxy::install(9, true);
  TypeParam *w = this->open(1024, 768, false, false);
  ASSERT_NE(w->device, nullptr);
  this->frame(w, 0, 0, 1);
  EXPECT_GT(proxy.record.queryPolls, 0);  // fullscreen with vertical sync waits
  proxy.script.gpuNeverDone = true;
  const int polls = proxy.record.queryPolls;
  this->frame(w, 0, 0, 1);  // returns: the spin is bounded
  EXPECT_GT(proxy.record.queryPolls, polls + 1);
  EXPECT_TRUE(w->inScene);
  proxy.script.gpuNeverDone = false;
  w->setMaxFrameRate(-1);  // no vertical sync: no wait at all
  const int after = proxy.record.queryPolls;
  this->frame(w, 0, 0, 1);
  EXPECT_EQ(proxy.record.queryPolls, after);
  delete w;
  d3dproxy::install(9, false);
}

// A display that offers only its own size (Xvfb): the game-size mode is
// refused by the system, which no retry changes. The toggle gives up before
// the device is touched, the window stays windowed and draws on, and a later
// toggle to a mode the display has still works.
TYPED_TEST(D3DFullScreen, ModeTheDisplayDoesNotOfferIsRefusedAtOnce) {
  if (desktopIs(640, 480))
    GTEST_SKIP() << "needs a desktop other than the game's size";
  d3dproxy::State &proxy = d3dproxy::state(Number<TypeParam>::value);
  proxy.clear();
  d3dproxy::install(Number<TypeParam>::value, true);
  TypeParam *w = this->open(640, 480, true, false);
  ASSERT_NE(w->device, nullptr);
  this->frame(w, 0, 0, 1);
  clearLog();
  const int resets = proxy.record.resets;
  EXPECT_FALSE(w->toggleFullScreen(true));
  EXPECT_EQ(proxy.record.resets, resets);
  EXPECT_EQ(countInLog(this->line("the display does not offer 640x480, continuing in windowed mode")),
            1u);
  EXPECT_EQ(countInLog("waiting for device"), 0u);
  EXPECT_FALSE(w->fullScreen);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(w->backBufferWidth(), 640u);
  EXPECT_EQ(w->actualWidth, 640);
  EXPECT_FALSE(w->aspectCorrected);
  this->frame(w, 0, 0, 1);
  w->setClearColor(0, 1, 0, 1);
  w->setWorldView(0, 0, 0, 1, true);
  EXPECT_EQ(backBufferPixel(w, 320, 240), (Rgb{0, 255, 0}));
  w->flipBackBuffer(false);
  EXPECT_FALSE(w->deviceLost);

  // With aspect correction the mode is the desktop's own, which the display
  // has.
  w->setAspectCorrection(true);
  EXPECT_TRUE(w->toggleFullScreen(true));
  EXPECT_TRUE(w->fullScreen);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(proxy.record.resets, resets + 1);
  EXPECT_EQ(w->backBufferWidth(), (uint32_t)GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(w->backBufferHeight(), (uint32_t)GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(w->toggleFullScreen(false));
  EXPECT_FALSE(w->fullScreen);
  this->frame(w, 0, 0, 1);
  EXPECT_TRUE(w->inScene);
  delete w;
  d3dproxy::install(Number<TypeParam>::value, false);
}
