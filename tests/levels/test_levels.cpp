// The shipped levels and the solver that proves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "level_solver.h"
#include "test_paths.h"

using namespace levels;

namespace {

std::vector<uint8_t> readFile(const char* path) {
  std::vector<uint8_t> data;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return data;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}

const int kBigPieces[3][3] = {{52, 53, 54}, {58, 55, 59}, {60, 61, 62}};

// A board from a small picture: rows of . _ @ * # + ^ v < > and cheese letters
// (each letter one rectangle); cells not drawn are outside.
Board fixture(const std::vector<std::string>& rows) {
  Board b;
  for (int i = 0; i < kCells; ++i) b.type[i] = kOutside;
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[y].size()); ++x) {
      char c = rows[y][x];
      uint8_t t = kOutside;
      switch (c) {
        case '.': t = kFloor; break;
        case '_': t = kFloor; b.pit[cellIndex(x, y)] = 1; break;
        case '@': t = kFloor; b.mouseX = x; b.mouseY = y; break;
        case '*': t = kExit; b.exitX = x; b.exitY = y; break;
        case '#': t = 22; break;
        case '+': t = kPivot; break;
        case '^': t = kArmUp; break;
        case 'v': t = kArmDown; break;
        case '<': t = kArmLeft; break;
        case '>': t = kArmRight; break;
        default: break;
      }
      b.type[cellIndex(x, y)] = t;
    }
  }
  // cheese letters: bounding box of each letter, pieces by place
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    int l = kCols, r = -1, t = kRows, bo = -1;
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[y].size()); ++x)
        if (rows[y][x] == letter) {
          l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), bo = std::max(bo, y);
        }
    if (r < 0) continue;
    int w = r - l + 1, h = bo - t + 1;
    for (int y = t; y <= bo; ++y) {
      for (int x = l; x <= r; ++x) {
        int px = x == l ? 0 : x == r ? 2 : 1, py = y == t ? 0 : y == bo ? 2 : 1;
        int type;
        if (w == 1 && h == 1) type = 45;
        else if (w == 1) type = 46 + py;
        else if (h == 1) type = 49 + px;
        else type = kBigPieces[py][px];
        b.type[cellIndex(x, y)] = uint8_t(type);
      }
    }
  }
  return b;
}

std::string picture(const Board& b, int rows, int cols) {
  std::string all = b.describe(), s;
  for (int y = 0; y < rows; ++y) s += all.substr(y * (kCols + 1), cols) + "\n";
  return s;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (auto& r : rows) s += r + "\n";
  return s;
}

}  // namespace

// ---------------------------------------------------------------- the model

TEST(LevelModel, PushesNeedAWholeFreeLineBeyondTheBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    int dir;
    StepKind expect;
    std::vector<std::string> after;  // what the describe() picture shows
  };
  const std::vector<Case> cases = {
      {"single block onto floor", {"@A.."}, kRight, StepKind::kPush, {".@C."}},
      {"against a wall", {"@A#"}, kRight, StepKind::kNone, {"@C#"}},
      {"onto the exit", {"@A*"}, kRight, StepKind::kNone, {"@C*"}},
      {"against another block", {"@AB."}, kRight, StepKind::kNone, {"@CC."}},
      {"off the board", {"..................@A"}, kRight, StepKind::kNone,
       {"..................@C"}},
      {"2x2 both cells free", {"....", "@AA.", ".AA."}, kRight, StepKind::kPush,
       {"....", ".@CC", "..CC"}},
      {"2x2 one cell blocked", {"....", "@AA.", ".AA#"}, kRight, StepKind::kNone,
       {"....", "@CC.", ".CC#"}},
      {"a single block into a pit sinks", {"@A_."}, kRight, StepKind::kPush, {".@.."}},
      {"a long block partly over pits lands", {"@AA__."}, kRight, StepKind::kPush, {".@Cc_."}},
      {"a row block pushed onto a row of pits sinks", {".@..", ".AA.", ".__."}, kDown,
       StepKind::kPush, {"....", ".@..", "...."}},
      {"the mouse never steps onto a pit", {"..", "@_", ".."}, kRight, StepKind::kNone,
       {"..", "@_", ".."}},
      {"a column pushed up", {"..", "A.", "A.", "@."}, kUp, StepKind::kPush,
       {"C.", "C.", "@.", ".."}},
  };
  for (const Case& c : cases) {
    Board b = fixture(c.board);
    EXPECT_EQ(b.step(c.dir), c.expect) << c.name;
    EXPECT_EQ(picture(b, int(c.after.size()), int(c.after[0].size())), joined(c.after)) << c.name;
  }
}

