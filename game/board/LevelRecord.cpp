/*
 * Turns the bytes of a level file into boards and back, and tracks which loaded level is selected
 * and which are solved. LevelSet::load gets the bytes from a LevelFileSource and passes them to
 * loadFromMemory, where the records parse themselves one after another from a shared, advancing
 * position. decodeCellCode and encodeCellCode hold the same mapping in opposite directions, so a
 * change to one needs the matching change in the other.
 */
#include "LevelRecord.h"

#include <cstdio>
#include <cstring>

// A pit is floor type plus a flag, and code 1 alone sets that flag. Codes with no case or range
// here, such as 0 or 26, become plain floor, so no byte value makes decoding fail.
CellCode decodeCellCode(uint8_t code) {
  switch (code) {
    case 1: return {CELL_FLOOR, true};
    case 2: return {CELL_EXIT, false};
    case 3: return {CELL_WALL, false};
    case 4: return {CELL_DOOR_PIVOT, false};
    case 5: return {CELL_DOOR_ARM_LEFT, false};
    case 6: return {CELL_DOOR_ARM_UP, false};
    case 7: return {CELL_DOOR_ARM_RIGHT, false};
    case 8: return {CELL_DOOR_ARM_DOWN, false};
    case 9: return {CHEESE_SINGLE, false};
    case 10: return {CHEESE_ROW_LEFT, false};
    case 11: return {CHEESE_ROW_MIDDLE, false};
    case 12: return {CHEESE_ROW_RIGHT, false};
    case 13: return {CHEESE_COLUMN_TOP, false};
    case 14: return {CHEESE_COLUMN_MIDDLE, false};
    case 15: return {CHEESE_COLUMN_BOTTOM, false};
    case 16: return {CHEESE_TOP_LEFT, false};
    case 17: return {CHEESE_TOP, false};
    case 18: return {CHEESE_TOP_RIGHT, false};
    case 19: return {CHEESE_LEFT, false};
    case 20: return {CHEESE_INSIDE, false};
    case 21: return {CHEESE_RIGHT, false};
    case 22: return {CHEESE_BOTTOM_LEFT, false};
    case 23: return {CHEESE_BOTTOM, false};
    case 24: return {CHEESE_BOTTOM_RIGHT, false};
    case 25: return {CELL_BLOCKED, false};
    case 74: return {CELL_PATTERN, false};
    case 79: return {CELL_OUTSIDE, false};
    case 80: return {CELL_BIG_WALL, false};
    default: break;
  }
  if (code >= 75 && code <= 78) return {int32_t(code) - 70, false};  // objects 5..8
  if (code >= 91 && code <= 103) return {int32_t(code) - 82, false};  // objects 9..21
  return {CELL_FLOOR, false};
}

int encodeCellCode(int32_t type, bool pit) {
  // The pit flag has a code only together with floor; a pit under another type cannot be
  // expressed.
  if (pit) return type == CELL_FLOOR ? 1 : -1;
  if (type >= 5 && type <= 8) return type + 70;
  if (type >= 9 && type <= 21) return type + 82;
  switch (type) {
    case CELL_FLOOR: return 0;
    case CELL_EXIT: return 2;
    case CELL_WALL: return 3;
    case CELL_DOOR_PIVOT: return 4;
    case CELL_DOOR_ARM_LEFT: return 5;
    case CELL_DOOR_ARM_UP: return 6;
    case CELL_DOOR_ARM_RIGHT: return 7;
    case CELL_DOOR_ARM_DOWN: return 8;
    case CHEESE_SINGLE: return 9;
    case CHEESE_ROW_LEFT: return 10;
    case CHEESE_ROW_MIDDLE: return 11;
    case CHEESE_ROW_RIGHT: return 12;
    case CHEESE_COLUMN_TOP: return 13;
    case CHEESE_COLUMN_MIDDLE: return 14;
    case CHEESE_COLUMN_BOTTOM: return 15;
    case CHEESE_TOP_LEFT: return 16;
    case CHEESE_TOP: return 17;
    case CHEESE_TOP_RIGHT: return 18;
    case CHEESE_LEFT: return 19;
    case CHEESE_INSIDE: return 20;
    case CHEESE_RIGHT: return 21;
    case CHEESE_BOTTOM_LEFT: return 22;
    case CHEESE_BOTTOM: return 23;
    case CHEESE_BOTTOM_RIGHT: return 24;
    case CELL_BLOCKED: return 25;
    case CELL_PATTERN: return 74;
    case CELL_OUTSIDE: return 79;
    case CELL_BIG_WALL: return 80;
    default: return -1;
  }
}

