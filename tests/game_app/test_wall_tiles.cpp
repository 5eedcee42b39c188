// Wall pictures chosen from the neighbours: walls, outside and big walls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WallTiles.h"

namespace {

// A board from rows of characters: '#' wall, 'o' outside, 'B' big wall,
// anything else floor. Rows start at row 0, columns at column 0.
LevelRecord board(const std::vector<std::string>& rows) {
  LevelRecord l;
  for (int y = 0; y < BOARD_ROWS; ++y)
    for (int x = 0; x < BOARD_COLUMNS; ++x) {
      char c = y < int(rows.size()) && x < int(rows[y].size()) ? rows[y][x] : '.';
      l.cellType[x][y] = c == '#' ? CELL_WALL : c == 'o' ? CELL_OUTSIDE : c == 'B' ? CELL_BIG_WALL : CELL_FLOOR;
    }
  return l;
}

}  // namespace

TEST(WallTiles, WallsJoinTheirNeighbours) {
  struct Case {
    std::vector<std::string> rows;
    int tile;
  } cases[] = {
      {{".....", ".....", "..#..", ".....", "....."}, 44},
      {{".....", ".....", "..##.", ".....", "....."}, 40},   // E
      {{".....", ".....", ".##..", ".....", "....."}, 41},   // W
      {{".....", "..#..", "..#..", ".....", "....."}, 43},   // N
      {{".....", "..#..", "..#..", "..#..", "....."}, 45},   // N+S
      {{".....", ".....", "..##.", "..##.", "....."}, 32},   // S+E with SE
      {{".....", ".....", "..##.", "..#..", "....."}, 33},   // S+E without SE
      {{".....", ".###.", ".###.", ".###.", "....."}, 0},    // all eight
      {{".....", "..##.", ".###.", ".###.", "....."}, 1},    // all but NW
      {{".....", "..#..", ".###.", "..#..", "....."}, 15},   // plus, no diagonals
      {{".....", "..##.", "..##.", "..##.", "....."}, 16},   // N, S, E with NE and SE
  };
  for (const Case& c : cases) {
    LevelRecord l = board(c.rows);
    EXPECT_EQ(wallTile(l, 2, 2), c.tile) << c.rows[1] << "|" << c.rows[2] << "|" << c.rows[3];
  }
}

TEST(WallTiles, OutsideAndBigWalls) {
  // Twelve counted neighbours all solid: tile 45, for both kinds.
  std::vector<std::string> solid(5, "ooooo");
  LevelRecord l = board(solid);
  EXPECT_EQ(bigWallTile(l, 2, 1), 45);
  l.cellType[2][1] = CELL_BIG_WALL;
  EXPECT_EQ(bigWallTile(l, 2, 1), 45);

  // A lone outside cell among floor: 5; a lone big wall: 37 with its top cut.
  LevelRecord lone = board({".....", ".....", "..o..", ".....", "....."});
  EXPECT_EQ(bigWallTile(lone, 2, 2), 5);
  lone.cellType[2][2] = CELL_BIG_WALL;
  EXPECT_EQ(bigWallTile(lone, 2, 2), 37);
  EXPECT_EQ(bigWallCut(37).top, 7);
  EXPECT_EQ(bigWallCut(37).bottom, 0);
  EXPECT_EQ(bigWallCut(10).bottom, 8);
  EXPECT_EQ(bigWallCut(45).top + bigWallCut(45).bottom, 0);

  // The board's edge counts as solid: the top-left corner cell of an
  // all-outside board sees solid everywhere.
  LevelRecord all = board(std::vector<std::string>(15, std::string(20, 'o')));
  EXPECT_EQ(bigWallTile(all, 0, 0), 45);
  EXPECT_EQ(bigWallTile(all, 19, 14), 45);

  // A row of outside along the top above floor: W and E, N off the board, no S.
  LevelRecord top = board({"ooooo", ".....", "....."});
  EXPECT_EQ(bigWallTile(top, 2, 0), 10);
  // A big wall standing on floor under outside: W, E and N, no S -> 34.
  LevelRecord face = board({"ooooo", "BBBBB", "....."});
  EXPECT_EQ(bigWallTile(face, 2, 1), 34);
}

