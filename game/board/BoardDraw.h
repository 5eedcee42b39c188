// Drawing data of the board: which tile of which sheet each cell, pit and
// cheese piece shows. The in-game screen blits them; nothing here draws.
#pragma once

#include "LevelRecord.h"

// "tiles.png": 13 tiles of 32x32 per row.
constexpr int TILES_PER_ROW = 13;
// "cheese_32x32.png", "walls_32x32.png", "bigwalls_32x32.png": 8 per row.
constexpr int SHEET8_PER_ROW = 8;

struct TileRect { int x1, y1, x2, y2; };
// Source rectangle of tile n on a sheet with the given tiles per row.
TileRect tileRect(int tile, int perRow);

// Floor tile by the cell's floor style.
int floorTile(int floorStyle);
// Pattern tile for a cell position (tiles 7..10).
int patternTile(int x, int y);
// Obstacle object types 5..21: tile type + 6.
int objectTile(int type);
// The pit overlay of a pit cell, from the cell above.
int pitTile(const LevelRecord& level, int x, int y);
// What the floor layer draws under a cell: -1 nothing (walls), else a tile.
int floorLayerTile(const LevelRecord& level, int x, int y);
// Cheese sheet tile of a piece type with a variant; -1 for other types.
int cheeseTile(int pieceType, int variant);
