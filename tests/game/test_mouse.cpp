// The mouse: keys, walking and its timing, the move rules, sounds and the
// exit spin.
#include "BoardFixture.h"

namespace {

// The mouse starts at column 9, row 3, with open floor on every side, so the tests below can
// measure a walk in each direction as an offset from (9, 3).
const std::vector<std::string> kOpen = {
    "####################",
    "#..................#",
    "#..................#",
    "#........M.........#",
    "#..................#",
    "#..................#",
    "####################",
};

}  // namespace

using MouseTest = BoardTest;

TEST_F(MouseTest, HeldKeyWalksOneCellPerSixteenLogicSteps) {
  play(kOpen);
  input.press(EngineKey::Right);
  board.frame();  // decides and queues the walk
  EXPECT_EQ(board.mouse.current(), MouseAction::WalkRight);
  // The first frame only queued the walk, so each later frame adds one step of 2 pixels: the
  // offset is 2 after i = 1 and 30 after i = 15. The cell changes only on landing, when 32 pixels
  // are complete.
  for (int i = 1; i < 16; ++i) {
    board.frame();
    EXPECT_EQ(board.mouse.offsetX, 2 * i) << i;
    EXPECT_EQ(board.mouse.x, 9);
  }
  board.frame();  // 16th step lands and, with the key still held, walks on
  EXPECT_EQ(board.mouse.x, 10);
  EXPECT_EQ(board.mouse.offsetX, 0);
  EXPECT_EQ(board.mouse.current(), MouseAction::WalkRight);
  // The next walk is already queued, so releasing the key does not cut it short. It takes its 16
  // steps to column 11, and nothing follows it.
  input.release(EngineKey::Right);
  frames(16);
  EXPECT_EQ(board.mouse.x, 11);
  EXPECT_FALSE(board.mouse.hasAction());
}

TEST_F(MouseTest, KeyPriorityDownUpLeftRight) {
  struct Case { std::vector<EngineKey> keys; int dx, dy; };
  // Each pair holds two neighbours in the order or its two ends, and the expected step is that of
  // the winner. Up with Down gives (0, 1), so Down beats Up whatever the order of pressing.
  const Case cases[] = {
      {{EngineKey::Down, EngineKey::Right}, 0, 1},
      {{EngineKey::Up, EngineKey::Down}, 0, 1},
      {{EngineKey::Up, EngineKey::Left}, 0, -1},
      {{EngineKey::Left, EngineKey::Right}, -1, 0},
      {{EngineKey::Right}, 1, 0},
  };
  for (const Case& c : cases) {
    play(kOpen);
    for (EngineKey k : c.keys) input.press(k);
    board.frame();
    // Releasing after the deciding frame limits the walk to one cell; a key still held at the
    // landing would queue another.
    input.releaseAll();
    settle();
    EXPECT_EQ(board.mouse.x, 9 + c.dx);
    EXPECT_EQ(board.mouse.y, 3 + c.dy);
  }
  // A blocked key gives way to the next one held.
  play({"####", "#M.#", "####"});
  input.press(EngineKey::Down);
  input.press(EngineKey::Right);
  board.frame();
  input.releaseAll();
  settle();
  EXPECT_EQ(board.mouse.x, 2);
}

TEST_F(MouseTest, WallStopsSilentlyAndWalkSoundsStop) {
  play({"####", "#M.#", "####"});
  input.press(EngineKey::Left);
  frames(3);
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_EQ(sounds.plays[SOUND_WALKSLOW], 0);
  input.releaseAll();
  // A keyboard walk plays the slow sample; the first step without a walk stops it.
  input.press(EngineKey::Right);
  board.frame();
  input.releaseAll();
  board.frame();
  EXPECT_TRUE(sounds.playing[SOUND_WALKSLOW]);
  // A keyboard walk must not touch SOUND_WALK, which is the sample for clicked walks.
  EXPECT_EQ(sounds.plays[SOUND_WALK], 0);
  settle();
  board.frame();
  EXPECT_FALSE(sounds.playing[SOUND_WALKSLOW]);
}

TEST_F(MouseTest, PitsAndSolidCellsRefuseTheMove) {
  play({
      "#######",
      "#.....#",
      "#XoM#O#",
      "#..P..#",
      "#######",
  });
  // From (3, 2) the left neighbour is a pit and the right one a wall, so x stays 3 for both keys.
  for (EngineKey k : {EngineKey::Left, EngineKey::Right}) {
    tap(k);
    EXPECT_EQ(board.mouse.x, 3);
  }
  tap(EngineKey::Down);  // a pivot is solid
  EXPECT_EQ(board.mouse.y, 2);
  // The one open neighbour comes last: this move succeeds, which shows that the refusals above
  // came from the cells and not from ignored keys.
  tap(EngineKey::Up);
  EXPECT_EQ(board.mouse.y, 1);
}

