// The level file: cell codes, record header, loading whole and broken files,
// and the level-set choices.
#include "BoardFixture.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Builds one record of 906 bytes: a header of 6, then 300 cells of 3 bytes each (code, variant,
// floor style). Start and exit are given as the file stores them, counted from 1.
std::vector<uint8_t> recordBytes(uint8_t sx, uint8_t sy, uint8_t facing, uint8_t ex, uint8_t ey, uint8_t style,
                                 uint8_t fillCode = 0) {
  std::vector<uint8_t> b = {sx, sy, facing, ex, ey, style};
  for (int i = 0; i < 300; ++i) {
    b.push_back(fillCode);
    b.push_back(0);
    b.push_back(0);
  }
  return b;
}

void setCell(std::vector<uint8_t>& rec, int x, int y, uint8_t code, uint8_t variant = 0, uint8_t style = 0) {
  // Cells lie row by row, 20 to a row, and x and y count from 0 here. Cell (4, 2) is number 44, so
  // its bytes begin at 6 + 44 * 3 = 138.
  size_t at = 6 + size_t(y * 20 + x) * 3;
  rec[at] = code;
  rec[at + 1] = variant;
  rec[at + 2] = style;
}

LevelRecord parseOne(const std::vector<uint8_t>& rec) {
  LevelRecord r;
  uint32_t pos = 0;
  // parse() is given no length, so the caller must hand it a full record. It moves the position on
  // by the bytes it used, which lets records be read one after another.
  r.parse(rec.data(), pos);
  EXPECT_EQ(pos, LEVEL_RECORD_BYTES);
  return r;
}

std::vector<uint8_t> fileOf(int count, const std::vector<std::vector<uint8_t>>& recs) {
  // The count byte is set apart from the records actually added, so that files with a wrong count
  // can be built.
  std::vector<uint8_t> f = {uint8_t(count)};
  for (const auto& r : recs) f.insert(f.end(), r.begin(), r.end());
  return f;
}

}  // namespace

TEST(LevelFile, EveryCellCodeDecodes) {
  struct Row { int code; int type; bool pit; };
  // These are the codes with a meaning of their own. Codes 91 to 103 follow a formula further
  // down, and the rest must decode to type 0 without a pit.
  const std::vector<Row> meaningful = {
      {1, 0, true},   {2, 2, false},  {3, 22, false}, {4, 1, false},  {5, 43, false}, {6, 41, false},
      {7, 44, false}, {8, 42, false}, {9, 45, false}, {10, 49, false}, {11, 50, false}, {12, 51, false},
      {13, 46, false}, {14, 47, false}, {15, 48, false}, {16, 52, false}, {17, 53, false}, {18, 54, false},
      {19, 58, false}, {20, 55, false}, {21, 59, false}, {22, 60, false}, {23, 61, false}, {24, 62, false},
      {25, 3, false}, {74, 4, false},  {75, 5, false},  {76, 6, false},  {77, 7, false},  {78, 8, false},
      {79, 63, false}, {80, 64, false},
  };
  // Every one of the 300 cells gets a code; codes 0..255 all occur.
  std::vector<uint8_t> rec = recordBytes(1, 1, 4, 0, 0, 0);
  // Variant and style run in cycles of 7 and 5, so swapped bytes would show up. The exit bytes are
  // 0, which keeps the exit from replacing one of the cells under test.
  for (int i = 0; i < 300; ++i) setCell(rec, i % 20, i / 20, uint8_t(i % 256), uint8_t(i % 7), uint8_t(i % 5));
  LevelRecord r = parseOne(rec);
  for (int i = 0; i < 300; ++i) {
    int code = i % 256, x = i % 20, y = i / 20;
    int type = 0;
    bool pit = false;
    for (const Row& m : meaningful)
      if (m.code == code) { type = m.type; pit = m.pit; }
    // This run maps straight onto the types 9 to 21, for example 91 - 82 = 9.
    if (code >= 91 && code <= 103) type = code - 82;
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(r.cellType[x][y], type);
    EXPECT_EQ(r.pit[x][y] != 0, pit);
    EXPECT_EQ(r.variant[x][y], i % 7);
    EXPECT_EQ(r.floorStyle[x][y], i % 5);
    // Every decoded cell encodes back to a code with the same meaning.
    int back = encodeCellCode(type, pit);
    // The code that comes back may be another number: 30 and 0 both decode to type 0 without a
    // pit. That is why the meanings are compared and not the codes.
    ASSERT_GE(back, 0);
    EXPECT_EQ(decodeCellCode(uint8_t(back)).type, type);
    EXPECT_EQ(decodeCellCode(uint8_t(back)).pit, pit);
  }
}

