// Progress and save.dat: garbage, short and long files, the dirty rules,
// the bytes written and the counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "file_helpers.h"

#include "Progress.h"

namespace {

using gametest::makeFolder;
using gametest::readAll;
using gametest::writeAll;

// Each call overwrites the same prog_in.dat, so the caller works on the returned record and not on
// the file.
Progress loaded(const std::string& bytes) {
  writeAll("prog_in.dat", bytes);
  Progress p;
  p.loadFrom("prog_in.dat");
  return p;
}

// Asks isSolved for each mark, so it also sees marks 40 to 99, which countSolvedKids and
// countSolvedPuzzles leave out.
int solvedCount(const Progress& p) {
  int n = 0;
  for (int i = 0; i < PROGRESS_MARKS; ++i) n += p.isSolved(i);
  return n;
}

}  // namespace

// In these cases a load ends clean only when the file holds at least 100 bytes and no 'S' among
// the first 100. A short file is dirty even with nothing solved, and a full one is dirty as soon
// as one mark is solved. The case with a leading zero byte passes its length, 4, because the
// string would otherwise end at that byte.
TEST(Progress, LoadingFiles) {
  struct Case {
    std::string bytes;
    int solved;
    bool dirty;
  } cases[] = {
      {std::string(100, 'U'), 0, false},
      {"SU", 1, true},
      {"", 0, true},
      {std::string(100, 'U') + std::string(20, 'S'), 0, false},  // beyond 100 ignored
      {std::string(100, 's'), 0, false},                         // lower case: not solved
      {std::string("\x00\xff\x53\n", 4) + std::string(96, 'x'), 1, true},
      {std::string(100, 'S'), 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Progress p = loaded(c.bytes);
    EXPECT_EQ(solvedCount(p), c.solved);
    EXPECT_EQ(p.dirty, c.dirty);
  }
  // A file left by an earlier run would hide the missing-file case, which must end like the empty
  // file: nothing solved, dirty.
  std::remove("prog_missing.dat");
  Progress none;
  none.loadFrom("prog_missing.dat");
  EXPECT_EQ(solvedCount(none), 0);
  EXPECT_TRUE(none.dirty);
}

TEST(Progress, RewritesAShortFileInFull) {
  Progress p = loaded("SU");
  EXPECT_TRUE(p.isSolved(0));
  ASSERT_TRUE(p.saveTo("prog_out.dat"));
  // Two bytes went in and 100 come out: the marks the file lacked are written as 'U'.
  EXPECT_EQ(readAll("prog_out.dat"), "S" + std::string(99, 'U'));
}

TEST(Progress, MarksAndCounts) {
  Progress p = loaded(std::string(100, 'U'));
  p.setSolved(0, true);
  p.setSolved(5, true);
  p.setSolved(25, true);
  EXPECT_TRUE(p.dirty);
  EXPECT_EQ(p.countSolvedKids(), 2);
  EXPECT_EQ(p.countSolvedPuzzles(), 1);

  Progress q = loaded(std::string(100, 'U'));
  q.setSolved(3, false);  // already unsolved: nothing changes
  // Indexes just outside 0 to 99 are ignored and must not set dirty either.
  q.setSolved(-1, true);
  q.setSolved(100, true);
  EXPECT_FALSE(q.dirty);
  EXPECT_EQ(solvedCount(q), 0);
}

// One mark at a time at the edges of the two sets: kids 0..19, puzzles
// 20..39; the marks of longer level files count in neither.
TEST(Progress, CountsStopAtTheSetBoundaries) {
  const struct { int index, kids, puzzles; } cases[] = {
      {0, 1, 0}, {19, 1, 0}, {20, 0, 1}, {39, 0, 1}, {40, 0, 0}, {99, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Progress p;
    p.setSolved(c.index, true);
    EXPECT_EQ(p.countSolvedKids(), c.kids);
    EXPECT_EQ(p.countSolvedPuzzles(), c.puzzles);
  }
}

TEST(Progress, AFailedWriteKeepsTheOldFile) {
  {
    // The inner scope closes the stream, so the old bytes are in the file before the save starts.
    std::ofstream f("prog_keep.dat", std::ios::binary | std::ios::trunc);
    f << "SSS";
  }
// A folder with the temporary file's name cannot be opened for writing, so the save fails before
// it touches prog_keep.dat.
makeFolder("prog_keep.dat.tmp");
  Progress p;
  EXPECT_FALSE(p.saveTo("prog_keep.dat"));
  EXPECT_EQ(readAll("prog_keep.dat"), "SSS");
}
