// Device loss, resets and adapter variety on both Direct3D back ends, reached
// through the recording proxies: Wine's real device is never lost while
// windowed, its Reset fails only for a held default-pool resource, and its
// adapter is the one this machine has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "d3d_proxy.h"
#include "d3d_test_util.h"
#include "light_cases.h"
#include "KD3DFormats.h"
#include "KD3DResources.h"
#include "KD3DServices_win32.h"
#include "KWindow.h"

using namespace d3dtest;

namespace {
template <class W>
struct Version;
template <>
struct Version<KWindowD3D9> {
  static constexpr int number = 9;
  typedef KBatchD3D9 Batch;
  typedef KPixelShaderD3D9 Shader;
};
template <>
struct Version<KWindowD3D> {
  static constexpr int number = 8;
  typedef KBatchD3D Batch;
  typedef KPixelShaderD3D Shader;
};
}  // namespace

template <class W>
class D3DLoss : public ::testing::Test {
protected:
  typedef Backend<W> B;
  typedef Version<W> V;
  d3dproxy::State &proxy() { return d3dproxy::state(V::number); }
  std::string line(const char *text) { return std::string(B::prefix) + text; }
  void SetUp() override {
    proxy().clear();
    d3dproxy::install(V::number, true);
  }
  void TearDown() override {
    d3dproxy::install(V::number, false);
    proxy().clear();
  }
  W *open() { return openWindow<W>(640, 480, -1, true); }
  void frame(W *w, float r, float g, float b) { clearedFrame(w, r, g, b); }
};
typedef ::testing::Types<KWindowD3D9, KWindowD3D> Backends;
TYPED_TEST_SUITE(D3DLoss, Backends);

TYPED_TEST(D3DLoss, LostThenNotResetThenOkResumesPresentingAndLogsOnce) {
  TypeParam *w = this->open();
  typename TestFixture::V::Batch batch(K_BATCH_DYNL, 64);
  ASSERT_TRUE(batch.createBuffer());
  this->frame(w, 0, 0, 1);
  this->frame(w, 0, 0, 1);
  const int timed = w->frameTimeCount;
  clearLog();
  this->proxy().loseDevice(3);
  const int before = this->proxy().record.presents;
  for (int i = 0; i < 3; i++) {
    this->frame(w, 1, 0, 0);
    EXPECT_TRUE(w->deviceLost) << i;
    EXPECT_FALSE(w->inScene) << i;
  }
  // Lost frames present nothing and measure nothing.
  EXPECT_EQ(this->proxy().record.presents, before);
  EXPECT_EQ(w->frameTimeCount, timed);
  EXPECT_EQ(this->proxy().record.resets, 0);

  // NOTRESET: the batch's default-pool buffer was released, so the real Reset
  // works; two black frames, the buffer made again, presenting resumes.
  this->frame(w, 0, 1, 0);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  EXPECT_EQ(this->proxy().record.resets, 1);
  EXPECT_EQ(this->proxy().record.failedResets, 0);
  EXPECT_EQ(this->proxy().record.presents, before + 3);
  EXPECT_NE(batch.vertexBuffer, nullptr);
  EXPECT_EQ(batch.lost, 0);
  EXPECT_EQ(countInLog(this->line("device lost, resetting")), 1u);
  EXPECT_EQ(countInLog("ERROR"), 0u);
  this->frame(w, 0, 1, 0);
  EXPECT_EQ(backBufferPixel(w, 5, 5), (Rgb{0, 0, 0}));  // a fresh frame, not yet cleared
  w->setWorldView(0, 0, 0, 1, true);
  EXPECT_EQ(backBufferPixel(w, 5, 5), (Rgb{0, 255, 0}));
  delete w;
}

