// Every shipped level's shortest solution, played as key presses through the
// game's own board rules, frame by frame, until the exit spin has ended; after
// every key press the board must be what the solver's model expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Board.h"
#include "level_solver.h"
#include "test_paths.h"

namespace {

// An unopenable file gives the same empty vector as an empty one; SetUp turns either into a
// failure that names the path.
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

// Solver directions and engine keys are separate enums. Whatever is not up, down or left becomes
// Right, so kRight has no case of its own.
EngineKey arrow(uint8_t dir) {
  switch (dir) {
    case levels::kUp: return EngineKey::Up;
    case levels::kDown: return EngineKey::Down;
    case levels::kLeft: return EngineKey::Left;
    default: return EngineKey::Right;
  }
}

// Differences between the rules' board and the model's, as text ("" when none).
std::string differences(const RulesState& real, const levels::Board& model) {
  std::string out;
  char buf[96];
  for (int y = 0; y < levels::kRows; ++y) {
    for (int x = 0; x < levels::kCols; ++x) {
      // The rules' arrays are indexed column first, [x][y], while the model is asked through
      // typeAt and pitAt.
      int rt = real.level.cellType[x][y], mt = model.typeAt(x, y);
      bool rp = real.level.pit[x][y] != 0, mp = model.pitAt(x, y);
      if (rt != mt || rp != mp) {
        std::snprintf(buf, sizeof buf, "cell (%d,%d): rules type %d pit %d, model type %d pit %d\n", x,
                      y, rt, int(rp), mt, int(mp));
        out += buf;
      }
    }
  }
  if (real.mouseX != model.mouseX || real.mouseY != model.mouseY) {
    std::snprintf(buf, sizeof buf, "mouse: rules (%d,%d), model (%d,%d)\n", real.mouseX, real.mouseY,
                  model.mouseX, model.mouseY);
    out += buf;
  }
  return out;
}

class ShippedLevelsReplay : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can index boards_ without
  // checking that the load worked.
  void SetUp() override {
    data_ = readFile(testpaths::native(TOBREL_LEVELS_DAT).c_str());
    ASSERT_FALSE(data_.empty()) << "cannot read " << TOBREL_LEVELS_DAT;
    ASSERT_TRUE(levels::readLevelFile(data_, boards_));
  }
  std::vector<uint8_t> data_;
  std::vector<levels::Board> boards_;
};

// The game's own reader sees the same boards the compiler meant, and writes
// each record back byte for byte.
TEST_F(ShippedLevelsReplay, GameParserReadsWhatTheCompilerWrote) {
  LevelSet set;
  ASSERT_TRUE(set.loadFromMemory(data_.data(), data_.size()));
  ASSERT_EQ(set.count(), 40);
  for (int i = 0; i < set.count(); ++i) {
    const LevelRecord& r = set.records[i];
    const levels::Board& b = boards_[i];
    EXPECT_EQ(r.startX, b.mouseX) << i;
    EXPECT_EQ(r.startY, b.mouseY) << i;
    // The record stores the exit one higher than the model on both axes, but the start unshifted:
    // an exit in model column 5 is stored as 6.
    EXPECT_EQ(r.exitX - 1, b.exitX) << i;
    EXPECT_EQ(r.exitY - 1, b.exitY) << i;
    // Only the fields that differences() reads are filled in, so this compares the parsed record
    // without starting a game.
    RulesState s;
    s.level.copyFrom(&r);
    s.mouseX = r.startX;
    s.mouseY = r.startY;
    EXPECT_EQ(differences(s, b), "") << "level " << i;
    std::vector<uint8_t> out;
    r.serialize(out);
    ASSERT_EQ(out.size(), size_t(levels::kRecordSize));
    // One count byte precedes the records, so record 2 begins at 1 + 2 * kRecordSize. The size
    // check above keeps the comparison within this one record.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data_.begin() + 1 + i * levels::kRecordSize))
        << "level " << i << " does not round-trip";
  }
}

TEST_F(ShippedLevelsReplay, ShortestSolutionsPlayThroughTheRules) {
  for (size_t i = 0; i < boards_.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    levels::Solution sol = levels::solve(boards_[i]);
    ASSERT_TRUE(sol.solved);

    // A new board for each level, so no key, animation or dialog flag carries over from the level
    // before.
    HeadlessBoard hb;
    Board& board = hb.board;
    ASSERT_TRUE(board.levelSet.loadFromMemory(data_.data(), data_.size()));
    board.levelSet.select(int(i));
    board.enterLevel();
    levels::Board model = boards_[i];
    ASSERT_EQ(differences(board.capture(), model), "");

    int frames = 0;
    for (size_t k = 0; k < sol.keys.size(); ++k) {
      // The model finishes the whole move in one call, while the rules need many frames; the two
      // are comparable only once the board has come to rest.
      levels::StepKind kind = model.step(sol.keys[k]);
      ASSERT_NE(kind, levels::StepKind::kNone) << "key " << k;
      // Hold the arrow until the mouse sets off, let go, and wait for rest.
      EngineKey key = arrow(sol.keys[k]);
      hb.input.press(key);
      int wait = 0;
      while (board.idle() && wait < 5) {
        board.frame();
        ++wait;
      }
      // Released as soon as the move begins, so that a held arrow cannot start a second one the
      // model has not made.
      hb.input.release(key);
      ASSERT_FALSE(board.idle()) << "key " << k << " did not start a move";
      bool last = k + 1 == sol.keys.size();
      int steps = 0;
      // The last key leads into the exit spin instead of back to idle, so either state ends the
      // wait. Reaching 200 frames counts as a hang.
      while (!board.idle() && !board.exitSpinning() && steps < 200) {
        board.frame();
        ++steps;
      }
      frames += wait + steps;
      ASSERT_LT(steps, 200) << "key " << k << " never came to rest";
      // The spin must begin on the final key and on no earlier one.
      EXPECT_EQ(board.exitSpinning(), last) << "key " << k;
      ASSERT_EQ(differences(board.capture(), model), "") << "after key " << k << " of " << sol.keys.size();
    }
    int spin = 0;
    while (!board.exitSpinEnded() && spin < 200) {
      board.frame();
      ++spin;
    }
    EXPECT_TRUE(board.exitSpinEnded()) << "the exit spin did not end";
    // Counted from the frame after the one in which the spin was first seen, as that one already
    // belongs to steps.
    EXPECT_EQ(spin, 67);
    EXPECT_TRUE(hb.hooks.solvedDialog);
    // Goes into the test report only; nothing is checked against it.
    RecordProperty("frames_level_" + std::to_string(i), frames + spin);
  }
}

}  // namespace
