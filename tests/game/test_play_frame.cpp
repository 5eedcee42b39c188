// The play frame around the rules: menu keys and pausing, restart, the
// ambient tail and eyes, and the mouse's drawing data.
#include "BoardFixture.h"

#include <deque>

namespace {

class ScriptedRandom : public RandomSource {
 public:
  std::deque<int> values;
  int draws = 0;
  int next() override {
    ++draws;
    if (values.empty()) return 0;
    int v = values.front();
    values.pop_front();
    return v;
  }
};

class ButtonHooks : public HeadlessHooks {
 public:
  bool clickNext = false;
  int updates = 0;
  bool updateInGameButton() override {
    ++updates;
    bool c = clickNext;
    clickNext = false;
    return c;
  }
};

// The in-game menu button as the menu answers it: at (590..629, 433..472)
// of the game screen, pressed on an edge of the board's own left-button
// latch, looked at only when the board's logic asks.
class MenuButtonHooks : public HeadlessHooks {
 public:
  ScriptedInput* input = nullptr;
  Board* board = nullptr;
  bool hover = false;
  int clicks = 0;
  bool inGameButtonAt(int x, int y) const override { return x >= 590 && x < 630 && y > 432 && y < 473; }
  bool inGameButtonHover() const override { return hover; }
  bool updateInGameButton() override {
    hover = inGameButtonAt(input->x, input->y);
    bool c = hover && KeyLatches::edge(board->keyLatches.leftButton, input->isLeftButtonDown());
    clicks += c;
    return c;
  }
};

}  // namespace

using PlayFrameTest = BoardTest;

// The game polls the button in the logic (before the board is drawn) and
// again in the pointer's frame (after it), through one latch. However the
// press falls, while the mouse rests, walks a clicked path or by an arrow
// key, or turns a door, and however long it is held, the menu opens once; a
// press on the button never acts on the board cell beneath it. A press kept
// for the logic is dropped when play is paused before the logic can take it
// (the menu does not open when play resumes), and a press far from the
// button is never the button's, even while the hover flag the logic last set
// at rest still says the pointer is on it.
TEST_F(PlayFrameTest, EveryPressOnTheMenuButtonOpensTheMenuOnce) {
  enum Doing { RESTING, WALKING, KEY_WALKING, TURNING };
  const char* doingName[] = {"resting", "walking", "walking by the arrow key", "turning a door"};
  enum Press { ON_BUTTON, ON_BUTTON_THEN_PAUSED, FAR_AFTER_HOVER };
  const char* pressName[] = {"", ", then play paused", ", far from the button after the hover was set at rest"};
  std::vector<std::string> rows(15, std::string(20, '.'));
  for (int x = 0; x < 20; ++x) rows[0][size_t(x)] = rows[14][size_t(x)] = '#';
  for (int y = 0; y < 15; ++y) rows[size_t(y)][0] = rows[size_t(y)][19] = '#';
  rows[5][5] = 'P';
  rows[4][5] = '^';
  rows[4][4] = 'M';
  const LevelRecord level = levelFromMap(rows);  // (18, 13), under the button, is open floor
  for (Doing doing : {RESTING, WALKING, KEY_WALKING, TURNING})
    for (int held : {1, 8})
      for (bool afterLogic : {false, true})
        for (Press press : {ON_BUTTON, ON_BUTTON_THEN_PAUSED, FAR_AFTER_HOVER}) {
          // Only a press the logic could not take at once is kept.
          if (press == ON_BUTTON_THEN_PAUSED && doing == RESTING && !afterLogic) continue;
          // The logic refreshes the hover flag whenever the mouse is at rest,
          // as it is in the frame of a click that starts a walk.
          if (press == FAR_AFTER_HOVER && doing != KEY_WALKING && doing != TURNING) continue;
          SCOPED_TRACE(std::string(doingName[doing]) + ", held " + std::to_string(held) +
                       (afterLogic ? " frames, down after the logic looked" : " frames") + pressName[press]);
          MenuButtonHooks hooks;
          input.releaseAll();
          Board b(input, sounds, hb.random, hooks);
          hooks.input = &input;
          hooks.board = &b;
          b.levelSet.records.assign(1, level);
          b.enterLevel();
          b.frame();
          if (press == FAR_AFTER_HOVER) {
            input.x = 610, input.y = 452;
            b.frame();
            ASSERT_TRUE(hooks.hover);
          }
          int endX = 4, endY = 4;
          if (doing == WALKING) {
            input.x = 12 * 32 + 16, input.y = 3 * 32 + 16;  // up one cell, then along row 3
            input.left = true;
            b.frame();
            input.left = false;
            b.frame();
            endX = 12, endY = 3;
          } else if (doing == KEY_WALKING) {
            input.press(EngineKey::Down);
            b.frame();
          } else if (doing == TURNING) {
            ASSERT_TRUE(b.move(Direction::Right));
            endX = 5;
          }
          ASSERT_EQ(b.mouse.hasAction(), doing != RESTING);
          if (press == FAR_AFTER_HOVER) input.x = 10 * 32 + 16, input.y = 10 * 32 + 16;
          else input.x = 610, input.y = 452;
          if (afterLogic) {
            b.logicFrame();
            input.left = true;
            b.pointerFrame();
          } else {
            input.left = true;
            b.frame();
          }
          if (press == ON_BUTTON_THEN_PAUSED) {
            hooks.transition = true;
            b.frame();
            hooks.transition = false;
          }
          if (doing == KEY_WALKING) {
            ASSERT_TRUE(b.mouse.hasAction());
            endY = b.mouse.y + 1;  // the cell it is walking into
            input.release(EngineKey::Down);
          }
          for (int i = 1; i < held; ++i) b.frame();
          input.left = false;
          const bool opens = press == ON_BUTTON;
          for (int i = 0; i < 200 && !hooks.inGameMenu; ++i) b.frame();
          EXPECT_EQ(hooks.inGameMenu, opens) << (opens ? "the press was lost" : "the menu opened");
          EXPECT_EQ(b.events.menuOpens, opens ? 1 : 0);
          EXPECT_EQ(sounds.plays[SOUND_CLICK], opens ? 1 : 0);
          sounds = RecordingSounds();
          if (press != FAR_AFTER_HOVER) {
            EXPECT_EQ(b.mouse.x, endX) << "the mouse went elsewhere";
            EXPECT_EQ(b.mouse.y, endY);
          }
          // Closed again, the menu stays closed: the press is not kept.
          hooks.inGameMenu = false;
          for (int i = 0; i < 5; ++i) b.frame();
          EXPECT_FALSE(hooks.inGameMenu) << "opened twice by one press";
        }
}

