// The level file, one level board in memory, and the set of loaded levels.
//
// "levels.dat": byte 0 = N, then N records of LEVEL_RECORD_BYTES bytes:
//   0 start column + 1, 1 start row + 1, 2 facing, 3 exit column + 1,
//   4 exit row + 1, 5 exit marker style, 6.. 15 rows x 20 cells x 3 bytes
//   (code, variant, floor style), row 0 first.
#pragma once

#include "BoardTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t LEVEL_RECORD_BYTES = 906;
constexpr int LEVEL_SET_SIZE = 20;   // kids 0..19, puzzles 20..39
constexpr int PROGRESS_MARKS = 100;  // solved marks 'S' / 'U' per level index

struct LevelRecord {
  int16_t exitX = 0;      // 1-based as stored
  int16_t exitY = 0;      // 1-based
  int16_t exitStyle = 0;
  int16_t startX = 0;     // 0-based
  int16_t startY = 0;
  int16_t facing = 0;     // 1 up, 2 down, 3 left, other right
  uint8_t pit[BOARD_COLUMNS][BOARD_ROWS];
  int32_t cellType[BOARD_COLUMNS][BOARD_ROWS];
  uint16_t variant[BOARD_COLUMNS][BOARD_ROWS];
  uint16_t floorStyle[BOARD_COLUMNS][BOARD_ROWS];

  LevelRecord();  // every field zero

  // Fills the record from LEVEL_RECORD_BYTES bytes at data + position and
  // advances position. The caller guarantees that many bytes are there.
  void parse(const uint8_t* data, uint32_t& position);
  // The inverse of parse for the parts it keeps (the exit cell is written as
  // the code its type maps back to). Used by tools and tests.
  void serialize(std::vector<uint8_t>& out) const;

  void copyFrom(const LevelRecord* source);

  int32_t typeAt(int x, int y) const { return onBoard(x, y) ? cellType[x][y] : CELL_OUTSIDE; }
  bool isPit(int x, int y) const { return onBoard(x, y) && pit[x][y] != 0; }
  bool isCheese(int x, int y) const { return onBoard(x, y) && isCheeseType(cellType[x][y]); }
  void setType(int x, int y, int32_t t) { if (onBoard(x, y)) cellType[x][y] = t; }

  struct Extent { int left, right, top, bottom; };
  // Bounding cells of the cheese block through (x, y) (a cheese cell).
  Extent findBlockExtent(int x, int y) const;

  // Same board: every grid and header field.
  bool operator==(const LevelRecord& o) const;
  bool operator!=(const LevelRecord& o) const { return !(*this == o); }
};

// File cell code -> cell type and pit flag.
struct CellCode { int32_t type; bool pit; };
CellCode decodeCellCode(uint8_t code);
// Cell type (and pit flag) -> a file code that decodes to it; -1 when none.
int encodeCellCode(int32_t type, bool pit);

// Where the file bytes come from (the game passes the resource manager).
class LevelFileSource {
 public:
  virtual ~LevelFileSource() = default;
  virtual bool loadAll(const char* path, std::vector<uint8_t>& bytes) = 0;
};
// Reads a plain file with the C runtime.
class StdioFileSource : public LevelFileSource {
 public:
  bool loadAll(const char* path, std::vector<uint8_t>& bytes) override;
};

struct LevelSet {
  int32_t current = 0;
  std::vector<LevelRecord> records;

  // Replaces the records with the file's. False (and no records) when the
  // file cannot be read or is empty; a file shorter than its count promises
  // keeps only its complete records.
  bool load(const char* path, LevelFileSource& source);
  bool loadFromMemory(const uint8_t* data, size_t size);

  int count() const { return int(records.size()); }
  bool isLoaded(int index) const { return index >= 0 && index < count(); }
  void select(int index) { if (isLoaded(index)) current = index; }
  // Moves current to the next unsolved loaded level of its 20-level set
  // (wrapping; the current level is the last candidate). marks: 100 bytes.
  bool selectNextUnsolved(const char* marks);
  // Marks every level of one half of the records unsolved; sets dirty when
  // a mark changed.
  void clearSolved(char* marks, bool& dirty, bool kids) const;
};
