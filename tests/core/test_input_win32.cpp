// Input polled from the real system under a window of the test's own.
#include <gtest/gtest.h>

#include <windows.h>

#include "KInput.h"

namespace {

HWND testWindow = nullptr;

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Waits until a condition holds; input travels through the X server, which
// a loaded machine may keep waiting for a while. The bound only stops a
// condition that never comes; one that holds returns at once.
template <class F>
bool eventually(F condition, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  do {
    pump();
    if (condition())
      return true;
    Sleep(10);
  } while (GetTickCount() - start < ms);
  return false;
}

class InputWin32 : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TobrelInputTest";
    RegisterClassW(&wc);
    testWindow = CreateWindowExW(0, L"TobrelInputTest", L"input", WS_POPUP | WS_VISIBLE, 100, 100,
                                 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(testWindow);
    pump();
  }
  static void TearDownTestSuite() {
    DestroyWindow(testWindow);
    pump();
  }
  void SetUp() override {
    ASSERT_NE(testWindow, nullptr);
    saved = KInput::platform;
    // The engine window would answer its handle; here the test's window does.
    KInput::platform.nativeWindow = [](KWindow *) -> void * { return testWindow; };
    KInput::attachWindow(reinterpret_cast<KWindow *>(&testWindow));
  }
  void TearDown() override {
    KInput::detachWindow();
    KInput::platform = saved;
  }
  KInputPlatform saved;
};

TEST_F(InputWin32, PointerIsReadAndMovedInClientPixels) {
  POINT origin = {0, 0};
  ClientToScreen(testWindow, &origin);
  ASSERT_TRUE(SetCursorPos(origin.x + 50, origin.y + 60));
  EXPECT_TRUE(eventually([] { return KInput::getMouseX() == 50 && KInput::getMouseY() == 60; }))
      << KInput::getMouseX() << "," << KInput::getMouseY();
  EXPECT_EQ(KInput::getCursorX(), 50);

  KInput::setMouseTransform(80, 0, 0.5f);
  KInput::setMousePosition(10, 20);
  POINT p;
  EXPECT_TRUE(eventually([&] { return GetCursorPos(&p) && p.x == origin.x + 100 && p.y == origin.y + 40; }))
      << p.x - origin.x << "," << p.y - origin.y;
  EXPECT_EQ(KInput::getMouseX(), 10);
  EXPECT_EQ(KInput::getMouseY(), 20);
}

// Sends an input event until its effect shows: the display may still be
// handing the focus over from the window of an earlier test.
template <class Send, class Seen>
bool sendUntil(Send send, Seen seen) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
    SetForegroundWindow(testWindow);
    send();
    if (eventually(seen, 500))
      return true;
  }
  return false;
}

TEST_F(InputWin32, KeysAndButtonsComeFromTheAsynchronousState) {
  EXPECT_FALSE(KInput::isKeyDown(K_KEY_F5));
  EXPECT_TRUE(sendUntil([] { keybd_event(VK_F5, 0, 0, 0); }, [] { return KInput::isKeyDown(K_KEY_F5); }));
  EXPECT_FALSE(KInput::isKeyDown(K_KEY_F6));
  EXPECT_TRUE(sendUntil([] { keybd_event(VK_F5, 0, KEYEVENTF_KEYUP, 0); },
                        [] { return !KInput::isKeyDown(K_KEY_F5); }));

  POINT origin = {0, 0};
  ClientToScreen(testWindow, &origin);
  SetCursorPos(origin.x + 20, origin.y + 20);
  EXPECT_TRUE(sendUntil([] { mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0); },
                        [] { return KInput::isRightButtonDown(); }));
  EXPECT_FALSE(KInput::isLeftButtonDown());
  // With the buttons swapped the physical right button is the primary one.
  KInput::platform.buttonsSwapped = [] { return true; };
  EXPECT_TRUE(KInput::isLeftButtonDown());
  EXPECT_FALSE(KInput::isRightButtonDown());
  EXPECT_TRUE(sendUntil([] { mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0); },
                        [] { return !KInput::isLeftButtonDown(); }));
}

TEST_F(InputWin32, SystemCursorCounterEndsOnTheRightSide) {
  KInput::hideSystemCursor();
  KInput::hideSystemCursor();
  EXPECT_LT(ShowCursor(TRUE), 1); // the counter was below 0
  ShowCursor(FALSE);
  KInput::showSystemCursor();
  EXPECT_FALSE(KInput::isSystemCursorHidden());
  int counter = ShowCursor(FALSE); // one below where showSystemCursor left it
  EXPECT_GE(counter + 1, 0);
  ShowCursor(TRUE);
}

} // namespace
