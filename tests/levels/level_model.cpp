/*
 * Models a level as a grid of piece types with a separate layer of pits and a mouse position.
 * readLevelFile splits a file into records, fromRecord turns each into a Board, and step applies
 * one move: turning a door, pushing a block or walking. Blocks have no record of their own; the
 * type of each cell says which sides are edges, so blockExtent recovers the rectangle and
 * pieceType writes it back after a push.
 */
#include "level_model.h"

#include <cstring>

namespace levels {

namespace {

// Codes 75 to 78 become types 5 to 8, and 91 to 103 become 9 to 21. Codes not listed become floor;
// so does code 1, whose pit fromRecord keeps separately.
int typeOfCode(int code) {
  switch (code) {
    case 1: return kFloor;
    case 2: return kExit;
    case 3: return 22;
    case 4: return kPivot;
    case 5: return kArmLeft;
    case 6: return kArmUp;
    case 7: return kArmRight;
    case 8: return kArmDown;
    case 9: return 45;
    case 10: return 49;
    case 11: return 50;
    case 12: return 51;
    case 13: return 46;
    case 14: return 47;
    case 15: return 48;
    case 16: return 52;
    case 17: return 53;
    case 18: return 54;
    case 19: return 58;
    case 20: return 55;
    case 21: return 59;
    case 22: return 60;
    case 23: return 61;
    case 24: return 62;
    case 25: return 3;
    case 74: return 4;
    case 79: return 63;
    case 80: return 64;
    default: break;
  }
  if (code >= 75 && code <= 78) return code - 70;
  if (code >= 91 && code <= 103) return code - 82;
  return kFloor;
}

// These four edge tests must agree with pieceType: 46 to 48 run down a one-wide block, 49 to 51
// along a one-high one. Type 55 is the inside of a block and is in none of them.
bool isLeftEdge(int t) {
  return t == 45 || t == 46 || t == 47 || t == 48 || t == 49 || t == 52 || t == 58 || t == 60;
}
bool isRightEdge(int t) {
  return t == 45 || t == 46 || t == 47 || t == 48 || t == 51 || t == 54 || t == 59 || t == 62;
}
bool isTopEdge(int t) {
  return t == 45 || t == 46 || t == 49 || t == 50 || t == 51 || t == 52 || t == 53 || t == 54;
}
bool isBottomEdge(int t) {
  return t == 45 || t == 48 || t == 49 || t == 50 || t == 51 || t == 60 || t == 61 || t == 62;
}

// place gives 0 for the first cell, 2 for the last and 1 between, so in a 3 by 2 block the cell
// (1, 1) is big[2][1] = 61.
int pieceType(int w, int h, int cx, int cy) {
  auto place = [](int i, int n) { return i == 0 ? 0 : (i == n - 1 ? 2 : 1); };
  if (w == 1 && h == 1) return 45;
  if (w == 1) return 46 + place(cy, h);
  if (h == 1) return 49 + place(cx, w);
  static const int big[3][3] = {{52, 53, 54}, {58, 55, 59}, {60, 61, 62}};
  return big[place(cy, h)][place(cx, w)];
}

}  // namespace

// r must point to a full record. Positions count from 1 there and from 0 here; of the three bytes
// per cell only the first is read.
Board Board::fromRecord(const uint8_t* r) {
  Board b;
  b.mouseX = r[0] - 1;
  b.mouseY = r[1] - 1;
  b.facing = r[2];
  int ex = r[3], ey = r[4];
  const uint8_t* cells = r + 6;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      int code = cells[(y * kCols + x) * 3];
      b.type[cellIndex(x, y)] = static_cast<uint8_t>(typeOfCode(code));
      b.pit[cellIndex(x, y)] = code == 1 ? 1 : 0;
    }
  }
  // Done after the cell loop, which would overwrite it. A position such as 0 sets no exit here.
  if (ex >= 1 && ex <= kCols && ey >= 1 && ey <= kRows) {
    b.exitX = ex - 1;
    b.exitY = ey - 1;
    b.type[cellIndex(b.exitX, b.exitY)] = kExit;
  }
  return b;
}

// Walks from (x, y) until a cell is an edge on that side. With 49, 50, 51 at x 3 to 5, a start at
// 5 gives left 3 and right 5. The start must lie in a block, as floor is no edge and would be
// walked over.
void Board::blockExtent(int x, int y, int& left, int& right, int& top, int& bottom) const {
  left = x;
  while (left > 0 && !isLeftEdge(typeAt(left, y))) --left;
  right = x;
  while (right < kCols - 1 && !isRightEdge(typeAt(right, y))) ++right;
  top = y;
  while (top > 0 && !isTopEdge(typeAt(x, top))) --top;
  bottom = y;
  while (bottom < kRows - 1 && !isBottomEdge(typeAt(x, bottom))) ++bottom;
}

