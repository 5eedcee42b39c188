// Undo and restart: the snapshot ring, the undo triggers, and undo while a
// block or door is still moving.
#include "BoardFixture.h"

using UndoTest = BoardTest;

namespace {

LevelRecord numbered(int n) {
  LevelRecord r;
  r.cellType[0][0] = n;
  return r;
}

}  // namespace

TEST(UndoRingTest, RepeatedKindsShareOneSnapshot) {
  using K = UndoKind;
  struct Case { const char* what; std::vector<K> kinds; int snapshots; };
  const Case cases[] = {
      {"three pushes right", {K::PushRight, K::PushRight, K::PushRight}, 1},
      {"push, push, walk, push", {K::PushRight, K::PushRight, K::WalkRight, K::PushRight}, 2},
      {"push left then door turn left", {K::PushLeft, K::PushLeft}, 1},
      {"alternating", {K::PushLeft, K::PushRight, K::PushLeft}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UndoRing ring;
    LevelRecord board;
    for (K k : c.kinds) {
      if (k >= K::PushLeft) ring.save(k, board, 1, 2);
      else ring.lastKind = k;  // walks only note their kind
    }
    EXPECT_EQ(ring.count, c.snapshots);
    EXPECT_EQ(ring.index, c.snapshots - 1);
  }
  // The snapshot's start fields hold the mouse cell and a facing by kind.
  struct Facing { K kind; int facing; };
  for (Facing f : {Facing{K::PushLeft, 3}, Facing{K::PushUp, 1}, Facing{K::PushDown, 2}, Facing{K::PushRight, 0}}) {
    UndoRing ring;
    ring.save(f.kind, LevelRecord(), 7, 8);
    EXPECT_EQ(ring.snapshots[0].startX, 7);
    EXPECT_EQ(ring.snapshots[0].startY, 8);
    EXPECT_EQ(ring.snapshots[0].facing, f.facing);
  }
}

TEST(UndoRingTest, OverflowKeepsTheNewestFifty) {
  HeadlessBoard hb;
  UndoRing& ring = hb.board.undo;
  for (int i = 1; i <= 60; ++i) ring.save(i % 2 ? UndoKind::PushLeft : UndoKind::PushRight, numbered(i), 0, 0);
  EXPECT_EQ(ring.count, 50);
  EXPECT_EQ(ring.index, 59 % 50);
  LevelRecord board;
  for (int i = 60; i >= 11; --i) {
    ASSERT_TRUE(ring.restore(hb.board, board));
    EXPECT_EQ(board.cellType[0][0], i);
    EXPECT_EQ(ring.lastKind, UndoKind::None);
  }
  EXPECT_EQ(ring.count, 0);
  EXPECT_EQ(hb.sounds.plays[SOUND_CLICK], 50);
  // Nothing left and nothing moved: silent.
  EXPECT_FALSE(ring.restore(hb.board, board));
  EXPECT_EQ(hb.sounds.plays[SOUND_CLICK], 50);
}

TEST_F(UndoTest, WalkingOnlyThenUndoRestarts) {
  play({"#######", "#M....#", "#######"});
  tap(EngineKey::Right);
  tap(EngineKey::Right);
  EXPECT_EQ(board.mouse.x, 3);
  EXPECT_TRUE(board.undo.modified);
  tap(EngineKey::U);
  EXPECT_EQ(board.mouse.x, 1);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 1);
  EXPECT_FALSE(board.undo.modified);
  // Nothing more to undo: silent.
  tap(EngineKey::U);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 1);
}

TEST_F(UndoTest, ARunOfPushesIsOneStepAndRepeatingAfterUndoSavesAgain) {
  play({"###########", "#Ma......#", "###########"});
  const LevelRecord start = level();
  for (int i = 0; i < 3; ++i) tap(EngineKey::Right);
  EXPECT_EQ(type(5, 1), CHEESE_SINGLE);
  EXPECT_EQ(board.undo.count, 1);
  tap(EngineKey::Space);
  EXPECT_EQ(board.mouse.x, 1);
  EXPECT_EQ(level().typeAt(2, 1), CHEESE_SINGLE);
  EXPECT_EQ(level().typeAt(5, 1), CELL_FLOOR);
  tap(EngineKey::Right);
  EXPECT_EQ(board.undo.count, 1);
  tap(EngineKey::U);
  // The restored board is the level's, apart from the start fields.
  LevelRecord restored = level();
  restored.startX = start.startX;
  restored.startY = start.startY;
  restored.facing = start.facing;
  EXPECT_EQ(restored, start) << recordDiff(restored, start);
}

