/*
 * Maps cell types, positions, styles and variants to tile numbers, with -1 where a layer draws
 * nothing, and tile numbers to pixel rectangles.
 */
#include "BoardDraw.h"

// Tile 15 at 13 per row is column 2 of row 1, giving 64, 32 to 96, 64.
TileRect tileRect(int tile, int perRow) {
  int x = (tile % perRow) * 32, y = (tile / perRow) * 32;
  return {x, y, x + 32, y + 32};
}

int floorTile(int floorStyle) {
  switch (floorStyle) {
    case 0: return 2;
    case 2: return 1;
    default: return 0;
  }
}

int patternTile(int x, int y) { return 7 + (x % 2) + 2 * (y % 2); }

int objectTile(int type) { return type + 6; }

int pitTile(const LevelRecord& level, int x, int y) {
  if (level.isPit(x, y - 1)) return 6;
  // Row 0 has no cell above to read a style from, so style 1 is assumed, which selects tile 3.
  int above = y > 0 && onBoard(x, y - 1) ? level.floorStyle[x][y - 1] : 1;
  switch (above) {
    case 0: return 5;
    case 1: return 3;
    default: return 4;
  }
}

int floorLayerTile(const LevelRecord& level, int x, int y) {
  int t = level.typeAt(x, y);
  if (t == CELL_WALL || t == CELL_OUTSIDE || t == CELL_BIG_WALL) return -1;
  if (t == CELL_PATTERN) return patternTile(x, y);
  if (t >= CELL_OBJECT_FIRST && t <= CELL_OBJECT_LAST) return objectTile(t);
  return floorTile(onBoard(x, y) ? level.floorStyle[x][y] : 0);
}

// Variants repeat a group of pieces: 3 tiles apart for rows and columns, 9 for larger blocks.
// CHEESE_ROW_MIDDLE with variant 2 is 5 + 3 * 2 = 11. Variants 0 to 3 keep the groups apart;
// variant 4 of CHEESE_ROW_LEFT would reach 16, the first column tile. Negative variants count as
// 0.
int cheeseTile(int pieceType, int variant) {
  int base;
  int step;
  switch (pieceType) {
    case CHEESE_SINGLE: return variant > 0 ? variant : 0;
    case CHEESE_ROW_LEFT: base = 4; step = 3; break;
    case CHEESE_ROW_MIDDLE: base = 5; step = 3; break;
    case CHEESE_ROW_RIGHT: base = 6; step = 3; break;
    case CHEESE_COLUMN_TOP: base = 16; step = 3; break;
    case CHEESE_COLUMN_MIDDLE: base = 17; step = 3; break;
    case CHEESE_COLUMN_BOTTOM: base = 18; step = 3; break;
    case CHEESE_TOP_LEFT: base = 28; step = 9; break;
    case CHEESE_TOP: base = 29; step = 9; break;
    case CHEESE_TOP_RIGHT: base = 30; step = 9; break;
    case CHEESE_LEFT: base = 31; step = 9; break;
    case CHEESE_INSIDE: base = 32; step = 9; break;
    case CHEESE_RIGHT: base = 33; step = 9; break;
    case CHEESE_BOTTOM_LEFT: base = 34; step = 9; break;
    case CHEESE_BOTTOM: base = 35; step = 9; break;
    case CHEESE_BOTTOM_RIGHT: base = 36; step = 9; break;
    default: return -1;
  }
  return variant > 0 ? base + step * variant : base;
}