// Tests the full strip ahead of the leading side at growing distance, so the block's own cells
// never obstruct it. Pits count as free because their type is floor; the exit does not.
int Board::slideRoom(int x, int y, int dir) const {
  int l, r, t, b;
  blockExtent(x, y, l, r, t, b);
  for (int n = 0;; ++n) {
    int d = n + 1;
    bool free = true;
    if (dir == kUp || dir == kDown) {
      int row = dir == kUp ? t - d : b + d;
      for (int cx = l; cx <= r && free; ++cx)
        free = onBoard(cx, row) && typeAt(cx, row) == kFloor;
    } else {
      int col = dir == kLeft ? l - d : r + d;
      for (int cy = t; cy <= b && free; ++cy)
        free = onBoard(col, cy) && typeAt(col, cy) == kFloor;
    }
    if (!free) return n;
  }
}

// Each arm crosses a corner, which must be floor, and lands on a cell that may also hold the arm
// leaving it in the same turn. Clockwise, the up arm crosses (px + 1, py - 1) and lands where a
// right arm may still be.
bool Board::canTurn(int px, int py, bool clockwise) const {
  const int s = clockwise ? 1 : -1;
  auto freeCell = [&](int x, int y) { return onBoard(x, y) && typeAt(x, y) == kFloor; };
  auto newPlace = [&](int x, int y, int mover) {
    return onBoard(x, y) && (typeAt(x, y) == kFloor || typeAt(x, y) == mover);
  };
  if (typeAt(px, py - 1) == kArmUp) {
    if (!freeCell(px + s, py - 1) || !newPlace(px + s, py, s > 0 ? kArmRight : kArmLeft)) return false;
  }
  if (typeAt(px, py + 1) == kArmDown) {
    if (!freeCell(px - s, py + 1) || !newPlace(px - s, py, s > 0 ? kArmLeft : kArmRight)) return false;
  }
  if (typeAt(px - 1, py) == kArmLeft) {
    if (!freeCell(px - 1, py - s) || !newPlace(px, py - s, s > 0 ? kArmUp : kArmDown)) return false;
  }
  if (typeAt(px + 1, py) == kArmRight) {
    if (!freeCell(px + 1, py + s) || !newPlace(px, py + s, s > 0 ? kArmDown : kArmUp)) return false;
  }
  return true;
}

// Returns how many cells the mouse moves, or 0 if the door cannot turn; the outputs are written
// only on success.
int Board::turnDoor(int dir, int* pivotX, int* pivotY, bool* clockwise) const {
  const int x = mouseX, y = mouseY;
  const int tx = x + dirX(dir), ty = y + dirY(dir);
  const int arm = typeAt(tx, ty);
  int px = tx, py = ty;
  bool cw = false, dbl = false;
  if ((dir == kUp || dir == kDown) && (arm == kArmLeft || arm == kArmRight)) {
    px = tx + (arm == kArmLeft ? 1 : -1);
    cw = (dir == kUp) == (arm == kArmLeft);
    // An arm behind the mouse swings into the cell it steps to, so it must go two cells. Mouse (5,
    // 6) going up, left arm (5, 5), pivot (6, 5): a down arm at (6, 6) ends at (5, 5) and the
    // mouse at (5, 4).
    dbl = dir == kUp ? typeAt(px, py + 1) == kArmDown : typeAt(px, py - 1) == kArmUp;
  } else if ((dir == kLeft || dir == kRight) && (arm == kArmUp || arm == kArmDown)) {
    py = ty + (arm == kArmUp ? 1 : -1);
    cw = (dir == kRight) == (arm == kArmUp);
    dbl = dir == kLeft ? typeAt(px + 1, py) == kArmRight : typeAt(px - 1, py) == kArmLeft;
  } else {
    return 0;
  }
  if (pitAt(tx, ty)) return 0;
  if (dbl) {
    int x2 = x + 2 * dirX(dir), y2 = y + 2 * dirY(dir);
    // canTurn tests this cell for floor as the corner of the pushed arm, but a pit passes there as
    // floor.
    if (onBoard(x2, y2) && pitAt(x2, y2)) return 0;
  }
  if (!canTurn(px, py, cw)) return 0;
  *pivotX = px;
  *pivotY = py;
  *clockwise = cw;
  return dbl ? 2 : 1;
}

