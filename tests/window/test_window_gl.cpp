// The OpenGL game window for real, on the test display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KLog.h"
#include "KWindow.h"
#include "KWindowGL.h"

namespace {

std::string logText() { return std::string(KLog::pendingText, KLog::pendingLength); }

struct Pixel {
  int r, g, b;
};

// Reads one pixel of the back buffer, in window coordinates with y down.
Pixel readPixel(KWindowGL *w, int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, w->windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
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
  EXPECT_DOUBLE_EQ(w->getAverageFrameTime(), 1000.0 / 60.0);

  // A type without a back end leaves the stored type alone.
  EXPECT_EQ(createWindow(2, false), nullptr);
  EXPECT_EQ(createWindow(-1, false), nullptr);
  EXPECT_EQ(currentRendererType, K_RENDERER_OPENGL);
  delete w;
}

TEST(WindowGL, OpensWithCurrentContextAndPresents) {
  KWindowGL *w = static_cast<KWindowGL *>(createWindow(K_RENDERER_OPENGL, false));
  ASSERT_TRUE(w->createGameWindow(640, 480, -1, true, "Tobrel test"));
  EXPECT_TRUE(IsWindow(w->getWindowHandle()));
  EXPECT_EQ(wglGetCurrentContext(), w->hglrc);
  EXPECT_EQ(w->getGameWidth(), 640);
  EXPECT_EQ(w->getActualWidth(), 640);
  EXPECT_GT(w->getColorDepth(), 0);
  EXPECT_GT(w->maxTextureSize, 0);
  EXPECT_TRUE(w->hasFocus());

  RECT client;
  GetClientRect(w->getWindowHandle(), &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  wchar_t text[64];
  GetWindowTextW(w->getWindowHandle(), text, 64);
  EXPECT_STREQ(text, L"Tobrel test");

  std::string log = logText();
  EXPECT_NE(log.find("OpenGL: creating 640x480 game window (windowed mode)"), std::string::npos);
  EXPECT_NE(log.find("OpenGL: game window successfully created, actual size is 640x480"),
            std::string::npos);
  EXPECT_NE(log.find("OpenGL: display adapter is '"), std::string::npos);

  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Pixel p = readPixel(w, 10, 10);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  w->flipBackBuffer(false);
  delete w;
}
