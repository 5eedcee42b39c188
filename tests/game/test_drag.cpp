// Click-and-drag push: the preview follows the pointer by whole cells up to
// the block's reach, warps the pointer to keep going, and commits pushes.
#include "BoardFixture.h"

using DragTest = BoardTest;

namespace {

// Mouse at (2,7), a 1x1 block at (3,7) with 5 free cells right of it.
const std::vector<std::string> kRow = {
    "####################", "#..................#", "#..................#", "#..................#",
    "#..................#", "#..................#", "#..................#", "#.Ma.....##########",
    "#..................#", "####################",
};

}  // namespace

TEST_F(DragTest, PreviewFollowsThePointerByWholeCellsWithinTheReach) {
  play(kRow);
  board.frame();
  ASSERT_EQ(board.playState.grids.at(3, 7), HintCode::PushRight);
  const MovingBlock& mb = board.playState.movingBlock;
  clickAt(3 * 32 + 16, 7 * 32 + 16);
  ASSERT_TRUE(mb.previewActive);
  EXPECT_EQ(mb.maxCells, 5);
  EXPECT_EQ(mb.previewRight, 8);
  EXPECT_EQ(mb.previewDirection, Direction::Right);
  struct Step { int dx; int cells; };
  // Pointer x moves: 16 px count the first cell, then every 32 px.
  const Step steps[] = {{-40, 0}, {15, 0}, {17, 1}, {32, 2}, {300, 5}, {-100, 2}};
  int x = 3 * 32 + 16;
  for (const Step& s : steps) {
    x += s.dx;
    input.x = x;
    board.frame();
    EXPECT_EQ(mb.dragCells, s.cells) << s.dx;
    EXPECT_EQ(board.pointer.drawX, 3 * 32 + 16 + 32 * s.cells);
    EXPECT_EQ(board.pointer.drawY, 7 * 32 + 16);
    x = input.x;  // the board may have warped it
  }
  // No decisions while the preview runs.
  input.press(EngineKey::Up);
  frames(3);
  input.releaseAll();
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_EQ(board.mouse.y, 7);
}

TEST_F(DragTest, PointerWarpsToTheCentreWithoutLosingTheDistance) {
  play(kRow);
  board.frame();
  clickAt(3 * 32 + 16, 7 * 32 + 16);
  const MovingBlock& mb = board.playState.movingBlock;
  ASSERT_TRUE(mb.previewActive);
  input.x = 3 * 32 + 16 + 17;  // 129: inside, one cell
  board.frame();
  EXPECT_EQ(mb.dragCells, 1);
  input.x = 560;  // outside the inner rectangle: warp
  board.frame();
  EXPECT_EQ(input.x, 320);
  EXPECT_EQ(input.y, 240);
  int cells = mb.dragCells;
  EXPECT_EQ(cells, 5);
  board.frame();  // no movement since the warp
  EXPECT_EQ(mb.dragCells, cells);
  input.x = 320 - 64;
  board.frame();
  EXPECT_EQ(mb.dragCells, cells - 2);
}

TEST_F(DragTest, CommitPushesCellByCellAsOneUndoStep) {
  play(kRow);
  board.frame();
  clickAt(3 * 32 + 16, 7 * 32 + 16);
  input.x = 3 * 32 + 16 + 16 + 64;  // three cells
  board.frame();
  ASSERT_EQ(board.playState.movingBlock.dragCells, 3);
  clickAt(input.x, input.y);
  EXPECT_FALSE(board.playState.movingBlock.previewActive);
  EXPECT_EQ(input.x, 3 * 32 + 16 + 96);  // pointer moved to the preview's cell
  // Each push is its own 16-step slide: the block leaves 3, then 4, then 5.
  std::vector<int> leaving;
  for (int i = 0; i < 200 && !board.idle(); ++i) {
    const MovingBlock& mb = board.playState.movingBlock;
    if (mb.pushing() && (leaving.empty() || leaving.back() != mb.left)) leaving.push_back(mb.left);
    board.frame();
  }
  settle();
  EXPECT_EQ(leaving, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(type(6, 7), CHEESE_SINGLE);
  EXPECT_EQ(board.mouse.x, 5);
  EXPECT_EQ(board.undo.count, 1);
  // A commit with no cells only ends the preview.
  board.frame();
  clickAt(6 * 32 + 16, 7 * 32 + 16);
  ASSERT_TRUE(board.playState.movingBlock.previewActive);
  clickAt(6 * 32 + 16, 7 * 32 + 16);
  EXPECT_FALSE(board.playState.movingBlock.previewActive);
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_EQ(board.playState.movingBlock.previewLeft, -1);
}

TEST_F(DragTest, UpAndLeftDragsCountFromTheOtherEnd) {
  auto m = kRow;
  m[7] = "#..aM.....#########";
  play(m);
  board.frame();
  clickAt(3 * 32 + 16, 7 * 32 + 16);
  const MovingBlock& mb = board.playState.movingBlock;
  ASSERT_TRUE(mb.previewActive);
  EXPECT_EQ(mb.maxCells, 2);
  EXPECT_EQ(mb.previewLeft, 1);
  input.x -= 16;
  board.frame();
  EXPECT_EQ(mb.dragCells, 1);
  input.x -= 200;
  board.frame();
  EXPECT_EQ(mb.dragCells, 2);
  EXPECT_EQ(board.pointer.drawX, 3 * 32 + 16 - 64);
}

TEST_F(DragTest, StaleHintClickDoesNotStartAPreviewWhileTheMouseActs) {
  play(kRow);
  board.frame();
  // Same frame: a key queues a walk up, and a click lands on the push hint.
  input.press(EngineKey::Up);
  input.x = 3 * 32 + 16;
  input.y = 7 * 32 + 16;
  input.left = true;
  board.frame();
  input.releaseAll();
  EXPECT_FALSE(board.playState.movingBlock.previewActive);
  settle();
  EXPECT_EQ(board.mouse.y, 6);
  EXPECT_EQ(type(3, 7), CHEESE_SINGLE);
}

TEST_F(DragTest, DrawingDataOfThePreviewAndTheBoardsBlocks) {
  auto m = kRow;
  m[6] = "#..b...............#";
  m[7] = "#.Mb.....##########";
  play(m);
  board.playState.level.variant[3][6] = 2;
  board.frame();
  // Pushable: drawn tinted; the top piece of a 1x2 column with variant 2.
  Board::CheeseLook look = board.cheeseLook(3, 6);
  EXPECT_TRUE(look.drawn);
  EXPECT_TRUE(look.tinted);
  EXPECT_EQ(look.tile, 16 + 3 * 2);
  clickAt(3 * 32 + 16, 7 * 32 + 16);
  ASSERT_TRUE(board.playState.movingBlock.previewActive);
  input.x += 16 + 32;
  board.frame();
  // The preview draws the block two cells on; the board leaves it out.
  EXPECT_FALSE(board.cheeseLook(3, 6).drawn);
  int dx, dy;
  board.playState.movingBlock.previewShift(dx, dy);
  EXPECT_EQ(dx, 64);
  EXPECT_EQ(dy, 0);
  const MovingBlock& mb = board.playState.movingBlock;
  EXPECT_EQ(MovingBlock::pieceTile(level(), mb.blockLeft, mb.blockTop, mb.blockRight, mb.blockBottom, 3, 7), 18);
  EXPECT_EQ(MovingBlock::pieceTile(level(), mb.blockLeft, mb.blockTop, mb.blockRight, mb.blockBottom, 4, 7), -1);
}