TEST(LevelFile, HeaderAndExitCell) {
  struct Case { const char* what; uint8_t ex, ey, codeAtExit; int exitType; bool exitPit; };
  const Case cases[] = {
      {"wall at the exit becomes the exit", 5, 3, 3, CELL_EXIT, false},
      {"a pit at the exit stays a pit", 5, 3, 1, CELL_EXIT, true},
      {"exit bytes 0 mark nothing", 0, 0, 3, CELL_WALL, false},
      {"exit beyond the board marks nothing", 21, 16, 3, CELL_WALL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> rec = recordBytes(3, 7, 2, c.ex, c.ey, 4);
    // The exit bytes 5 and 3 count from 1 and so point at cell (4, 2). In the two cases that mark
    // nothing, this cell must keep its wall.
    setCell(rec, 4, 2, c.codeAtExit, 9, 2);
    LevelRecord r = parseOne(rec);
    EXPECT_EQ(r.startX, 2);
    EXPECT_EQ(r.startY, 6);
    EXPECT_EQ(r.facing, 2);
    // The exit is kept as the raw bytes, still counted from 1, while the start has been lowered by
    // one. Code that uses both has to allow for the difference.
    EXPECT_EQ(r.exitX, c.ex);
    EXPECT_EQ(r.exitY, c.ey);
    EXPECT_EQ(r.exitStyle, 4);
    EXPECT_EQ(r.cellType[4][2], c.exitType);
    EXPECT_EQ(r.pit[4][2] != 0, c.exitPit);
    EXPECT_EQ(r.variant[4][2], 9);
    EXPECT_EQ(r.floorStyle[4][2], 2);
  }
  // Start bytes 0 give -1 and are kept as they are.
  LevelRecord r = parseOne(recordBytes(0, 0, 200, 1, 1, 0));
  // The start fields must be signed, since a start byte of 0 minus one is kept as -1 and not moved
  // onto the board.
  EXPECT_EQ(r.startX, -1);
  EXPECT_EQ(r.startY, -1);
  EXPECT_EQ(r.facing, 200);
  EXPECT_EQ(r.cellType[0][0], CELL_EXIT);
}

TEST(LevelFile, RowsAreStoredColumnMajorFromRowMajorBytes) {
  std::vector<uint8_t> rec = recordBytes(1, 1, 1, 0, 0, 0);
  setCell(rec, 19, 0, 3);
  setCell(rec, 0, 14, 9);
  setCell(rec, 7, 11, 4);
  LevelRecord r = parseOne(rec);
  EXPECT_EQ(r.typeAt(19, 0), CELL_WALL);
  EXPECT_EQ(r.typeAt(0, 14), CHEESE_SINGLE);
  EXPECT_EQ(r.typeAt(7, 11), CELL_DOOR_PIVOT);
  // 19 is a valid column but not a valid row, so swapped coordinates would be noticed here.
  EXPECT_EQ(r.typeAt(0, 19), CELL_OUTSIDE);
  EXPECT_EQ(r.typeAt(-1, 0), CELL_OUTSIDE);
  EXPECT_EQ(r.typeAt(20, 0), CELL_OUTSIDE);
  EXPECT_FALSE(r.isPit(-1, 3));
  EXPECT_TRUE(r.isCheese(0, 14));
  EXPECT_FALSE(r.isCheese(0, 15));
}

TEST(LevelFile, NewRecordIsAllZeroEvenOverDirtyMemory) {
  alignas(LevelRecord) unsigned char raw[sizeof(LevelRecord)];
  // The filled buffer makes a field that was left unset show up as 0xAB bytes; fresh memory might
  // happen to be zero and hide it.
  std::memset(raw, 0xAB, sizeof raw);
  LevelRecord* r = new (raw) LevelRecord();
  EXPECT_EQ(r->exitX, 0);
  EXPECT_EQ(r->exitY, 0);
  EXPECT_EQ(r->exitStyle, 0);
  EXPECT_EQ(r->startX, 0);
  EXPECT_EQ(r->startY, 0);
  EXPECT_EQ(r->facing, 0);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 15; ++y) {
      ASSERT_EQ(r->cellType[x][y], 0);
      ASSERT_EQ(r->pit[x][y], 0);
      ASSERT_EQ(r->variant[x][y], 0);
      ASSERT_EQ(r->floorStyle[x][y], 0);
    }
  // The object lives in the local buffer, so its destructor is called by hand and nothing is
  // deleted.
  r->~LevelRecord();
}