namespace {

// A wall at (2, 2) whose named neighbours ("N", "SE", ...) are walls too.
LevelRecord wallWith(const std::string& names) {
  LevelRecord l = board({});
  l.cellType[2][2] = CELL_WALL;
  const struct { const char* name; int dx, dy; } around[] = {
      {"NW", -1, -1}, {"NE", 1, -1}, {"SW", -1, 1}, {"SE", 1, 1},
      {"N", 0, -1},   {"S", 0, 1},   {"W", -1, 0},  {"E", 1, 0},
  };
  std::string rest = " " + names + " ";
  for (const auto& a : around) {
    const std::string word = std::string(" ") + a.name + " ";
    if (rest.find(word) != std::string::npos) l.cellType[2 + a.dx][2 + a.dy] = CELL_WALL;
  }
  return l;
}

// The 3 x 4 cells around (2, 2): rows N (y 1), the cell's own (y 2), S (y 3)
// and S2 (y 4), columns x 1 to 3; every other cell is floor.
LevelRecord around(const std::vector<std::string>& rows) {
  std::vector<std::string> full(5, ".....");
  for (std::size_t r = 0; r < rows.size(); ++r) full[r + 1] = "." + rows[r] + ".";
  return board(full);
}

}  // namespace

// Every leaf of the wall rule, the tile written out.
TEST(WallTiles, EveryLeafOfTheWallRule) {
  const struct { const char* walls; int tile; } cases[] = {
      {"", 44}, {"NW NE SW SE", 44},  // diagonals alone do not count
      {"E", 40}, {"W", 41}, {"S", 42}, {"N", 43},
      {"N S", 45}, {"W E", 46},
      {"S E SE", 32}, {"S E", 33}, {"S W SW", 34}, {"S W", 35},
      {"N W NW", 36}, {"N W", 37}, {"N E NE", 38}, {"N E", 39},
      {"N S E NE SE", 16}, {"N S E SE", 17}, {"N S E NE", 18}, {"N S E", 19},
      {"S W E SW SE", 20}, {"S W E SW", 21}, {"S W E SE", 22}, {"S W E", 23},
      {"N S W NW SW", 24}, {"N S W NW", 25}, {"N S W SW", 26}, {"N S W", 27},
      {"N W E NW NE", 28}, {"N W E NE", 29}, {"N W E NW", 30}, {"N W E", 31},
      // All four orthogonal walls: by the diagonals left open.
      {"N S W E NW NE SW SE", 0},
      {"N S W E NE SW SE", 1},  // NW open
      {"N S W E NW SW SE", 2},  // NE open
      {"N S W E NW NE SW", 3},  // only SE open
      {"N S W E NW NE SE", 4},  // only SW open
      {"N S W E SW SE", 5},     // NW and NE open
      {"N S W E NW SW", 6},     // NE and SE open
      {"N S W E NW NE", 7},     // SW and SE open
      {"N S W E NE SE", 8},     // NW and SW open
      {"N S W E NE SW", 9},     // NW and SE open
      {"N S W E NW SE", 10},    // NE and SW open
      {"N S W E SW", 11},       // all but SW open
      {"N S W E NW", 12},       // all but NW open
      {"N S W E NE", 13},       // all but NE open
      {"N S W E SE", 14},       // all but SE open
      {"N S W E", 15},
  };
  for (const auto& c : cases) EXPECT_EQ(wallTile(wallWith(c.walls), 2, 2), c.tile) << "walls: " << c.walls;
}

