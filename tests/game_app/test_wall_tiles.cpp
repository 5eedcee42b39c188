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