TEST(LevelFile, LoadKeepsOnlyCompleteRecords) {
  auto a = recordBytes(2, 2, 1, 3, 3, 0, 3);
  auto b = recordBytes(4, 4, 2, 5, 5, 1, 0);
  struct Case { const char* what; std::vector<uint8_t> bytes; bool ok; int records; };
  std::vector<uint8_t> truncated = fileOf(3, {a, b});
  // The third record gets 400 of its 906 bytes.
  truncated.insert(truncated.end(), a.begin(), a.begin() + 400);
  std::vector<uint8_t> countOnlyShort = fileOf(2, {});
  countOnlyShort.push_back(1);
  std::vector<uint8_t> trailing = fileOf(1, {a, b});
  // One byte short of two whole records: the second must not be read.
  std::vector<uint8_t> oneByteShort = fileOf(2, {a, b});
  oneByteShort.pop_back();
  // The number loaded is the smaller of the count byte and the whole records that fit. Two records
  // less one byte leave 1811 bytes after the count, and 1811 / 906 gives 1.
  const Case cases[] = {
      {"empty file", {}, false, 0},
      {"count 0", {0}, true, 0},
      {"exactly two", fileOf(2, {a, b}), true, 2},
      {"third record cut short", truncated, true, 2},
      {"last record one byte short", oneByteShort, true, 1},
      {"count promises records that are not there", countOnlyShort, true, 0},
      {"bytes after the last record", trailing, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelSet set;
    // Five old records are put in first, so the counts below also show that loading replaces them,
    // even when it fails.
    set.records.resize(5);
    // An exact-size heap copy: a read past its end is caught.
    std::vector<uint8_t> exact(c.bytes);
    bool ok = set.loadFromMemory(exact.empty() ? nullptr : exact.data(), exact.size());
    EXPECT_EQ(ok, c.ok);
    ASSERT_EQ(set.count(), c.records);
    if (c.records >= 1) {
      EXPECT_EQ(set.records[0].startX, 1);
      EXPECT_EQ(set.records[0].typeAt(10, 10), CELL_WALL);
    }
    if (c.records >= 2) {
      EXPECT_EQ(set.records[1].startX, 3);
    }
  }
}

TEST(LevelFile, LoadFromDiskThroughTheFileSource) {
  const char* path = "levels_test.dat";
  auto rec = recordBytes(2, 3, 1, 4, 5, 0, 3);
  auto bytes = fileOf(1, {rec});
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  StdioFileSource src;
  LevelSet set;
  set.current = 0;
  EXPECT_TRUE(set.load(path, src));
  ASSERT_EQ(set.count(), 1);
  EXPECT_EQ(set.records[0].typeAt(3, 4), CELL_EXIT);
  // A missing file fails and leaves no records.
  EXPECT_FALSE(set.load("no_such_levels.dat", src));
  EXPECT_EQ(set.count(), 0);
  // A zero-byte file is no level file.
  f = std::fopen(path, "wb");
  // Opening for writing and closing at once cuts the file to zero bytes.
  std::fclose(f);
  EXPECT_FALSE(set.load(path, src));
  std::remove(path);
}

TEST(LevelFile, SerializeRoundTrips) {
  LevelRecord r = levelFromMap({
      "####################",
      "#M..o.ab.P>..Ecc...#",
      "#....X.b.v...O.....#",
  });
  // Values other than 0 are set here because a byte dropped on the way out or in would go
  // unnoticed if it were 0 anyway.
  r.variant[6][1] = 2;
  r.floorStyle[3][2] = 1;
  r.exitStyle = 3;
  std::vector<uint8_t> bytes;
  r.serialize(bytes);
  ASSERT_EQ(bytes.size(), LEVEL_RECORD_BYTES);
  LevelRecord back = parseOne(bytes);
  EXPECT_EQ(back, r) << recordDiff(back, r);
}

TEST(LevelSet, SelectAndCopy) {
  LevelSet set;
  set.records.resize(3);
  set.select(2);
  EXPECT_EQ(set.current, 2);
  // The index 3 is one past the last record; like the negative one it is ignored and the earlier
  // choice stays.
  set.select(3);
  set.select(-1);
  EXPECT_EQ(set.current, 2);
  LevelRecord r;
  r.cellType[1][1] = CELL_WALL;
  LevelRecord before = r;
  r.copyFrom(nullptr);
  EXPECT_EQ(r, before);
}

namespace {
std::string marksWith(const std::vector<int>& solved) {
  // There are 100 marks whatever the number of records, so the marks of levels that are not loaded
  // read as unsolved.
  std::string m(100, 'U');
  for (int i : solved) m[size_t(i)] = 'S';
  return m;
}
std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}
}  // namespace

