// The OpenGL game window for real, on a display of its own: creation, the
// acceleration test, re-creation, the window procedure's events and quit
// handling, and the inactive wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KGraphic.h"
#include "light_cases.h"
#include "KGraphicGL.h"
#include "KInput.h"
#include "KPixelShaderGL.h"
#include "KWindow.h"
#include "KWindowGL.h"
#include "unix_command.h"
#include "window_test_util.h"

namespace {

KWindowGL *openWindowed(const char *title = "Tobrel test") {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  EXPECT_TRUE(w->createGameWindow(640, 480, -1, true, title));
  return w;
}

bool quitMessageQueued() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

std::vector<KEvent> g_events;
bool g_callbackAnswer = true;
bool recordEvent(KEvent *e) {
  g_events.push_back(*e);
  return g_callbackAnswer;
}

std::vector<int> eventTypes() {
  std::vector<int> t;
  for (const KEvent &e : g_events)
    t.push_back(e.type);
  return t;
}

// A plain window that takes the foreground from the game window.
HWND bringOtherWindowToFront() {
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  return other;
}

}  // namespace

TEST(WindowGL, FactoryMakesAnUnopenedWindowWithDefaults) {
  KWindow *w = createWindow(K_RENDERER_OPENGL, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(currentRendererType, K_RENDERER_OPENGL);
  EXPECT_EQ(w->getGameWidth(), 0);
  EXPECT_EQ(w->getActualHeight(), 0);
  EXPECT_EQ(w->getColorDepth(), -1);
  EXPECT_FALSE(w->isQuitRequested());
  EXPECT_FALSE(w->isWidescreen());
  EXPECT_FALSE(w->getTouchEmulation());
  EXPECT_EQ(w->getWindowHandle(), nullptr);
  w->setTitle("ignored");  // no window yet: nothing stored
  EXPECT_EQ(static_cast<KWindowGL *>(w)->title[0], 0);
  w->minimize();
  w->restore();
  EXPECT_DOUBLE_EQ(w->getAverageFrameTime(), 1000.0 / 60.0);

  // A type without a back end leaves the stored type alone, and pictures
  // follow the last window made.
  EXPECT_EQ(createWindow(2, false), nullptr);
  EXPECT_EQ(createWindow(-1, false), nullptr);
  EXPECT_EQ(currentRendererType, K_RENDERER_OPENGL);
  KGraphic *picture = createGraphic();
  EXPECT_NE(picture, nullptr);
  delete picture;
  KWindow *direct3D = createWindow(K_RENDERER_D3D8, false);
  EXPECT_NE(direct3D, nullptr);
  EXPECT_EQ(currentRendererType, K_RENDERER_D3D8);
  delete direct3D;
  delete createWindow(K_RENDERER_OPENGL, false);
  delete w;
}

TEST(WindowGL, OpensWithCurrentContextAndPresents) {
  clearLog();
  KWindowGL *w = openWindowed();
  EXPECT_TRUE(IsWindow(w->getWindowHandle()));
  EXPECT_EQ(wglGetCurrentContext(), w->hglrc);
  EXPECT_EQ(w->getGameWidth(), 640);
  EXPECT_EQ(w->getActualWidth(), 640);
  EXPECT_GT(w->getColorDepth(), 0);
  EXPECT_GE(w->getRefreshRate(), 0);  // Xvfb reports no frequency
  EXPECT_TRUE(w->hasFocus());
  EXPECT_FALSE(w->fullScreen);
  int texW = 0, texH = 0;
  EXPECT_TRUE(w->getMaxTextureSize(&texW, &texH));
  EXPECT_GT(texW, 0);
  EXPECT_EQ(texW, texH);
  EXPECT_EQ(w->getVideoMemoryKB(), -1);
  EXPECT_EQ(w->getAvailableTextureMemoryKB(), 0);
  EXPECT_EQ(w->clampToEdgeMode, 2);  // any OpenGL of at least 1.2
  // What Mesa offers through Wine here.
  EXPECT_TRUE(w->supportsNonSquareTextures());
  EXPECT_TRUE(w->multitextureSupported);
  EXPECT_TRUE(w->vertexBuffersSupported);
  EXPECT_TRUE(w->vsyncSupported);
  EXPECT_TRUE(w->renderTargetsSupported);
  EXPECT_NE(glActiveTextureARB, nullptr);
  EXPECT_NE(wglCreatePbufferARB, nullptr);

  RECT client;
  GetClientRect(w->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  wchar_t text[300];
  GetWindowTextW(w->getWindowHandle(), text, 300);
  EXPECT_STREQ(text, L"Tobrel test");
  wchar_t className[64];
  GetClassNameW(w->getWindowHandle(), className, 64);
  EXPECT_STREQ(className, getWindowClassName());
  EXPECT_EQ(GetWindowLongW(w->getWindowHandle(), GWL_STYLE) & 0x00CA0000, 0x00CA0000);

  EXPECT_EQ(countInLog("OpenGL: creating 640x480 game window (windowed mode)"), 1u);
  EXPECT_EQ(countInLog("OpenGL: game window successfully created, actual size is 640x480"), 1u);
  EXPECT_EQ(countInLog("OpenGL: display adapter is '"), 1u);
  EXPECT_EQ(countInLog("OpenGL: clamp to edge is supported"), 1u);
  EXPECT_EQ(countInLog("OpenGL: system supports version "), 1u);

  // The adapter name is the renderer string, cut to the caller's buffer.
  char name[8];
  std::memset(name, '#', sizeof(name));
  w->getDisplayAdapterName(name, 4);
  EXPECT_EQ(std::strlen(name), 3u);
  EXPECT_EQ(std::strncmp(name, w->adapterName, 3), 0);
  EXPECT_EQ(name[4], '#');
  char guarded[3] = {'<', '=', '>'};
  w->getDisplayAdapterName(guarded + 1, 0);  // writes nothing, not even before the buffer
  EXPECT_EQ(guarded[0], '<');
  EXPECT_EQ(guarded[1], '=');

  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(readPixel(w, GL_BACK, 10, 10), (Rgb{255, 0, 0}));
  w->flipBackBuffer(false);
  POINT origin = {0, 0};
  ClientToScreen(w->getWindowHandle(), &origin);
  EXPECT_EQ(screenPixel(origin.x + 320, origin.y + 240), (Rgb{255, 0, 0}));

  // A long title is cut to 255 characters.
  std::string longTitle(300, 'x');
  w->setTitle(longTitle.c_str());
  EXPECT_EQ(GetWindowTextW(w->getWindowHandle(), text, 300), 255);

  EXPECT_TRUE(w->fitsDesktop(640, 480));
  EXPECT_FALSE(w->fitsDesktop(w->getDesktopWidth(), w->getDesktopHeight()));

  w->suspendFullScreen();  // windowed: nothing
  EXPECT_FALSE(w->pendingFullScreen);
  EXPECT_TRUE(w->toggleFullScreen(false));

  w->minimize();
  EXPECT_TRUE(IsIconic(w->getWindowHandle()));
  w->restore();
  EXPECT_FALSE(IsIconic(w->getWindowHandle()));
  delete w;
  EXPECT_EQ(countInLog("OpenGL: cleaned up"), 1u);
}

TEST(WindowGL, UnmetRequirementFailsAndLeavesTheObjectUsable) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  w->setMinimumRequirements(1 << 20, 0, 0);
  clearLog();
  EXPECT_FALSE(w->createGameWindow(640, 480, -1, true, "too much"));
  EXPECT_EQ(countInLog("OpenGL: minimum requirement of 1048576x1048576 textures not met, ERROR"),
            1u);
  EXPECT_EQ(w->getWindowHandle(), nullptr);
  EXPECT_EQ(w->hglrc, nullptr);
  EXPECT_FALSE(w->isQuitRequested());
  // Required render targets: creation follows what the picture module can make.
  w->setMinimumRequirements(512, 0, 0);
  ASSERT_TRUE(w->createGameWindow(640, 480, -1, true, "probe"));
  KGraphic *probe = createGraphic();
  ASSERT_NE(probe, nullptr);
  bool targetsWork = probe->createRenderTarget(256, 256, true, true, false);
  delete probe;
  w->setMinimumRequirements(256, 0, K_REQUIRE_RENDER_TARGETS);
  clearLog();
  EXPECT_EQ(w->createGameWindow(640, 480, -1, true, "again"), targetsWork);
  size_t failed = targetsWork ? 0u : 1u;
  EXPECT_EQ(countInLog("OpenGL: render target test failed"), failed);
  EXPECT_EQ(countInLog("OpenGL: GL extensions: GL_"), failed);
  EXPECT_EQ(countInLog("OpenGL: WGL extensions: WGL_"), failed);
  EXPECT_EQ(countInLog("OpenGL: minimum requirement of render targets support not met, ERROR"),
            failed);
  delete w;
}

TEST(WindowGL, DeletedWindowIsForgottenByTheDrawingModule) {
  KWindowGL *w = openWindowed("deleted");
  ASSERT_EQ(KGraphicGL::currentWindow, w);
  std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
  KGraphicGL picture;
  ASSERT_TRUE(picture.loadPixels(pixels.data(), 16, 16, true, true));
  delete w;
  EXPECT_EQ(KGraphicGL::currentWindow, nullptr);
  EXPECT_EQ(KPixelShaderGL::currentWindow, nullptr);
  EXPECT_EQ(picture.textureCount, 0) << "its textures went with the window";
  // Without a window nothing is uploaded, and freeing touches no window.
  EXPECT_FALSE(picture.loadPixels(pixels.data(), 16, 16, true, true));
  EXPECT_EQ(picture.textureCount, 0);
  picture.freeGraphic();

  // Deleting a window that is not the attached one leaves the module alone.
  KWindowGL *live = openWindowed("live");
  delete createWindow(K_RENDERER_OPENGL, false);
  EXPECT_EQ(KGraphicGL::currentWindow, live);
  EXPECT_EQ(KPixelShaderGL::currentWindow, live);
  delete live;
}

TEST(WindowGL, AccelerationTestKeepsTheLiveContextCurrent) {
  KWindowGL *w = openWindowed();
  bool accelerated = w->isHardwareAccelerated();
  EXPECT_TRUE(w->accelTestDone);
  // The software renderer here is not the "GDI Generic" one.
  EXPECT_EQ(accelerated, !containsNoCase(w->adapterName, "gdi generic"));
  EXPECT_EQ(wglGetCurrentContext(), w->hglrc);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(readPixel(w, GL_BACK, 5, 5), (Rgb{0, 255, 0}));
  // The test window is gone and its class with it.
  EXPECT_EQ(FindWindowW(L"__tolva_opengl_acceltest_class_", nullptr), nullptr);
  EXPECT_EQ(w->isHardwareAccelerated(), accelerated);
  delete w;
}

TEST(WindowGL, RecreatedWindowDoesNotReportQuit) {
  KWindowGL *w = openWindowed();
  HWND first = w->getWindowHandle();
  ASSERT_TRUE(w->createGameWindow(640, 480, -1, true, "again"));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(w->getWindowHandle()));
  EXPECT_FALSE(w->isQuitRequested());
  EXPECT_FALSE(quitMessageQueued());
  delete w;
  EXPECT_FALSE(quitMessageQueued());
}

