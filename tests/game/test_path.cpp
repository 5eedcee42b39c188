// Path search and click-to-walk: the greedy search with its tie-break, the
// exit rule, the speed-up of long walks, and door-hint clicks.
#include "BoardFixture.h"

using PathTest = BoardTest;

namespace {

std::vector<std::string> room() {
  std::vector<std::string> m(15, std::string(20, '.'));
  for (int x = 0; x < 20; ++x) { m[0][size_t(x)] = '#'; m[14][size_t(x)] = '#'; }
  for (int y = 0; y < 15; ++y) { m[size_t(y)][0] = '#'; m[size_t(y)][19] = '#'; }
  return m;
}

std::string cells(const PathFinder& pf) {
  std::string s;
  for (const PathNode& n : pf.path) s += "(" + std::to_string(n.x) + "," + std::to_string(n.y) + ")";
  return s;
}

}  // namespace

TEST(PathSearch, EqualCostsExpandTheLaterNodeFirst) {
  // From (5,5) to (7,7) in open floor: right and down tie at cost 6; down
  // was added later and wins, and so on down the greedy line.
  LevelRecord lv = levelFromMap(room());
  BoardGrids g;
  g.floodReachable(lv, 5, 5);
  PathFinder pf;
  ASSERT_TRUE(pf.findPath(g.hint, 5, 5, 7, 7, lv, false));
  EXPECT_EQ(cells(pf), "(5,5)(5,6)(5,7)(6,7)(7,7)");
  EXPECT_EQ(pf.pathLength, 5);
  // Mirrored goal: up and left tie; left (added later) wins.
  ASSERT_TRUE(pf.findPath(g.hint, 5, 5, 3, 3, lv, false));
  EXPECT_EQ(cells(pf), "(5,5)(4,5)(3,5)(3,4)(3,3)");
  // The start itself: a one-node path.
  ASSERT_TRUE(pf.findPath(g.hint, 5, 5, 5, 5, lv, false));
  EXPECT_EQ(pf.pathLength, 1);
}

TEST(PathSearch, GreedyPathsFollowTheCostNotTheDistance) {
  // A wall pocket opening away from the goal: the greedy search walks into
  // it first and still returns a connected path round it.
  auto m = room();
  for (int y = 3; y <= 9; ++y) m[size_t(y)][8] = '#';
  for (int x = 4; x <= 8; ++x) m[9][size_t(x)] = '#';
  LevelRecord lv = levelFromMap(m);
  BoardGrids g;
  g.floodReachable(lv, 6, 6);
  PathFinder pf;
  ASSERT_TRUE(pf.findPath(g.hint, 6, 6, 12, 6, lv, false));
  ASSERT_GE(pf.pathLength, 2);
  for (int i = 1; i < pf.pathLength; ++i) {
    int d = std::abs(pf.path[size_t(i)].x - pf.path[size_t(i - 1)].x) +
            std::abs(pf.path[size_t(i)].y - pf.path[size_t(i - 1)].y);
    ASSERT_EQ(d, 1) << cells(pf);
    ASSERT_NE(lv.typeAt(pf.path[size_t(i)].x, pf.path[size_t(i)].y), CELL_WALL);
  }
  EXPECT_EQ(pf.path.back().x, 12);
  // Cells whose hint is not "reachable" are never entered.
  g.clear();
  EXPECT_FALSE(pf.findPath(g.hint, 6, 6, 12, 6, lv, false));
  EXPECT_EQ(pf.pathLength, 0);
}

