// The frame step and the state entries on the real game object, headless:
// the engine's input reads a scripted mouse and keyboard through its
// platform seam, and a window stand-in answers focus and close requests.
// No sheets are loaded: nothing is drawn unless a test lends the display a
// picture that records its draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <sstream>
#include <utility>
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

// Whether the opaque draws on "tiles.png" are the selection frame around the
// cells left..right, top..bottom and nothing else: a closed ring two pixels
// wide lying wholly outside those cells, so that none of their pictures is
// covered, each of its pixels drawn once, and drawn only from the frame's
// pieces of the sheet (the 32x2 strip, the 2x32 strip and the 2x2 corner at
// (128, 96)). Nothing else in play draws opaque from that sheet.
::testing::AssertionResult onlyTheFrameAround(const RecordingGraphic& tiles, int left, int right, int top,
                                               int bottom) {
  const int x1 = left * 32, x2 = (right + 1) * 32, y1 = top * 32, y2 = (bottom + 1) * 32;
  // The screen and a margin of the ring's width round it: a frame at the
  // board's edge reaches that far.
  const int margin = 2, w = 640 + 2 * margin, h = 480 + 2 * margin;
  std::vector<int> covered(size_t(w * h), 0);
  std::ostringstream bad;
  for (const Draw& d : tiles.only("opaque")) {
    const int sw = int(d.sx2 - d.sx1), sh = int(d.sy2 - d.sy1);
    const bool piece = d.sx1 == 128 && d.sy1 == 96 &&
                       ((sw == 32 && sh == 2) || (sw == 2 && sh == 32) || (sw == 2 && sh == 2));
    if (!piece) {
      bad << "\n  not a piece of the frame: " << d;
      continue;
    }
    if (d.dx < -margin || d.dy < -margin || d.dx + sw > 640 + margin || d.dy + sh > 480 + margin) {
      bad << "\n  drawn away from the board: " << d;
      continue;
    }
    for (int y = int(d.dy); y < int(d.dy) + sh; ++y)
      for (int x = int(d.dx); x < int(d.dx) + sw; ++x) ++covered[size_t((y + margin) * w + x + margin)];
  }
  // Wrong pixels by kind: drawn inside the cells, on the ring not just once,
  // off the ring; each kind counted, with its first pixel.
  const char* kinds[] = {"drawn inside the cells", "on the ring not drawn just once", "drawn off the ring"};
  int wrong[3] = {};
  std::ostringstream first[3];
  for (int y = -margin; y < 480 + margin; ++y)
    for (int x = -margin; x < 640 + margin; ++x) {
      const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
      const bool ring = !inside && x >= x1 - 2 && x < x2 + 2 && y >= y1 - 2 && y < y2 + 2;
      const int n = covered[size_t((y + margin) * w + x + margin)];
      if (n == (ring ? 1 : 0)) continue;
      const int k = inside ? 0 : ring ? 1 : 2;
      if (wrong[k]++ == 0) first[k] << "(" << x << "," << y << ") " << n << " times";
    }
  for (int k = 0; k < 3; ++k)
    if (wrong[k]) bad << "\n  " << wrong[k] << " pixels " << kinds[k] << ", the first " << first[k].str();
  if (bad.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not just the frame around cells (" << left << ".." << right << ", "
                                       << top << ".." << bottom << "):" << bad.str();
}

// A rectangle of board cells.
struct Cells {
  int left, right, top, bottom;
};

// The game pointer's pictures drawn on "tiles.png": the action look is
// (0, 68)-(25, 93), the plain look the one beside it.
std::vector<Draw> pointerDraws(const RecordingGraphic& tiles) {
  std::vector<Draw> out;
  for (const Draw& d : tiles.only("blit"))
    if (d.sy1 == 68 && d.sy2 == 93 && d.sx2 - d.sx1 == 25) out.push_back(d);
  return out;
}

// Tile n of a sheet of 32x32 tiles laid out perRow to a row, drawn at
// (x, y): a plain alpha blit when whole, a transformed blit at any other
// alpha.
Draw tileDraw(int n, int perRow, int x, int y, float alpha = 1.0f) {
  const float sx = float(n % perRow * 32), sy = float(n / perRow * 32);
  Draw d = blitAt(sx, sy, sx + 32, sy + 32, float(x), float(y));
  if (alpha != 1.0f) d.op = "blitT", d.alpha = alpha;
  return d;
}

// Whether what a picture drew with its top-left corner at (x, y) is the
// wanted draws and nothing else, in order, each with its picture and its
// alpha (changes of the blit colour left out).
::testing::AssertionResult drawsAt(const RecordingGraphic& g, int x, int y, const std::vector<Draw>& wanted) {
  std::vector<Draw> got;
  for (const Draw& d : g.draws)
    if (d.op != "colour" && d.dx == float(x) && d.dy == float(y)) got.push_back(d);
  bool same = got.size() == wanted.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i] == wanted[i] && std::fabs(got[i].alpha - wanted[i].alpha) < 1e-4f;
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "at (" << x << "," << y << ") wanted:";
  for (const Draw& d : wanted) s << "\n  " << d << " alpha " << d.alpha;
  if (wanted.empty()) s << " nothing";
  s << "\ndrawn:";
  for (const Draw& d : got) s << "\n  " << d << " alpha " << d.alpha;
  if (got.empty()) s << " nothing";
  return ::testing::AssertionFailure() << s.str();
}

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
  // Puts a cheese block on the cells of the board being played.
  void placeBlock(const Cells& b) {
    for (int x = b.left; x <= b.right; ++x)
      for (int y = b.top; y <= b.bottom; ++y)
        game.playState.level.cellType[x][y] =
            pieceTypeFor(b.right - b.left + 1, b.bottom - b.top + 1, x - b.left, y - b.top);
  }

  KInputPlatform saved{};
  StandInWindow window;
  RecordingAudio audio;
  Game game;
};