TEST(WindowGL, CloseAndQuitRaiseTheQuitFlag) {
  KWindowGL *w = openWindowed();
  EXPECT_EQ(SendMessageW(w->getWindowHandle(), WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(w->isQuitRequested());
  EXPECT_TRUE(IsWindow(w->getWindowHandle()));  // closing leaves the window to its owner
  EXPECT_TRUE(quitMessageQueued());
  w->setQuitRequested(false);
  EXPECT_FALSE(w->isQuitRequested());
  w->quit();
  EXPECT_TRUE(w->isQuitRequested());
  EXPECT_TRUE(quitMessageQueued());

  // A hook that refuses WM_CLOSE does not stop the quit.
  w->setQuitRequested(false);
  w->setMessageHook([](HWND, UINT, WPARAM, LPARAM) { return false; });
  SendMessageW(w->getWindowHandle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(w->isQuitRequested());
  quitMessageQueued();
  delete w;
}

// A frame flipped while poke() runs beside it: whether poke() had set its
// mark by the time the frame returned, and whether the watchdog had to end
// the frame's wait (brought the window to the front and woke it, 20 s after
// poke() ended).
struct WatchedFlip {
  bool marked, rescued;
};
WatchedFlip flipWithWatchdog(KWindowGL *w, HWND game, const std::function<void(std::atomic<bool> &)> &poke) {
  std::atomic<bool> returned{false}, rescued{false}, mark{false};
  std::thread watchdog([&]() {
    poke(mark);
    for (int i = 0; i < 2000 && !returned; i++)
      Sleep(10);
    if (!returned) {
      rescued = true;
      SetForegroundWindow(game);
      PostMessageW(game, WM_NULL, 0, 0);
    }
  });
  w->flipBackBuffer(true);
  const bool marked = mark;
  returned = true;
  watchdog.join();
  return {marked, rescued};
}

TEST(WindowGL, BackgroundWindowWaitsAndACloseEndsTheWait) {
  KWindowGL *w = openWindowed();
  HWND game = w->getWindowHandle();
  HWND other = bringOtherWindowToFront();
  w->processEvents();
  if (GetForegroundWindow() != other) {
    DestroyWindow(other);
    delete w;
    GTEST_SKIP() << "the other window did not come to the front";
  }
  // The deactivation lets one more frame through without waiting.
  EXPECT_TRUE(w->skipNextWait);
  w->flipBackBuffer(true);
  EXPECT_FALSE(w->skipNextWait);
  // A frame that does not ask to wait never blocks.
  w->flipBackBuffer(false);

  // The next frame waits until the window is closed from the background:
  // it returns only after the close was posted, and by itself. What the
  // test looks at is the order of events, not how long they took (a loaded
  // machine may take any time); a wait that would never end is ended by the
  // watchdog after a long bound and counts as a failure.
  WatchedFlip closed = flipWithWatchdog(w, game, [&](std::atomic<bool> &posted) {
    Sleep(300);
    posted = true;
    PostMessageW(game, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(closed.marked) << "the background frame did not wait";
  EXPECT_TRUE(w->isQuitRequested());
  EXPECT_FALSE(closed.rescued) << "the close did not end the wait";
  // Once quitting, a background frame does not wait at all.
  EXPECT_FALSE(flipWithWatchdog(w, game, [](std::atomic<bool> &) {}).rescued) << "a quitting background frame waited";
  quitMessageQueued();
  DestroyWindow(other);
  delete w;
}

TEST(WindowGL, FrameTimingAveragesTheLastFrames) {
  KWindowGL *w = openWindowed();
  w->setMaxFrameRate(60);
  EXPECT_DOUBLE_EQ(w->getAverageFrameTime(), 1000.0 / 60.0);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 12; i++)
    w->flipBackBuffer(false);
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(w->frameTimeCount, 8);
  printf("average frame time at 60 fps: %.3f ms (%.1f ms for 12 frames)\n", w->getAverageFrameTime(), elapsed);
  // The limiter keeps frames from coming faster than about 16 ms; how much
  // slower they come depends on the machine's load. The last eight frames
  // all lie within the twelve just timed, so their average cannot be more
  // than an eighth of that time (a millisecond of clock rounding each).
  EXPECT_GT(w->getAverageFrameTime(), 12.0);
  EXPECT_LE(w->getAverageFrameTime(), elapsed / 8 + 1.0);
  w->resetFrameTiming();
  EXPECT_EQ(w->lastFrameTime, -1);
  EXPECT_EQ(w->frameTimeCount, 0);
  w->flipBackBuffer(false);
  EXPECT_EQ(w->frameTimes[7], 0.0);  // the first frame after a reset counts 0
  delete w;
}

TEST(WindowGL, EngineCursorIsDrawnAtThePointer) {
  KWindowGL *w = openWindowed();
  POINT origin = {0, 0};
  ClientToScreen(w->getWindowHandle(), &origin);
  SetCursorPos(origin.x + 200, origin.y + 150);
  w->setDrawCursor(true);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  w->flipBackBuffer(false);
  const Rgb red{255, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
  // The arrow's tip lies on the pointer: black outline, white body, clear around.
  EXPECT_EQ(screenPixel(origin.x + 200, origin.y + 150), black);
  EXPECT_EQ(screenPixel(origin.x + 201, origin.y + 155), white);
  EXPECT_EQ(screenPixel(origin.x + 199, origin.y + 150), red);
  EXPECT_EQ(screenPixel(origin.x + 215, origin.y + 150), red);

  // Switched off, or with the pointer over the frame, nothing is drawn.
  w->setDrawCursor(false);
  glClear(GL_COLOR_BUFFER_BIT);
  w->flipBackBuffer(false);
  EXPECT_EQ(screenPixel(origin.x + 201, origin.y + 155), red);
  w->setDrawCursor(true);
  w->mouseOutside = true;
  glClear(GL_COLOR_BUFFER_BIT);
  w->flipBackBuffer(false);
  EXPECT_EQ(screenPixel(origin.x + 201, origin.y + 155), red);
  delete w;
}

TEST(WindowGL, ClippingAndViewLastOneFrame) {
  KWindowGL *w = openWindowed();
  w->setClipping(true, 100.7f, 50.2f, 200.9f, 150.5f);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 100);
  EXPECT_EQ(box[1], 330);
  EXPECT_EQ(box[2], 100);
  EXPECT_EQ(box[3], 100);
  w->setClipping(false, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // A view moved 10 pixels right moves the drawing with it, until the flip.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  w->setWorldView(10, 0, 0, 1.0f, false);
  KGraphicGL::fillScreenRect(0, 0, 10, 10, 1, 0, 0, 1);
  EXPECT_EQ(readPixel(w, GL_BACK, 15, 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(readPixel(w, GL_BACK, 5, 5), (Rgb{0, 0, 0}));
  w->setClipping(true, 0, 0, 1, 1);
  w->flipBackBuffer(false);
  EXPECT_FALSE(w->clippingEnabled);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  glClear(GL_COLOR_BUFFER_BIT);
  KGraphicGL::fillScreenRect(0, 0, 10, 10, 0, 1, 0, 1);
  EXPECT_EQ(readPixel(w, GL_BACK, 5, 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(readPixel(w, GL_BACK, 15, 5), (Rgb{0, 0, 0}));
  delete w;
}

TEST(WindowGL, ScreenshotsOfTheBackBuffer) {
  KWindowGL *w = openWindowed();
  // Top half red, bottom half blue, a green block at the top left.
  clearRect(w, 0, 0, 640, 240, 1, 0, 0);
  clearRect(w, 0, 240, 640, 240, 0, 0, 1);
  clearRect(w, 0, 0, 32, 32, 0, 1, 0);
  struct Case {
    const char *file;
    int format, width, height, outWidth, outHeight;
  } cases[] = {
      {"shot.bmp", KImage::BMP, 0, 0, 640, 480},
      {"shot.png", KImage::PNG, 0, 0, 640, 480},
      {"shot.tga", KImage::TGA, 320, 0, 320, 480},
      {"small.png", KImage::PNG, 320, 240, 320, 240},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::remove(c.file);
    ASSERT_TRUE(w->saveBackBuffer(c.file, c.format, c.width, c.height));
    KImage image;
    ASSERT_TRUE(loadImageFile(c.file, &image));
    ASSERT_EQ(image.getWidth(), c.outWidth);
    ASSERT_EQ(image.getHeight(), c.outHeight);
    int sx = c.outWidth / 64, sy = c.outHeight / 48;  // one tenth of the block
    EXPECT_EQ(imagePixel(image, sx, sy), (Rgb{0, 255, 0}));
    EXPECT_EQ(imagePixel(image, c.outWidth - 1, sy), (Rgb{255, 0, 0}));
    EXPECT_EQ(imagePixel(image, c.outWidth / 2, c.outHeight - 1), (Rgb{0, 0, 255}));
  }
  // A format outside 0..3 fails in encoding and writes nothing.
  clearLog();
  std::remove("bad.img");
  EXPECT_FALSE(w->saveBackBuffer("bad.img", 7, 0, 0));
  EXPECT_FALSE(w->saveBackBuffer("bad.img", -1, 0, 0));
  EXPECT_EQ(countInLog("OpenGL: failed to encode image in format 7 for saveBackBuffer"), 1u);
  EXPECT_EQ(countInLog("OpenGL: failed to encode image in format -1 for saveBackBuffer"), 1u);
  EXPECT_EQ(std::fopen("bad.img", "rb"), nullptr);
  // A file that cannot be created is a failure.
  EXPECT_FALSE(w->saveBackBuffer("no/such/folder/shot.png", KImage::PNG, 0, 0));
  delete w;
}

namespace {
// a times b for OpenGL's column-major arrays (what glLoadMatrixf(a);
// glMultMatrixf(b) leaves on the stack).
void multiply(const float a[16], const float b[16], float out[16]) {
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      float v = 0;
      for (int k = 0; k < 4; k++)
        v += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = v;
    }
}
void expectMatrix(GLenum which, const float expected[16]) {
  float m[16];
  glGetFloatv(which, m);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(m[i], expected[i], 1e-4) << "element " << i;
}
}  // namespace

TEST(WindowGL, ThreeDStateMatricesAndLights) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, true));
  ASSERT_TRUE(w->createGameWindow(640, 480, -1, true, "3D"));
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);

  w->setClipping(true, 10, 10, 20, 20);
  w->beginRender3D(true, false, K_CULL_NONE);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(w->clippingEnabled);  // lifted for the 3D drawing, not ended
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_FALSE);
  float depth = 0;
  glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  const struct {
    int mode;
    GLint front;
  } culls[] = {{K_CULL_CW, GL_CW}, {K_CULL_CCW, GL_CCW}, {5, GL_CW}};
  for (const auto &c : culls) {
    w->beginRender3D(false, true, c.mode);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, c.front) << "cull mode " << c.mode;
  }

  const float p[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
  const float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 9, 1};
  const float p2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  float pv[16];
  w->setMatrix3D(K_MATRIX_PROJECTION, p);
  w->setMatrix3D(K_MATRIX_VIEW, v);
  multiply(p, v, pv);
  expectMatrix(GL_PROJECTION_MATRIX, pv);
  w->setMatrix3D(K_MATRIX_PROJECTION, p2);  // the view is kept
  multiply(p2, v, pv);
  expectMatrix(GL_PROJECTION_MATRIX, pv);
  w->setMatrix3D(7, p);  // no such slot
  expectMatrix(GL_PROJECTION_MATRIX, pv);
  w->setMatrix3D(K_MATRIX_WORLD, v);
  expectMatrix(GL_MODELVIEW_MATRIX, v);

  KLight light = {K_LIGHT_DIRECTIONAL, {0.5f, 0.25f, 1, 1}, {5, 6, 7}, {0, 0, 1}, {1, 0.5f, 0.25f}};
  w->setLight(2, &light);
  float pos[4], specular[4], amb[4], att = 0;
  glGetLightfv(GL_LIGHT2, GL_POSITION, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{0, 0, 1, 0}));
  glGetLightfv(GL_LIGHT2, GL_SPECULAR, specular);
  EXPECT_EQ(std::vector<float>(specular, specular + 4), (std::vector<float>{1, 1, 1, 1}));
  glGetLightfv(GL_LIGHT2, GL_AMBIENT, amb);
  EXPECT_EQ(std::vector<float>(amb, amb + 4), (std::vector<float>{0, 0, 0, 0}));
  glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, &att);
  EXPECT_FLOAT_EQ(att, 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  expectMatrix(GL_MODELVIEW_MATRIX, v);  // the world matrix survives
  light.type = K_LIGHT_POINT;
  w->setLight(2, &light);
  glGetLightfv(GL_LIGHT2, GL_POSITION, pos);
  EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{5, 6, 7, 1}));
  w->setLight(2, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Indices past the eight lights name other capabilities (GL_LIGHT0 - 4096
  // is the first clip plane): they are ignored, on and off.
  const int clipPlane = GL_CLIP_PLANE0 - GL_LIGHT0;
  glDisable(GL_LIGHTING);
  for (int index : {clipPlane, 8, -1}) {
    w->setLight(index, &light);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << index;
  }
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  glEnable(GL_CLIP_PLANE0);
  w->setLight(clipPlane, nullptr);
  EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
  glDisable(GL_CLIP_PLANE0);
  glEnable(GL_LIGHTING);

  // Each light keeps its own three attenuation terms, each in its own place.
  lightcases::setAttenuations(w);
  for (const auto &a : lightcases::attenuations) {
    float got[3] = {-1, -1, -1};
    glGetLightfv(GL_LIGHT0 + a.index, GL_CONSTANT_ATTENUATION, &got[0]);
    glGetLightfv(GL_LIGHT0 + a.index, GL_LINEAR_ATTENUATION, &got[1]);
    glGetLightfv(GL_LIGHT0 + a.index, GL_QUADRATIC_ATTENUATION, &got[2]);
    EXPECT_EQ(std::vector<float>(got, got + 3), a.terms()) << "light " << a.index;
  }

  w->setMaterialColor(0.1f, 0.2f, 0.3f, 0.4f);
  float diffuse[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_NEAR(diffuse[2], 0.3f, 1e-6);
  w->setAmbientLight(0.2f, 0.2f, 0.2f, 1);
  float ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[0], 0.2f);

  w->endRender3D();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_FALSE);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[0], 0.0f);
  delete w;
}