TYPED_TEST(D3DLoss, FailedResetsStayLostWithoutRestoringThenRecover) {
  TypeParam *w = this->open();
  typename TestFixture::V::Batch batch(K_BATCH_STAT3D, 30);
  ASSERT_TRUE(batch.createBuffer());
  clearLog();
  this->proxy().loseDevice(0);
  this->proxy().script.resetFailures = 2;
  for (int i = 0; i < 2; i++) {
    this->frame(w, 1, 0, 0);
    // Not reset: the flag stays and nothing is built on the unreset device.
    EXPECT_TRUE(w->deviceLost) << i;
    EXPECT_EQ(batch.vertexBuffer, nullptr) << i;
    EXPECT_EQ(batch.lost, 1) << i;
  }
  EXPECT_EQ(this->proxy().record.resets, 2);
  EXPECT_EQ(this->proxy().record.unresetStateCalls, 0);
  EXPECT_EQ(countInLog(this->line("Reset returned 0x88760868 for flipBackBuffer, ERROR")), 1u);
  this->frame(w, 1, 0, 0);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_NE(batch.vertexBuffer, nullptr);
  EXPECT_EQ(batch.lost, 0);
  EXPECT_EQ(countInLog(this->line("device lost, resetting")), 1u);
  // The next loss is logged again.
  this->proxy().loseDevice(0);
  this->frame(w, 1, 0, 0);
  EXPECT_EQ(countInLog(this->line("device lost, resetting")), 2u);
  delete w;
}

TYPED_TEST(D3DLoss, ABatchMadeAfterAFailedResetDoesNotKeepTheDeviceLost) {
  typedef typename TestFixture::V::Batch Batch;
  TypeParam *w = this->open();
  Batch before(K_BATCH_STAT3D, 30);
  ASSERT_TRUE(before.createBuffer());
  d3dproxy::Record &rec = this->proxy().record;
  // Twice: the second loss finds the first one's batch made again, and a new
  // one made in it.
  for (int loss = 0; loss < 2; loss++) {
    SCOPED_TRACE(testing::Message() << "loss " << loss);
    this->proxy().loseDevice(0);
    this->proxy().script.resetFailures = 1;
    const int resets = rec.resets, failed = rec.failedResets;
    this->frame(w, 1, 0, 0);
    ASSERT_TRUE(w->deviceLost);
    ASSERT_EQ(rec.failedResets, failed + 1);
    // Made between two Reset attempts, in the default pool.
    Batch during(K_BATCH_DYNL, 64);
    during.createBuffer();
    const int presents = rec.presents;
    for (int i = 0; i < 20 && w->deviceLost; i++)
      this->frame(w, 0, 1, 0);
    EXPECT_FALSE(w->deviceLost);
    EXPECT_EQ(rec.resets, resets + 2) << "one scripted failure, then a Reset that works";
    EXPECT_EQ(rec.failedResets, failed + 1);
    // The release before the second attempt let go of the new batch without
    // touching the unreset device's state.
    EXPECT_EQ(rec.unresetStateCalls, 0);
    EXPECT_GT(rec.presents, presents);
    // Both batches were released for the Reset and made again after it.
    EXPECT_NE(during.vertexBuffer, nullptr);
    EXPECT_EQ(during.lost, 0);
    EXPECT_NE(before.vertexBuffer, nullptr);
    EXPECT_EQ(before.lost, 0);
    this->frame(w, 0, 1, 0);
    w->setWorldView(0, 0, 0, 1, true);
    EXPECT_EQ(backBufferPixel(w, 5, 5), (Rgb{0, 255, 0}));
  }
  delete w;
}

TYPED_TEST(D3DLoss, FlagRaisedWhileTheDeviceIsFineIsClearedByTheNextFlip) {
  TypeParam *w = this->open();
  // A draw that saw a transient failure raised the flag; the device answers
  // success again.
  w->deviceLost = true;
  const int before = this->proxy().record.presents;
  this->frame(w, 0, 0, 1);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(this->proxy().record.presents, before + 1);
  EXPECT_TRUE(w->inScene);
  this->frame(w, 0, 0, 1);
  EXPECT_EQ(this->proxy().record.presents, before + 2);
  delete w;
}

TYPED_TEST(D3DLoss, FrameRateSignChangeResetsAndActsOnTheResult) {
  TypeParam *w = this->open();
  typename TestFixture::V::Batch batch(K_BATCH_DYNTL, 100);
  ASSERT_TRUE(batch.createBuffer());
  clearLog();
  w->setMaxFrameRate(60);  // same sign: only the limiter
  EXPECT_EQ(this->proxy().record.resets, 0);
  w->setMaxFrameRate(-1);  // the listed batch is released first: Reset works
  EXPECT_EQ(this->proxy().record.resets, 1);
  EXPECT_EQ(this->proxy().record.failedResets, 0);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  EXPECT_NE(batch.vertexBuffer, nullptr);

  // A default-pool texture the engine does not know of blocks Reset for real.
  ASSERT_TRUE(d3dproxy::holdDefaultPoolBuffer(TestFixture::V::number, w->device));
  w->setMaxFrameRate(0);
  EXPECT_EQ(this->proxy().record.failedResets, 1);
  EXPECT_TRUE(w->deviceLost);
  EXPECT_FALSE(w->inScene);
  // (Direct3D 9 answers INVALIDCALL, Wine's Direct3D 8 DEVICELOST.)
  EXPECT_EQ(countInLog(" for setMaxFrameRate, ERROR"), 1u);
  EXPECT_EQ(countInLog(this->line("Reset returned 0x")), 1u);
  d3dproxy::releaseHeld(TestFixture::V::number);
  // The device now asks for a reset; the next flip makes it.
  this->frame(w, 0, 0, 1);
  this->frame(w, 0, 0, 1);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  EXPECT_NE(batch.vertexBuffer, nullptr);
  delete w;
}

