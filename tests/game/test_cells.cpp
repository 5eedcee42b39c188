// Board cells and play state: reachability, push and door hints with their
// arrows, level entry, and the tile choices of the floor layer.
#include "BoardDraw.h"
#include "BoardFixture.h"

using CellTest = BoardTest;

// The grid is filled by frame(), so each position set up with play() needs one frame before its
// hints are read. In the first map the wall and the block in column 4 cut off the right side, so
// the exit at (6, 2) stays unmarked, as does the pit at (2, 2).
TEST_F(CellTest, FloodMarksReachableFloorAndTheExitButNotTheMouseCell) {
  play({
      "########",
      "#M..#..#",
      "#.o.#.E#",
      "#.X.a..#",
      "########",
  });
  board.frame();
  const char* expect[5] = {
      "........",
      "..11....",
      ".1.1....",
      ".1.1....",
      "........",
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      // The grid is addressed column first and the drawing row first, hence at(x, y) here against
      // expect[y][x] below.
      HintCode h = board.playState.grids.at(x, y);
      if (x == 4 && y == 3) {
        EXPECT_EQ(h, HintCode::None);  // a block, not next to the mouse
        continue;
      }
      EXPECT_EQ(h == HintCode::Reachable, expect[y][x] == '1') << x << "," << y;
    }
  // The exit behind floor is reachable once the way is open.
  play({"######", "#M.E.#", "######"});
  board.frame();
  EXPECT_EQ(board.playState.grids.at(3, 1), HintCode::Reachable);
  EXPECT_EQ(board.playState.grids.at(4, 1), HintCode::Reachable);
  EXPECT_EQ(board.playState.grids.at(1, 1), HintCode::None);
}

TEST_F(CellTest, PushAndDoorHintsWithTheirArrows) {
  play({
      "##########",
      "#........#",
      "#...a....#",
      "#..bM.cc.#",
      "#...<P...#",
      "#........#",
      "##########",
  });
  board.frame();
  const BoardGrids& g = board.playState.grids;
  // The mouse stands at (4, 3), so the blocks at (3, 3) and (4, 2) touch it, while the one
  // starting at (6, 3) is two cells away.
  EXPECT_EQ(g.at(3, 3), HintCode::PushLeft);
  EXPECT_EQ(g.at(4, 2), HintCode::PushUp);
  EXPECT_EQ(g.at(6, 3), HintCode::None);  // not next to the mouse
  // Moving down into the left arm of (5,4) turns it counter-clockwise.
  EXPECT_EQ(g.at(4, 4), HintCode::DoorDown);
  const HintArrows& a = board.hintArrows;
  // The order of the entries is checked too: left, up, down, which matches going through the
  // columns from the left and each column from the top.
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.direction[0], ArrowDir::Left);
  EXPECT_EQ(a.x[0], 3 * 32);
  EXPECT_EQ(a.y[0], 3 * 32);
  EXPECT_EQ(a.direction[1], ArrowDir::Up);
  EXPECT_EQ(a.direction[2], ArrowDir::Down);
  EXPECT_EQ(a.x[2], 4 * 32);
  EXPECT_EQ(a.y[2], 4 * 32);
  // Push hints cover the whole block and the arrow sits at its midpoint.
  play({
      "##########",
      "#........#",
      "#...Mcc..#",
      "#....cc..#",
      "##########",
  });
  board.frame();
  for (int x = 5; x <= 6; ++x)
    for (int y = 2; y <= 3; ++y) EXPECT_EQ(board.playState.grids.at(x, y), HintCode::PushRight);
  // Four hinted cells share one arrow. Its position is the mean of the corner cells in pixels: (5
  // + 6) * 32 / 2 = 176 across and (2 + 3) * 32 / 2 = 80 down.
  ASSERT_EQ(board.hintArrows.count, 1);
  EXPECT_EQ(board.hintArrows.x[0], 5 * 32 + 16);
  EXPECT_EQ(board.hintArrows.y[0], 2 * 32 + 16);
  EXPECT_EQ(board.hintArrows.direction[0], ArrowDir::Right);
}

TEST_F(CellTest, NoHintsWhileTheMouseActsOrABlockMoves) {
  play({"#######", "#.Ma..#", "#######"});
  board.frame();
  EXPECT_EQ(board.playState.grids.at(3, 1), HintCode::PushRight);
  input.press(EngineKey::Right);
  board.frame();
  // The key is let go before the second frame, so the empty hints come from the push under way and
  // not from a held key.
  input.releaseAll();
  board.frame();
  for (int x = 0; x < 7; ++x) EXPECT_EQ(board.playState.grids.at(x, 1), HintCode::None);
  EXPECT_EQ(board.hintArrows.count, 0);
}

