// The engine-drawn pointer in a real OpenGL window: the arrow's tip lands on
// the pointer's pixel.
#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>

#include <vector>

#include "KGraphic.h"
#include "KInput.h"
#include "KWindow.h"
#include "KWindowGL.h"

namespace {

const int W = 640, H = 480;

// The game area of the back buffer, top row first, as 0xAABBGGRR.
std::vector<uint32_t> grab(KWindowGL *window) {
  std::vector<uint32_t> rows(size_t(W) * H), out(size_t(W) * H);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(window->actualX, window->actualY, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      out[size_t(y) * W + x] = rows[size_t(H - 1 - y) * W + x];
  return out;
}

bool closeTo(uint32_t p, int r, int g, int b) {
  auto c = [p](int i) { return int((p >> (8 * i)) & 255); };
  return std::abs(c(0) - r) <= 8 && std::abs(c(1) - g) <= 8 && std::abs(c(2) - b) <= 8;
}

TEST(InputCursor, ArrowTipIsDrawnOnThePointer) {
  KWindow *window = createWindow(K_RENDERER_OPENGL, false);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->createGameWindow(W, H, 32, true, "Tobrel cursor test"));
  KWindowGL *gl = static_cast<KWindowGL *>(window);
  // Creating the window attached input and made the cursor picture.
  ASSERT_EQ(KInput::window, window);
  ASSERT_NE(KInput::cursorGraphic, nullptr);
  EXPECT_EQ(KInput::cursorGraphic->getWidth(), 16);
  EXPECT_EQ(KInput::cursorGraphic->getHeight(), 23);

  POINT origin = {0, 0};
  ClientToScreen(window->getWindowHandle(), &origin);
  ASSERT_TRUE(SetCursorPos(origin.x + 200, origin.y + 150));
  // The pointer travels through the X server: waited for, with a bound.
  for (DWORD start = GetTickCount(); KInput::getCursorX() != 200 && GetTickCount() - start < 10000;)
    Sleep(10);
  ASSERT_EQ(KInput::getCursorX(), 200);
  ASSERT_EQ(KInput::getCursorY(), 150);

  window->setClearColor(0, 0, 0.5f, 1);
  window->setWorldView(0, 0, 0, 1, true);
  KInput::drawCursorImage();
  std::vector<uint32_t> px = grab(gl);
  auto at = [&](int x, int y) { return px[size_t(y) * W + x]; };
  struct Case {
    int x, y;
    int r, g, b;
  } cases[] = {
      {200, 150, 0, 0, 0},       // the tip, picture pixel (1, 1)
      {199, 150, 0, 0, 128},     // picture column 0: clear
      {200, 149, 0, 0, 128},     // picture row 0: clear
      {201, 152, 255, 255, 255}, // inside the arrow
      {200, 152, 0, 0, 0},       // its outline
      {210, 150, 0, 0, 128},     // beside it
  };
  for (const Case &c : cases)
    EXPECT_TRUE(closeTo(at(c.x, c.y), c.r, c.g, c.b))
        << c.x << "," << c.y << " is " << std::hex << at(c.x, c.y);

  window->flipBackBuffer(false);
  delete window;
  EXPECT_EQ(KInput::window, nullptr);
  EXPECT_EQ(KInput::cursorGraphic, nullptr);
}

} // namespace