TYPED_TEST(D3DLoss, ToggleWhoseResetAlwaysFailsAnswersFalseAndKeepsTheWindow) {
  // Aspect correction asks for the desktop's own size, a mode the display
  // offers: the refusal here is the device's.
  TypeParam *w = openWindow<TypeParam>(640, 480, -1, true, true);
  clearLog();
  this->proxy().script.resetFailures = -1;
  const uint32_t width = w->backBufferWidth();
  EXPECT_FALSE(w->toggleFullScreen(true));
  EXPECT_FALSE(w->fullScreen);
  EXPECT_EQ(w->backBufferWidth(), width);
  EXPECT_EQ(w->actualWidth, 640);
  EXPECT_EQ(countInLog(this->line("waiting for device in toggleFullScreen, Reset returned")), 1u);
  EXPECT_TRUE(w->deviceLost);  // even the old mode was refused
  this->proxy().script.resetFailures = 0;
  this->frame(w, 0, 0, 1);
  this->frame(w, 0, 0, 1);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(w->inScene);
  EXPECT_TRUE(w->toggleFullScreen(false));  // already windowed
  delete w;
}

TYPED_TEST(D3DLoss, DeviceWaitLeavesWhenTheDeviceCannotComeBack) {
  TypeParam *w = this->open();
  clearLog();
  this->proxy().loseDevice(2);
  w->deviceLost = true;
  EXPECT_TRUE(w->waitWhileDeviceLost());  // two lost flips, then the reset
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(countInLog(this->line("device lost, waiting for reset")), 1u);

  this->proxy().loseDevice(1000000);
  w->deviceLost = true;
  w->setQuitRequested(true);
  EXPECT_FALSE(w->waitWhileDeviceLost());  // quitting: no wait at all
  w->setQuitRequested(false);
  w->minimize();
  EXPECT_FALSE(w->waitWhileDeviceLost());  // minimised: nothing to wait for
  w->restore();
  // Those exits happen before any wait, so they log nothing.
  EXPECT_EQ(countInLog(this->line("device lost, waiting for reset")), 1u);
  this->proxy().script = d3dproxy::Script();
  delete w;
  TypeParam unopened(false);
  EXPECT_FALSE(unopened.waitWhileDeviceLost());
}

namespace {
// Another window is in front until awayUntil; when the player comes back the
// device is still lost for a few questions, then asks for a reset.
DWORD awayUntil;
HWND gameWindow;
d3dproxy::State *awayProxy;
bool cameBack;
HWND WINAPI awayForAWhile() {
  if (GetTickCount() < awayUntil)
    return GetDesktopWindow();
  if (!cameBack) {
    cameBack = true;
    awayProxy->loseDevice(3);
  }
  return gameWindow;
}
}  // namespace

// Time behind another window does not count towards the device wait's bound:
// a player away for longer than it comes back to a device that returns a few
// flips later.
TYPED_TEST(D3DLoss, DeviceWaitDoesNotCountTimeBehindAnotherWindow) {
  TypeParam *w = this->open();
  this->frame(w, 0, 0, 1);
  gameWindow = w->getWindowHandle();
  awayProxy = &this->proxy();
  cameBack = false;
  this->proxy().loseDevice(1000000);  // lost for as long as the player is away
  w->deviceLost = true;
  awayUntil = GetTickCount() + TypeParam::deviceWaitMs + 500;
  TypeParam::foregroundWindow = &awayForAWhile;
  // The wait while inactive sleeps on messages: a timer wakes it to look again.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
  const int resets = this->proxy().record.resets;
  EXPECT_TRUE(w->waitWhileDeviceLost());
  KillTimer(nullptr, timer);
  TypeParam::foregroundWindow = &GetForegroundWindow;
  EXPECT_TRUE(cameBack);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(this->proxy().record.resets, resets + 1);
  this->frame(w, 0, 1, 0);
  EXPECT_TRUE(w->inScene);
  delete w;
}