class WindowEvents : public testing::Test {
protected:
  void SetUp() override {
    g_events.clear();
    g_callbackAnswer = true;
    w = openWindowed();
    hwnd = w->getWindowHandle();
    w->setEventCallback(&recordEvent);
  }
  void TearDown() override { delete w; }
  KWindowGL *w = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(WindowEvents, KeyPressMakesKeyCharAndWideCharRecords) {
  SendMessageW(hwnd, WM_KEYDOWN, 'A', (0x1E << 16) | 1);
  SendMessageW(hwnd, WM_CHAR, 'a', (0x1E << 16) | 1);
  SendMessageW(hwnd, WM_KEYUP, 'A', (0x1E << 16) | 0xC0000001);
  ASSERT_EQ(eventTypes(), (std::vector<int>{K_EVENT_KEYDOWN, K_EVENT_CHAR, K_EVENT_WIDECHAR,
                                            K_EVENT_KEYUP}));
  const KEvent &down = g_events[0];
  EXPECT_EQ(down.virtualKey, 65u);
  EXPECT_EQ(down.keyCode, 25);  // K_KEY_A
  EXPECT_EQ(down.keyByte, 0x1E);
  EXPECT_EQ(down.message, (uint32_t)WM_KEYDOWN);
  EXPECT_EQ(down.lParam, (uint32_t)((0x1E << 16) | 1));
  const KEvent &ch = g_events[1];
  EXPECT_EQ(ch.keyByte, 97);
  EXPECT_EQ(ch.message, 0u);
  EXPECT_EQ(ch.mouseX, 0);
  EXPECT_EQ(ch.lParam, 0u);
  EXPECT_EQ(ch.keyCode, 100);
  const KEvent &wide = g_events[2];
  EXPECT_EQ(wide.charCode, 97u);
  EXPECT_EQ(wide.message, (uint32_t)WM_CHAR);
  const KEvent &up = g_events[3];
  EXPECT_EQ(up.virtualKey, 65u);
  EXPECT_EQ(up.keyByte, 65);
  EXPECT_EQ(up.keyCode, 25);

  // A character of 256 or more comes only as a wide character.
  g_events.clear();
  SendMessageW(hwnd, WM_CHAR, 0x20AC, 1);
  ASSERT_EQ(eventTypes(), (std::vector<int>{K_EVENT_WIDECHAR}));
  EXPECT_EQ(g_events[0].charCode, 0x20ACu);
}

TEST_F(WindowEvents, MouseButtonsDoubleClickAndWheel) {
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 20));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
  ASSERT_EQ(eventTypes(), (std::vector<int>{K_EVENT_MOUSEDOWN, K_EVENT_MOUSEUP, K_EVENT_MOUSEDOWN,
                                            K_EVENT_DBLCLICK, K_EVENT_MOUSEUP}));
  for (const KEvent &e : g_events)
    EXPECT_EQ(e.button, K_BUTTON_LEFT);
  EXPECT_EQ(g_events[2].message, (uint32_t)WM_LBUTTONDBLCLK);  // the copy keeps the message

  g_events.clear();
  SendMessageW(hwnd, WM_RBUTTONDOWN, 0, 0);
  SendMessageW(hwnd, WM_MBUTTONUP, 0, 0);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  ASSERT_EQ(eventTypes(), (std::vector<int>{K_EVENT_MOUSEDOWN, K_EVENT_MOUSEUP,
                                            K_EVENT_MOUSEWHEEL, K_EVENT_MOUSEWHEEL}));
  EXPECT_EQ(g_events[0].button, K_BUTTON_RIGHT);
  EXPECT_EQ(g_events[1].button, K_BUTTON_MIDDLE);
  EXPECT_EQ(g_events[2].wheelDelta, 65416);
  EXPECT_EQ(g_events[3].wheelDelta, 120);
}

