/*
 * Runs KInput against a fake platform, so key tables, pointer mapping, buttons, touch emulation
 * and the cursor counter are checked without a real mouse or keyboard. KInput reaches the system
 * through the function pointers in KInput::platform; the fixture points them at functions that
 * read and write static variables. A test sets those variables, calls KInput, then checks the
 * answer or what the fake recorded. KInput's state is static too, so the fixture attaches a window
 * before each test and undoes everything afterwards. The order matters: the platform goes in
 * before the attach and comes out after the detach.
 */
#include <gtest/gtest.h>

#include <set>

#include "KInput.h"
#ifdef _WIN32
#include "KWindowFrame_win32.h"
#endif

namespace {

// A platform whose pointer, keys and cursor counter the test sets.
struct FakePlatform {
  static int cursorX, cursorY;
  // The last requested pointer position and the number of requests. SetUp resets only the count,
  // so movedX and movedY mean something only after a move or after the test has set them itself.
  static int movedX, movedY, moves;
  static std::set<int> keysDown;
  static bool swapped;
  static int counter;
  static int counterCalls;

  // The address of cursorX serves as the native window handle. It is only a token: get() refuses
  // any other handle, so a position is read only if KInput passes on what native() returned.
  static void *native(KWindow *) { return &cursorX; }
  static bool get(void *n, int *x, int *y) {
    if (n != &cursorX)
      return false;
    *x = cursorX;
    *y = cursorY;
    return true;
  }
  // Records the request and leaves cursorX and cursorY alone, so after a move KInput still reads
  // the position the test chose.
  static void set(void *, int x, int y) {
    movedX = x;
    movedY = y;
    moves++;
  }
  // The low bit is set even for a key that is up. Code that tested the state for non-zero instead
  // of testing the high bit would therefore report every key as down.
  static int key(int vk) { return keysDown.count(vk) ? 0x8001 : 0x0001; }
  static bool swap() { return swapped; }
  // Answers the counter after the step, as ShowCursor does; KInput's hide and show loops depend on
  // that value.
  static int show(bool on) {
    counterCalls++;
    counter += on ? 1 : -1;
    return counter;
  }
};
int FakePlatform::cursorX, FakePlatform::cursorY, FakePlatform::movedX, FakePlatform::movedY,
    FakePlatform::moves, FakePlatform::counter, FakePlatform::counterCalls;
std::set<int> FakePlatform::keysDown;
bool FakePlatform::swapped;

class Input : public ::testing::Test {
protected:
  void SetUp() override {
    saved = KInput::platform;
    KInput::platform = KInputPlatform{FakePlatform::native, FakePlatform::get, FakePlatform::set,
                                      FakePlatform::key,    FakePlatform::swap, FakePlatform::show,
                                      nullptr,              nullptr};
    FakePlatform::cursorX = FakePlatform::cursorY = 0;
    FakePlatform::moves = 0;
    FakePlatform::keysDown.clear();
    FakePlatform::swapped = false;
    FakePlatform::counter = 0;
    FakePlatform::counterCalls = 0;
    // Attaching resets the mapping to offset 0, 0 and scale 1 and the wheel delta to 0, so each
    // test starts from the identity whatever the one before it left behind.
    KInput::attachWindow(fakeWindow());
  }
  void TearDown() override {
    // Detached while the fake is still installed, so the real platform never sees the fake window.
    // Touch emulation is switched off explicitly because it is static and would otherwise carry
    // over into the next test.
    KInput::detachWindow();
    KInput::setTouchEmulation(false);
    KInput::platform = saved;
  }
  // No KWindow exists at this address. The pointer is good for comparing and for being non-null,
  // but must not be dereferenced.
  static KWindow *fakeWindow() { return reinterpret_cast<KWindow *>(&FakePlatform::cursorX); }
  KInputPlatform saved;
};

TEST_F(Input, KeyTableMapsEngineKeysToVirtualKeys) {
  struct Case {
    int key, virtualKey;
  } cases[] = {
      {K_KEY_LEFT, 37},   {K_KEY_UP, 38},       {K_KEY_DOWN, 40},      {K_KEY_RIGHT, 39},
      {K_KEY_SPACE, 32},  {K_KEY_SHIFT, 16},    {K_KEY_SHIFT2, 16},    {K_KEY_RETURN, 13},
      {K_KEY_CONTROL, 17}, {K_KEY_CONTROL2, 17}, {K_KEY_F1, 112},      {K_KEY_F12, 123},
      {K_KEY_BACKSPACE, 8}, {K_KEY_TAB, 9},     {K_KEY_ESCAPE, 27},    {K_KEY_A, 65},
      {K_KEY_Q, 81},      {K_KEY_Z, 90},        {K_KEY_0, 48},         {K_KEY_9, 57},
      {K_KEY_NUMPAD0, 96}, {K_KEY_NUMPAD9, 105}, {K_KEY_MULTIPLY, 106}, {K_KEY_ADD, 107},
      {K_KEY_SUBTRACT, 109}, {K_KEY_DECIMAL, 110}, {K_KEY_DIVIDE, 111}, {K_KEY_CLEAR, 12},
      {K_KEY_ALT, 18},    {K_KEY_LWIN, 91},     {K_KEY_RWIN, 92},      {K_KEY_NUMLOCK, 144},
      {K_KEY_SCROLL, 145}, {K_KEY_SEMICOLON, 186}, {K_KEY_EQUALS, 187}, {K_KEY_COMMA, 188},
      {K_KEY_MINUS, 189}, {K_KEY_PERIOD, 190},  {K_KEY_SLASH, 191},    {K_KEY_BACKQUOTE, 192},
      {K_KEY_LBRACKET, 219}, {K_KEY_BACKSLASH, 220}, {K_KEY_RBRACKET, 221}, {K_KEY_QUOTE, 222},
      {K_KEY_END, 35},    {K_KEY_HOME, 36},     {K_KEY_DELETE, 46},    {K_KEY_INSERT, 45},
      {K_KEY_PRINTSCREEN, 44}, {K_KEY_PAGEUP, 33}, {K_KEY_PAGEDOWN, 34}, {K_KEY_NONE, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KInput::virtualKeyTable[c.key], c.virtualKey) << c.key;
  // Fixes the numbering of the engine keys themselves. The table checks above would still pass if
  // the enum and the table were renumbered together.
  EXPECT_EQ(K_KEY_Q, 41);
  // The runs between the listed keys are in order.
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(KInput::virtualKeyTable[K_KEY_F1 + i], 112 + i);
  // For example, K_KEY_A + 16 must hold 81, the code listed above for K_KEY_Q.
  for (int i = 0; i < 26; i++)
    EXPECT_EQ(KInput::virtualKeyTable[K_KEY_A + i], 65 + i);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(KInput::virtualKeyTable[K_KEY_0 + i], 48 + i);
    EXPECT_EQ(KInput::virtualKeyTable[K_KEY_NUMPAD0 + i], 96 + i);
  }
}

// Codes 16 and 17 each belong to two engine keys, and the second one is the answer. Codes without
// an engine key, such as 108, and codes outside the table, such as -1, 256 and 100000, give
// K_KEY_NONE.
TEST_F(Input, ReverseTableGivesTheLaterOfTwinKeys) {
  struct Case {
    int virtualKey, key;
  } cases[] = {
      {16, K_KEY_SHIFT2}, {17, K_KEY_CONTROL2}, {37, K_KEY_LEFT}, {65, K_KEY_A},
      {123, K_KEY_F12},   {222, K_KEY_QUOTE},   {0, K_KEY_NONE},  {1, K_KEY_NONE},
      {108, K_KEY_NONE},  {255, K_KEY_NONE},    {256, K_KEY_NONE}, {-1, K_KEY_NONE},
      {100000, K_KEY_NONE},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KInput::translateVirtualKey(c.virtualKey), c.key) << c.virtualKey;
  // Every engine key but the twins and K_KEY_NONE comes back as itself.
  for (int key = 0; key < K_KEY_NONE; key++) {
    // Only the first key of each pair is skipped; K_KEY_SHIFT2 and K_KEY_CONTROL2 do come back as
    // themselves.
    if (key == K_KEY_SHIFT || key == K_KEY_CONTROL)
      continue;
    EXPECT_EQ(KInput::translateVirtualKey(KInput::virtualKeyTable[key]), key) << key;
  }
}

TEST_F(Input, KeysAreDownByTheHighBitOfTheirState) {
  // These are virtual keys, not engine keys: 81 is Q, and the single code 16 makes both engine
  // shift keys count as down.
  FakePlatform::keysDown = {81, 16};
  EXPECT_TRUE(KInput::isKeyDown(K_KEY_Q));
  EXPECT_TRUE(KInput::isKeyDown(K_KEY_SHIFT));
  EXPECT_TRUE(KInput::isKeyDown(K_KEY_SHIFT2));
  EXPECT_FALSE(KInput::isKeyDown(K_KEY_A)); // low bit only: pressed since last asked
  for (int key : {-1, 101, 1000, static_cast<int>(K_KEY_NONE)})
    EXPECT_FALSE(KInput::isKeyDown(key)) << key;
}

TEST_F(Input, MousePositionMapsClientToGamePixels) {
  ASSERT_FALSE(KInput::setMouseTransform(0, 0, 1.0f)); // already the attach values
  EXPECT_TRUE(KInput::setMouseTransform(80, 0, 0.5f));
  EXPECT_FALSE(KInput::setMouseTransform(80, 0, 0.5f));
  FakePlatform::cursorX = 100;
  FakePlatform::cursorY = 31;
  // (100 - 80) * 0.5 = 10: the offset is in client pixels and comes off before scaling.
  EXPECT_EQ(KInput::getMouseX(), 10);
  EXPECT_EQ(KInput::getMouseY(), 15); // 15.5 truncated
  // Back: client = game / scale + offset.
  KInput::setMousePosition(10, 15);
  EXPECT_EQ(FakePlatform::movedX, 100);
  // 15 / 0.5 = 30, not the 31 the pointer started from: the half pixel lost to truncation does not
  // come back, so reading a position and setting it again can shift the pointer.
  EXPECT_EQ(FakePlatform::movedY, 30);
  // Left of the offset the game x is negative, truncated toward zero.
  FakePlatform::cursorX = 79;
  EXPECT_EQ(KInput::getMouseX(), 0);
  FakePlatform::cursorX = 77;
  // (77 - 80) * 0.5 = -1.5 becomes -1, where rounding down would give -2.
  EXPECT_EQ(KInput::getMouseX(), -1);
  // The events' cursor position adds half a pixel first.
  FakePlatform::cursorX = 81;
  EXPECT_EQ(KInput::getCursorX(), 0);  // (81 + 0.5 - 80) * 0.5 = 0.75
  FakePlatform::cursorX = 82;
  EXPECT_EQ(KInput::getCursorX(), 1);  // 1.25
  FakePlatform::cursorY = 9;
  EXPECT_EQ(KInput::getCursorY(), 4);  // 4.75

  // Attaching again resets the mapping.
  KInput::attachWindow(fakeWindow());
  FakePlatform::cursorX = 100;
  EXPECT_EQ(KInput::getMouseX(), 100);
}

TEST_F(Input, MouseTransformAnswersWhetherAnyPartChanged) {
  // From (80, 10, 0.5): the answer is true when any one of the three differs,
  // and the new values are the ones the pointer is then mapped with.
  struct Case {
    const char *what;
    int offsetX, offsetY;
    float scale;
    bool changed;
  } cases[] = {
      {"the same values", 80, 10, 0.5f, false},
      {"offsetX alone", 81, 10, 0.5f, true},
      {"offsetY alone", 80, 11, 0.5f, true},
      {"scale alone", 80, 10, 0.25f, true},
  };
  FakePlatform::cursorX = 120;
  FakePlatform::cursorY = 50;
  for (const Case &c : cases) {
    // Restores the starting values, since the previous case may have changed them. The answer is
    // ignored because it depends on that case.
    KInput::setMouseTransform(80, 10, 0.5f);
    EXPECT_EQ(KInput::setMouseTransform(c.offsetX, c.offsetY, c.scale), c.changed) << c.what;
    // With offsetX 81, (120 - 81) * 0.5 = 19.5 gives 19, against 20 for the starting values.
    EXPECT_EQ(KInput::getMouseX(), static_cast<int>((120 - c.offsetX) * c.scale)) << c.what;
    EXPECT_EQ(KInput::getMouseY(), static_cast<int>((50 - c.offsetY) * c.scale)) << c.what;
  }
}

#ifdef _WIN32
// The fullscreen frame's cursor confinement over a window that is only the
// fields it reads. Its game area covers more than the display, so the clip it
// sets confines nothing; without aspect correction the mapping it sets is
// the identity.
struct ConfinedWindow {
  bool fullScreen = true;
  int32_t gameWidth = 8192, gameHeight = 8192;
  int32_t actualX = 0, actualY = 0, actualWidth = 8192, actualHeight = 8192;
  bool aspectCorrected = false;
  bool hasFocus() const { return true; }
};

TEST_F(Input, FrameConfinementPutsThePointerBackWhenTheMappingChanged) {
  // The pointer at client (100, 60) before the frame; when the mapping
  // changes it is put back on the same game pixel, now 1:1.
  struct Case {
    const char *what;
    int offsetX, offsetY;
    float scale;
    bool moved;
    // Where the pointer must be put, which is the game pixel under the old mapping: offsetX 20
    // gives 100 - 20 = 80, and scale 0.5 gives 50 and 30. Not checked when moved is false.
    int clientX, clientY;
  } cases[] = {
      {"already the identity", 0, 0, 1.0f, false, 0, 0},
      {"offsetX alone differs", 20, 0, 1.0f, true, 80, 60},
      {"offsetY alone differs", 0, 20, 1.0f, true, 100, 40},
      {"scale alone differs", 0, 0, 0.5f, true, 50, 30},
  };
  FakePlatform::cursorX = 100;
  FakePlatform::cursorY = 60;
  ConfinedWindow w;
  for (const Case &c : cases) {
    KInput::setMouseTransform(c.offsetX, c.offsetY, c.scale);
    FakePlatform::moves = 0;
    FakePlatform::movedX = FakePlatform::movedY = -1;
    KWindowShared::confineCursorForFrame(&w);
    EXPECT_EQ(FakePlatform::moves, c.moved ? 1 : 0) << c.what;
    if (c.moved) {
      EXPECT_EQ(FakePlatform::movedX, c.clientX) << c.what;
      EXPECT_EQ(FakePlatform::movedY, c.clientY) << c.what;
    }
    EXPECT_FLOAT_EQ(KInput::mouseScale, 1.0f) << c.what;
    EXPECT_EQ(KInput::mouseOffsetX, 0) << c.what;
    EXPECT_EQ(KInput::mouseOffsetY, 0) << c.what;
  }
  // The clip belongs to the real system, not to the fake, and TearDown does not lift it.
  KWindowShared::releaseCursorClip();
}
#endif

TEST_F(Input, MappingMathsTable) {
  struct Case {
    int client, offset;
    float scale;
    int game;
    // The events' variant adds half a pixel and answers in 16 bits. For client 533 the two differ:
    // 453 * 1.5 = 679.5 gives 679, but 453.5 * 1.5 = 680.25 gives 680. For 70000 the 16-bit result
    // wraps to 4464.
    int16_t cursor;
  } cases[] = {
      {100, 80, 0.5f, 10, 10},    {-1, 0, 0.5f, 0, 0},     {-3, 0, 0.5f, -1, -1},
      {800, 0, 0.6f, 480, 480},   {533, 80, 1.5f, 679, 680}, {0, 0, 1.0f, 0, 0},
      {70000, 0, 1.0f, 70000, static_cast<int16_t>(70000)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KInput::clientToGame(c.client, c.offset, c.scale), c.game) << c.client;
    EXPECT_EQ(KInput::cursorToGame(c.client, c.offset, c.scale), c.cursor) << c.client;
  }
  // 480 x (800 / 480) stays 800 in single precision.
  EXPECT_EQ(KInput::clientToGame(480, 0, 800.0f / 480.0f), 800);
  EXPECT_EQ(KInput::gameToClient(10, 80, 0.5f), 100);
  // A scale of 0 cannot crash the way back.
  EXPECT_EQ(KInput::gameToClient(10, 0, 0.0f), 2147483647);
  // 0 / 0 is not a number, so it is a separate case from 10 / 0, which is infinite and is held at
  // the largest int.
  EXPECT_EQ(KInput::gameToClient(0, 0, 0.0f), 0);
}

TEST_F(Input, WithoutAWindowNothingIsReadOrMoved) {
  // TearDown detaches again, so detaching twice has to work.
  KInput::detachWindow();
  FakePlatform::cursorX = 55;
  EXPECT_EQ(KInput::getMouseX(), 0);
  EXPECT_EQ(KInput::getMouseY(), 0);
  EXPECT_EQ(KInput::getCursorX(), 0);
  EXPECT_EQ(KInput::getCursorY(), 0);
  KInput::setMousePosition(1, 2);
  EXPECT_EQ(FakePlatform::moves, 0);
  // Nothing to compare: the call only has to return with neither a window nor a cursor picture.
  KInput::drawCursorImage();
}

TEST_F(Input, ButtonsFollowTheSwapSetting) {
  FakePlatform::keysDown = {2}; // the physical right button
  EXPECT_FALSE(KInput::isLeftButtonDown());
  EXPECT_TRUE(KInput::isRightButtonDown());
  // The held key stays 2; only the setting changes, so the same physical button now answers as the
  // left one.
  FakePlatform::swapped = true;
  EXPECT_TRUE(KInput::isLeftButtonDown());
  EXPECT_FALSE(KInput::isRightButtonDown());
}

TEST_F(Input, TouchEmulationAnswersTheLastTouch) {
  KInput::setMouseTransform(10, 20, 2.0f);
  KInput::setTouchEmulation(true);
  FakePlatform::cursorX = 500;
  // Both real buttons are held, so a false answer below can only come from the touch state.
  FakePlatform::keysDown = {1, 2};
  KInput::setTouchState(30, 40, 0); // began
  // Touch positions go through the same mapping: (30 - 10) * 2 = 40 and (40 - 20) * 2 = 40.
  EXPECT_EQ(KInput::getMouseX(), 40);
  EXPECT_EQ(KInput::getMouseY(), 40);
  EXPECT_TRUE(KInput::isLeftButtonDown());
  EXPECT_FALSE(KInput::isRightButtonDown());
  KInput::setTouchState(35, 45, 1); // moved: still held
  EXPECT_TRUE(KInput::isLeftButtonDown());
  KInput::setTouchState(36, 46, 2); // ended
  EXPECT_FALSE(KInput::isLeftButtonDown());
  // The position outlives the touch: (36 - 10) * 2 = 52.
  EXPECT_EQ(KInput::getMouseX(), 52);
  EXPECT_EQ(KInput::getMouseY(), 52);
  // The events' cursor ignores touch emulation.
  EXPECT_EQ(KInput::getCursorX(), static_cast<int16_t>((500 + 0.5f - 10) * 2.0f));
  KInput::setTouchEmulation(false);
  EXPECT_TRUE(KInput::isLeftButtonDown());
  EXPECT_EQ(KInput::getMouseX(), 980);
}

// Each call steps the counter at least once, then continues until it is below 0 for hiding or at
// least 0 for showing. That is why a second hide goes from -1 to -2, showing from -2 takes two
// steps to 0, and hiding from 5 takes six steps to -1.
TEST_F(Input, CursorCounterIsDrivenToItsThreshold) {
  FakePlatform::counter = 0;
  KInput::hideSystemCursor();
  EXPECT_EQ(FakePlatform::counter, -1);
  KInput::hideSystemCursor();
  EXPECT_EQ(FakePlatform::counter, -2);
  EXPECT_TRUE(KInput::isSystemCursorHidden());
  KInput::showSystemCursor();
  EXPECT_EQ(FakePlatform::counter, 0);
  EXPECT_FALSE(KInput::isSystemCursorHidden());
  KInput::showSystemCursor();
  EXPECT_EQ(FakePlatform::counter, 1);
  FakePlatform::counter = 5;
  KInput::hideSystemCursor();
  EXPECT_EQ(FakePlatform::counter, -1);
}

TEST_F(Input, CursorLoopsEndWhenTheCounterNeverMoves) {
  KInput::platform.showCursor = [](bool) {
    FakePlatform::counterCalls++;
    return 0; // a counter that never goes below 0
  };
  KInput::hideSystemCursor();
  EXPECT_GT(FakePlatform::counterCalls, 0);
  // The loop has to give up after a bounded number of calls, or a counter that never drops would
  // hang the program.
  EXPECT_LE(FakePlatform::counterCalls, 1000);
  // The hidden state is reported although the counter never went below 0.
  EXPECT_TRUE(KInput::isSystemCursorHidden());
}

TEST_F(Input, AttachBuildsStateAndAsksForTheCursorPicture) {
  static int created = 0;
  KInput::platform.createCursorGraphic = []() -> KGraphic * {
    created++;
    return nullptr;
  };
  KInput::setWheelDelta(120);
  EXPECT_EQ(KInput::wheelDelta, 120);
  // SetUp already attached once, but with no picture function installed, so the count of 1 belongs
  // to this call. The function answers null, which attaching has to accept.
  KInput::attachWindow(fakeWindow());
  EXPECT_EQ(created, 1);
  EXPECT_EQ(KInput::wheelDelta, 0);
  EXPECT_EQ(KInput::window, fakeWindow());
  KInput::detachWindow();
  EXPECT_EQ(KInput::window, nullptr);
  EXPECT_EQ(KInput::cursorGraphic, nullptr);

  // The cursor picture is an 8-bit RGBA PNG of 16 x 23 pixels.
  const uint8_t *png = KInput::cursorImagePng;
  // The PNG signature (8 bytes) and the IHDR chunk (25 bytes) make 33. Asserted first, because the
  // checks below read up to byte 25.
  ASSERT_GT(KInput::cursorImagePngSize, 33u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(png) + 1, 3), "PNG");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(png) + 12, 4), "IHDR");
  // PNG stores width and height as big-endian 32-bit numbers, so the first byte is the highest.
  EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 16);
  EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 23);
  EXPECT_EQ(png[24], 8); // bit depth
  EXPECT_EQ(png[25], 6); // RGBA
}

} // namespace