TYPED_TEST(D3DLoss, AdapterProfilesAtCreation) {
  const std::string P = TestFixture::B::prefix;
  struct Case {
    const char *what;
    d3dproxy::Profile profile;
    bool depth, opens;
    std::vector<std::string> lines;
    std::vector<uint32_t> flags;
  };
  std::vector<Case> cases;
  {
    Case c{"square only", {}, false, true, {P + "non-square textures are NOT supported"}, {0x40}};
    c.profile.squareOnly = true;
    cases.push_back(c);
  }
  {
    Case c{"small textures", {}, false, false,
           {P + "display adapter supports 256x256 textures",
            P + "minimum requirement of 512x512 textures not met, ERROR"},
           {0x40}};
    c.profile.maxTexture = 256;
    cases.push_back(c);
  }
  {
    Case c{"no hardware vertex processing", {}, false, true,
           {P + "display adapter uses software vertex processing"}, {0x20}};
    c.profile.noHardwareVertexProcessing = true;
    cases.push_back(c);
  }
  {
    Case c{"hardware CreateDevice fails", {}, false, true,
           {P + "display adapter uses software vertex processing"}, {0x40, 0x20}};
    c.profile.failHardwareCreateDevice = true;
    cases.push_back(c);
  }
  {
    Case c{"the known adapter", {}, false, true,
           {P + "display adapter is 'Mobile Intel(R) 965 Express Chipset Family'",
            P + "display adapter uses software vertex processing"},
           {0x20}};
    c.profile.description = "Mobile Intel(R) 965 Express Chipset Family";
    cases.push_back(c);
  }
  {
    Case c{"refused formats", {}, true, true,
           {P + "A8R8G8B8 textures are NOT supported", P + "R5G6B5 render targets are NOT supported",
            P + "created 24 bits depth buffer"},
           {0x40}};
    c.profile.refusedFormats = {kd3d::FMT_A8R8G8B8, kd3d::FMT_R5G6B5, kd3d::FMT_D16,
                                kd3d::FMT_D15S1};
    cases.push_back(c);
  }
  {
    Case c{"no depth format", {}, true, false,
           {P + "couldn't find suitable depth buffer format for backbuffer format 0x16, ERROR"},
           {}};
    c.profile.refusedFormats = {kd3d::FMT_D16, kd3d::FMT_D15S1, kd3d::FMT_D24X8, kd3d::FMT_D32,
                                kd3d::FMT_D24S8, kd3d::FMT_D24X4S4};
    cases.push_back(c);
  }
  {
    Case c{"no device", {}, false, false, {}, {0x40, 0x20}};
    c.profile.failCreateDevice = true;
    c.lines.push_back(TestFixture::V::number == 9
                          ? P + "CreateDevice returned 0x8876086A, ERROR"
                          : P + "CreateDevice returned 0x8876086A for pixel format 22, ERROR");
    cases.push_back(c);
  }
  for (const Case &c : cases) {
    this->proxy().clear();
    this->proxy().profile = c.profile;
    clearLog();
    TypeParam *w = static_cast<TypeParam *>(createWindow(TestFixture::B::type, c.depth));
    EXPECT_EQ(w->createGameWindow(640, 480, -1, true, "profile"), c.opens) << c.what;
    for (const std::string &l : c.lines)
      EXPECT_EQ(countInLog(l), 1u) << c.what << ": " << l;
    EXPECT_EQ(this->proxy().record.createFlags, c.flags) << c.what;
    if (c.opens) {
      EXPECT_NE(w->device, nullptr) << c.what;
    } else {
      EXPECT_EQ(w->device, nullptr) << c.what;
      EXPECT_EQ(w->getWindowHandle(), nullptr) << c.what;
      EXPECT_FALSE(w->isQuitRequested()) << c.what;
    }
    delete w;
  }
}

