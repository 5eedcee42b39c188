// Which wall picture a wall, outside or big-wall cell shows, chosen from its
// neighbours so that walls join up.
#pragma once

#include "LevelRecord.h"

// Tile 0..46 of "walls_32x32.png" for a wall cell (type 22).
int wallTile(const LevelRecord& level, int x, int y);

// Tile of "bigwalls_32x32.png" for an outside (63) or big-wall (64) cell.
int bigWallTile(const LevelRecord& level, int x, int y);

// How much of a big-wall tile is drawn: some tiles leave out their top 7
// or bottom 8 pixels, with the pattern tile showing beneath.
struct BigWallCut {
  int top;     // pixels left out at the top (the rest drawn that much lower)
  int bottom;  // pixels left out at the bottom
};
BigWallCut bigWallCut(int tile);