TEST(HintArrowsTest, AddCapDelayAndPictures) {
  HintArrows a;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(a.add(HintCode::PushDown, 1, 1, 3, 1));
  // The list holds eight arrows; a ninth is refused and leaves the count as it was.
  EXPECT_FALSE(a.add(HintCode::PushUp, 0, 0, 0, 0));
  EXPECT_EQ(a.count, 8);
  EXPECT_EQ(a.x[7], 64);
  EXPECT_EQ(a.direction[7], ArrowDir::Down);
  EXPECT_FLOAT_EQ(a.alpha[7], 1.0f);
  // Ten drawn frames of delay, then they show.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(a.advanceDelay());
  EXPECT_TRUE(a.advanceDelay());
  // Resetting starts the wait over: advanceDelay() had just returned true and must now return
  // false again.
  a.resetFrame();
  EXPECT_FALSE(a.advanceDelay());
  EXPECT_EQ(a.delay, 10);
  struct Case { ArrowDir d; int sx; };
  for (Case c : {Case{ArrowDir::Down, 0}, Case{ArrowDir::Up, 32}, Case{ArrowDir::Right, 64}, Case{ArrowDir::Left, 96}}) {
    HintArrows::Rect r = HintArrows::picture(c.d);
    EXPECT_EQ(r.x1, c.sx);
    EXPECT_EQ(r.y1, 96);
    EXPECT_EQ(r.x2, c.sx + 32);
    EXPECT_EQ(r.y2, 128);
  }
}

TEST_F(CellTest, EnteringALevelResetsThePlayState) {
  LevelRecord lv = levelFromMap({"######", "#Ma..#", "######"});
  lv.facing = 3;
  play(lv);
  ASSERT_TRUE(board.move(Direction::Right));
  // One step puts the push under way, so entering the level has to drop a running action as well
  // as restore the cells.
  board.logicStep();
  ASSERT_TRUE(board.busy());
  board.enterLevel();
  EXPECT_FALSE(board.busy());
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_EQ(board.mouse.x, 1);
  EXPECT_EQ(board.mouse.direction, 3);
  EXPECT_EQ(type(2, 1), CHEESE_SINGLE);
  EXPECT_EQ(board.undo.count, 0);
  EXPECT_EQ(board.undo.index, 49);
  EXPECT_FALSE(board.undo.modified);
  EXPECT_EQ(board.playState.movingBlock.previewLeft, -1);
  // With no loaded level the board keeps what it had.
  board.levelSet.records.clear();
  // The wall is a marker. Any reload or clearing of the cells would remove it, so finding it
  // afterwards shows that enterLevel() left the level alone.
  board.playState.level.cellType[2][1] = CELL_WALL;
  board.enterLevel();
  EXPECT_EQ(type(2, 1), CELL_WALL);
}

TEST(BoardTiles, FloorPatternObjectPitAndCheeseTiles) {
  EXPECT_EQ(floorTile(0), 2);
  EXPECT_EQ(floorTile(1), 0);
  EXPECT_EQ(floorTile(2), 1);
  EXPECT_EQ(floorTile(9), 0);
  // The pattern repeats every two cells each way: 7, plus 1 in odd columns, plus 2 in odd rows, so
  // (3, 5) gives 7 + 1 + 2 = 10.
  EXPECT_EQ(patternTile(0, 0), 7);
  EXPECT_EQ(patternTile(1, 0), 8);
  EXPECT_EQ(patternTile(0, 1), 9);
  EXPECT_EQ(patternTile(3, 5), 10);
  EXPECT_EQ(objectTile(5), 11);
  EXPECT_EQ(objectTile(21), 27);
  TileRect r = tileRect(13, TILES_PER_ROW);
  EXPECT_EQ(r.x1, 0);
  EXPECT_EQ(r.y1, 32);

  LevelRecord lv;
  lv.pit[3][0] = 1;        // row 0: counts as style 1 above
  lv.pit[4][2] = 1;
  lv.pit[4][3] = 1;        // below another pit
  lv.floorStyle[4][1] = 0;
  lv.pit[5][2] = 1;
  lv.floorStyle[5][1] = 1;
  lv.pit[6][2] = 1;
  lv.floorStyle[6][1] = 2;
  // A pit's picture depends on the cell above it: another pit gives 6, otherwise it is 3 plus the
  // floor tile of the style above, so style 0 gives 3 + 2 = 5.
  EXPECT_EQ(pitTile(lv, 3, 0), 3);
  EXPECT_EQ(pitTile(lv, 4, 3), 6);
  EXPECT_EQ(pitTile(lv, 4, 2), 5);
  EXPECT_EQ(pitTile(lv, 5, 2), 3);
  EXPECT_EQ(pitTile(lv, 6, 2), 4);

  lv.cellType[0][0] = CELL_WALL;
  lv.cellType[1][0] = CELL_PATTERN;
  lv.cellType[2][0] = 9;
  lv.floorStyle[3][0] = 2;
  EXPECT_EQ(floorLayerTile(lv, 0, 0), -1);
  EXPECT_EQ(floorLayerTile(lv, 1, 0), 8);
  EXPECT_EQ(floorLayerTile(lv, 2, 0), 15);
  // Cell (3, 0) is still a pit from above, yet the floor layer answers with the plain floor tile
  // of style 2.
  EXPECT_EQ(floorLayerTile(lv, 3, 0), 1);

  struct Case { int type, variant, tile; };
  // Each block size has its own run of tiles, with all pieces of one variant side by side. Type 51
  // is piece 2 of three in the run from 4: 4 + 3 * 2 + 2 = 12. Type 55 is piece 4 of nine in the
  // run from 28: 28 + 9 * 1 + 4 = 41. A type that is no cheese gives -1.
  const Case cases[] = {
      {45, 0, 0},  {45, 3, 3},  {49, 0, 4},  {51, 2, 12}, {46, 0, 16}, {48, 3, 27},
      {52, 0, 28}, {55, 1, 41}, {62, 3, 63}, {22, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(cheeseTile(c.type, c.variant), c.tile) << c.type << "/" << c.variant;
}