TYPED_TEST(D3DLoss, WithoutDirectDrawTheTextureMemoryIsTheFigure) {
  HRESULT (*real)(void **) = KD3DServices::createDirectDraw;
  KD3DServices::createDirectDraw = [](void **out) -> HRESULT {
    *out = nullptr;
    return E_FAIL;
  };
  clearLog();
  TypeParam *w = this->open();
  EXPECT_EQ(w->videoMemory, w->textureMemory);
  char expected[96];
  std::snprintf(expected, sizeof expected, "%u bytes (%u MB) of VRAM available", w->textureMemory,
                (w->textureMemory + 1048575u) / 1048576u);
  EXPECT_EQ(countInLog(this->line(expected)), 1u);
  delete w;
  KD3DServices::createDirectDraw = real;
  EXPECT_GT(KD3DServices::queryVideoMemorySize(), 0u);  // Wine's DirectDraw answers
}

TYPED_TEST(D3DLoss, LightsOutsideZeroToSevenAreIgnored) {
  TypeParam *w = this->open();
  KLight light;
  std::memset(&light, 0, sizeof light);
  light.type = K_LIGHT_DIRECTIONAL;
  light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = light.diffuse[3] = 1;
  light.direction[2] = 1;
  light.attenuation[0] = 1;
  const int v = TestFixture::V::number;
  w->setLight(3, &light);
  w->setLight(7, &light);
  w->setLight(8, &light);
  w->setLight(-1, &light);
  EXPECT_TRUE(d3dproxy::lightEnabled(v, w->device, 3));
  EXPECT_TRUE(d3dproxy::lightEnabled(v, w->device, 7));
  EXPECT_FALSE(d3dproxy::lightEnabled(v, w->device, 8));
  w->setLight(3, nullptr);
  EXPECT_FALSE(d3dproxy::lightEnabled(v, w->device, 3));
  EXPECT_TRUE(d3dproxy::lightEnabled(v, w->device, 7));
  delete w;
}

TYPED_TEST(D3DLoss, EachLightKeepsItsOwnAttenuationTerms) {
  TypeParam *w = this->open();
  const int v = TestFixture::V::number;
  lightcases::setAttenuations(w);
  for (const auto &a : lightcases::attenuations) {
    float got[3] = {-1, -1, -1};
    ASSERT_TRUE(d3dproxy::lightAttenuation(v, w->device, a.index, got)) << "light " << a.index;
    EXPECT_EQ(std::vector<float>(got, got + 3), a.terms()) << "light " << a.index;
  }
  delete w;
}

TYPED_TEST(D3DLoss, ClippingToNothingDrawsNothingUntilSwitchedOff) {
  TypeParam *w = this->open();
  typedef typename TestFixture::B::Module M;
  w->setClearColor(0, 0, 0, 1);
  w->setWorldView(0, 0, 0, 1, true);
  // An ordinary rectangle clips to itself.
  w->setClipping(true, 100, 100, 200, 150);
  M::fillScreenRect(0, 0, 640, 480, 1, 0, 0, 1);
  EXPECT_EQ(backBufferPixel(w, 150, 120), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(w, 99, 120), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(w, 150, 150), (Rgb{0, 0, 0}));
  // Reversed and empty rectangles leave nothing to draw into.
  for (float x2 : {50.0f, 300.0f}) {
    w->setClipping(true, 300, 300, x2, x2 == 50 ? 400.0f : 300.0f);
    EXPECT_TRUE(w->clippingEnabled);
    EXPECT_TRUE(w->clipEmpty);
    M::fillScreenRect(0, 0, 640, 480, 0, 1, 0, 1);
    EXPECT_EQ(backBufferPixel(w, 300, 300), (Rgb{0, 0, 0})) << x2;
    EXPECT_EQ(backBufferPixel(w, 0, 0), (Rgb{0, 0, 0})) << x2;
  }
  w->setClipping(false, 0, 0, 0, 0);
  EXPECT_FALSE(w->clipEmpty);
  M::fillScreenRect(0, 0, 640, 480, 0, 0, 1, 1);
  EXPECT_EQ(backBufferPixel(w, 300, 300), (Rgb{0, 0, 255}));
  // While the device is lost, clipping calls change nothing.
  w->deviceLost = true;
  w->setClipping(true, 0, 0, 10, 10);
  EXPECT_FALSE(w->clippingEnabled);
  w->deviceLost = false;
  delete w;
}

// ------------------------------------------------- vertex batches and shaders

namespace {
// ps_1_1: mov r0, c0 (the colour is constant register 0).
const unsigned long kConstantColourShader[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000,
                                               0x0000FFFF};
struct ColourVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
}  // namespace