TEST_F(UndoTest, UndoKeysAreEdgeTriggeredAndTheRightButtonToo) {
  play({"###########", "#Ma......#", "###########"});
  tap(EngineKey::Right);   // push a right: snapshot 1
  tap(EngineKey::Left);    // walk
  tap(EngineKey::Right);   // walk back
  tap(EngineKey::Right);   // push a again: a new snapshot (a walk came between)
  ASSERT_EQ(board.undo.count, 2);
  input.press(EngineKey::Space);
  frames(5);  // held: one undo only
  EXPECT_EQ(board.undo.count, 1);
  input.releaseAll();
  board.frame();
  input.right = true;
  frames(5);
  EXPECT_EQ(board.undo.count, 0);
  EXPECT_EQ(board.mouse.x, 1);
  input.right = false;
  frames(2);
}

TEST_F(UndoTest, UndoButtonHoversOnlyWithSomethingToUndo) {
  play({"#######", "#M....#", "#######"});
  input.x = 20;
  input.y = 450;
  frames(2);
  EXPECT_FALSE(board.undo.hover);
  EXPECT_EQ(board.pointer.style, 1);
  EXPECT_EQ(board.undo.buttonPicture().x1, 263);
  clickAt(20, 450);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 0);
  tap(EngineKey::Right);
  input.x = 20;
  input.y = 450;
  board.frame();
  EXPECT_TRUE(board.undo.hover);
  EXPECT_EQ(board.pointer.style, 0);
  EXPECT_EQ(sounds.plays[SOUND_ROLLOVER], 1);
  EXPECT_EQ(board.undo.buttonPicture().x1, 347);
  // The edges of the button: x 10..49, y 432..472.
  EXPECT_TRUE(board.undo.hoverTest(49, 472, sounds));
  EXPECT_FALSE(board.undo.hoverTest(50, 440, sounds));
  EXPECT_FALSE(board.undo.hoverTest(20, 431, sounds));
  clickAt(20, 450);
  EXPECT_EQ(board.mouse.x, 1);
  EXPECT_EQ(sounds.plays[SOUND_CLICK], 1);
}

// Undo from the button (or the in-game menu) can come at any frame; a push,
// sink or turn under way must not land on the restored board.
TEST_F(UndoTest, UndoWhileABlockMovesSinksOrADoorTurnsLeavesTheSnapshot) {
  struct Case { const char* what; std::vector<std::string> map; int frames; };
  const Case cases[] = {
      {"block being pushed", {"#######", "#Ma...#", "#######"}, 8},
      {"block sinking", {"#######", "#Mao..#", "#######"}, 20},
      {"door turning", {"#######", "#.....#", "#M^...#", "#.P...#", "#.....#", "#######"}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.map);
    const LevelRecord start = level();
    input.press(EngineKey::Right);
    board.frame();
    input.releaseAll();
    frames(c.frames - 1);
    ASSERT_TRUE(board.busy());
    clickAt(20, 450);  // the undo button
    EXPECT_FALSE(board.busy());
    settle();
    frames(40);
    LevelRecord now = level();
    now.startX = start.startX;
    now.startY = start.startY;
    now.facing = start.facing;
    EXPECT_EQ(now, start) << recordDiff(now, start);
    EXPECT_EQ(board.mouse.x, start.startX);
    EXPECT_EQ(board.mouse.y, start.startY);
  }
}

TEST_F(UndoTest, MenuUndoWhileBusyLeavesAConsistentBoard) {
  play({"#######", "#Ma...#", "#######"});
  ASSERT_TRUE(board.move(Direction::Right));
  board.logicStep();
  board.mouse.undo(board);  // what the in-game menu's undo calls
  board.runUntilIdle();
  int blocks = 0;
  for (int x = 0; x < BOARD_COLUMNS; ++x) blocks += level().isCheese(x, 1) ? 1 : 0;
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(type(2, 1), CHEESE_SINGLE);
}
