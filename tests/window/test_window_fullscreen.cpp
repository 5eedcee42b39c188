// Fullscreen game windows with desktop aspect correction. Each case needs a
// desktop of a given size; the test runs once per display size and every case
// skips where the desktop is not its own.
#include <gtest/gtest.h>

#include <vector>

#include "KGraphic.h"
#include "KInput.h"
#include "KWindow.h"
#include "KWindowGL.h"
#include "window_test_util.h"

namespace {

bool desktopIs(int width, int height) {
  return GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height;
}

#define NEED_DESKTOP(w, h)                                                   \
  if (!desktopIs(w, h))                                                      \
  GTEST_SKIP() << "needs a " #w "x" #h " desktop"

KWindowGL *openFullScreen(bool aspectCorrection) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  w->setAspectCorrection(aspectCorrection);
  EXPECT_TRUE(w->createGameWindow(640, 480, -1, false, "Tobrel"));
  return w;
}

// Paints the whole back buffer, bars included, then presents; the caller
// reads the front buffer.
void presentFilled(KWindowGL *w, float r, float g, float b) {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (w->aspectCorrected)
    glEnable(GL_SCISSOR_TEST);
  w->flipBackBuffer(false);
  glFinish();
}

}  // namespace

TEST(Widescreen1280x800, LayoutModeAndBarsOnScreen) {
  NEED_DESKTOP(1280, 800);
  clearLog();
  KWindowGL *w = openFullScreen(true);
  EXPECT_TRUE(w->fullScreen);
  EXPECT_TRUE(w->isWidescreen());
  EXPECT_TRUE(w->aspectCorrected);
  EXPECT_EQ(w->actualX, 107);
  EXPECT_EQ(w->actualY, 0);
  EXPECT_EQ(w->getActualWidth(), 1066);
  EXPECT_EQ(w->getActualHeight(), 800);
  EXPECT_EQ(w->windowWidth, 1280);
  EXPECT_EQ(w->windowHeight, 800);
  RECT client;
  GetClientRect(w->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 800);
  EXPECT_EQ(countInLog("OpenGL: desktop dimensions are 1280x800: widescreen"), 1u);
  EXPECT_EQ(countInLog("OpenGL: enabling 4:3 aspect correction, actual game window resized to "
                       "1066x800"),
            1u);
  EXPECT_EQ(countInLog("OpenGL: switched to fullscreen mode, 1280x800x"), 1u);

  presentFilled(w, 1, 0, 0);
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  EXPECT_EQ(screenPixel(0, 400), black);
  EXPECT_EQ(screenPixel(106, 400), black);
  EXPECT_EQ(screenPixel(107, 400), red);
  EXPECT_EQ(screenPixel(640, 0), red);
  EXPECT_EQ(screenPixel(1169, 797), red);
  // The strips along the game's right and bottom edges cover its last half pixel.
  EXPECT_EQ(screenPixel(1171, 799), black);
  EXPECT_EQ(screenPixel(1173, 400), black);
  EXPECT_EQ(screenPixel(1279, 799), black);

  // Brightness darkens the game area only; the bars stay black.
  w->setBrightness(0.25f);
  presentFilled(w, 1, 1, 1);
  Rgb dim = screenPixel(640, 400);
  EXPECT_NEAR(dim.r, 64, 1);
  EXPECT_NEAR(dim.g, 64, 1);
  EXPECT_EQ(screenPixel(50, 400), black);
  w->setBrightness(1.0f);
  presentFilled(w, 1, 1, 1);
  EXPECT_EQ(screenPixel(640, 400), (Rgb{255, 255, 255}));

  delete w;
  EXPECT_EQ(countInLog("OpenGL: switched back to windowed mode"), 1u);
}

