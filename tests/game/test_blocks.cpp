// Cheese blocks and pits: extents, pushes of every block form, the line the
// push needs, variants that travel, landing, and partial and full sinking.
#include "BoardFixture.h"

using BlockTest = BoardTest;

namespace {

std::vector<std::string> openWith(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> m(15, std::string(20, '.'));
  for (int x = 0; x < 20; ++x) { m[0][size_t(x)] = '#'; m[14][size_t(x)] = '#'; }
  for (int y = 0; y < 15; ++y) { m[size_t(y)][0] = '#'; m[size_t(y)][19] = '#'; }
  for (const auto& r : rows)
    for (size_t i = 0; i < r.second.size(); ++i)
      if (r.second[i] != ' ') m[size_t(r.first)][i] = r.second[i];
  return m;
}

struct Rect { int l, r, t, b; };

void expectBlockAt(const LevelRecord& lv, Rect e) {
  int w = e.r - e.l + 1, h = e.b - e.t + 1;
  for (int x = e.l; x <= e.r; ++x)
    for (int y = e.t; y <= e.b; ++y) {
      ASSERT_EQ(lv.typeAt(x, y), pieceTypeFor(w, h, x - e.l, y - e.t)) << x << "," << y;
      LevelRecord::Extent got = lv.findBlockExtent(x, y);
      EXPECT_EQ(got.left, e.l);
      EXPECT_EQ(got.right, e.r);
      EXPECT_EQ(got.top, e.t);
      EXPECT_EQ(got.bottom, e.b);
    }
}

}  // namespace

TEST(BlockPieces, PieceTypesByPlace) {
  EXPECT_EQ(pieceTypeFor(1, 1, 0, 0), 45);
  const int column[3] = {46, 47, 48};
  for (int j = 0; j < 3; ++j) EXPECT_EQ(pieceTypeFor(1, 4, 0, j == 2 ? 3 : j), column[j]);
  const int row[3] = {49, 50, 51};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pieceTypeFor(5, 1, i == 2 ? 4 : i, 0), row[i]);
  const int big[3][3] = {{52, 53, 54}, {58, 55, 59}, {60, 61, 62}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pieceTypeFor(4, 3, i == 2 ? 3 : i, j), big[j][i]) << i << j;
  // 2x2: only corners.
  EXPECT_EQ(pieceTypeFor(2, 2, 1, 0), 54);
  EXPECT_EQ(pieceTypeFor(2, 2, 0, 1), 60);
}

TEST(BlockPieces, ExtentFromEveryCellOfEveryForm) {
  LevelRecord lv = levelFromMap(openWith({
      {2, "  a  bbbb  c"},
      {3, "           c   dd"},
      {4, "  eee      c   dd"},
      {5, "  eee"},
      {6, "  eee"},
  }));
  expectBlockAt(lv, {2, 2, 2, 2});
  expectBlockAt(lv, {5, 8, 2, 2});
  expectBlockAt(lv, {11, 11, 2, 4});
  expectBlockAt(lv, {15, 16, 3, 4});
  expectBlockAt(lv, {2, 4, 4, 6});
  // Scans stop at the border without looking at the border cell.
  LevelRecord edge;
  edge.cellType[0][0] = CHEESE_ROW_MIDDLE;
  LevelRecord::Extent e = edge.findBlockExtent(0, 0);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 0);
}