LevelRecord::LevelRecord() {
  std::memset(pit, 0, sizeof pit);
  std::memset(cellType, 0, sizeof cellType);
  std::memset(variant, 0, sizeof variant);
  std::memset(floorStyle, 0, sizeof floorStyle);
}

void LevelRecord::parse(const uint8_t* data, uint32_t& position) {
  const uint8_t* p = data + position;
  // A stored 0 becomes -1 here, while exitX and exitY below stay 1-based.
  startX = int16_t(p[0]) - 1;
  startY = int16_t(p[1]) - 1;
  facing = p[2];
  exitX = p[3];
  exitY = p[4];
  exitStyle = p[5];
  const uint8_t* cell = p + 6;
  // The file runs row by row, so x is the inner loop although the arrays are indexed [x][y].
  // Header and cells together take 6 + 15 * 20 * 3 = 906 bytes.
  for (int y = 0; y < BOARD_ROWS; ++y) {
    for (int x = 0; x < BOARD_COLUMNS; ++x, cell += 3) {
      CellCode c = decodeCellCode(cell[0]);
      cellType[x][y] = c.type;
      pit[x][y] = c.pit ? 1 : 0;
      variant[x][y] = cell[1];
      floorStyle[x][y] = cell[2];
    }
  }
  // The exit cell is always of type exit, whatever its code said.
  if (exitX >= 1 && exitX <= BOARD_COLUMNS && exitY >= 1 && exitY <= BOARD_ROWS)
    cellType[exitX - 1][exitY - 1] = CELL_EXIT;
  position += LEVEL_RECORD_BYTES;
}

void LevelRecord::serialize(std::vector<uint8_t>& out) const {
  out.push_back(uint8_t(startX + 1));
  out.push_back(uint8_t(startY + 1));
  out.push_back(uint8_t(facing));
  out.push_back(uint8_t(exitX));
  out.push_back(uint8_t(exitY));
  out.push_back(uint8_t(exitStyle));
  for (int y = 0; y < BOARD_ROWS; ++y) {
    for (int x = 0; x < BOARD_COLUMNS; ++x) {
      int code;
      // A pit on the exit cell is written as 1, because parse restores the exit type from the
      // header position but can take the pit flag only from the code.
      if (x == exitX - 1 && y == exitY - 1) code = pit[x][y] ? 1 : 2;
      else code = encodeCellCode(cellType[x][y], pit[x][y] != 0);
      // A type without a code goes out as 0 and so reads back as floor. Variant and floor style
      // keep only their low 8 bits.
      out.push_back(uint8_t(code < 0 ? 0 : code));
      out.push_back(uint8_t(variant[x][y]));
      out.push_back(uint8_t(floorStyle[x][y]));
    }
  }
}

void LevelRecord::copyFrom(const LevelRecord* source) {
  if (source && source != this) *this = *source;
}