TEST(Widescreen1280x800, ScreenshotHoldsTheGameWithoutBars) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  // A red game with a green column at the scaled game x 500 (the actual width,
  // 1066, is no multiple of 4: rows must come out unsheared).
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  clearRect(w, 107, 0, 1066, 800, 1, 0, 0);
  int column = 107 + 500 * 1066 / 640;
  clearRect(w, column, 0, 4, 800, 0, 1, 0);
  ASSERT_TRUE(w->saveBackBuffer("full.bmp", KImage::BMP, 0, 0));
  // A capture into a picture is scaled to the game size just the same.
  KGraphic *shot = createGraphic();
  ASSERT_TRUE(shot->captureBackBuffer(nullptr));
  EXPECT_EQ(shot->getWidth(), 640.0f);
  EXPECT_EQ(shot->getHeight(), 480.0f);
  delete shot;
  KImage image;
  ASSERT_TRUE(loadImageFile("full.bmp", &image));
  ASSERT_EQ(image.getWidth(), 640);
  ASSERT_EQ(image.getHeight(), 480);
  const Rgb red{255, 0, 0};
  EXPECT_EQ(imagePixel(image, 0, 240), red);
  EXPECT_EQ(imagePixel(image, 639, 240), red);
  for (int y : {0, 240, 479}) {
    Rgb c = imagePixel(image, 501, y);
    EXPECT_GT(c.g, 100) << "row " << y;
    EXPECT_EQ(imagePixel(image, 495, y), red) << "row " << y;
  }
  delete w;
}

TEST(Widescreen1280x800, SuspendReturnsAtTheNextFlip) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  ASSERT_TRUE(w->fullScreen);
  w->suspendFullScreen();
  EXPECT_FALSE(w->fullScreen);
  EXPECT_TRUE(w->pendingFullScreen);
  EXPECT_TRUE(w->isWidescreen());  // the last decision stays while windowed
  EXPECT_EQ(w->getActualWidth(), 640);
  w->flipBackBuffer(false);
  EXPECT_TRUE(w->fullScreen);
  EXPECT_FALSE(w->pendingFullScreen);
  EXPECT_EQ(w->getActualWidth(), 1066);
  delete w;
}

TEST(Widescreen1280x800, RefusedReturnToFullscreenEndsAfterOneAttempt) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  ASSERT_TRUE(w->fullScreen);
  w->suspendFullScreen();
  // Without correction the return asks for 640x480, which this display refuses.
  w->setAspectCorrection(false);
  clearLog();
  w->flipBackBuffer(false);
  EXPECT_FALSE(w->fullScreen);
  EXPECT_FALSE(w->pendingFullScreen);
  EXPECT_EQ(countInLog("OpenGL: toggling display mode to fullscreen"), 1u);
  EXPECT_EQ(countInLog("OpenGL: failed to switch to fullscreen, continuing in windowed mode"), 1u);
  EXPECT_EQ(w->getActualWidth(), 640);
  EXPECT_EQ(w->windowWidth, 640);
  // The window goes on windowed.
  w->flipBackBuffer(false);
  EXPECT_FALSE(w->fullScreen);
  delete w;
}

TEST(Widescreen1280x800, ToggleBothWays) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  EXPECT_TRUE(w->toggleFullScreen(true));  // already fullscreen: nothing
  clearLog();
  EXPECT_TRUE(w->toggleFullScreen(false));
  EXPECT_EQ(countInLog("OpenGL: toggling to windowed mode"), 1u);
  EXPECT_FALSE(w->fullScreen);
  EXPECT_FALSE(w->aspectCorrected);
  RECT client;
  GetClientRect(w->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(GetWindowLongW(w->getWindowHandle(), GWL_STYLE) & 0x00CA0000, 0x00CA0000);
  EXPECT_TRUE(w->toggleFullScreen(true));
  EXPECT_EQ(countInLog("OpenGL: toggled to fullscreen mode, 1280x800x"), 1u);
  EXPECT_EQ(w->actualX, 107);
  EXPECT_EQ(GetWindowLongW(w->getWindowHandle(), GWL_STYLE) & WS_POPUP, (LONG)WS_POPUP);
  // The scissor protects the bars after a toggle.
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 107);
  EXPECT_EQ(box[2], 1066);
  delete w;
}

TEST(Widescreen1280x800, CursorConfinedOnlyWhileInFront) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  RECT clip;
  w->flipBackBuffer(false);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, 107);
  EXPECT_EQ(clip.top, 0);

  // Another window comes to the front: the next flip leaves the cursor free.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  ClipCursor(nullptr);
  w->processEvents();
  if (GetForegroundWindow() != other) {
    DestroyWindow(other);
    delete w;
    GTEST_SKIP() << "the other window did not come to the front";
  }
  w->flipBackBuffer(false);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 1280);
  EXPECT_EQ(clip.bottom, 800);
  DestroyWindow(other);
  delete w;
}

namespace {
std::vector<KEvent> g_events;
bool recordEvent(KEvent *e) {
  g_events.push_back(*e);
  return true;
}
}  // namespace

