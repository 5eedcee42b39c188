// The frame step and the state entries on the real game object, headless:
// the engine's input reads a scripted mouse and keyboard through its
// platform seam, and a window stand-in answers focus and close requests.
// No sheets are loaded: nothing is drawn unless a test lends the display a
// picture that records its draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Game.h"
#include "file_helpers.h"
#include "KInput.h"
#include "KWindow.h"
#include "StandInWindow.h"
#include "../game_menu/RecordingGraphic.h"

namespace {

// The scripted devices: the pointer in client pixels and the held virtual keys.
// They answer as Wine does: when the pointer is moved out of the window (by
// the program or the player) or another window comes to the front while the
// left button is held, the release that follows is never reported, and the
// button reads as held until the next press is released.
struct Devices {
  int x = 0, y = 0;
  bool held[256] = {};
  bool releaseLost = false;
} devices;

void* nativeWindow(KWindow*) { return nullptr; }
bool getCursor(void*, int* x, int* y) {
  *x = devices.x;
  *y = devices.y;
  return true;
}
void setCursor(void*, int x, int y) {
  devices.x = x;
  devices.y = y;
  const bool outside = x < 0 || y < 0 || x >= 640 || y >= 480;
  if (outside && devices.held[1]) devices.releaseLost = true;
}
void movePointer(int x, int y) { setCursor(nullptr, x, y); }
int asyncKeyState(int vk) { return vk >= 0 && vk < 256 && devices.held[vk] ? 0x8000 : 0; }

class RecordingAudio : public GameAudio {
 public:
  std::vector<int> volumes;
  void loadSample(GameSound, const char*) override {}
  void setVolume(int percent) override { volumes.push_back(percent); }
  bool isPlaying(GameSound) const override { return false; }
  void play(GameSound) override {}
  void stop(GameSound) override {}
};


const int VK_LEFT_BUTTON = 1;
const int VK_Q = 'Q';

class GameStep : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = KInput::platform;
    devices = Devices{};
    std::memset(&KInput::platform, 0, sizeof KInput::platform);
    KInput::platform.nativeWindow = nativeWindow;
    KInput::platform.getClientCursor = getCursor;
    KInput::platform.setClientCursor = setCursor;
    KInput::platform.getAsyncKeyState = asyncKeyState;
    KInput::window = &window;
    KInput::setMouseTransform(0, 0, 1.0f);
    game.display.window = &window;
    game.options.audio = &audio;
    game.menu.attach(&game.menuHost);
    // An open room, the mouse at (3, 7), the exit far off at (18, 13).
    const std::string level = gametest::openRoomLevelFile(18, 13);
    ASSERT_TRUE(game.levelSet.loadFromMemory(reinterpret_cast<const uint8_t*>(level.data()), level.size()));
  }
  void TearDown() override {
    for (KGraphic*& g : game.display.sheets) g = nullptr;  // recorders a test lent the display
    game.display.window = nullptr;  // the stand-in is not the game's to delete
    KInput::window = nullptr;
    KInput::platform = saved;
  }

  // Runs frames; answers whether one of them asked to quit.
  bool frames(int n) {
    bool quit = false;
    for (int i = 0; i < n; ++i) quit = game.step() || quit;
    return quit;
  }
  void press(int vk) { devices.held[vk] = true; }
  void release(int vk) {
    if (vk == VK_LEFT_BUTTON && devices.releaseLost) {
      devices.releaseLost = false;  // not reported: still reads as held
      return;
    }
    devices.held[vk] = false;
  }
  void pointAt(int x, int y) { movePointer(x, y); }
  // Another window comes to the front (the stand-in's flip never waits).
  void loseFocus() {
    window.focus = false;
    if (devices.held[VK_LEFT_BUTTON]) devices.releaseLost = true;
  }
  // A click at (x, y): the button held for some frames, then released.
  void click(int x, int y, int held = 3, int vk = VK_LEFT_BUTTON) {
    pointAt(x, y);
    press(vk);
    frames(held);
    release(vk);
    frames(1);
  }
  // Runs frames until the transition has finished (bounded).
  void settle() {
    for (int i = 0; i < 40 && game.transition.pending; ++i) game.step();
    ASSERT_FALSE(game.transition.pending);
  }
  void play() {
    game.state = STATE_PLAY;
    game.enterState(STATE_PLAY);
    frames(2);
  }

  KInputPlatform saved{};
  StandInWindow window;
  RecordingAudio audio;
  Game game;
};

