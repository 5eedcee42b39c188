// Small file helpers shared by the game's portable tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LevelRecord.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

namespace gametest {

inline void makeFolder(const std::string& path) {
#ifdef _WIN32
  _mkdir(path.c_str());
#else
  mkdir(path.c_str(), 0755);
#endif
}

inline std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A level file of one open room: floor of style 0 everywhere, the mouse at
// (3, 7) facing right, the exit at the given cell.
inline std::string openRoomLevelFile(int exitColumn, int exitRow) {
  LevelRecord l;
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) l.cellType[x][y] = CELL_FLOOR;
  l.startX = 3;
  l.startY = 7;
  l.facing = 4;
  l.exitX = int16_t(exitColumn + 1);  // stored 1-based
  l.exitY = int16_t(exitRow + 1);
  l.cellType[exitColumn][exitRow] = CELL_EXIT;
  std::vector<uint8_t> out{1};
  l.serialize(out);
  return std::string(out.begin(), out.end());
}

}  // namespace gametest