// Walks outward from (x, y), along row y for left and right and along column x for top and bottom,
// until a piece type that forms that edge or the board's border stops it. The start cell is tested
// first, so type 45, which is in all four lists, gives a 1 by 1 extent. Only types are read, so
// the pieces must still be on the board.
LevelRecord::Extent LevelRecord::findBlockExtent(int x, int y) const {
  auto leftEdge = [](int t) {
    return t == 45 || t == 46 || t == 47 || t == 48 || t == 49 || t == 52 || t == 58 || t == 60;
  };
  auto rightEdge = [](int t) {
    return t == 45 || t == 46 || t == 47 || t == 48 || t == 51 || t == 54 || t == 59 || t == 62;
  };
  auto topEdge = [](int t) {
    return t == 45 || t == 46 || t == 49 || t == 50 || t == 51 || t == 52 || t == 53 || t == 54;
  };
  auto bottomEdge = [](int t) {
    return t == 45 || t == 48 || t == 49 || t == 50 || t == 51 || t == 60 || t == 61 || t == 62;
  };
  Extent e{x, x, y, y};
  while (e.left > 0 && !leftEdge(typeAt(e.left, y))) --e.left;
  while (e.right < BOARD_COLUMNS - 1 && !rightEdge(typeAt(e.right, y))) ++e.right;
  while (e.top > 0 && !topEdge(typeAt(x, e.top))) --e.top;
  while (e.bottom < BOARD_ROWS - 1 && !bottomEdge(typeAt(x, e.bottom))) ++e.bottom;
  return e;
}

bool LevelRecord::operator==(const LevelRecord& o) const {
  return exitX == o.exitX && exitY == o.exitY && exitStyle == o.exitStyle && startX == o.startX &&
         startY == o.startY && facing == o.facing && std::memcmp(pit, o.pit, sizeof pit) == 0 &&
         std::memcmp(cellType, o.cellType, sizeof cellType) == 0 &&
         std::memcmp(variant, o.variant, sizeof variant) == 0 &&
         std::memcmp(floorStyle, o.floorStyle, sizeof floorStyle) == 0;
}

bool StdioFileSource::loadAll(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart. After an
  // error, bytes still holds what was read before it.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool LevelSet::load(const char* path, LevelFileSource& source) {
  // Cleared before reading, so a failed load leaves an empty set and not the previous one.
  records.clear();
  std::vector<uint8_t> bytes;
  if (!source.loadAll(path, bytes)) return false;
  return loadFromMemory(bytes.data(), bytes.size());
}

bool LevelSet::loadFromMemory(const uint8_t* data, size_t size) {
  records.clear();
  // Not even the count byte: nothing that could be a level file.
  if (!data || size == 0) return false;
  size_t promised = data[0];
  // The count byte belongs to no record: 2819 bytes give 2818 / 906 = 3 complete records, even if
  // the byte promises 40. Taking the smaller number keeps parse inside the data.
  size_t complete = (size - 1) / LEVEL_RECORD_BYTES;
  size_t n = promised < complete ? promised : complete;
  records.resize(n);
  uint32_t position = 1;
  for (size_t k = 0; k < n; ++k) records[k].parse(data, position);
  return true;
}

bool LevelSet::selectNextUnsolved(const char* marks) {
  // The search stays within one set: after 19 it wraps to 0, after 39 to 20.
  int base = current >= LEVEL_SET_SIZE ? LEVEL_SET_SIZE : 0;
  int i = current;
  // At most one full round of the set: the current level is the last candidate.
  for (int tries = 0; tries < LEVEL_SET_SIZE; ++tries) {
    ++i;
    if (i >= base + LEVEL_SET_SIZE) i = base;
    bool solved = i < PROGRESS_MARKS && marks[i] == 'S';
    if (!solved && isLoaded(i)) {
      current = i;
      return true;
    }
    if (i == current) return false;
  }
  return false;
}

void LevelSet::clearSolved(char* marks, bool& dirty, bool kids) const {
  // The halves follow the number of loaded records: 40 records give 0..19 for kids and 20..39
  // otherwise.
  int half = count() / 2;
  int first = kids ? 0 : half;
  bool changed = false;
  for (int i = first; i < first + half; ++i) {
    if (i <= PROGRESS_MARKS - 1 && marks[i] == 'S') {
      marks[i] = 'U';
      changed = true;
    }
  }
  if (changed) dirty = true;
}
