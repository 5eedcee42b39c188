/*
 * Turns the types of the cells around a position into a tile number, and for some big-wall tiles
 * into a strip left undrawn. Both pickers first read the neighbours into flags, then walk a
 * decision tree in which each return narrows what the later lines may assume, so the order of the
 * tests matters. wallTile joins plain walls only, while bigWallTile treats outside and big-wall
 * cells as one solid mass and also looks two rows down.
 */
#include "WallTiles.h"

namespace {

bool isWall(const LevelRecord& l, int x, int y) { return l.typeAt(x, y) == CELL_WALL; }

bool isSolid(const LevelRecord& l, int x, int y) {
  int t = l.typeAt(x, y);  // off the board reads as outside
  return t == CELL_OUTSIDE || t == CELL_BIG_WALL;
}

bool isWallKind(const LevelRecord& l, int x, int y) {
  int t = l.typeAt(x, y);
  return t == CELL_WALL || t == CELL_OUTSIDE || t == CELL_BIG_WALL;
}

}  // namespace

int wallTile(const LevelRecord& l, int x, int y) {
  bool n = isWall(l, x, y - 1), s = isWall(l, x, y + 1), w = isWall(l, x - 1, y), e = isWall(l, x + 1, y);
  bool nw = isWall(l, x - 1, y - 1), ne = isWall(l, x + 1, y - 1);
  bool sw = isWall(l, x - 1, y + 1), se = isWall(l, x + 1, y + 1);
  int count = n + s + w + e;
  if (count == 0) return 44;
  if (count == 1) return e ? 40 : w ? 41 : s ? 42 : 43;
  if (count == 2) {
    if (n && s) return 45;
    if (w && e) return 46;
    // A corner depends on the diagonal between its two sides: walls south and east give 32 with a
    // wall at south-east and 33 without.
    if (s && e) return se ? 32 : 33;
    if (s && w) return sw ? 34 : 35;
    if (n && w) return nw ? 36 : 37;
    return ne ? 38 : 39;  // n && e
  }
  if (count == 3) {
    // Sorted by the missing side, then by the two diagonals between the walls present: no west
    // wall, north-east filled and south-east open gives 18.
    if (!w) return ne && se ? 16 : ne ? 18 : se ? 17 : 19;
    if (!e) return nw && sw ? 24 : nw ? 25 : sw ? 26 : 27;
    if (!n) return sw && se ? 20 : sw ? 21 : se ? 22 : 23;
    return nw && ne ? 28 : nw ? 30 : ne ? 29 : 31;  // s missing
  }
  // All four: by the diagonals that are not walls.
  bool oNW = !nw, oNE = !ne, oSW = !sw, oSE = !se;
  int open = oNW + oNE + oSW + oSE;
  if (open == 0) return 0;
  if (open == 1) return oNW ? 1 : oNE ? 2 : oSE ? 3 : 4;
  if (open == 2) {
    if (oNW && oNE) return 5;
    if (oNE && oSE) return 6;
    if (oSW && oSE) return 7;
    if (oNW && oSW) return 8;
    if (oNW && oSE) return 9;
    return 10;  // NE and SW
  }
  // Three diagonals are open, so the one that is filled decides: only south-west filled gives 11.
  if (open == 3) return !oSW ? 11 : !oNW ? 12 : !oNE ? 13 : 14;
  return 15;
}

int bigWallTile(const LevelRecord& l, int x, int y) {
  bool n = isSolid(l, x, y - 1), s = isSolid(l, x, y + 1);
  bool w = isSolid(l, x - 1, y), e = isSolid(l, x + 1, y);
  bool nw = isSolid(l, x - 1, y - 1), ne = isSolid(l, x + 1, y - 1);
  bool sw = isSolid(l, x - 1, y + 1), se = isSolid(l, x + 1, y + 1);
  bool s2 = isSolid(l, x, y + 2), s2w = isSolid(l, x - 1, y + 2), s2e = isSolid(l, x + 1, y + 2);
  // Both kinds count as solid in s; this tells which one lies beneath, and only the outside branch
  // asks.
  bool sBig = l.typeAt(x, y + 1) == CELL_BIG_WALL;
  bool nwNotOther = isWallKind(l, x - 1, y - 1), neNotOther = isWallKind(l, x + 1, y - 1);
  bool s2wOther = !isWallKind(l, x - 1, y + 2);
  bool allDiag = nw && ne && sw && se;

  if (l.typeAt(x, y) == CELL_BIG_WALL) {
    if (w && e) {
      if (!n) return 25;
      if (!s) return 34;
      if (allDiag) return s2 ? 45 : 7;
      // From here north and south are solid and at least one diagonal is open.
      if (s2) {
        if (!sw) return se ? 51 : 42;
        if (!se) return nwNotOther ? 50 : 57;
        return neNotOther ? 62 : 61;
      }
      if (sw && se) return neNotOther ? 62 : 61;
      if (sw) return nw ? 50 : 57;
      if (se) return ne ? 51 : 52;
      return 42;
    }
    if (w) {
      if (!n) return 26;
      if (!s) return 35;
      return !sw ? 29 : nw ? 49 : 41;
    }
    if (e) {
      if (!n) return s2 ? 24 : 38;
      if (!s) return 33;
      return !se ? 27 : ne ? 48 : 30;
    }
    if (!n) return 37;
    return s ? 3 : 36;
  }

  // Outside cell.
  if (w && e) {
    if (!n) {
      if (!s) return 5;
      if (s2) {
        if (s2w && s2e) return 43;
        if (s2e) return 46;
        if (s2w) return sBig ? 43 : 47;
        return 14;
      }
      return sBig ? 43 : 1;
    }
    if (!s) return 10;
    if (s2) {
      if (allDiag) return 45;
      if (!se) return 49;
      if (!sw) return 48;
      return ne ? 55 : nw ? 56 : 60;
    }
    if (ne && nw) return sBig ? 45 : 44;
    if (nw) return sw ? (sBig ? 56 : 53) : 6;
    if (ne) return se ? (sBig ? 55 : 54) : 8;
    return 15;
  }
  // East is open from here on, since west together with east has returned above.
  if (w) {
    if (!n) {
      if (s2) return s2w ? 21 : 2;
      return sBig ? 21 : 19;
    }
    if (!s) return 11;
    if (s2) {
      if (!sw) return 3;
      if (s2wOther) return nwNotOther ? 31 : 12;
      return nw ? 49 : 28;
    }
    return nw ? (sBig ? 49 : 23) : 8;
  }
  if (e) {
    if (!n) {
      if (s2) return s2e ? 20 : 0;
      return 18;
    }
    if (!s) return 9;
    if (!se) return 3;
    if (s2) return ne ? 48 : s2e ? 59 : 13;
    return ne ? 22 : 6;
  }
  if (!n) return 5;
  return s ? 3 : 4;
}

// Tile 25, a big wall with nothing solid above, gives {7, 0}: the upper 7 of its 32 rows stay
// undrawn.
BigWallCut bigWallCut(int tile) {
  if ((tile >= 24 && tile <= 26) || (tile >= 37 && tile <= 39)) return {7, 0};
  if (tile == 4 || (tile >= 9 && tile <= 11)) return {0, 8};
  return {0, 0};
}