TEST_F(PathTest, TheExitIsCrossedOnlyAsTheGoal) {
  // Only way to (5,1) is over the exit at (3,1).
  play({"#######", "#M.E..#", "#######"});
  board.frame();
  clickCell(5, 1);
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_EQ(board.mouse.x, 1);
  // With a way round, the walk avoids the exit.
  play({
      "#######",
      "#M.E..#",
      "#.....#",
      "#######",
  });
  board.frame();
  clickCell(5, 1);
  std::vector<std::pair<int, int>> visited;
  for (int i = 0; i < 400 && (board.mouse.hasAction() || visited.empty()); ++i) {
    board.frame();
    visited.push_back({board.mouse.x, board.mouse.y});
  }
  EXPECT_EQ(board.mouse.x, 5);
  EXPECT_EQ(board.mouse.y, 1);
  for (auto& v : visited) EXPECT_FALSE(v.first == 3 && v.second == 1);
  EXPECT_FALSE(board.exitSpinning());
  // A click on the exit walks onto it and ends the level.
  clickCell(3, 1);
  settle();
  EXPECT_TRUE(board.exitSpinEnded());
}

TEST_F(PathTest, LongWalksRunUpToTenLogicStepsPerFrame) {
  struct Case { int goalX; int steps; GameSound sound; };
  const Case cases[] = {{13, 10, SOUND_WALK}, {3, 3, SOUND_WALK}, {2, 2, SOUND_WALK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goalX);
    play({"#################", "#M..............#", "#################"});
    board.frame();
    clickCell(c.goalX, 1);  // the walk starts in the second frame of the click
    EXPECT_EQ(board.mouse.stepsPerFrame, c.steps);
    EXPECT_TRUE(sounds.playing[c.sound]);
    EXPECT_EQ(sounds.plays[SOUND_WALKSLOW], 0);
    int frames = 0;
    while (board.mouse.hasAction() && frames < 1000) {
      board.frame();
      ++frames;
    }
    EXPECT_EQ(board.mouse.x, c.goalX);
    // (cells x 16 logic steps) spread over frames of stepsPerFrame steps.
    int total = (c.goalX - 1) * 16;
    EXPECT_NEAR(frames + 1, (total + c.steps - 1) / c.steps, 2);
    EXPECT_EQ(board.mouse.stepsPerFrame, 1);
  }
}

TEST_F(PathTest, ClicksWhileMovingAndOnTheMouseCellDoNothing) {
  play({"########", "#M.....#", "########"});
  board.frame();
  clickCell(1, 1);
  EXPECT_FALSE(board.mouse.hasAction());
  EXPECT_FALSE(board.mouse.walkTo(board, 1, 1));
  clickCell(6, 1);
  ASSERT_TRUE(board.mouse.hasAction());
  EXPECT_FALSE(board.mouse.walkTo(board, 3, 1));
  settle();
  EXPECT_EQ(board.mouse.x, 6);
}

TEST_F(PathTest, DoorHintClickTurnsTheDoor) {
  play({
      "#######",
      "#.....#",
      "#.M^..#",
      "#..P..#",
      "#.....#",
      "#######",
  });
  board.frame();
  ASSERT_EQ(board.playState.grids.at(3, 2), HintCode::DoorRight);
  clickCell(3, 2);
  settle();
  EXPECT_EQ(board.mouse.x, 3);
  EXPECT_EQ(type(4, 3), CELL_DOOR_ARM_RIGHT);
}

TEST_F(PathTest, StaleDoorHintClickKeepsTheQueuedMove) {
  // The hints of a logic step are computed before the mouse decides; a
  // click in the same frame as a key press must not drop the key's walk.
  play({
      "#######",
      "#.....#",
      "#.M^..#",
      "#..P..#",
      "#.....#",
      "#######",
  });
  board.frame();
  input.press(EngineKey::Left);
  input.x = 3 * 32 + 16;
  input.y = 2 * 32 + 16;
  input.left = true;
  board.frame();
  input.releaseAll();
  ASSERT_EQ(board.playState.grids.at(3, 2), HintCode::DoorRight);  // stale
  settle();
  EXPECT_EQ(board.mouse.x, 1);
  EXPECT_EQ(type(3, 2), CELL_DOOR_ARM_UP);
  EXPECT_EQ(board.undo.count, 0);
}
