// A compact model of the board rules for searching: the cells that matter to
// walking, pushing and turning, and the mouse's cell. It takes every move as a
// whole (a push ends with the block landed or sunk, a turn with the door written
// back), which is all a solver needs; the frame-by-frame rules are checked
// against it by replaying solutions through the game's own board code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levels {

constexpr int kCols = 20;
constexpr int kRows = 15;
constexpr int kCells = kCols * kRows;
constexpr int kRecordSize = 906;

enum Dir : uint8_t { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

inline int dirX(int d) { return d == kLeft ? -1 : d == kRight ? 1 : 0; }
inline int dirY(int d) { return d == kUp ? -1 : d == kDown ? 1 : 0; }
inline bool onBoard(int x, int y) { return x >= 0 && x < kCols && y >= 0 && y < kRows; }
inline int cellIndex(int x, int y) { return y * kCols + x; }

// Cell types as the rules know them.
enum : uint8_t {
  kFloor = 0, kPivot = 1, kExit = 2, kArmUp = 41, kArmDown = 42, kArmLeft = 43,
  kArmRight = 44, kOutside = 63,
};
inline bool isArm(int t) { return t >= 41 && t <= 44; }
inline bool isCheese(int t) { return t >= 45 && t <= 62; }

// What one step of the mouse did.
enum class StepKind : uint8_t { kNone, kWalk, kPush, kTurn };

struct Board {
  uint8_t type[kCells] = {};
  uint8_t pit[kCells] = {};
  int mouseX = 0, mouseY = 0, facing = 4;
  int exitX = -1, exitY = -1;  // 0-based; -1 when the record marks no exit

  int typeAt(int x, int y) const { return onBoard(x, y) ? int(type[cellIndex(x, y)]) : int(kOutside); }
  void setType(int x, int y, int t) {
    if (onBoard(x, y)) type[cellIndex(x, y)] = uint8_t(t);
  }
  bool pitAt(int x, int y) const { return onBoard(x, y) && pit[cellIndex(x, y)] != 0; }
  bool walkable(int x, int y) const {
    int t = typeAt(x, y);
    return (t == kFloor || t == kExit) && !pitAt(x, y);
  }

  // One record of levels.dat (906 bytes), decoded by the file's cell table.
  static Board fromRecord(const uint8_t* record);

  // The mouse steps once in a direction by the move rules. On success the board
  // and the mouse are as they stand when everything the step set going has come
  // to rest: the pushed block landed (or sunk into its pits), the door turned.
  StepKind step(int dir);

  // Pieces of the block through (x, y): its bounding cells.
  void blockExtent(int x, int y, int& left, int& right, int& top, int& bottom) const;
  // Free lines (floor, pits allowed) beyond the block through (x, y).
  int slideRoom(int x, int y, int dir) const;
  bool canTurn(int px, int py, bool clockwise) const;
  // The door answer for walking from the mouse's cell into the arm at the target:
  // 0 blocked, 1 turn and walk one cell, 2 turn and walk two cells.
  int turnDoor(int dir, int* pivotX, int* pivotY, bool* clockwise) const;

  bool sameCells(const Board& other) const;
  std::string describe() const;  // the board as text, for failure messages
};

// Whole levels.dat contents; false when the data cannot hold its count of records.
bool readLevelFile(const std::vector<uint8_t>& data, std::vector<Board>& out);

}  // namespace levels