StepKind Board::step(int dir) {
  const int tx = mouseX + dirX(dir), ty = mouseY + dirY(dir);
  const int target = typeAt(tx, ty);
  // Set before any test, so a blocked step still turns the mouse.
  facing = dir;
  if (isArm(target)) {
    int px, py;
    bool cw;
    int r = turnDoor(dir, &px, &py, &cw);
    if (r == 0) return StepKind::kNone;
    // Every arm moves a quarter turn; the pits under the cells stay as they are.
    bool up = typeAt(px, py - 1) == kArmUp, down = typeAt(px, py + 1) == kArmDown;
    bool left = typeAt(px - 1, py) == kArmLeft, right = typeAt(px + 1, py) == kArmRight;
    // Old arms are all read, then all cleared, before any is placed, since one arm's new cell can
    // be another's old one.
    if (up) setType(px, py - 1, kFloor);
    if (down) setType(px, py + 1, kFloor);
    if (left) setType(px - 1, py, kFloor);
    if (right) setType(px + 1, py, kFloor);
    bool nUp = cw ? left : right, nRight = cw ? up : down;
    bool nDown = cw ? right : left, nLeft = cw ? down : up;
    if (nUp) setType(px, py - 1, kArmUp);
    if (nDown) setType(px, py + 1, kArmDown);
    if (nLeft) setType(px - 1, py, kArmLeft);
    if (nRight) setType(px + 1, py, kArmRight);
    mouseX += r * dirX(dir);
    mouseY += r * dirY(dir);
    return StepKind::kTurn;
  }
  // This also stops a push when the cheese cell ahead covers a pit, since the mouse would end up
  // there.
  if (pitAt(tx, ty)) return StepKind::kNone;
  if (isCheese(target)) {
    if (slideRoom(tx, ty, dir) <= 0) return StepKind::kNone;
    int l, r, t, b;
    blockExtent(tx, ty, l, r, t, b);
    for (int cy = t; cy <= b; ++cy)
      for (int cx = l; cx <= r; ++cx) type[cellIndex(cx, cy)] = kFloor;
    l += dirX(dir);
    r += dirX(dir);
    t += dirY(dir);
    b += dirY(dir);
    // A block drops only if all its cells are over pits; it then vanishes and fills them. With one
    // cell on firm floor it stays and covers the pits.
    bool allPits = true;
    for (int cy = t; cy <= b; ++cy)
      for (int cx = l; cx <= r; ++cx) allPits = allPits && pitAt(cx, cy);
    for (int cy = t; cy <= b; ++cy) {
      for (int cx = l; cx <= r; ++cx) {
        if (allPits)
          pit[cellIndex(cx, cy)] = 0;
        else
          type[cellIndex(cx, cy)] = static_cast<uint8_t>(pieceType(r - l + 1, b - t + 1, cx - l, cy - t));
      }
    }
    mouseX = tx;
    mouseY = ty;
    return StepKind::kPush;
  }
  if (target == kFloor || target == kExit) {
    mouseX = tx;
    mouseY = ty;
    return StepKind::kWalk;
  }
  return StepKind::kNone;
}

// facing is left out, so a blocked step that merely turns the mouse counts as no change.
bool Board::sameCells(const Board& o) const {
  return std::memcmp(type, o.type, sizeof type) == 0 && std::memcmp(pit, o.pit, sizeof pit) == 0 &&
         mouseX == o.mouseX && mouseY == o.mouseY;
}

std::string Board::describe() const {
  std::string s;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      int t = typeAt(x, y);
      char c = '?';
      if (x == mouseX && y == mouseY) c = '@';
      else if (t == kFloor) c = pitAt(x, y) ? '_' : '.';
      else if (t == kExit) c = '*';
      else if (t == kPivot) c = '+';
      else if (t == kArmUp) c = '^';
      else if (t == kArmDown) c = 'v';
      else if (t == kArmLeft) c = '<';
      else if (t == kArmRight) c = '>';
      else if (isCheese(t)) c = pitAt(x, y) ? 'c' : 'C';
      else c = '#';
      s += c;
    }
    s += '\n';
  }
  return s;
}

bool readLevelFile(const std::vector<uint8_t>& data, std::vector<Board>& out) {
  out.clear();
  if (data.empty()) return false;
  // The first byte counts the records. Extra bytes at the end are accepted and a count of 0
  // succeeds; a short file fails with out already emptied.
  size_t n = data[0];
  if (data.size() < 1 + n * kRecordSize) return false;
  for (size_t k = 0; k < n; ++k) out.push_back(Board::fromRecord(data.data() + 1 + k * kRecordSize));
  return true;
}

}  // namespace levels