TEST_F(BlockTest, PushesOfEveryFormMoveTheBlockOneCell) {
  struct Case { const char* what; std::vector<std::pair<int, std::string>> map; Direction dir; Rect after; };
  const Case cases[] = {
      {"1x1 right", {{5, "   Ma"}}, Direction::Right, {5, 5, 5, 5}},
      {"1x1 left", {{5, "   aM"}}, Direction::Left, {2, 2, 5, 5}},
      {"1x3 column up", {{3, "   a"}, {4, "   a"}, {5, "   a"}, {6, "   M"}}, Direction::Up, {3, 3, 2, 4}},
      {"1x3 column right", {{3, "  Ma"}, {4, "   a"}, {5, "   a"}}, Direction::Right, {4, 4, 3, 5}},
      {"3x1 row down", {{4, "   M"}, {5, "  aaa"}}, Direction::Down, {2, 4, 6, 6}},
      {"3x1 row left", {{5, "  aaaM"}}, Direction::Left, {1, 3, 5, 5}},
      {"2x2 right", {{5, "  Maa"}, {6, "   aa"}}, Direction::Right, {4, 5, 5, 6}},
      {"3x3 up", {{3, "  aaa"}, {4, "  aaa"}, {5, "  aaa"}, {6, "   M"}}, Direction::Up, {2, 4, 2, 4}},
      {"3x2 down", {{3, "    M"}, {4, "   aaa"}, {5, "   aaa"}}, Direction::Down, {3, 5, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play(openWith(c.map));
    int mx = board.mouse.x, my = board.mouse.y;
    ASSERT_TRUE(board.move(c.dir));
    EXPECT_EQ(sounds.plays[SOUND_PUSH], 1);
    sounds.finishAll();
    sounds.plays[SOUND_PUSH] = 0;
    // Lifted off the board while it moves.
    const MovingBlock& mb = board.playState.movingBlock;
    for (int x = mb.left; x <= mb.right; ++x)
      for (int y = mb.top; y <= mb.bottom; ++y) EXPECT_EQ(type(x, y), CELL_FLOOR);
    EXPECT_EQ(board.runUntilIdle(), 16);
    expectBlockAt(level(), c.after);
    EXPECT_EQ(board.mouse.x, mx + dirDx(c.dir));
    EXPECT_EQ(board.mouse.y, my + dirDy(c.dir));
  }
}

TEST_F(BlockTest, PushNeedsTheWholeLineBeyondToBeFloor) {
  // A 2x2 block pushed right needs both cells of column 5.
  struct Case { const char* what; char top, bottom; bool moves; };
  const Case cases[] = {
      {"floor", '.', '.', true},
      {"pits", 'o', 'o', true},
      {"a wall in one cell", '.', '#', false},
      {"an obstacle", 'X', '.', false},
      {"the exit", '.', 'E', false},
      {"another block", 'b', '.', false},
      {"a door arm", '.', '^', false},
      {"a pivot", 'P', '.', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string top = "  Maa", bottom = "   aa";
    top += c.top;
    bottom += c.bottom;
    play(openWith({{5, top}, {6, bottom}}));
    EXPECT_EQ(board.move(Direction::Right), c.moves);
    EXPECT_EQ(sounds.plays[SOUND_PUSH], c.moves ? 1 : 0);
    EXPECT_EQ(board.undo.count, c.moves ? 1 : 0);
  }
  // The board's edge is no free line either.
  play({"#######", "#Ma", "#######"});
  EXPECT_FALSE(board.move(Direction::Right));
}

TEST_F(BlockTest, VariantsTravelWithTheBlock) {
  play(openWith({{5, "  Maa"}, {6, "   aa"}}));
  LevelRecord& lv = board.playState.level;
  lv.variant[3][5] = 1;
  lv.variant[4][5] = 2;
  lv.variant[3][6] = 3;
  lv.variant[4][6] = 0;
  lv.variant[5][5] = 7;  // the floor the block moves onto
  ASSERT_TRUE(board.move(Direction::Right));
  board.runUntilIdle();
  EXPECT_EQ(lv.variant[4][5], 1);
  EXPECT_EQ(lv.variant[5][5], 2);
  EXPECT_EQ(lv.variant[4][6], 3);
  EXPECT_EQ(lv.variant[5][6], 0);
  EXPECT_EQ(lv.variant[3][5], 1);  // the cell left keeps its old value
  // Pushed on down, the look stays with it.
  RulesState s = board.capture();
  s.mouseX = 4;
  s.mouseY = 4;
  board.restore(s);
  ASSERT_TRUE(board.move(Direction::Down));
  board.runUntilIdle();
  EXPECT_EQ(lv.variant[4][6], 1);
  EXPECT_EQ(lv.variant[5][6], 2);
  EXPECT_EQ(lv.variant[4][7], 3);
  EXPECT_EQ(lv.variant[5][7], 0);
  expectBlockAt(lv, {4, 5, 6, 7});
}

TEST_F(BlockTest, BlockWhollyOverPitsSinksAndFillsThem) {
  play(openWith({{5, "  Mao"}}));
  ASSERT_TRUE(board.move(Direction::Right));
  for (int i = 0; i < 15; ++i) board.logicStep();
  const MovingBlock& mb = board.playState.movingBlock;
  EXPECT_TRUE(mb.pushing());
  board.logicStep();  // lands over the pit
  EXPECT_TRUE(mb.sinking());
  EXPECT_EQ(sounds.plays[SOUND_SINK], 1);
  EXPECT_EQ(board.mouse.x, 3);
  EXPECT_TRUE(board.busy());
  int steps = 0;
  float lastAlpha = mb.alpha;
  while (mb.sinking() && steps < 50) {
    board.logicStep();
    ++steps;
    if (mb.sinking()) {
      EXPECT_LT(mb.alpha, lastAlpha);
      lastAlpha = mb.alpha;
    }
  }
  EXPECT_EQ(steps, 14);
  EXPECT_EQ(type(4, 5), CELL_FLOOR);
  EXPECT_FALSE(level().isPit(4, 5));
  // The filled pit is floor to walk on.
  ASSERT_TRUE(board.move(Direction::Right));
  board.runUntilIdle();
  EXPECT_EQ(board.mouse.x, 4);
}

TEST_F(BlockTest, PartlyOverPitsLandsAndTheMouseNeverStepsOnAPit) {
  // A 2x1 block pushed right onto one pit and one floor cell lands normally.
  play(openWith({{5, "  Maao."}}));
  ASSERT_TRUE(board.move(Direction::Right));
  EXPECT_EQ(board.runUntilIdle(), 16);
  expectBlockAt(level(), {4, 5, 5, 5});
  EXPECT_TRUE(level().isPit(5, 5));
  EXPECT_EQ(board.playState.movingBlock.direction, BlockMotion::None);
  // A 2x2 block lands wholly over four pits and sinks.
  play(openWith({{5, "  Maaoo"}, {6, "   aaoo"}}));
  ASSERT_TRUE(board.move(Direction::Right));
  board.runUntilIdle();
  ASSERT_TRUE(board.move(Direction::Right));
  board.runUntilIdle();
  for (int x = 5; x <= 6; ++x)
    for (int y = 5; y <= 6; ++y) {
      EXPECT_EQ(type(x, y), CELL_FLOOR);
      EXPECT_FALSE(level().isPit(x, y));
    }
  // A block whose cell next to the mouse is over a pit: no hint, no push.
  play(openWith({{5, "  MA.."}}));
  board.frame();
  EXPECT_EQ(board.playState.grids.at(3, 5), HintCode::None);
  EXPECT_EQ(board.playState.pushReach(Direction::Right, 3, 5), 0);
  EXPECT_FALSE(board.move(Direction::Right));
  EXPECT_EQ(board.playState.slideRoom(3, 5, Direction::Right), 15);
}

TEST(BlockReach, PushReachStopsBeforeThePitsTheMouseWouldEnter) {
  struct Case { const char* row; int reach; };
  const Case cases[] = {
      {" a....#", 4},
      {" a..o.#", 3},  // slide room 4, but the mouse would step onto (4,1) for the 4th push
      {" ao...#", 1},
      {" A....#", 0},  // the block's own cell over a pit
      {" a#", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    PlayState ps;
    ps.level = levelFromMap({"#######", c.row});
    // Shift: the row above is walls; the case row is row 1.
    EXPECT_EQ(ps.pushReach(Direction::Right, 1, 1), c.reach);
  }
}