TEST(Widescreen1280x800, PointerMapsIntoGameUnits) {
  NEED_DESKTOP(1280, 800);
  KWindowGL *w = openFullScreen(true);
  w->flipBackBuffer(false);
  EXPECT_EQ(KInput::mouseOffsetX, 107);
  EXPECT_FLOAT_EQ(KInput::mouseScale, 0.6f);
  SetCursorPos(407, 300);
  EXPECT_EQ(KInput::getMouseX(), 180);
  EXPECT_EQ(KInput::getMouseY(), 180);
  // The cursor is kept on the game area.
  SetCursorPos(10, 10);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 107);

  // Under touch emulation the input module reports the touch, in game units
  // once: the same position as the pointer itself.
  g_events.clear();
  w->setEventCallback(&recordEvent);
  w->setTouchEmulation(true);
  SetCursorPos(407, 300);
  SendMessageW(w->getWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(407, 300));
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events[0].type, K_EVENT_TOUCH);
  EXPECT_EQ(g_events[0].touchX, 180);
  EXPECT_EQ(g_events[0].touchY, 180);
  SetCursorPos(700, 700);  // the real pointer no longer counts
  EXPECT_EQ(KInput::getMouseX(), 180);
  EXPECT_EQ(KInput::getMouseY(), 180);
  EXPECT_TRUE(KInput::isLeftButtonDown());
  SendMessageW(w->getWindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(700, 700));
  EXPECT_FALSE(KInput::isLeftButtonDown());
  w->setTouchEmulation(false);
  w->setEventCallback(nullptr);
  delete w;
}

TEST(Narrow1280x1024, BarsAboveAndBelow) {
  NEED_DESKTOP(1280, 1024);
  clearLog();
  KWindowGL *w = openFullScreen(true);
  EXPECT_FALSE(w->isWidescreen());
  EXPECT_TRUE(w->aspectCorrected);
  EXPECT_EQ(w->actualY, 32);
  EXPECT_EQ(w->getActualWidth(), 1280);
  EXPECT_EQ(w->getActualHeight(), 960);
  EXPECT_EQ(countInLog("OpenGL: desktop dimensions are 1280x1024: narrow"), 1u);
  presentFilled(w, 0, 0, 1);
  const Rgb blue{0, 0, 255}, black{0, 0, 0};
  EXPECT_EQ(screenPixel(640, 0), black);
  EXPECT_EQ(screenPixel(640, 31), black);
  EXPECT_EQ(screenPixel(640, 32), blue);
  EXPECT_EQ(screenPixel(0, 500), blue);
  EXPECT_EQ(screenPixel(1277, 989), blue);
  EXPECT_EQ(screenPixel(1279, 991), black);
  EXPECT_EQ(screenPixel(640, 993), black);
  EXPECT_EQ(screenPixel(640, 1023), black);
  delete w;
}

TEST(Square1024x768, EqualRatioFillsTheScreenAndRefusesOtherModes) {
  NEED_DESKTOP(1024, 768);
  {
    clearLog();
    KWindowGL *w = openFullScreen(true);
    EXPECT_TRUE(w->fullScreen);
    EXPECT_TRUE(w->isWidescreen());
    EXPECT_EQ(w->actualX, 0);
    EXPECT_EQ(w->getActualWidth(), 1024);
    presentFilled(w, 0, 1, 0);
    // Only the edge strips are drawn: the whole screen is the game.
    EXPECT_EQ(screenPixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(screenPixel(1021, 765), (Rgb{0, 255, 0}));
    delete w;
  }
  {
    // Without correction the mode is the game size, which this display refuses:
    // creation goes on windowed.
    clearLog();
    KWindowGL *w = openFullScreen(false);
    EXPECT_EQ(countInLog("OpenGL: actual game window: 640 x 480"), 1u);
    EXPECT_EQ(countInLog("OpenGL: failed to switch to fullscreen, continuing in windowed mode"),
              1u);
    EXPECT_FALSE(w->fullScreen);
    EXPECT_EQ(w->getActualWidth(), 640);
    EXPECT_EQ(w->windowWidth, 640);
    EXPECT_EQ(GetWindowLongW(w->getWindowHandle(), GWL_STYLE) & 0x00CA0000, 0x00CA0000);
    EXPECT_FALSE(w->toggleFullScreen(true));
    EXPECT_FALSE(w->fullScreen);
    delete w;
  }
}