TYPED_TEST(D3DLoss, BatchesRefuseBadCountsAndDrawTheirVertices) {
  typedef typename TestFixture::V::Batch Batch;
  Batch unmade(K_BATCH_DYNL, 6);
  EXPECT_FALSE(unmade.createBuffer());  // no window yet
  TypeParam *w = this->open();
  struct Case {
    uint32_t kind;
    int32_t count;
    bool made, buffer;
  } cases[] = {
      {K_BATCH_DYNL, 6, true, true},        {K_BATCH_STAT3D, 100, true, true},
      {K_BATCH_DYNTL, 0, true, false},      {K_BATCH_DYNL, -1, false, false},
      {K_BATCH_STAT3D, 0x7FFFFFFF, false, false}, {3, 10, false, false},
  };
  for (const Case &c : cases) {
    Batch b(c.kind, c.count);
    EXPECT_EQ(b.createBuffer(), c.made) << c.kind << " x " << c.count;
    EXPECT_EQ(b.vertexBuffer != nullptr, c.buffer) << c.kind << " x " << c.count;
  }
  EXPECT_EQ(countInLog("CreateVertexBuffer returned"), 0u);  // refused before the device

  // A batch of no vertices is made without a buffer, and comes back from
  // every release below as the others do.
  Batch empty(K_BATCH_DYNTL, 0);
  ASSERT_TRUE(empty.createBuffer());
  EXPECT_EQ(empty.lost, 0);

  // Two triangles of a green rectangle, in game coordinates.
  Batch quad(K_BATCH_DYNL, 6);
  ASSERT_TRUE(quad.createBuffer());
  auto fillAndDraw = [&] {
    ColourVertex *v = static_cast<ColourVertex *>(quad.lock());
    ASSERT_NE(v, nullptr);
    const float x1 = 100, y1 = 50, x2 = 300, y2 = 150;
    const float corners[6][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int i = 0; i < 6; i++)
      v[i] = ColourVertex{corners[i][0], -corners[i][1], 0, 0xFF00FF00u, 0, 0};
    w->setClearColor(1, 0, 0, 1);
    w->setWorldView(0, 0, 0, 1, true);
    EXPECT_TRUE(quad.draw(4 /* triangle list */, 2));
    EXPECT_EQ(quad.lockedData, nullptr);  // drawing unlocked it
    EXPECT_EQ(backBufferPixel(w, 200, 100), (Rgb{0, 255, 0}));
    EXPECT_EQ(backBufferPixel(w, 50, 100), (Rgb{255, 0, 0}));
  };
  fillAndDraw();
  w->deviceLost = true;
  EXPECT_FALSE(quad.draw(4, 2));  // nothing is drawn on a lost device
  w->deviceLost = false;

  // Released with the device while locked (so released unlocked), then made
  // again: by the window's restore after a Reset, or by its owner once the
  // window's cleanup has released it and another window is open (which
  // restores nothing). Either way it is no longer lost, and draws.
  struct Again {
    const char *what;
    bool byOwner;
  } agains[] = {{"the restore after a Reset", false},
                {"its owner, in the next window", true}};
  for (const Again &a : agains) {
    SCOPED_TRACE(a.what);
    ASSERT_NE(quad.lock(), nullptr);
    if (a.byOwner) {
      delete w;
      EXPECT_EQ(quad.lost, 1);
      EXPECT_EQ(quad.lockedData, nullptr);
      EXPECT_EQ(empty.lost, 1);
      w = this->open();
      EXPECT_EQ(quad.vertexBuffer, nullptr);
      EXPECT_TRUE(quad.createBuffer());
      EXPECT_TRUE(empty.createBuffer());
    } else {
      this->proxy().loseDevice(0);
      w->flipBackBuffer(false);
      EXPECT_FALSE(w->deviceLost);
    }
    EXPECT_EQ(quad.lost, 0);
    EXPECT_NE(quad.vertexBuffer, nullptr);
    EXPECT_EQ(quad.lockedData, nullptr);
    EXPECT_EQ(empty.lost, 0);
    EXPECT_EQ(empty.vertexBuffer, nullptr);
    fillAndDraw();
  }
  delete w;
  EXPECT_EQ(quad.vertexBuffer, nullptr);  // the window's cleanup released it
  EXPECT_EQ(quad.lost, 1);
  EXPECT_EQ(empty.lost, 1);
}