TEST_F(MouseTest, ExitSpinsForSixtySevenStepsThenSolves) {
  play({"#####", "#M.E#", "#####"});
  tap(EngineKey::Right);
  EXPECT_EQ(board.mouse.x, 2);
  input.press(EngineKey::Right);
  board.frame();
  input.releaseAll();
  // With the deciding frame before them, these make 15 of the 16 steps, so the mouse is still
  // short of the exit. The next frame lands it and starts the spin at once.
  frames(15);
  EXPECT_FALSE(board.exitSpinning());
  board.frame();
  EXPECT_EQ(board.mouse.x, 3);
  EXPECT_TRUE(board.exitSpinning());
  EXPECT_EQ(sounds.plays[SOUND_EXIT], 1);
  EXPECT_FLOAT_EQ(board.mouse.angle, 0.0f);  // facing right
  // Stops one step before the end to pin the length from both sides: after 66 steps the picture
  // still has some size, and the 67th brings the zoom to 0 and reports the level solved. The final
  // angle of -335 is 67 times -5, counted from the start angle 0.
  frames(66);
  EXPECT_FALSE(board.exitSpinEnded());
  EXPECT_GT(board.mouse.zoom, 0.0f);
  board.frame();
  EXPECT_TRUE(board.exitSpinEnded());
  EXPECT_EQ(board.events.solved, 1);
  EXPECT_FLOAT_EQ(board.mouse.zoom, 0.0f);
  EXPECT_FLOAT_EQ(board.mouse.angle, -335.0f);
  // The solved dialog pauses the board; the spin stays queued.
  frames(5);
  EXPECT_EQ(board.events.solved, 1);
  EXPECT_TRUE(board.exitSpinning());
}

TEST_F(MouseTest, ExitSpinStartAngleFollowsTheFacing) {
  struct Case { std::vector<std::string> map; EngineKey key; float angle; };
  const Case cases[] = {
      {{"###", "#E#", "#M#", "###"}, EngineKey::Up, -270.0f},
      {{"###", "#M#", "#E#", "###"}, EngineKey::Down, -90.0f},
      {{"####", "#EM#", "####"}, EngineKey::Left, -180.0f},
      {{"####", "#ME#", "####"}, EngineKey::Right, 0.0f},
  };
  for (const Case& c : cases) {
    play(c.map);
    input.press(c.key);
    // One frame to decide plus 16 steps ends exactly on the landing frame, where the angle still
    // has its start value. A further frame would already have turned it.
    frames(17);
    input.releaseAll();
    ASSERT_TRUE(board.exitSpinning());
    EXPECT_FLOAT_EQ(board.mouse.angle, c.angle);
  }
}

TEST(GameKeys, CodesReadTheirKeysAndOnlyTheFirstFiveLatch) {
  struct Case { int code; std::vector<EngineKey> keys; };
  // Where a code lists several keys, any one of them alone is enough. Keys may also serve several
  // codes: Space appears under 4, 10 and 14.
  const std::vector<Case> cases = {
      {0, {EngineKey::Left}}, {1, {EngineKey::Right}}, {2, {EngineKey::Up}}, {3, {EngineKey::Down}},
      {4, {EngineKey::Control2, EngineKey::Shift, EngineKey::Space}},
      {5, {EngineKey::R}}, {6, {EngineKey::X}}, {7, {EngineKey::PageUp}}, {8, {EngineKey::PageDown}},
      {9, {EngineKey::Escape}}, {10, {EngineKey::U, EngineKey::Space}},
      {11, {EngineKey::Escape, EngineKey::F1, EngineKey::Tab, EngineKey::Shift, EngineKey::Control2}},
      {12, {EngineKey::Down, EngineKey::Right}}, {13, {EngineKey::Up, EngineKey::Left}},
      {14, {EngineKey::Return, EngineKey::Space}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptedInput in;
    uint8_t latch = 0;
    EXPECT_FALSE(readGameKey(in, c.code, latch));
    EXPECT_EQ(latch, 0);
    // Tries every key on its own against the code, so a key read by mistake fails as surely as a
    // listed one that is missed.
    for (int k = 0; k < ENGINE_KEY_COUNT; ++k) {
      bool listed = false;
      for (EngineKey e : c.keys) listed = listed || int(e) == k;
      in.releaseAll();
      in.keys[k] = true;
      // Must be cleared for each key, because a latch set by an earlier key would stay at 1 and
      // spoil the next comparison.
      latch = 0;
      ASSERT_EQ(readGameKey(in, c.code, latch), listed) << "key " << k;
      // The condition groups as (listed and code <= 4). Shift under code 4 sets the latch, while R
      // under code 5 reads as pressed but leaves it at 0.
      EXPECT_EQ(latch, listed && c.code <= 4 ? 1 : 0) << "key " << k;
    }
    // A latch once set stays set while the key is up.
    in.releaseAll();
    latch = 1;
    readGameKey(in, c.code, latch);
    EXPECT_EQ(latch, 1);
  }
  ScriptedInput in;
  uint8_t latch = 0;
  // Codes run from 0 to 14, so these lie just below, just above and far beyond the range.
  for (int code : {-1, 15, 100}) EXPECT_FALSE(readGameKey(in, code, latch));
  // The sticky direction latch records a held right arrow and keeps it.
  in.press(EngineKey::Right);
  readGameKey(in, 1, latch);
  in.releaseAll();
  readGameKey(in, 1, latch);
  EXPECT_EQ(latch, 1);
}