TEST_F(WindowEvents, MousePositionIsInGameUnits) {
  POINT p = {123, 45};
  ClientToScreen(hwnd, &p);
  SetCursorPos(p.x, p.y);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
  ASSERT_EQ(eventTypes(), (std::vector<int>{K_EVENT_MOUSEMOVE}));
  EXPECT_EQ(g_events[0].mouseX, 123);
  EXPECT_EQ(g_events[0].mouseY, 45);
}

TEST_F(WindowEvents, ActivationHookAndCallbackAnswers) {
  SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageW(hwnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  SendMessageW(hwnd, WM_ACTIVATE, 7, 0);  // no event
  SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, 0);
  SendMessageW(hwnd, WM_NULL, 0, 0);  // no event
  EXPECT_EQ(eventTypes(), (std::vector<int>{K_EVENT_DEACTIVATED, K_EVENT_ACTIVATED,
                                            K_EVENT_CONTEXTMENU}));
  EXPECT_TRUE(w->skipNextWait);

  // A hook that refuses a message keeps its event and its handling away.
  w->skipNextWait = false;
  g_events.clear();
  w->setMessageHook([](HWND, UINT m, WPARAM, LPARAM) { return m != WM_ACTIVATE; });
  SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(w->skipNextWait);
  w->setMessageHook(nullptr);

  // A callback that answers false ends the message's handling: 0 is returned.
  g_callbackAnswer = false;
  EXPECT_EQ(SendMessageW(hwnd, WM_KEYDOWN, 'B', 0), 0);
  EXPECT_EQ(g_events.back().type, K_EVENT_KEYDOWN);
}