TEST(LevelModel, SunkBlockFillsItsPitsForWalking) {
  Board b = fixture({"@AA__.*"});
  EXPECT_EQ(b.step(kRight), StepKind::kPush);  // lands half over the pits
  EXPECT_EQ(b.typeAt(2, 0), 49);
  EXPECT_EQ(b.typeAt(3, 0), 51);
  EXPECT_EQ(b.step(kRight), StepKind::kPush);  // wholly over them: sinks
  for (int x = 3; x <= 4; ++x) {
    EXPECT_FALSE(b.pitAt(x, 0));
    EXPECT_EQ(b.typeAt(x, 0), kFloor);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.step(kRight), StepKind::kWalk);
  EXPECT_EQ(b.mouseX, 6);
  // The block over one pit cannot be pushed on from the pit's side: the mouse
  // would have to step onto the pit.
  Board half = fixture({"@AA__.", "......"});
  half.step(kRight);
  half.mouseX = 4;
  half.mouseY = 1;
  half.setType(4, 0, kFloor);
  EXPECT_EQ(half.step(kUp), StepKind::kNone);
}

TEST(LevelModel, DoorTurns) {
  // Two arms up and down; walking right into the upper arm from its left turns
  // the door clockwise into left and right arms and the mouse takes one step.
  Board b = fixture({".^.", "@+.", ".v."});
  b.mouseX = 0;
  b.mouseY = 0;
  EXPECT_EQ(b.step(kRight), StepKind::kTurn);
  EXPECT_EQ(picture(b, 3, 3), ".@.\n<+>\n...\n");

  // Four arms: always a double step, since the far arm swings into the way.
  Board four = fixture({"@^..", "<+>.", ".v..", "...."});
  EXPECT_EQ(four.step(kRight), StepKind::kTurn);
  EXPECT_EQ(four.mouseX, 2);
  EXPECT_EQ(picture(four, 3, 3), ".^@\n<+>\n.v.\n");

  // The double step is refused when it would end on a pit.
  Board pit = fixture({"@^_", "<+>", ".v."});
  EXPECT_EQ(pit.step(kRight), StepKind::kNone);

  // Walking along an arm's length does not turn it.
  Board along = fixture({".^.", ".+.", ".v.", ".@."});
  EXPECT_EQ(along.step(kUp), StepKind::kNone);

  // A corner cell holding cheese, a wall or the exit blocks the sweep; a pit does not.
  for (char corner : {'A', '#', '*'}) {
    std::string top = std::string(".^") + corner;
    Board blocked = fixture({top, "@+.", "..."});
    blocked.mouseY = 0;
    EXPECT_EQ(blocked.step(kRight), StepKind::kNone) << corner;
  }
  Board overPit = fixture({"@^_", ".+.", "..."});
  EXPECT_EQ(overPit.step(kRight), StepKind::kTurn);
  EXPECT_EQ(overPit.typeAt(2, 1), kArmRight);

  // A single arm turned four times the same way comes back to where it was.
  Board spin = fixture({"...", ".+.", ".v.", "..."});
  const int round[4][3] = {{0, 2, kRight}, {2, 2, kUp}, {2, 0, kLeft}, {0, 0, kDown}};
  const int armAfter[4][3] = {{2, 1, kArmRight}, {1, 0, kArmUp}, {0, 1, kArmLeft}, {1, 2, kArmDown}};
  for (int i = 0; i < 4; ++i) {
    spin.mouseX = round[i][0];
    spin.mouseY = round[i][1];
    ASSERT_EQ(spin.step(round[i][2]), StepKind::kTurn) << i << "\n" << picture(spin, 4, 3);
    int arms = 0;
    for (int c = 0; c < kCells; ++c) arms += isArm(spin.type[c]);
    EXPECT_EQ(arms, 1);
    EXPECT_EQ(spin.typeAt(armAfter[i][0], armAfter[i][1]), armAfter[i][2]) << i;
  }
}

// ---------------------------------------------------------------- the solver

TEST(LevelSolver, FindsTheShortestSolutionOnSmallBoards) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    bool solvable;
    int moves, pushes, turns;
  };
  const std::vector<Case> cases = {
      {"walk only", {"@..*"}, true, 3, 0, 0},
      {"the block must clear the junction", {"#####", "@.A..", "###*#"}, true, 4, 2, 0},
      {"block into the pit", {"@A_.*"}, true, 4, 1, 0},
      {"the only push jams the way", {"@A.*"}, false, 0, 0, 0},
      {"through a door", {"#+.", "@v.", "#.*"}, true, 3, 0, 1},
      {"a push that would jam the exit is avoided", {"@A..*", ".###.", "....."}, true, 8, 0, 0},
  };
  for (const Case& c : cases) {
    Solution s = solve(fixture(c.board));
    EXPECT_EQ(s.solved, c.solvable) << c.name;
    EXPECT_FALSE(s.gaveUp) << c.name;
    if (!c.solvable) continue;
    EXPECT_EQ(s.moves, c.moves) << c.name;
    EXPECT_EQ(s.pushes, c.pushes) << c.name;
    EXPECT_EQ(s.turns, c.turns) << c.name;
    // the keys, played on the model, end on the exit
    Board b = fixture(c.board);
    for (uint8_t k : s.keys) ASSERT_NE(b.step(k), StepKind::kNone) << c.name;
    EXPECT_EQ(b.typeAt(b.mouseX, b.mouseY), kExit) << c.name;
  }
}