TYPED_TEST(D3DLoss, ShadersBindUnbindAndAreBoundAgainAfterAReset) {
  typedef typename TestFixture::V::Shader Shader;
  typedef typename TestFixture::B::Module M;
  const bool direct3D9 = TestFixture::V::number == 9;
  TypeParam *w = this->open();
  Shader none(nullptr);
  EXPECT_FALSE(none.create());
  Shader shader(kConstantColourShader);
  ASSERT_TRUE(shader.create());
  EXPECT_TRUE(shader.hasProgram());
  const float green[4] = {0, 1, 0, 1};
  auto fillOver = [&](float r, float g, float b) {
    w->setClearColor(r, g, b, 1);
    w->setWorldView(0, 0, 0, 1, true);
    M::fillScreenRect(0, 0, 640, 480, 0, 0, 1, 1);  // blue unless a shader decides
    return backBufferPixel(w, 320, 240);
  };
  // Direct3D 9 takes the constant; Direct3D 8 shaders get none, so the colour
  // stays register 0's initial zero, whose alpha 0 leaves the clear colour.
  const Rgb shaded = direct3D9 ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
  w->setPixelShader(&shader);
  EXPECT_EQ(w->pixelShader, &shader);
  w->setPixelShaderConstant(0, green);
  EXPECT_EQ(fillOver(1, 0, 0), shaded);
  w->setPixelShader(nullptr);
  EXPECT_EQ(fillOver(1, 0, 0), (Rgb{0, 0, 255}));

  // Across a reset the program is made again and the window binds it again.
  w->setPixelShader(&shader);
  this->proxy().loseDevice(0);
  w->flipBackBuffer(false);
  ASSERT_FALSE(w->deviceLost);
  EXPECT_TRUE(shader.hasProgram());
  w->setPixelShaderConstant(0, green);
  EXPECT_EQ(fillOver(1, 0, 0), shaded);
  w->setPixelShader(nullptr);
  delete w;
  EXPECT_FALSE(shader.hasProgram());  // released with the device
}

TYPED_TEST(D3DLoss, ToggleWithoutADepthFormatFailsBeforeTouchingTheDevice) {
  TypeParam *w = openWindow<TypeParam>(640, 480, -1, true, false, true);
  ASSERT_NE(w->device, nullptr);
  const int bits = w->depthBits;
  EXPECT_GT(bits, 0);
  const int v = TestFixture::V::number;
  EXPECT_TRUE(d3dproxy::hasDepthBuffer(v, w->device));
  this->proxy().profile.refusedFormats = {kd3d::FMT_D16,  kd3d::FMT_D15S1, kd3d::FMT_D24X8,
                                          kd3d::FMT_D32,  kd3d::FMT_D24S8, kd3d::FMT_D24X4S4};
  clearLog();
  const int resets = this->proxy().record.resets;
  EXPECT_FALSE(w->toggleFullScreen(true));
  EXPECT_FALSE(w->fullScreen);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_EQ(this->proxy().record.resets, resets);
  EXPECT_EQ(countInLog(this->line("couldn't find suitable depth buffer format")), 1u);
  EXPECT_EQ(w->depthBits, bits);
  this->frame(w, 0, 0, 1);
  EXPECT_TRUE(w->inScene);
  // The refused toggle left the parameters the device runs with: the next
  // reset (the formats still refused) keeps the depth buffer.
  this->proxy().loseDevice(0);
  this->frame(w, 0, 0, 1);
  ASSERT_FALSE(w->deviceLost);
  EXPECT_EQ(this->proxy().record.resets, resets + 1);
  EXPECT_TRUE(d3dproxy::hasDepthBuffer(v, w->device));
  EXPECT_EQ(w->depthBits, bits);
  delete w;
}

TYPED_TEST(D3DLoss, RenderTargetRequirementProbesThisBackEnd) {
  TypeParam *w = static_cast<TypeParam *>(createWindow(TestFixture::B::type, false));
  // The last window made is of another renderer: the probe must not follow it.
  delete createWindow(K_RENDERER_OPENGL, false);
  w->setMinimumRequirements(256, 0, K_REQUIRE_RENDER_TARGETS);
  clearLog();
  EXPECT_TRUE(w->createGameWindow(640, 480, -1, true, "probe"));
  EXPECT_EQ(countInLog(this->line("render targets are supported")), 1u);
  delete w;
}