TEST_F(WindowEvents, AcceleratorKeysNeverArriveAsKeys) {
  PostMessageW(hwnd, WM_KEYDOWN, VK_F10, 1);
  PostMessageW(hwnd, WM_KEYDOWN, VK_F9, 1);
  w->processEvents();
  std::vector<uint32_t> keys;
  for (const KEvent &e : g_events)
    if (e.type == K_EVENT_KEYDOWN)
      keys.push_back(e.virtualKey);
  EXPECT_EQ(keys, (std::vector<uint32_t>{VK_F9}));
}

TEST_F(WindowEvents, PointerOverTheFrameIsOutside) {
  EXPECT_TRUE(w->isMouseInWindow());
  SendMessageW(hwnd, WM_NCMOUSEMOVE, HTCAPTION, 0);
  EXPECT_TRUE(w->mouseOutside);
  EXPECT_FALSE(w->isMouseInWindow());
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(w->mouseOutside);
  EXPECT_TRUE(w->isMouseInWindow());
}

TEST_F(WindowEvents, ScreenSaverIsRefused) {
  EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
  EXPECT_FALSE(w->isQuitRequested());
}

namespace {
// Pumps the window's messages until done() holds or ms have passed, so X
// input arrives; true when it held.
bool pumpUntil(KWindowGL *w, const std::function<bool()> &done, int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    w->processEvents();
    if (done())
      return true;
    if (int(GetTickCount() - start) >= ms)
      return false;
    Sleep(10);
  }
}
}  // namespace