TEST_F(GameStep, TitleBarPressFreezesTheFrameUntilReleasedNeverInFullscreen) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "fullscreen" : "windowed");
    game.display.fullscreen = full;
    game.state = STATE_MAIN_MENU;
    game.enterState(STATE_MAIN_MENU);
    game.startTransition(STATE_OPTIONS);
    frames(2);
    const float before = game.transition.fade.level;
    const int flips = window.flips;
    // Pressed on the title bar (above the client area), then dragged back
    // into the client area with the button still held.
    pointAt(100, -10);
    press(VK_LEFT_BUTTON);
    frames(3);
    pointAt(100, 100);
    frames(3);
    if (full)
      EXPECT_GT(game.transition.fade.level, before) << "fullscreen never freezes";
    else
      EXPECT_EQ(game.transition.fade.level, before) << "nothing moves while the drag is held";
    EXPECT_EQ(window.flips, flips + 6) << "the frame is presented all the same";
    release(VK_LEFT_BUTTON);
    frames(1);
    EXPECT_NE(game.transition.fade.level, before) << "released: the game goes on";
    settle();
  }
}

TEST_F(GameStep, QuitsByQAnywhereAndByClosingTheWindow) {
  struct Case { const char* what; int state; bool fading; bool byQ; };
  const Case cases[] = {
      {"Q on the main menu", STATE_MAIN_MENU, false, true},
      {"Q in play during a fade", STATE_PLAY, true, true},
      {"window closed on the options", STATE_OPTIONS, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.state = c.state;
    game.enterState(c.state);
    if (c.fading) game.startTransition(STATE_PLAY);
    EXPECT_FALSE(frames(3));
    if (c.byQ) press(VK_Q);
    else window.closed = true;
    EXPECT_TRUE(game.step());
    release(VK_Q);
    window.closed = false;
    EXPECT_FALSE(game.step()) << "Q is read as held, not latched";
    game.transition = Transition{};
  }
}

TEST_F(GameStep, MainMenuEntryBringsBackTheStoredVolumeAfterCancel) {
  game.options.volume = 40;
  game.options.spareLevel = 7;
  game.state = STATE_OPTIONS;
  game.enterState(STATE_OPTIONS);
  ASSERT_EQ(audio.volumes.back(), 40);
  game.options.setEditVolume(90);
  ASSERT_EQ(audio.volumes.back(), 90) << "heard at once";
  game.dispatchButton(BUTTON_OPTIONS_CANCEL);
  settle();
  EXPECT_EQ(game.state, STATE_MAIN_MENU);
  EXPECT_EQ(audio.volumes.back(), 40);
  EXPECT_EQ(game.options.volume, 40);
  EXPECT_EQ(game.options.editVolume, 40);
}

TEST_F(GameStep, OptionsEntryClampsTheSpareLevel) {
  const struct { int stored, edited; } cases[] = {{-20, 0}, {0, 0}, {55, 55}, {100, 100}, {250, 100}};
  for (auto c : cases) {
    game.options.spareLevel = c.stored;
    game.options.editSpareLevel = -1;
    game.enterState(STATE_OPTIONS);
    EXPECT_EQ(game.options.editSpareLevel, c.edited) << c.stored;
    EXPECT_EQ(game.options.spareLevel, c.stored) << "the stored value is left alone";
  }
}

// After the in-game menu is closed (by a click on "back to the game", by
// Return or Escape) or the level restarted with R, the pointer is parked
// outside the board; a right click closes it where the pointer is. The next
// press must count even when the pointer comes back and the button goes down
// within one frame, on the board and on the menu button alike, however long
// the closing click was held. A park that waits for the back button's
// release is that press's: when the pointer leaves the window or another
// window comes to the front while the button is held, the release is made
// where it is never reported, and no park may come at the end of the click
// that finally reads as the release (that click is lost to Wine; the one
// after it walks).
TEST_F(GameStep, FirstClickAfterTheInGameMenuIsNeverSwallowed) {
  // BACK_HELD_OUT and BACK_HELD_IN move the pointer to x = heldTo (row 200)
  // with the back button held: out of the window the release is lost, on
  // the last column it is reported and the park follows it.
  enum Close {
    CLICK_BACK, RETURN_KEY, ESCAPE_KEY, RIGHT_CLICK, RESTART_KEY, BACK_HELD_OUT, BACK_HELD_IN, BACK_HELD_AWAY
  };
  const struct { const char* what; Close how; int held; bool onMenuButton; int heldTo = 700; } cases[] = {
      {"back clicked, then the board", CLICK_BACK, 3, false},
      {"back clicked for one frame, then the board", CLICK_BACK, 1, false},
      {"back clicked for twenty frames, then the board", CLICK_BACK, 20, false},
      {"back clicked, then the menu button", CLICK_BACK, 3, true},
      {"Return, then the board", RETURN_KEY, 1, false},
      {"Escape, then the board", ESCAPE_KEY, 1, false},
      {"right click, then the board", RIGHT_CLICK, 3, false},
      {"R, then the board", RESTART_KEY, 1, false},
      {"back held, released out of the window, then the board", BACK_HELD_OUT, 3, false},
      {"back held twenty frames, released out of the window, then the board", BACK_HELD_OUT, 20, false},
      {"back held, released just past the last column, then the board", BACK_HELD_OUT, 3, false, 640},
      {"back held, released on the last column, then the board", BACK_HELD_IN, 3, false, 639},
      {"back held, released in another window, then the board", BACK_HELD_AWAY, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play();
    if (c.how == RESTART_KEY) {
      press('R');
      frames(1);
      release('R');
      settle();
    } else {
      press(VK_ESCAPE);
      frames(1);
      release(VK_ESCAPE);
      frames(1);
      ASSERT_EQ(game.menu.screen, GUI_IN_GAME_MENU);
      // The menu put the pointer on its selected button, "back to the game".
      ASSERT_EQ(devices.x, 320) << "on the back button";
      if (c.how == CLICK_BACK || c.how == RIGHT_CLICK) {
        click(devices.x, devices.y, c.held, c.how == CLICK_BACK ? VK_LEFT_BUTTON : VK_RBUTTON);
      } else if (c.how == BACK_HELD_OUT || c.how == BACK_HELD_IN || c.how == BACK_HELD_AWAY) {
        press(VK_LEFT_BUTTON);
        frames(c.held);
        ASSERT_EQ(game.menu.screen, GUI_NONE);
        if (c.how == BACK_HELD_AWAY) loseFocus();
        else pointAt(c.heldTo, 200);
        frames(1);
        release(VK_LEFT_BUTTON);  // reported only on the last column
        frames(2);
        window.focus = true;
      } else {
        const int key = c.how == RETURN_KEY ? VK_RETURN : VK_ESCAPE;
        press(key);
        frames(1);
        release(key);
        frames(1);
      }
      ASSERT_EQ(game.menu.screen, GUI_NONE);
    }
    frames(2);
    const bool releaseLost = c.how == BACK_HELD_OUT || c.how == BACK_HELD_AWAY;
    if (c.how != RIGHT_CLICK && !releaseLost) {
      ASSERT_EQ(devices.x, 640) << "the pointer is parked";
      ASSERT_EQ(devices.y, 480);
    }
    if (releaseLost) {
      ASSERT_FALSE(devices.x == 640 && devices.y == 480) << "parked after the press was over";
      click(5 * 32 + 16, 9 * 32 + 16);  // ends the lost release
      frames(2);
      EXPECT_EQ(devices.x, 5 * 32 + 16) << "the pointer was thrown off the board after the click";
      EXPECT_EQ(devices.y, 9 * 32 + 16);
      EXPECT_FALSE(game.display.parkPending);
    }
    if (c.onMenuButton) {
      click(610, 450);
      EXPECT_EQ(game.menu.screen, GUI_IN_GAME_MENU) << "the menu button's click was swallowed";
      game.menu.close();
    } else {
      click(3 * 32 + 16, 2 * 32 + 16);  // five cells above the mouse
      EXPECT_TRUE(game.mouse.hasAction()) << "the board's click was swallowed";
    }
    game.transition = Transition{};
  }
}

// The menu button pressed while the mouse walks a clicked path, for one
// frame or for many: the press is the button's (the board does not walk to
// the cell beneath it) and the menu opens once the walk is done.
TEST_F(GameStep, MenuButtonPressedDuringAWalkOpensTheMenu) {
  for (int held : {1, 6}) {
    SCOPED_TRACE(held);
    play();
    click(15 * 32 + 16, 7 * 32 + 16, 1);  // along row 7 from (3, 7)
    ASSERT_TRUE(game.mouse.hasAction());
    click(610, 452, held);
    for (int i = 0; i < 200 && game.menu.screen == GUI_NONE; ++i) frames(1);
    EXPECT_EQ(game.menu.screen, GUI_IN_GAME_MENU) << "the press was lost";
    EXPECT_EQ(game.mouse.x, 15);
    EXPECT_EQ(game.mouse.y, 7);
    game.menu.close();
  }
}

// A drag preview runs on while the pointer is outside the 640x480 game area
// (the preview warps it back to the centre in that same frame): the frame
// still draws the preview's frame, its block and the game pointer at the
// preview's place, and the system cursor stays hidden, also in the frame of
// the click that ends the preview out there. Without a preview the same
// pointer shows the system cursor. The drag is started by a click on a
// cheese block beside the mouse, or by a press held through the drag.
TEST_F(GameStep, DragPreviewOutsideTheGameAreaStaysDrawnWithTheCursorHidden) {
  RecordingGraphic tiles, cheese;
  game.display.sheets[SHEET_TILES] = &tiles;
  game.display.sheets[SHEET_CHEESE] = &cheese;
  const int startX = 4 * 32 + 16, rowY = 7 * 32 + 16;  // on the block, right of the mouse at (3, 7)
  const struct { const char* what; bool held; int x, y; int cells; } cases[] = {
      {"just below the last row", false, startX + 48, 480, 2},
      {"far below the window", false, startX + 48, 600, 2},
      {"above the window", false, startX + 48, -20, 2},
      {"just past the last column", false, 640, rowY, 15},
      {"left of the window", false, -20, rowY, 0},
      {"just below the last row, the button held", true, startX + 48, 480, 2},
      {"past the last column, the button held", true, 700, rowY, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play();
    game.playState.level.cellType[4][7] = CHEESE_SINGLE;  // row 7 free on to the right edge
    frames(1);
    const MovingBlock& mb = game.playState.movingBlock;
    pointAt(startX, rowY);
    press(VK_LEFT_BUTTON);
    frames(1);
    ASSERT_TRUE(mb.previewActive) << "the press on the block started no preview";
    if (!c.held) {
      release(VK_LEFT_BUTTON);
      frames(1);
    }
    pointAt(startX + 48, rowY);
    frames(1);
    ASSERT_EQ(mb.dragCells, 2);
    ASSERT_TRUE(KInput::isSystemCursorHidden());

    tiles.clear();
    cheese.clear();
    pointAt(c.x, c.y);
    frames(1);
    ASSERT_TRUE(mb.previewActive);
    EXPECT_EQ(mb.dragCells, c.cells);
    EXPECT_TRUE(KInput::isSystemCursorHidden()) << "the system cursor is shown during the drag";
    const int shift = 32 * c.cells;
    Draw topLeft = blitAt(128, 96, 130, 98, 4 * 32 - 2, 7 * 32 - 2), bottomRight = topLeft;
    topLeft.op = bottomRight.op = "opaque";
    bottomRight.dx = 20 * 32;  // the reach runs to column 19
    bottomRight.dy = 8 * 32;
    const auto drawn = [&](const Draw& d) {
      return std::find(tiles.draws.begin(), tiles.draws.end(), d) != tiles.draws.end();
    };
    EXPECT_TRUE(drawn(topLeft)) << "no frame around the reachable cells: " << topLeft;
    EXPECT_TRUE(drawn(bottomRight)) << "no frame around the reachable cells: " << bottomRight;
    const auto blitAtPlace = [](const RecordingGraphic& g, float sy1, float dx, float dy) {
      return std::any_of(g.draws.begin(), g.draws.end(), [&](const Draw& d) {
        return d.op == "blit" && (sy1 < 0 || d.sy1 == sy1) && d.dx == dx && d.dy == dy;
      });
    };
    EXPECT_TRUE(blitAtPlace(cheese, -1, 4 * 32 + shift, 7 * 32)) << "the block is not drawn at its dragged place";
    EXPECT_TRUE(blitAtPlace(tiles, 68, startX + shift, rowY)) << "the game pointer is not at the preview's cell";

    if (!c.held && c.y >= 0) {
      // A click out there ends the preview (in a fullscreen letterbox the
      // bars lie outside the game area but inside the window, so the click
      // is reported); its frame still hides the system cursor. The preview
      // has put the pointer back at the centre: the click comes with the
      // next move out, in one frame. (Above the window lies its title bar,
      // where a press freezes the frame instead.)
      pointAt(c.x, c.y);
      press(VK_LEFT_BUTTON);
      frames(1);
      EXPECT_FALSE(mb.previewActive) << "the click did not end the preview";
      EXPECT_TRUE(KInput::isSystemCursorHidden()) << "the system cursor showed in the frame of the click";
    }
    // Ends the drag: the button up (also where its release was lost).
    devices.releaseLost = false;
    release(VK_LEFT_BUTTON);
    frames(1);
  }
  // No preview: the same pointer outside shows the system cursor.
  play();
  pointAt(startX + 48, rowY);
  frames(1);
  ASSERT_TRUE(KInput::isSystemCursorHidden());
  pointAt(startX + 48, 480);
  frames(1);
  EXPECT_FALSE(KInput::isSystemCursorHidden());
}

}  // namespace
