// Builds boards from small text maps for the board tests.
//
//   .  floor          #  wall           o  pit (floor over a pit)
//   E  exit           M  mouse start    X  blocked floor    O  outside
//   P  door pivot     ^ v < >  door arms above / below / left / right of it
//   a..h  cheese blocks: the cells of one letter form one block
//   A..D  blocks a..d, over a pit
// Rows and columns the map leaves out are walls.
#pragma once

#include "Board.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

inline LevelRecord levelFromMap(const std::vector<std::string>& rows) {
  LevelRecord r;
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) r.cellType[x][y] = CELL_WALL;
  r.facing = 4;
  for (int y = 0; y < int(rows.size()) && y < BOARD_ROWS; ++y) {
    for (int x = 0; x < int(rows[size_t(y)].size()) && x < BOARD_COLUMNS; ++x) {
      char c = rows[size_t(y)][size_t(x)];
      int32_t t = CELL_FLOOR;
      switch (c) {
        case '.': break;
        case '#': t = CELL_WALL; break;
        case 'o': r.pit[x][y] = 1; break;
        case 'E': t = CELL_EXIT; r.exitX = int16_t(x + 1); r.exitY = int16_t(y + 1); break;
        case 'M': r.startX = int16_t(x); r.startY = int16_t(y); break;
        case 'X': t = CELL_BLOCKED; break;
        case 'O': t = CELL_OUTSIDE; break;
        case 'P': t = CELL_DOOR_PIVOT; break;
        case '^': t = CELL_DOOR_ARM_UP; break;
        case 'v': t = CELL_DOOR_ARM_DOWN; break;
        case '<': t = CELL_DOOR_ARM_LEFT; break;
        case '>': t = CELL_DOOR_ARM_RIGHT; break;
        default:
          if (c >= 'A' && c <= 'D') r.pit[x][y] = 1;
          break;
      }
      r.cellType[x][y] = t;
    }
  }
  // Blocks: each letter's bounding rectangle gets its piece types.
  for (char letter = 'a'; letter <= 'h'; ++letter) {
    int l = 99, rr = -1, t = 99, b = -1;
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
        char c = rows[size_t(y)][size_t(x)];
        if (c == letter || (letter <= 'd' && c == letter - 'a' + 'A')) {
          l = std::min(l, x); rr = std::max(rr, x); t = std::min(t, y); b = std::max(b, y);
        }
      }
    if (rr < 0) continue;
    for (int x = l; x <= rr; ++x)
      for (int y = t; y <= b; ++y) r.cellType[x][y] = pieceTypeFor(rr - l + 1, b - t + 1, x - l, y - t);
  }
  return r;
}

// A headless board playing one level built from a map.
struct BoardTest : ::testing::Test {
  HeadlessBoard hb;
  Board& board = hb.board;
  ScriptedInput& input = hb.input;
  RecordingSounds& sounds = hb.sounds;

  void play(const LevelRecord& level) {
    sounds = RecordingSounds();
    input.releaseAll();
    board.levelSet.records.assign(1, level);
    board.levelSet.current = 0;
    board.enterLevel();
  }
  void play(const std::vector<std::string>& rows) { play(levelFromMap(rows)); }

  const LevelRecord& level() const { return board.playState.level; }
  int type(int x, int y) const { return level().typeAt(x, y); }

  void frames(int n) { for (int i = 0; i < n; ++i) board.frame(); }
  // Holds a key for one frame, then releases it and runs until at rest.
  void tap(EngineKey k) {
    input.press(k);
    board.frame();
    input.release(k);
    settle();
  }
  void settle(int limit = 2000) {
    for (int i = 0; i < limit && !(board.idle() && !board.exitSpinning()); ++i) board.frame();
  }
  // A click (press then release) at a pixel position.
  void clickAt(int px, int py) {
    input.x = px; input.y = py;
    input.left = true;
    board.frame();
    input.left = false;
    board.frame();
  }
  void clickCell(int cx, int cy) { clickAt(cx * 32 + 16, cy * 32 + 16); }
};

// Readable differences of two records, for failure messages.
inline std::string recordDiff(const LevelRecord& a, const LevelRecord& b) {
  std::string out;
  auto note = [&](const char* what, int x, int y, long va, long vb) {
    if (out.size() < 2000)
      out += std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(va) +
             " vs " + std::to_string(vb) + "\n";
  };
  if (a.exitX != b.exitX || a.exitY != b.exitY) note("exit", a.exitX, a.exitY, b.exitX, b.exitY);
  if (a.startX != b.startX || a.startY != b.startY) note("start", a.startX, a.startY, b.startX, b.startY);
  if (a.facing != b.facing) note("facing", 0, 0, a.facing, b.facing);
  if (a.exitStyle != b.exitStyle) note("style", 0, 0, a.exitStyle, b.exitStyle);
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) {
      if (a.cellType[x][y] != b.cellType[x][y]) note("type", x, y, a.cellType[x][y], b.cellType[x][y]);
      if (a.pit[x][y] != b.pit[x][y]) note("pit", x, y, a.pit[x][y], b.pit[x][y]);
      if (a.variant[x][y] != b.variant[x][y]) note("variant", x, y, a.variant[x][y], b.variant[x][y]);
      if (a.floorStyle[x][y] != b.floorStyle[x][y]) note("floor", x, y, a.floorStyle[x][y], b.floorStyle[x][y]);
    }
  return out;
}
