// The Direct3D 9 and 8 game windows on Wine's real devices: creation and its
// log, the clear colour and the filled rectangles read back, screenshots,
// refused requirements.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "d3d_test_util.h"
#include "KD3DFormats.h"
#include "KWindow.h"

using namespace d3dtest;

// Runs one set of checks against two window classes: a typed fixture takes the factory type, log
// prefix and module of each from Backend<W>. A test makes a window through the factory, usually
// opened by open(), inspects its fields directly and deletes it at the end. Drawing goes through
// static functions of the module that take no window, so they rely on the current window and
// device held there. For pixel checks the order matters: set the clear colour, set the world view,
// draw, then read back, save or flip.
template <class W>
class D3DWindow : public ::testing::Test {
protected:
  typedef Backend<W> B;
  std::string line(const char *text) { return std::string(B::prefix) + text; }
  // The caller owns the returned window and must delete it. The checks are EXPECT because the
  // ASSERT macros return void and cannot be used in a function with a result.
  W *open(int width = 640, int height = 480) {
    W *w = static_cast<W *>(createWindow(B::type, false));
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(w->createGameWindow(width, height, -1, true, "Tobrel test"));
    return w;
  }
};
typedef ::testing::Types<KWindowD3D9, KWindowD3D> Backends;
TYPED_TEST_SUITE(D3DWindow, Backends);