// Every leaf of the outside and big-wall rules. 'o' outside, 'B' big wall,
// '#' wall, '.' floor; the middle of the second row is the cell drawn.
TEST(WallTiles, EveryLeafOfTheBigWallRule) {
  const struct { std::vector<std::string> rows; int tile; } cases[] = {
      // Outside, W and E.
      {{"...", "ooo", "...", "..."}, 5},
      {{"...", "ooo", ".o.", "ooo"}, 43},
      {{"...", "ooo", ".o.", ".oo"}, 46},
      {{"...", "ooo", ".B.", "oo."}, 43},
      {{"...", "ooo", ".o.", "oo."}, 47},
      {{"...", "ooo", ".o.", ".o."}, 14},
      {{"...", "ooo", ".B.", "..."}, 43},
      {{"...", "ooo", ".o.", "..."}, 1},
      {{".o.", "ooo", "...", "..."}, 10},
      {{"ooo", "ooo", "ooo", ".o."}, 45},
      {{"ooo", "ooo", "oo.", ".o."}, 49},
      {{"ooo", "ooo", ".oo", ".o."}, 48},
      {{".oo", "ooo", "ooo", ".o."}, 55},
      {{"oo.", "ooo", "ooo", ".o."}, 56},
      {{".o.", "ooo", "ooo", ".o."}, 60},
      {{"ooo", "ooo", ".B.", "..."}, 45},
      {{"ooo", "ooo", ".o.", "..."}, 44},
      {{"oo.", "ooo", "oB.", "..."}, 56},
      {{"oo.", "ooo", "oo.", "..."}, 53},
      {{"oo.", "ooo", ".o.", "..."}, 6},
      {{".oo", "ooo", ".Bo", "..."}, 55},
      {{".oo", "ooo", ".oo", "..."}, 54},
      {{".oo", "ooo", ".o.", "..."}, 8},
      {{".o.", "ooo", ".o.", "..."}, 15},
      // Outside, W without E.
      {{"...", "oo.", "...", "oo."}, 21},
      {{"...", "oo.", "...", ".o."}, 2},
      {{"...", "oo.", ".B.", "..."}, 21},
      {{"...", "oo.", "...", "..."}, 19},
      {{".o.", "oo.", "...", "..."}, 11},
      {{".o.", "oo.", ".o.", ".o."}, 3},
      {{"#o.", "oo.", "oo.", ".o."}, 31},
      {{".o.", "oo.", "oo.", ".o."}, 12},
      {{"oo.", "oo.", "oo.", "oo."}, 49},
      {{".o.", "oo.", "oo.", "oo."}, 28},
      {{"oo.", "oo.", ".B.", "..."}, 49},
      {{"oo.", "oo.", ".o.", "..."}, 23},
      {{".o.", "oo.", ".o.", "..."}, 8},
      // Outside, E without W.
      {{"...", ".oo", "...", ".oo"}, 20},
      {{"...", ".oo", "...", ".o."}, 0},
      {{"...", ".oo", "...", "..."}, 18},
      {{".o.", ".oo", "...", "..."}, 9},
      {{".o.", ".oo", ".o.", "..."}, 3},
      {{".oo", ".oo", ".oo", ".o."}, 48},
      {{".o.", ".oo", ".oo", ".oo"}, 59},
      {{".o.", ".oo", ".oo", ".o."}, 13},
      {{".oo", ".oo", ".oo", "..."}, 22},
      {{".o.", ".oo", ".oo", "..."}, 6},
      // Outside, neither W nor E.
      {{"...", ".o.", "...", "..."}, 5},
      {{".o.", ".o.", ".o.", "..."}, 3},
      {{".o.", ".o.", "...", "..."}, 4},
      // Big wall, W and E.
      {{"...", "oBo", "...", "..."}, 25},
      {{".o.", "oBo", "...", "..."}, 34},
      {{"ooo", "oBo", "ooo", ".o."}, 45},
      {{"ooo", "oBo", "ooo", "..."}, 7},
      {{".o.", "oBo", ".oo", ".o."}, 51},
      {{".o.", "oBo", ".o.", ".o."}, 42},
      {{"#o.", "oBo", "oo.", ".o."}, 50},
      {{".o.", "oBo", "oo.", ".o."}, 57},
      {{".o#", "oBo", "ooo", ".o."}, 62},
      {{".o.", "oBo", "ooo", ".o."}, 61},
      {{".o#", "oBo", "ooo", "..."}, 62},
      {{".o.", "oBo", "ooo", "..."}, 61},
      {{"oo.", "oBo", "oo.", "..."}, 50},
      {{".o.", "oBo", "oo.", "..."}, 57},
      {{".oo", "oBo", ".oo", "..."}, 51},
      {{".o.", "oBo", ".oo", "..."}, 52},
      {{".o.", "oBo", ".o.", "..."}, 42},
      // Big wall, W without E.
      {{"...", "oB.", "...", "..."}, 26},
      {{".o.", "oB.", "...", "..."}, 35},
      {{".o.", "oB.", ".o.", "..."}, 29},
      {{"oo.", "oB.", "oo.", "..."}, 49},
      {{".o.", "oB.", "oo.", "..."}, 41},
      // Big wall, E without W.
      {{"...", ".Bo", "...", ".o."}, 24},
      {{"...", ".Bo", "...", "..."}, 38},
      {{".o.", ".Bo", "...", "..."}, 33},
      {{".o.", ".Bo", ".o.", "..."}, 27},
      {{".oo", ".Bo", ".oo", "..."}, 48},
      {{".o.", ".Bo", ".oo", "..."}, 30},
      // Big wall, neither W nor E.
      {{"...", ".B.", "...", "..."}, 37},
      {{".o.", ".B.", ".o.", "..."}, 3},
      {{".o.", ".B.", "...", "..."}, 36},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bigWallTile(around(c.rows), 2, 2), c.tile)
        << c.rows[0] << "|" << c.rows[1] << "|" << c.rows[2] << "|" << c.rows[3];
  }
}