TEST_F(PlayFrameTest, MenuKeysOpenTheMenuWhichPausesTheBoardUntilARightClick) {
  play({"#######", "#M....#", "#######"});
  tap(EngineKey::Right);  // something to undo
  input.press(EngineKey::Escape);
  board.frame();
  EXPECT_TRUE(hb.hooks.inGameMenu);
  EXPECT_EQ(board.events.menuOpens, 1);
  input.releaseAll();
  input.press(EngineKey::Right);
  frames(20);
  EXPECT_EQ(board.mouse.x, 2);  // paused
  EXPECT_FALSE(board.mouse.hasAction());
  input.releaseAll();
  input.right = true;
  board.frame();
  EXPECT_FALSE(hb.hooks.inGameMenu);
  EXPECT_EQ(board.events.menuCloses, 1);
  // The same right press does not also undo: its latch is shared.
  frames(3);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 0);
  EXPECT_EQ(board.mouse.x, 2);
  input.right = false;
  // Each of the menu keys opens it, edge-triggered.
  for (EngineKey k : {EngineKey::F1, EngineKey::Tab, EngineKey::Shift, EngineKey::Control2}) {
    hb.hooks.inGameMenu = false;
    input.releaseAll();
    board.frame();
    input.press(k);
    board.frame();
    EXPECT_TRUE(hb.hooks.inGameMenu) << int(k);
    hb.hooks.inGameMenu = false;
    board.frame();  // still held: no second opening
    EXPECT_FALSE(hb.hooks.inGameMenu) << int(k);
  }
}

TEST_F(PlayFrameTest, CustomLevelFileIgnoresTheMenuKeysButNotTheButton) {
  ButtonHooks hooks;
  hooks.custom = true;
  Board b(input, sounds, hb.random, hooks);
  b.levelSet.records.assign(1, levelFromMap({"#####", "#M..#", "#####"}));
  b.enterLevel();
  input.press(EngineKey::Escape);
  b.frame();
  EXPECT_FALSE(hooks.inGameMenu);
  hooks.clickNext = true;
  b.frame();
  EXPECT_TRUE(hooks.inGameMenu);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 1);
  // The button is only looked at while the mouse is at rest.
  hooks.inGameMenu = false;
  input.releaseAll();
  ASSERT_TRUE(b.move(Direction::Right));
  int before = hooks.updates;
  b.frame();
  EXPECT_EQ(hooks.updates, before);
}