// The title bar lies above the client area: client row -1 is its last row,
// row 0 the game's own top row, where a press is the game's like any other.
TEST_F(GameStep, TitleBarPressFreezesTheFrameUntilReleasedNeverInFullscreen) {
  const struct { const char* what; int y; bool fullscreen; bool freezes; } cases[] = {
      {"windowed, on the title bar", -10, false, true},
      {"windowed, on the title bar's last row", -1, false, true},
      {"windowed, on the game's top row", 0, false, false},
      {"fullscreen, above the screen", -10, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game.display.fullscreen = c.fullscreen;
    game.state = STATE_MAIN_MENU;
    game.enterState(STATE_MAIN_MENU);
    game.startTransition(STATE_OPTIONS);
    frames(2);
    const float before = game.transition.fade.level;
    const int flips = window.flips;
    // Pressed there, then dragged into the client area with the button
    // still held.
    pointAt(100, c.y);
    press(VK_LEFT_BUTTON);
    frames(3);
    pointAt(100, 100);
    frames(3);
    if (c.freezes)
      EXPECT_EQ(game.transition.fade.level, before) << "nothing moves while the drag is held";
    else
      EXPECT_GT(game.transition.fade.level, before) << "a press in the game froze the frame";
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

// In play the game pointer shows the action look only where a click does
// something: on a cell the mouse can walk to (the exit too), on a block it
// can push, on the menu button. Everywhere else it shows the plain look: on
// the mouse's own cell, a wall, a pit, a block it cannot push, the undo
// button while there is nothing to undo, and on every cell while the mouse
// walks, since a click then does nothing.
TEST_F(GameStep, PointerLookInPlayFollowsWhatAClickThereDoes) {
  RecordingGraphic tiles;
  game.display.sheets[SHEET_TILES] = &tiles;
  const auto at = [](int cx, int cy) { return std::make_pair(cx * 32 + 16, cy * 32 + 16); };
  const struct { const char* what; std::pair<int, int> p; bool walking; bool action; } cases[] = {
      {"a floor cell the mouse can walk to", at(10, 3), false, true},
      {"the exit", {18 * 32 + 4, 13 * 32 + 4}, false, true},
      {"a block beside the mouse that it can push", at(4, 7), false, true},
      {"the menu button, over a wall", {610, 452}, false, true},
      {"the mouse's own cell", at(3, 7), false, false},
      {"a wall", at(8, 2), false, false},
      {"a pit", at(8, 4), false, false},
      {"a block away from the mouse", at(12, 10), false, false},
      {"a block beside the mouse against a wall", at(3, 8), false, false},
      {"the undo button with nothing to undo, over a wall", {20, 450}, false, false},
      {"a floor cell while the mouse walks", at(10, 3), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play();
    LevelRecord& level = game.playState.level;
    level.cellType[4][7] = CHEESE_SINGLE;  // right of the mouse at (3, 7), free beyond
    level.cellType[3][8] = CHEESE_SINGLE;  // below it, a wall beyond
    level.cellType[3][9] = CELL_WALL;
    level.cellType[12][10] = CHEESE_SINGLE;
    level.cellType[8][2] = CELL_WALL;
    level.pit[8][4] = 1;
    level.cellType[0][14] = CELL_WALL;   // under the undo button
    level.cellType[19][14] = CELL_WALL;  // under the menu button
    frames(1);
    if (c.walking) {
      click(16 * 32 + 16, 1 * 32 + 16, 1);
      ASSERT_TRUE(game.mouse.hasAction());
    }
    pointAt(c.p.first, c.p.second);
    tiles.clear();
    frames(1);
    if (c.walking) {
      ASSERT_TRUE(game.mouse.hasAction()) << "the walk ended too soon";
    }
    const std::vector<Draw> pointer = pointerDraws(tiles);
    ASSERT_EQ(pointer.size(), 1u) << "one game pointer in the frame";
    EXPECT_EQ(pointer[0].dx, float(c.p.first));
    EXPECT_EQ(pointer[0].dy, float(c.p.second));
    EXPECT_EQ(pointer[0].sx1, c.action ? 0.0f : 25.0f)
        << "wanted the " << (c.action ? "action" : "plain") << " look: " << pointer[0];
  }
}

// The hover frame goes round the hovered cell, or round the whole of a block
// the mouse can push, and lies wholly outside it: all four edges and the
// corners, at the board's edge as anywhere else.
TEST_F(GameStep, HoverFrameRingsTheCellFromOutside) {
  RecordingGraphic tiles;
  game.display.sheets[SHEET_TILES] = &tiles;
  const Cells noBlock = {-1, -1, -1, -1};
  const struct { const char* what; Cells block; int x, y; Cells frame; } cases[] = {
      {"a floor cell", noBlock, 10 * 32 + 5, 3 * 32 + 27, {10, 10, 3, 3}},
      {"the floor cell beside the mouse", noBlock, 3 * 32 + 16, 6 * 32 + 16, {3, 3, 6, 6}},
      {"the board's top-left cell", noBlock, 20, 20, {0, 0, 0, 0}},
      {"the board's top-right cell", noBlock, 19 * 32 + 20, 10, {19, 19, 0, 0}},
      {"a cell of the bottom row", noBlock, 5 * 32 + 16, 14 * 32 + 20, {5, 5, 14, 14}},
      {"a one-cell block beside the mouse", {4, 4, 7, 7}, 4 * 32 + 16, 7 * 32 + 16, {4, 4, 7, 7}},
      {"a two-by-two block, at its far corner", {4, 5, 7, 8}, 5 * 32 + 30, 8 * 32 + 30, {4, 5, 7, 8}},
      {"a block of two above the mouse", {3, 3, 5, 6}, 3 * 32 + 1, 5 * 32 + 1, {3, 3, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play();
    if (c.block.left >= 0) placeBlock(c.block);
    frames(1);
    pointAt(c.x, c.y);
    tiles.clear();
    frames(1);
    ASSERT_GE(game.pointer.hoverX, 0) << "nothing hovered";
    EXPECT_TRUE(onlyTheFrameAround(tiles, c.frame.left, c.frame.right, c.frame.top, c.frame.bottom));
  }
}

// The frame of the press that starts a drag preview already shows the
// preview: the frame around every cell the block can reach, and no frame
// around the hovered block alone (its far edge would cut through the reach),
// the block drawn by the preview at its place, and the game pointer at the
// block's centre.
TEST_F(GameStep, PressThatStartsADragDrawsOnlyThePreviewAtOnce) {
  RecordingGraphic tiles, cheese;
  game.display.sheets[SHEET_TILES] = &tiles;
  game.display.sheets[SHEET_CHEESE] = &cheese;
  // The mouse stands at (3, 7) in the open room; each block is pressed on
  // its cell nearest to the mouse.
  const struct { const char* what; Cells block; Cells reach; } cases[] = {
      {"one cell, pushed right", {4, 4, 7, 7}, {4, 19, 7, 7}},
      {"one cell, pushed left", {2, 2, 7, 7}, {0, 2, 7, 7}},
      {"one cell, pushed up", {3, 3, 6, 6}, {3, 3, 0, 6}},
      {"one cell, pushed down", {3, 3, 8, 8}, {3, 3, 8, 14}},
      {"two by two, pushed right", {4, 5, 7, 8}, {4, 19, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play();
    const Cells& b = c.block;
    placeBlock(b);
    frames(1);
    const int pressX = std::max(b.left, std::min(b.right, 3));
    const int pressY = std::max(b.top, std::min(b.bottom, 7));
    pointAt(pressX * 32 + 16, pressY * 32 + 16);
    tiles.clear();
    cheese.clear();
    press(VK_LEFT_BUTTON);
    frames(1);
    ASSERT_TRUE(game.playState.movingBlock.previewActive) << "the press started no preview";
    EXPECT_TRUE(onlyTheFrameAround(tiles, c.reach.left, c.reach.right, c.reach.top, c.reach.bottom));
    // The board has drawn the block tinted as pushable and taken the tint
    // off again; what follows on that sheet is the preview's block.
    const auto tintOff = std::find_if(cheese.draws.rbegin(), cheese.draws.rend(),
                                      [](const Draw& d) { return d.op == "colour"; });
    std::vector<std::pair<int, int>> drawn, cells;
    for (auto it = tintOff.base(); it != cheese.draws.end(); ++it)
      if (it->op == "blit") drawn.emplace_back(int(it->dx), int(it->dy));
    for (int x = b.left; x <= b.right; ++x)
      for (int y = b.top; y <= b.bottom; ++y) cells.emplace_back(x * 32, y * 32);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, cells) << "the preview's block is not drawn at its place";
    const std::vector<Draw> pointer = pointerDraws(tiles);
    ASSERT_EQ(pointer.size(), 1u) << "one game pointer in the frame";
    EXPECT_EQ(pointer[0].dx, float((b.left + b.right + 1) * 16)) << "the pointer is not at the block's centre";
    EXPECT_EQ(pointer[0].dy, float((b.top + b.bottom + 1) * 16));
    release(VK_LEFT_BUTTON);
    frames(1);
  }
}


// What a play frame draws at chosen places, on "tiles.png" and on the cheese
// sheet. The hint arrows over the blocks the mouse can push are drawn only
// while the stored show-arrows option is on (the hint grid still drives the
// pointer with it off). The exit marker sits two pixels inside the exit
// cell, the stored exit being 1-based. A block that sinks into pits fades
// out while the floor under it fades in over the pits, so that the cells
// never flash: when the block is gone the pits are plain floor.
TEST_F(GameStep, PlayFrameDrawsArrowsExitMarkerAndSinkingBlockInPlace) {
  RecordingGraphic tiles, cheese;
  game.display.sheets[SHEET_TILES] = &tiles;
  game.display.sheets[SHEET_CHEESE] = &cheese;
  const auto tile = [](int n, int x, int y, float alpha = 1.0f) { return tileDraw(n, 13, x, y, alpha); };
  const auto piece = [](int n, int x, int y, float alpha = 1.0f) { return tileDraw(n, 8, x, y, alpha); };
  enum Scene { PUSHABLE_BLOCKS, EXIT, SINKING };
  struct Place {
    int x, y;
    std::vector<Draw> tiles, cheese;
  };
  struct Row {
    std::string what;
    Scene scene = PUSHABLE_BLOCKS;
    bool arrows = true;                       // the stored show-arrows option
    int exitX = 0, exitY = 0, exitStyle = 0;  // EXIT: the exit cell and its look
    int sinkFrame = 0;                        // SINKING: frames since the one the sink began in
    std::vector<Place> places;
  };
  std::vector<Row> rows;
  // One-cell blocks right of and above the mouse at (3, 7), both pushable;
  // the floor is of style 0 (tile 2) and the blocks' piece is tile 0.
  for (bool on : {false, true}) {
    Row r;
    r.what = on ? "arrows on: drawn over both blocks" : "arrows off: none drawn, though both blocks can be pushed";
    r.arrows = on;
    r.places = {{4 * 32, 7 * 32, {tile(2, 4 * 32, 7 * 32)}, {piece(0, 4 * 32, 7 * 32)}},
                {3 * 32, 6 * 32, {tile(2, 3 * 32, 6 * 32)}, {piece(0, 3 * 32, 6 * 32)}}};
    if (on) {
      r.places[0].tiles.push_back(blitAt(64, 96, 96, 128, 4 * 32, 7 * 32));  // pointing right
      r.places[1].tiles.push_back(blitAt(32, 96, 64, 128, 3 * 32, 6 * 32));  // pointing up
    }
    rows.push_back(r);
  }
  const struct { int x, y, style; } exits[] = {{18, 13, 0}, {0, 0, 2}, {9, 4, 1}};
  for (const auto& e : exits) {
    Row r;
    r.what = "exit marker of style " + std::to_string(e.style) + " in the exit cell (" + std::to_string(e.x) +
             ", " + std::to_string(e.y) + ")";
    r.scene = EXIT;
    r.exitX = e.x, r.exitY = e.y, r.exitStyle = e.style;
    const float sx = float(198 + 27 * e.style);
    const int x = e.x * 32 + 2, y = e.y * 32 + 2;
    r.places = {{x, y, {blitAt(sx, 208, sx + 27, 236, float(x), float(y))}, {}}};
    rows.push_back(r);
  }
  // A block of two cells in column 4 pushed right onto the pits at (5, 7)
  // and (5, 8): its top piece is tile 16, its bottom one tile 18. The upper
  // pit lies on floor of style 2 (tile 1) and under floor of style 0 (pit
  // tile 5), the lower one on style 0 (tile 2) and under a pit (tile 6).
  // Sinking takes 14 frames of 0.075 each.
  for (int k : {1, 4, 7, 10, 13, 14}) {
    Row r;
    r.scene = SINKING;
    r.sinkFrame = k;
    const int x = 5 * 32, y1 = 7 * 32, y2 = 8 * 32;
    if (k < 14) {
      const float a = 1.0f - 0.075f * float(k);
      std::ostringstream what;
      what << "sinking, frame " << k << ": the block at alpha " << a << ", its floor at 1 - that";
      r.what = what.str();
      r.places = {{x, y1, {tile(1, x, y1), tile(5, x, y1), tile(1, x, y1, 1.0f - a)}, {piece(16, x, y1, a)}},
                  {x, y2, {tile(2, x, y2), tile(6, x, y2), tile(2, x, y2, 1.0f - a)}, {piece(18, x, y2, a)}}};
    } else {
      r.what = "sunk: the pits are plain floor, the block is gone";
      r.places = {{x, y1, {tile(1, x, y1)}, {}}, {x, y2, {tile(2, x, y2)}, {}}};
    }
    rows.push_back(r);
  }

  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    game.options.showArrows = r.arrows;
    play();
    LevelRecord& level = game.playState.level;
    MovingBlock& block = game.playState.movingBlock;
    if (r.scene == PUSHABLE_BLOCKS) {
      placeBlock({4, 4, 7, 7});
      placeBlock({3, 3, 6, 6});
      frames(15);  // the arrows wait ten frames once there is something to push
    } else if (r.scene == EXIT) {
      level.cellType[level.exitX - 1][level.exitY - 1] = CELL_FLOOR;
      level.exitX = int16_t(r.exitX + 1);
      level.exitY = int16_t(r.exitY + 1);
      level.exitStyle = int16_t(r.exitStyle);
      level.cellType[r.exitX][r.exitY] = CELL_EXIT;
    } else {
      placeBlock({4, 4, 7, 8});
      level.pit[5][7] = level.pit[5][8] = 1;
      level.floorStyle[5][7] = 2;
      ASSERT_TRUE(game.board.move(Direction::Right)) << "the block was not pushed";
      for (int i = 0; i < 40 && block.direction != BlockMotion::Sinking; ++i) frames(1);
      ASSERT_TRUE(block.direction == BlockMotion::Sinking) << "the block did not sink";
      ASSERT_FLOAT_EQ(block.alpha, 1.0f);
      frames(r.sinkFrame - 1);
    }
    tiles.clear();
    cheese.clear();
    frames(1);
    for (const Place& p : r.places) {
      EXPECT_TRUE(drawsAt(tiles, p.x, p.y, p.tiles)) << "on tiles.png";
      EXPECT_TRUE(drawsAt(cheese, p.x, p.y, p.cheese)) << "on the cheese sheet";
    }
  }
}

}  // namespace