TEST(LevelSet, NextUnsolvedWrapsInsideItsSet) {
  struct Case { const char* what; int records; int current; std::vector<int> solved; bool found; int after; };
  std::vector<int> kidsBut19 = range(0, 18);
  std::vector<int> puzzleBut20 = range(21, 39);
  std::vector<int> allButShortHead = range(20, 24);
  // The search starts after the current level, stays within 0..19 or 20..39, and tries the current
  // level last. With 25 records and 20 to 24 solved, the marks from 25 on still say unsolved, but
  // nothing is found because those levels are not loaded.
  const Case cases[] = {
      {"next one", 40, 5, {}, true, 6},
      {"skips solved ones", 40, 5, {6, 7}, true, 8},
      {"wraps to the start of the set", 40, 18, {19}, true, 0},
      {"the only unsolved is the current one", 40, 19, kidsBut19, true, 19},
      {"all solved", 40, 19, range(0, 19), false, 19},
      {"puzzle set wraps inside 20..39", 40, 39, {}, true, 20},
      {"puzzle set skips solved", 40, 25, puzzleBut20, true, 20},
      // A short level file: unloaded indices are never chosen.
      {"short file, every loaded level solved", 25, 22, allButShortHead, false, 22},
      {"short file, unsolved one found past the gap", 25, 24, range(21, 24), true, 20},
      {"no levels at all", 0, 0, {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelSet set;
    set.records.resize(size_t(c.records));
    set.current = c.current;
    std::string marks = marksWith(c.solved);
    EXPECT_EQ(set.selectNextUnsolved(marks.data()), c.found);
    EXPECT_EQ(set.current, c.after);
  }
}

TEST(LevelSet, NextUnsolvedEndsForACurrentIndexOutsideBothSets) {
  LevelSet set;
  set.records.resize(60);
  set.current = 45;
  std::string marks = marksWith(range(20, 39));
  // The levels from 40 on are loaded and unsolved but belong to neither set. A search that stopped
  // only on coming back to its start would never meet 45 and would not end.
  EXPECT_FALSE(set.selectNextUnsolved(marks.data()));
  EXPECT_EQ(set.current, 45);
}

TEST(LevelSet, ClearSolvedTouchesOneHalf) {
  LevelSet set;
  set.records.resize(40);
  std::string marks = marksWith({0, 5, 19, 20, 33, 39});
  bool dirty = false;
  set.clearSolved(marks.data(), dirty, false);
  EXPECT_TRUE(dirty);
  EXPECT_EQ(marks, marksWith({0, 5, 19}));
  dirty = false;
  // With nothing left to clear in this half, the flag must stay false, so it reports a real change
  // and not just a call.
  set.clearSolved(marks.data(), dirty, false);
  EXPECT_FALSE(dirty);
  // The half is taken from the record count.
  set.records.resize(30);
  // With 30 records the halves meet at 15. The last argument now picks the first half, so 0 and 5
  // are cleared while 19 stays.
  set.clearSolved(marks.data(), dirty, true);
  EXPECT_TRUE(dirty);
  EXPECT_EQ(marks, marksWith({19}));
}