TYPED_TEST(D3DWindow, FactoryMakesAnUnopenedWindowWithDefaults) {
  KWindow *w = createWindow(TestFixture::B::type, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(currentRendererType, TestFixture::B::type);
  // The cast is unchecked, so it holds only while the factory makes exactly TypeParam for B::type.
  TypeParam *d = static_cast<TypeParam *>(w);
  EXPECT_EQ(d->device, nullptr);
  EXPECT_EQ(d->minTextureSize, 512);
  EXPECT_EQ(d->minVideoMemory, 4194304);
  EXPECT_EQ(d->requestedDepth, -1);
  EXPECT_EQ(w->getColorDepth(), -1);
  EXPECT_EQ(w->getGameWidth(), 0);
  EXPECT_EQ(d->clearColor, 0u);
  EXPECT_FALSE(w->isQuitRequested());
  EXPECT_TRUE(w->isHardwareAccelerated());
  // No device yet: frames, frame rates and toggles touch nothing.
  w->flipBackBuffer(false);
  w->setMaxFrameRate(-1);
  EXPECT_EQ(d->maxFrameRate, -1);
  EXPECT_FALSE(w->toggleFullScreen(true));
  EXPECT_FALSE(w->saveBackBuffer("none.png", 3));
  delete w;
}

TYPED_TEST(D3DWindow, CreatesTheDeviceAndLogsWhatItFound) {
  // The log outlives single windows; emptying it here lets the counts below cover this window
  // alone.
  clearLog();
  TypeParam *w = this->open();
  ASSERT_NE(w->device, nullptr);
  EXPECT_TRUE(w->inScene);
  EXPECT_FALSE(w->deviceLost);
  EXPECT_TRUE(IsWindow(w->getWindowHandle()));
  EXPECT_TRUE(w->hasFocus());
  wchar_t className[64];
  GetClassNameW(w->getWindowHandle(), className, 64);
  EXPECT_STREQ(className, L"__tolva_default_wclass_");  // every back end's
  EXPECT_EQ(TestFixture::B::Module::currentWindow, w);
  EXPECT_EQ(TestFixture::B::Module::currentDevice, w->device);
  // Windowed: the desktop's format (24-bit Xvfb: X8R8G8B8), no format search.
  EXPECT_EQ(w->backBufferFormat(), (uint32_t)kd3d::FMT_X8R8G8B8);
  EXPECT_EQ(w->getColorDepth(), 32);
  EXPECT_EQ(w->backBufferWidth(), 640u);
  EXPECT_EQ(w->backBufferHeight(), 480u);
  EXPECT_TRUE(w->supportsNonSquareTextures());
  int tw = 0, th = 0;
  EXPECT_TRUE(w->getMaxTextureSize(&tw, &th));
  EXPECT_GE(tw, 2048);
  EXPECT_GE(th, 2048);
  EXPECT_GT(w->textureMemory, 0u);
  // Kilobytes are rounded up: 1024 bytes give 1, 1025 give 2.
  EXPECT_EQ(w->getVideoMemoryKB(), (int)((w->textureMemory + 1023u) / 1024u));
  EXPECT_GT(w->getAvailableTextureMemoryKB(), 0);
  // The support tables are indexed through textureFormatIndex, not by the raw format code.
  EXPECT_TRUE(w->textureFormats[kd3d::textureFormatIndex(kd3d::FMT_A8R8G8B8)]);
  EXPECT_TRUE(w->renderTargetFormats[kd3d::textureFormatIndex(kd3d::FMT_A8R8G8B8)]);
  // open() asks for no depth buffer, so none is made and the log must not mention one either.
  EXPECT_EQ(w->depthBits, 0);

  EXPECT_EQ(countInLog(this->line("creating 640x480 game window (windowed mode)")), 1u);
  EXPECT_EQ(countInLog(this->line("display adapter is '")), 1u);
  EXPECT_EQ(countInLog(this->line("display driver is '")), 1u);
  EXPECT_EQ(countInLog(this->line("device created successfully")), 1u);
  EXPECT_EQ(countInLog(this->line("non-square textures are supported")), 1u);
  // Only the fixed tail is matched, because the amount printed before it depends on the machine.
  EXPECT_EQ(countInLog(" MB) of VRAM available"), 1u);
  EXPECT_EQ(countInLog(this->line("A8R8G8B8 textures are supported")), 1u);
  EXPECT_EQ(countInLog(this->line("A8R8G8B8 render targets are supported")), 1u);
  EXPECT_EQ(countInLog(this->line("game window successfully created, actual size is 640x480")),
            1u);
  // Matches whichever kind of vertex processing the device got, but it must be logged just once.
  EXPECT_EQ(countInLog("vertex processing"), 1u);
  EXPECT_EQ(countInLog("depth buffer"), 0u);
  EXPECT_EQ(countInLog("switched to fullscreen"), 0u);
  char name[256];
  w->getDisplayAdapterName(name, sizeof name);
  EXPECT_STREQ(name, w->adapterName);
  EXPECT_GT(std::strlen(name), 0u);
  delete w;
  EXPECT_EQ(countInLog(this->line("cleaned up")), 1u);
}

TYPED_TEST(D3DWindow, ClearColourAndFilledRectanglesReadBack) {
  TypeParam *w = this->open();
  w->setClearColor(1, 0, 0, 1);
  // Packed as alpha, red, green, blue from the top byte down: opaque red is FF FF 00 00.
  EXPECT_EQ(w->clearColor, 0xFFFF0000u);
  w->setWorldView(0, 0, 0, 1, true);
  EXPECT_EQ(backBufferPixel(w, 320, 240), (Rgb{255, 0, 0}));
  // A filled rectangle in game coordinates, blended over the clear.
  TestFixture::B::Module::fillScreenRect(0, 0, 320, 240, 0, 0, 1, 1);
  TestFixture::B::Module::fillScreenRect(320, 240, 640, 480, 0, 1, 0, 0.5f);
  EXPECT_EQ(backBufferPixel(w, 10, 10), (Rgb{0, 0, 255}));
  // Right and bottom edges are exclusive: the first rectangle covers columns 0 to 319 and rows 0
  // to 239, the second starts at (320, 240), so they touch at a corner without sharing a pixel.
  EXPECT_EQ(backBufferPixel(w, 319, 239), (Rgb{0, 0, 255}));
  EXPECT_EQ(backBufferPixel(w, 320, 240).r, 127 + 1);  // half of red stays (within one)
  EXPECT_NEAR(backBufferPixel(w, 320, 240).g, 127, 1);
  EXPECT_EQ(backBufferPixel(w, 321, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(w, 10, 241), (Rgb{255, 0, 0}));

  // The presented frame is on the screen.
  w->flipBackBuffer(false);
  POINT origin = {0, 0};
  // Screen pixels are read in desktop coordinates, so the client area's origin has to be added to
  // each game position.
  ClientToScreen(w->getWindowHandle(), &origin);
  EXPECT_EQ(screenPixelOnceIs(origin.x + 100, origin.y + 100, Rgb{0, 0, 255}), (Rgb{0, 0, 255}));
  EXPECT_EQ(screenPixelOnceIs(origin.x + 500, origin.y + 100, Rgb{255, 0, 0}), (Rgb{255, 0, 0}));
  EXPECT_TRUE(w->inScene);  // the next scene is open for drawing

  // Brightness darkens the whole frame at the flip.
  w->setClearColor(1, 1, 1, 1);
  w->setWorldView(0, 0, 0, 1, true);
  w->setBrightness(0.25f);
  w->flipBackBuffer(false);
  // The condition rejects the previous frame, which had about (128, 127, 0) at this spot, and also
  // an undimmed white one.
  Rgb dim = screenPixelWhen(origin.x + 320, origin.y + 240,
                            [](const Rgb &c) { return c.r < 100 && c.r == c.b; });
  // 255 * 0.25 = 63.75, so 64 give or take one.
  EXPECT_NEAR(dim.r, 64, 1);
  EXPECT_EQ(dim.r, dim.g);
  delete w;
}

TYPED_TEST(D3DWindow, ScreenshotsOfTheGameArea) {
  TypeParam *w = this->open();
  w->setClearColor(0, 1, 0, 1);
  w->setWorldView(0, 0, 0, 1, true);
  TestFixture::B::Module::fillScreenRect(0, 0, 64, 48, 0, 0, 1, 1);
  const std::string name = std::string(TestFixture::B::prefix).substr(0, 4) + "_shot.png";
  // Removing an old file first means that the open below can only find a picture written by this
  // run.
  std::remove(name.c_str());
  ASSERT_TRUE(w->saveBackBuffer(name.c_str(), 3, 320, 240));
  KImage image;
  FILE *f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char chunk[4096];
  size_t n;
  // The last chunk is usually short, so just the n bytes read are appended.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.append(chunk, n);
  std::fclose(f);
  ASSERT_TRUE(image.decode(3, reinterpret_cast<const uint8_t *>(bytes.data()),
                           (uint32_t)bytes.size()));
  EXPECT_EQ(image.getWidth(), 320);
  EXPECT_EQ(image.getHeight(), 240);
  // The blue rectangle is 64x48 in the window and would be 32x24 at half scale; (10, 10) lies
  // inside it either way.
  EXPECT_EQ(imagePixel(image, 10, 10), (Rgb{0, 0, 255}));
  EXPECT_EQ(imagePixel(image, 200, 200), (Rgb{0, 255, 0}));
  // A format that does not exist is refused and named in the log.
  clearLog();
  EXPECT_FALSE(w->saveBackBuffer("never.bmp", 7));
  EXPECT_EQ(countInLog(std::string(TestFixture::B::prefix) +
                       "failed to encode image in format 7 for saveBackBuffer"),
            1u);
  delete w;
}

TYPED_TEST(D3DWindow, UnmetRequirementsFailCleanlyAndTheObjectStaysUsable) {
  // open() is no use here, since it expects creation to succeed.
  TypeParam *w = static_cast<TypeParam *>(createWindow(TestFixture::B::type, false));
  struct Case {
    // minVideo counts bytes. -1 taken as unsigned is 4294967295, which rounds up to 4096 MB;
    // adding 1048575 in 32 bits first would wrap and give 0 MB.
    int minTexture, minVideo;
    const char *logLine;
  } cases[] = {
      {1 << 20, 0, "minimum requirement of 1048576x1048576 textures not met, ERROR"},
      // All but 4 GB: the megabytes of the message are counted without wrapping.
      {512, -1, "minimum requirement of 4096 MB of VRAM not met, ERROR"},
  };
  for (const Case &c : cases) {
    // Requirements are checked during creation, so they must be set before it. The same object
    // goes through each case, so a refused attempt has to leave it ready for another.
    w->setMinimumRequirements(c.minTexture, c.minVideo, 0);
    clearLog();
    EXPECT_FALSE(w->createGameWindow(640, 480, -1, true, "too much"));
    EXPECT_EQ(countInLog(this->line(c.logLine)), 1u) << c.logLine;
    EXPECT_EQ(w->device, nullptr);
    EXPECT_EQ(w->getWindowHandle(), nullptr);
    // The modules hold no pointer to the released device.
    EXPECT_EQ(TestFixture::B::Module::currentDevice, nullptr);
    EXPECT_EQ(TestFixture::B::Module::currentWindow, nullptr);
    EXPECT_FALSE(w->isQuitRequested());  // the destroyed window did not ask to quit
    w->flipBackBuffer(true);             // harmless without a device
  }
  // Replaces the impossible limits of the last case with ones the device can meet, and asks for
  // render targets as well.
  w->setMinimumRequirements(512, 0, K_REQUIRE_RENDER_TARGETS);
  EXPECT_TRUE(w->createGameWindow(640, 480, -1, true, "fits"));
  EXPECT_NE(w->device, nullptr);
  MSG msg;
  // The windows destroyed by the refused attempts must not have left a quit message, which would
  // end the next message loop. PM_NOREMOVE looks without changing the queue.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  delete w;
}