TEST(LevelSolver, FindsTheWrongMoveThatLosesALevel) {
  // Pushing the cheese down into the pocket loses it for the pit.
  Board trap = fixture({"#...#", "@.A_*", "##.##"});
  Solution s = solve(trap);
  ASSERT_TRUE(s.solved);
  EXPECT_EQ(s.moves, 4);
  EXPECT_EQ(firstTrap(trap, s), 0);
  std::vector<Board> next = pushesAndTurns(trap);
  EXPECT_EQ(next.size(), 2u);  // right into the pit, down into the pocket
  // Here every push can be put right again.
  Board safe = fixture({"#####", "@.A..", "###*#"});
  EXPECT_EQ(firstTrap(safe, solve(safe)), -1);
}

TEST(LevelSolver, StopsAtItsStateLimit) {
  Solution s = solve(fixture({"@A_.*"}), 1);
  EXPECT_FALSE(s.solved);
  EXPECT_TRUE(s.gaveUp);
}

// ---------------------------------------------------------------- the shipped levels

class ShippedLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = readFile(testpaths::native(TOBREL_LEVELS_DAT).c_str());
    ASSERT_FALSE(data_.empty()) << "cannot read " << TOBREL_LEVELS_DAT;
    ASSERT_TRUE(readLevelFile(data_, boards_));
  }
  std::vector<uint8_t> data_;
  std::vector<Board> boards_;
};

TEST_F(ShippedLevels, FileHoldsFortyWholeRecords) {
  EXPECT_EQ(data_[0], 40);
  EXPECT_EQ(data_.size(), 36241u);
  EXPECT_EQ(boards_.size(), 40u);
}

TEST_F(ShippedLevels, EveryLevelIsSolvableAndTheSetsRamp) {
  std::vector<Solution> sols;
  std::set<std::string> keys;
  for (size_t i = 0; i < boards_.size(); ++i) {
    const Board& b = boards_[i];
    EXPECT_EQ(b.typeAt(b.mouseX, b.mouseY), kFloor) << "level " << i << " starts off the floor";
    EXPECT_FALSE(b.pitAt(b.mouseX, b.mouseY)) << "level " << i;
    Solution s = solve(b);
    EXPECT_TRUE(s.solved) << "level " << i << (s.gaveUp ? " (gave up)" : " is unsolvable");
    std::string k(s.keys.begin(), s.keys.end());
    EXPECT_TRUE(keys.insert(k).second) << "level " << i << " has the same solution as another";
    sols.push_back(s);
  }
  ASSERT_EQ(sols.size(), 40u);
  int kidsMax = 0;
  for (int i = 0; i < 20; ++i) {
    EXPECT_GE(sols[i].moves, 3) << "K-" << i + 1;
    EXPECT_LE(sols[i].moves, 60) << "K-" << i + 1;
    kidsMax = std::max(kidsMax, sols[i].moves);
  }
  // The first kids levels are only walks; doors, blocks and pits come after.
  EXPECT_EQ(sols[0].pushes + sols[0].turns, 0);
  for (int i = 20; i < 40; ++i) {
    EXPECT_GT(sols[i].moves, kidsMax) << "P-" << i - 19;
    EXPECT_GE(sols[i].pushes + sols[i].turns, 6) << "P-" << i - 19;
  }
}

// "A wrong move can make the level unsolvable": somewhere along the shortest
// solution of every puzzle there is a push or turn that loses the level.
TEST_F(ShippedLevels, EveryPuzzleHasAWrongMoveThatLosesIt) {
  for (size_t i = 20; i < boards_.size(); ++i) {
    Solution s = solve(boards_[i]);
    ASSERT_TRUE(s.solved) << i;
    // A losing move shows within a small search; positions whose search runs
    // longer than that are not counted either way.
    EXPECT_GE(firstTrap(boards_[i], s, 20000), 0) << "P-" << i - 19 << " cannot be lost";
  }
}

// The level label (top left), the undo button (bottom left) and the in-game
// menu button (bottom right) are drawn over the board: nothing to play there.
TEST_F(ShippedLevels, ScreenCornersStayOutOfPlay) {
  const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 13}, {1, 13}, {0, 14}, {1, 14},
                          {18, 13}, {19, 13}, {18, 14}, {19, 14}};
  for (size_t i = 0; i < boards_.size(); ++i) {
    for (auto& c : cells) {
      int t = boards_[i].typeAt(c[0], c[1]);
      EXPECT_TRUE(t == 22 || t == kOutside || t == 64 || t == 4) << "level " << i << " cell (" << c[0] << ","
                                                                  << c[1] << ") has type " << t;
    }
  }
}

TEST_F(ShippedLevels, NoTwoBoardsAlike) {
  for (size_t i = 0; i < boards_.size(); ++i)
    for (size_t j = i + 1; j < boards_.size(); ++j)
      EXPECT_FALSE(boards_[i].sameCells(boards_[j])) << i << " and " << j;
}