TEST_F(PlayFrameTest, RestartKeyIsEdgeTriggeredAndIgnoredWhilePaused) {
  play({"#####", "#M..#", "#####"});
  input.press(EngineKey::R);
  frames(3);
  EXPECT_EQ(board.events.restarts, 1);
  input.releaseAll();
  board.frame();
  hb.hooks.transition = true;
  input.press(EngineKey::R);
  frames(2);
  EXPECT_EQ(board.events.restarts, 1);
  hb.hooks.transition = false;
}

TEST(TailWagTest, WaitsDipsAndComesBack) {
  ScriptedRandom rnd;
  TailWag w;
  // Ten frames of the initial timer, then a start that chooses to wait.
  rnd.values = {3, 5};  // 3 % 10 < 5: wait 5 % 30 + 20 = 25 frames
  for (int i = 0; i < 10; ++i) w.update(rnd);
  EXPECT_EQ(w.timer, 25);
  EXPECT_FLOAT_EQ(w.factor, 1.0f);
  // Then a dip: low 0.85 - 10/100, speed -0.04 (r = 80).
  rnd.values = {7, 10, 80};
  for (int i = 0; i < 25; ++i) w.update(rnd);
  EXPECT_FLOAT_EQ(w.low, 0.75f);
  EXPECT_FLOAT_EQ(w.speed, -0.04f);
  int frames = 0;
  float lowest = 1.0f;
  while (w.timer == 0 && frames < 200) {
    w.update(rnd);
    lowest = std::min(lowest, w.factor);
    ++frames;
  }
  EXPECT_EQ(w.timer, 15);
  EXPECT_NEAR(lowest, 0.72f, 0.03f);
  EXPECT_GE(w.factor, 1.0f);
  EXPECT_NEAR(frames, 14, 2);
  // Speeds by the third draw.
  struct Case { int r; float speed; };
  for (Case c : {Case{29, -0.02f}, Case{30, -0.03f}, Case{69, -0.03f}, Case{70, -0.04f}}) {
    TailWag t;
    rnd.values = {9, 0, c.r};
    t.start(rnd);
    EXPECT_FLOAT_EQ(t.speed, c.speed) << c.r;
  }
}

TEST(PitEyesTest, ChooseAPitFadeInBlinkAndFadeOut) {
  ScriptedRandom rnd;
  LevelRecord lv;
  lv.pit[2][1] = 1;
  lv.pit[7][1] = 1;
  lv.pit[0][3] = 1;
  PitEyes e;
  for (int i = 0; i < 100; ++i) e.update(lv, rnd);
  EXPECT_EQ(e.state, 0);
  EXPECT_EQ(rnd.draws, 0);
  rnd.values = {1};  // the second pit, rows first: (7, 1)
  e.update(lv, rnd);
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(e.x, 7 * 32 + 1);
  EXPECT_EQ(e.y, 1 * 32 + 10);
  rnd.values = {8, 0};  // two blinks, wait 50
  int frames = 0;
  while (e.state == 1 && frames < 100) {
    e.update(lv, rnd);
    ++frames;
  }
  EXPECT_EQ(e.state, 3);
  EXPECT_EQ(e.blinksLeft, 2);
  EXPECT_EQ(e.timer, 50);
  EXPECT_TRUE(e.visible);
  EXPECT_FLOAT_EQ(e.alpha, 1.0f);
  // Watching, then a blink: closing and opening over 20 frames.
  for (int i = 0; i < 50; ++i) e.update(lv, rnd);
  EXPECT_EQ(e.state, 4);
  frames = 0;
  while (e.state != 3 && frames < 100) {
    e.update(lv, rnd);
    ++frames;
  }
  EXPECT_NEAR(frames, 20, 1);
  EXPECT_EQ(e.blinksLeft, 1);
  // No pits: the eyes wait another 100 frames.
  LevelRecord none;
  PitEyes quiet;
  quiet.timer = 0;
  quiet.update(none, rnd);
  EXPECT_EQ(quiet.timer, 100);
  EXPECT_EQ(quiet.state, 0);
}