// A click and a key from the display reach the event callback in order.
// Each xdotool call has ended before the next is sent, and the click is sent
// only once the window has seen the pointer arrive.
TEST_F(WindowEvents, RealInputFromTheDisplay) {
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  auto find = [&](int type) {
    for (size_t i = 0; i < g_events.size(); i++)
      if (g_events[i].type == type)
        return (int)i;
    return -1;
  };
  // Two moves, so the second is a move whatever the display's pointer was.
  for (int at : {16, 64}) {
    ASSERT_TRUE(unixcommand::xdotool("mousemove " + std::to_string(origin.x + at) + " " +
                                     std::to_string(origin.y + at / 2)));
    ASSERT_TRUE(pumpUntil(w, [&] {
      for (const KEvent &e : g_events)
        if (e.type == K_EVENT_MOUSEMOVE && e.mouseX == at && e.mouseY == at / 2)
          return true;
      return false;
    }, 10000)) << "the pointer's arrival at " << at << " was not seen";
  }
  g_events.clear();
  ASSERT_TRUE(unixcommand::xdotool("click 1"));
  ASSERT_TRUE(unixcommand::xdotool("key a"));
  EXPECT_TRUE(pumpUntil(w, [&] { return find(K_EVENT_KEYUP) >= 0; }, 10000)) << "the key's release was not seen";
  int down = find(K_EVENT_MOUSEDOWN), up = find(K_EVENT_MOUSEUP);
  ASSERT_GE(down, 0);
  ASSERT_GT(up, down);
  EXPECT_EQ(g_events[down].button, K_BUTTON_LEFT);
  EXPECT_EQ(g_events[down].mouseX, 64);
  EXPECT_EQ(g_events[down].mouseY, 32);
  int key = find(K_EVENT_KEYDOWN), ch = find(K_EVENT_CHAR), keyUp = find(K_EVENT_KEYUP);
  ASSERT_GE(key, 0);
  EXPECT_GT(key, up) << "the key came before the click it followed";
  EXPECT_EQ(g_events[key].virtualKey, 65u);
  EXPECT_EQ(g_events[key].keyCode, K_KEY_A);
  ASSERT_GT(ch, key);
  EXPECT_EQ(g_events[ch].keyByte, 'a');
  ASSERT_GT(keyUp, ch);
}

TEST_F(WindowEvents, NoCallbackNoEvents) {
  w->setEventCallback(nullptr);
  SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  SendMessageW(hwnd, WM_CHAR, 'a', 0);
  EXPECT_TRUE(g_events.empty());
}