TEST_F(PlayFrameTest, MouseDrawingDataFollowsTheAction) {
  play({"#####", "#.M.#", "#...#", "#####"});
  PlayerMouse::DrawData d = board.mouse.drawData();
  EXPECT_FALSE(d.exitSpin);
  EXPECT_EQ(d.bodyFrame, 3);  // facing right
  EXPECT_EQ(d.body.x1, 96);
  EXPECT_EQ(d.body.y1, 208);
  EXPECT_FLOAT_EQ(d.body.dx1, 64.0f);
  EXPECT_FLOAT_EQ(d.body.dy1, 32.0f);
  EXPECT_FALSE(d.tail.stretched);
  EXPECT_EQ(d.tail.x1, 151);
  EXPECT_FLOAT_EQ(d.tail.dx1, 64.0f - 22.0f);
  // Walking down: frame 0, offset applied, tail above the body.
  input.press(EngineKey::Down);
  frames(5);
  input.releaseAll();
  d = board.mouse.drawData();
  EXPECT_EQ(d.bodyFrame, 0);
  EXPECT_EQ(board.mouse.direction, int(MouseAction::WalkDown));
  EXPECT_FLOAT_EQ(d.body.dy1, 32.0f + board.mouse.offsetY);
  EXPECT_FLOAT_EQ(d.tail.dy1, 32.0f + board.mouse.offsetY - 24.0f);
  // A shortened tail keeps its body end in place.
  board.mouse.wag.factor = 0.5f;
  d = board.mouse.drawData();
  EXPECT_TRUE(d.tail.stretched);
  EXPECT_FLOAT_EQ(d.tail.dy2, 32.0f + board.mouse.offsetY - 24.0f + 26.0f);
  EXPECT_FLOAT_EQ(d.tail.dy2 - d.tail.dy1, 13.0f);
  board.mouse.wag.factor = 0.5f;
  board.mouse.direction = 4;
  board.mouse.actions.clear();
  d = board.mouse.drawData();
  EXPECT_FLOAT_EQ(d.tail.srcX1, 151.25f);
  EXPECT_FLOAT_EQ(d.tail.srcY2, 219.5f);
  EXPECT_FLOAT_EQ(d.tail.dx2 - d.tail.dx1, 12.5f);
  // The exit spin shows only the exit picture.
  board.mouse.startExit();
  d = board.mouse.drawData();
  EXPECT_TRUE(d.exitSpin);
  EXPECT_EQ(d.exitPicture.x1, 161);
  EXPECT_FLOAT_EQ(d.exitPicture.dx1, float(board.mouse.x * 32 - 14));
}

TEST_F(PlayFrameTest, PointerHoverAndHighlight) {
  play({"#######", "#.Mbb.#", "#.....#", "#######"});
  board.frame();
  LevelRecord::Extent e{};
  input.x = 1 * 32 + 5;
  input.y = 2 * 32 + 5;
  board.frame();
  EXPECT_EQ(board.pointer.hoverX, 1);
  EXPECT_EQ(board.pointer.style, 0);
  ASSERT_TRUE(board.highlight(e));
  EXPECT_EQ(e.left, 1);
  EXPECT_EQ(e.bottom, 2);
  input.x = 4 * 32 + 5;
  input.y = 1 * 32 + 5;
  board.frame();
  ASSERT_TRUE(board.highlight(e));
  EXPECT_EQ(e.left, 3);
  EXPECT_EQ(e.right, 4);
  input.x = 5;  // a wall
  input.y = 5;
  board.frame();
  EXPECT_EQ(board.pointer.hoverX, -1);
  EXPECT_EQ(board.pointer.style, 1);
  EXPECT_FALSE(board.highlight(e));
  // Outside the game area nothing is handled.
  input.x = 700;
  input.left = true;
  board.frame();
  EXPECT_EQ(board.pointer.hoverX, -1);
}

TEST_F(PlayFrameTest, ALevelPlayedThroughWithKeys) {
  play({
      "##########",
      "#M.a.o...#",
      "####..##.#",
      "###E<P.#.#",
      "####.....#",
      "##########",
  });
  for (EngineKey k : {EngineKey::Right, EngineKey::Right, EngineKey::Right}) tap(k);
  EXPECT_EQ(board.mouse.x, 4);
  EXPECT_EQ(type(5, 1), CELL_FLOOR);  // the block filled the pit
  EXPECT_FALSE(level().isPit(5, 1));
  EXPECT_EQ(sounds.plays[SOUND_SINK], 1);
  tap(EngineKey::Down);
  tap(EngineKey::Down);  // into the left arm: the door turns counter-clockwise
  EXPECT_EQ(board.mouse.y, 3);
  EXPECT_EQ(type(5, 4), CELL_DOOR_ARM_DOWN);
  EXPECT_EQ(type(4, 3), CELL_FLOOR);
  EXPECT_EQ(board.undo.count, 2);
  tap(EngineKey::Left);
  EXPECT_TRUE(board.exitSpinEnded());
  EXPECT_EQ(board.events.solved, 1);
  // The solved dialog is open now and pauses the board.
  EXPECT_TRUE(hb.hooks.solvedDialog);
}
