/*
 * Runs the moving parts of a board: click hints, hint arrows, the eyes in the pits, pushed cheese
 * blocks, the drag preview and turning doors. Blocks and doors share one scheme: starting a move
 * takes the pieces off the level as floor, steps advance an offset or angle, and finishing writes
 * the pieces back at their new place. Until then the bounds or pivot held by the moving object are
 * the record of where the pieces are. slideRoom and pushReach decide how far a block can go, for
 * the hints as well as for the preview.
 */
#include "Board.h"
#include "BoardDraw.h"

#include <cstring>

// ------------------------------------------------------------------ grids

void BoardGrids::clear() {
  std::memset(hint, 0, sizeof hint);
  std::memset(flags, 0, sizeof flags);
}

// Marks the floor and exit cells connected to (x, y) without crossing pits. Only cells still
// holding None are entered, so clear has to run first. The fill also continues past an exit cell,
// so a Reachable cell may lie behind the exit; PathFinder applies its own exit rule.
void BoardGrids::floodReachable(const LevelRecord& level, int x, int y) {
  // Explicit stack: the same cells as a recursive fill, without the depth.
  int16_t stack[BOARD_COLUMNS * BOARD_ROWS * 4 + 4][2];
  int top = 0;
  stack[top][0] = int16_t(x);
  stack[top][1] = int16_t(y);
  ++top;
  while (top > 0) {
    --top;
    int cx = stack[top][0], cy = stack[top][1];
    if (!onBoard(cx, cy) || hint[cx][cy] != HintCode::None || level.pit[cx][cy]) continue;
    int t = level.cellType[cx][cy];
    if (t != CELL_FLOOR && t != CELL_EXIT) continue;
    hint[cx][cy] = HintCode::Reachable;
    const int d[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (const auto& e : d) {
      int nx = cx + e[0], ny = cy + e[1];
      if (onBoard(nx, ny) && hint[nx][ny] == HintCode::None) {
        stack[top][0] = int16_t(nx);
        stack[top][1] = int16_t(ny);
        ++top;
      }
    }
  }
}

void BoardGrids::computeHints(Board& board) {
  // Clearing comes before the early return, so no cell keeps a hint while the mouse acts or a
  // block moves.
  clear();
  PlayState& ps = board.playState;
  PlayerMouse& mouse = board.mouse;
  if (mouse.hasAction() || ps.movingBlock.active()) return;
  const LevelRecord& level = ps.level;
  // The mouse's own cell has to seed the fill, and loses its hint afterwards so that it is no
  // walking target.
  floodReachable(level, mouse.x, mouse.y);
  set(mouse.x, mouse.y, HintCode::None);

  struct Side { Direction dir; HintCode code; };
  const Side pushes[4] = {{Direction::Left, HintCode::PushLeft},
                          {Direction::Up, HintCode::PushUp},
                          {Direction::Right, HintCode::PushRight},
                          {Direction::Down, HintCode::PushDown}};
  for (const Side& s : pushes) {
    int nx = mouse.x + dirDx(s.dir), ny = mouse.y + dirDy(s.dir);
    // Being next to cheese is not enough: without at least one cell of reach, neither hint nor
    // arrow appears.
    if (!level.isCheese(nx, ny) || ps.pushReach(s.dir, nx, ny) <= 0) continue;
    // The whole block gets the code, not just the cell beside the mouse, so any cell of it can be
    // picked.
    LevelRecord::Extent e = level.findBlockExtent(nx, ny);
    for (int bx = e.left; bx <= e.right; ++bx)
      for (int by = e.top; by <= e.bottom; ++by) set(bx, by, s.code);
    board.hintArrows.add(s.code, e.left, e.top, e.right, e.bottom);
  }

  const Side doors[4] = {{Direction::Up, HintCode::DoorUp},
                         {Direction::Right, HintCode::DoorRight},
                         {Direction::Down, HintCode::DoorDown},
                         {Direction::Left, HintCode::DoorLeft}};
  for (const Side& s : doors) {
    int nx = mouse.x + dirDx(s.dir), ny = mouse.y + dirDy(s.dir);
    if (!isDoorArmType(level.typeAt(nx, ny))) continue;
    if (mouse.turnDoor(board, nx, ny, s.dir, true) <= 0) continue;
    set(nx, ny, s.code);
    board.hintArrows.addAt(arrowFor(s.dir), nx * CELL_SIZE, ny * CELL_SIZE);
  }
}

// ------------------------------------------------------------------ arrows

void HintArrows::resetFrame() {
  count = 0;
  for (ArrowDir& d : direction) d = ArrowDir::None;
}

bool HintArrows::addAt(ArrowDir dir, int pixelX, int pixelY) {
  if (count >= MAX) return false;
  x[count] = int16_t(pixelX);
  y[count] = int16_t(pixelY);
  alpha[count] = 1.0f;
  direction[count] = dir;
  ++count;
  return true;
}

// Centres one arrow on a block given by its corner cells. With 32-pixel cells, columns 3 to 4 give
// 96 + (128 - 96) / 2 = 112, the left edge of a 32-pixel arrow in the middle of 96..160. Codes
// other than pushes are refused.
bool HintArrows::add(HintCode code, int x1, int y1, int x2, int y2) {
  ArrowDir dir;
  switch (code) {
    case HintCode::PushLeft: dir = ArrowDir::Left; break;
    case HintCode::PushUp: dir = ArrowDir::Up; break;
    case HintCode::PushRight: dir = ArrowDir::Right; break;
    case HintCode::PushDown: dir = ArrowDir::Down; break;
    default: return false;
  }
  int px = x1 * CELL_SIZE + (x2 * CELL_SIZE - x1 * CELL_SIZE) / 2;
  int py = y1 * CELL_SIZE + (y2 * CELL_SIZE - y1 * CELL_SIZE) / 2;
  return addAt(dir, px, py);
}

// With arrows present, the first ten calls after a rearm return false and later ones true. A call
// while count is 0 rearms the delay, so it matters whether it comes before or after the frame's
// arrows are added.
bool HintArrows::advanceDelay() {
  if (count == 0) {
    delay = 10;
    return false;
  }
  if (delay > 0) {
    --delay;
    return false;
  }
  return true;
}

HintArrows::Rect HintArrows::picture(ArrowDir dir) {
  int sx = 0;
  switch (dir) {
    case ArrowDir::Down: sx = 0; break;
    case ArrowDir::Up: sx = 32; break;
    case ArrowDir::Right: sx = 64; break;
    case ArrowDir::Left: sx = 96; break;
    default: return {0, 0, 0, 0};
  }
  return {sx, 96, sx + 32, 128};
}

// ------------------------------------------------------------------ eyes

void PitEyes::reset() {
  blink = 1.0f;
  alpha = 0.0f;
  state = 0;
  timer = 100;
  x = -100;
}

// Advances a small state machine by one step: 0 waits, 1 fades in, 3 keeps the eyes open, 4 closes
// and 5 reopens them for a blink, 2 fades out and returns to 0. Visibility is looked up anew on
// each call, so eyes over a pit that has been filled disappear whatever the state.
void PitEyes::update(const LevelRecord& level, RandomSource& random) {
  int cx = (x + 14) / 32, cy = (y + 4) / 32;
  // Division truncates toward zero, so x = -100 lands on column -2: no pit.
  visible = level.isPit(cx, cy) ? 1 : 0;
  switch (state) {
    case 0: {
      --timer;
      if (timer < 0) {
        int n = 0;
        for (int ry = 0; ry < BOARD_ROWS; ++ry)
          for (int rx = 0; rx < BOARD_COLUMNS; ++rx) n += level.pit[rx][ry] ? 1 : 0;
        if (n == 0) {
          timer = 100;
        } else {
          // k numbers the pits row by row. It counts down on pit cells only, so k = 2 picks the
          // third one; after that it is negative and matches no more.
          int k = random.next() % n;
          for (int ry = 0; ry < BOARD_ROWS; ++ry)
            for (int rx = 0; rx < BOARD_COLUMNS; ++rx)
              if (level.pit[rx][ry] && k-- == 0) {
                // The offsets fit the lookup at the top: column 3 gives x = 97, and (97 + 14) / 32
                // is 3 again.
                x = int16_t(rx * 32 + 1);
                y = int16_t(ry * 32 + 10);
              }
          state = 1;
        }
      }
      break;
    }
    case 1:
      alpha += 0.02f;
      if (alpha > 1.0f) {
        alpha = 1.0f;
        state = 3;
        int r = random.next() % 11;
        // Of the 11 values, 3 give no blink, 4 give one, 2 give two and 2 give three.
        blinksLeft = r < 3 ? 0 : r < 7 ? 1 : r < 9 ? 2 : 3;
        timer = int16_t(random.next() % 150 + 50);
      }
      break;
    case 2:
      alpha -= 0.04f;
      if (alpha < 0.0f) {
        alpha = 0.0f;
        state = 0;
        timer = int16_t(random.next() % 100 + 150);
      }
      break;
    case 3:
      --timer;
      if (timer < 1) {
        if (blinksLeft < 1) {
          state = 2;
        } else {
          blink = 1.0f;
          --blinksLeft;
          state = 4;
        }
      }
      break;
    case 4:
      blink -= 0.1f;
      if (blink <= 0.0f) {
        blink = 0.0f;
        state = 5;
      }
      break;
    case 5:
      blink += 0.1f;
      if (blink >= 1.0f) {
        blink = 1.0f;
        state = 3;
        timer = int16_t(random.next() % 100 + 50);
      }
      break;
    default: break;
  }
}

// ------------------------------------------------------------------ slide room

int16_t PlayState::slideRoom(int x, int y, Direction dir) const {
  LevelRecord::Extent e = level.findBlockExtent(x, y);
  int16_t n = 0;
  for (;;) {
    int d = n + 1;
    bool free = true;
    switch (dir) {
      case Direction::Up:
      case Direction::Down: {
        int row = dir == Direction::Up ? e.top - d : e.bottom + d;
        for (int cx = e.left; cx <= e.right && free; ++cx) free = onBoard(cx, row) && level.cellType[cx][row] == CELL_FLOOR;
        break;
      }
      case Direction::Left:
      case Direction::Right: {
        int col = dir == Direction::Left ? e.left - d : e.right + d;
        for (int cy = e.top; cy <= e.bottom && free; ++cy) free = onBoard(col, cy) && level.cellType[col][cy] == CELL_FLOOR;
        break;
      }
      default: free = false;
    }
    if (!free) return n;
    ++n;
  }
}

// Shortens the slide room where a pit would lie under the pushed cell itself: (x, y) stands on x +
// i after i steps. With x = 5, a room of 4 to the right and a pit at column 7, the reach is 2. The
// caller should pass the cell next to the mouse, as the rest of the block is not tested.
int16_t PlayState::pushReach(Direction dir, int x, int y) const {
  int16_t n = slideRoom(x, y, dir);
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    if (level.isPit(x + i * dirDx(dir), y + i * dirDy(dir))) return int16_t(i);
  }
  return n;
}

// ------------------------------------------------------------------ blocks

int32_t pieceTypeFor(int w, int h, int i, int j) {
  if (w == 1 && h == 1) return CHEESE_SINGLE;
  if (w == 1) return j == 0 ? CHEESE_COLUMN_TOP : j == h - 1 ? CHEESE_COLUMN_BOTTOM : CHEESE_COLUMN_MIDDLE;
  if (h == 1) return i == 0 ? CHEESE_ROW_LEFT : i == w - 1 ? CHEESE_ROW_RIGHT : CHEESE_ROW_MIDDLE;
  bool l = i == 0, r = i == w - 1, t = j == 0, b = j == h - 1;
  if (t) return l ? CHEESE_TOP_LEFT : r ? CHEESE_TOP_RIGHT : CHEESE_TOP;
  if (b) return l ? CHEESE_BOTTOM_LEFT : r ? CHEESE_BOTTOM_RIGHT : CHEESE_BOTTOM;
  return l ? CHEESE_LEFT : r ? CHEESE_RIGHT : CHEESE_INSIDE;
}

void MovingBlock::resetMotion() {
  alpha = 1.0f;
  left = top = right = bottom = 0;
  direction = BlockMotion::None;
  offset = 0;
}

bool MovingBlock::startPush(Board& board, int x, int y, Direction dir) {
  PlayState& ps = board.playState;
  if (ps.slideRoom(x, y, dir) <= 0) return false;
  // The undo copy must be taken before the pieces are removed, or it would hold a board without
  // the block.
  board.undo.save(pushUndoKind(dir), ps.level, board.mouse.x, board.mouse.y);
  // The extent is read from the piece types, so it has to be known before the loop turns them into
  // floor.
  LevelRecord::Extent e = ps.level.findBlockExtent(x, y);
  for (int bx = e.left; bx <= e.right; ++bx)
    for (int by = e.top; by <= e.bottom; ++by) ps.level.setType(bx, by, CELL_FLOOR);
  left = e.left;
  right = e.right;
  top = e.top;
  bottom = e.bottom;
  offset = 0;
  // The cast relies on BlockMotion and Direction using the same values for the four directions.
  direction = BlockMotion(int(dir));
  return true;
}

// A push moves 2 pixels per call, so the 16th call reaches 32 and ends the cell. The result is
// true only when the block then starts to sink.
bool MovingBlock::step(Board& board) {
  if (pushing()) {
    offset = int16_t(offset + 2);
    if (offset >= 32) return finishStep(board);
  } else if (sinking()) {
    sinkStep(board);
  }
  return false;
}

// Moves the bounds one cell on and decides what becomes of the block. It sinks only if every cell
// under it is a pit; a single solid cell carries it, and its pieces go back on the level.
bool MovingBlock::finishStep(Board& board) {
  LevelRecord& level = board.playState.level;
  Direction moved = pushDirection();
  int dx = dirDx(moved), dy = dirDy(moved);
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  bool allPits = true;
  for (int bx = left; bx <= right && allPits; ++bx)
    for (int by = top; by <= bottom && allPits; ++by) allPits = level.isPit(bx, by);
  if (allPits) {
    // Variants travel with the block even when it sinks, while its cells stay floor on the level.
    shiftVariants(level, moved);
    alpha = 1.0f;
    direction = BlockMotion::Sinking;
    board.sounds.playUnlessPlaying(SOUND_SINK);
    return true;
  }
  rebuildPieces(level);
  shiftVariants(level, moved);
  // Comes last because it zeroes the bounds that rebuildPieces and shiftVariants work from.
  resetMotion();
  return false;
}

void MovingBlock::sinkStep(Board& board) {
  // From 1.0 the 14th call brings alpha to zero or below. Only then do the pits under the block
  // become solid floor, so they still count as pits while it fades.
  alpha -= 0.075f;
  if (alpha <= 0.0f) {
    LevelRecord& level = board.playState.level;
    for (int bx = left; bx <= right; ++bx)
      for (int by = top; by <= bottom; ++by)
        if (onBoard(bx, by)) {
          level.cellType[bx][by] = CELL_FLOOR;
          level.pit[bx][by] = 0;
        }
    resetMotion();
  }
}

void MovingBlock::rebuildPieces(LevelRecord& level) const {
  int w = right - left + 1, h = bottom - top + 1;
  for (int bx = left; bx <= right; ++bx)
    for (int by = top; by <= bottom; ++by) level.setType(bx, by, pieceTypeFor(w, h, bx - left, by - top));
}

// Expects bounds that have already moved, and fetches each variant from one cell behind. The loops
// begin at the leading edge so that a value is read before it is overwritten: for a block now on
// columns 3 to 4 after a move left, 3 takes from 4 first, then 4 from 5.
void MovingBlock::shiftVariants(LevelRecord& level, Direction moved) const {
  auto source = [&](int sx, int sy) -> uint16_t { return onBoard(sx, sy) ? level.variant[sx][sy] : 0; };
  auto put = [&](int tx, int ty, uint16_t v) { if (onBoard(tx, ty)) level.variant[tx][ty] = v; };
  switch (moved) {
    case Direction::Up:
      for (int by = top; by <= bottom; ++by)
        for (int bx = left; bx <= right; ++bx) put(bx, by, source(bx, by + 1));
      break;
    case Direction::Down:
      for (int by = bottom; by >= top; --by)
        for (int bx = left; bx <= right; ++bx) put(bx, by, source(bx, by - 1));
      break;
    case Direction::Left:
      for (int bx = left; bx <= right; ++bx)
        for (int by = top; by <= bottom; ++by) put(bx, by, source(bx + 1, by));
      break;
    case Direction::Right:
      for (int bx = right; bx >= left; --bx)
        for (int by = top; by <= bottom; ++by) put(bx, by, source(bx - 1, by));
      break;
    default: break;
  }
}

// The offset is relative to the cells the block is leaving, because the bounds change only in
// finishStep. A sinking block has no offset.
void MovingBlock::drawOffset(int& dx, int& dy) const {
  dx = dy = 0;
  switch (direction) {
    case BlockMotion::Up: dy = -offset; break;
    case BlockMotion::Down: dy = offset; break;
    case BlockMotion::Left: dx = -offset; break;
    case BlockMotion::Right: dx = offset; break;
    default: break;
  }
}

// Derives the piece from the given bounds and not from the level, where the cells of a moving
// block read as floor.
int MovingBlock::pieceTile(const LevelRecord& level, int l, int t, int r, int b, int x, int y) {
  if (x < l || x > r || y < t || y > b || !onBoard(x, y)) return -1;
  return cheeseTile(pieceTypeFor(r - l + 1, b - t + 1, x - l, y - t), level.variant[x][y]);
}

// ------------------------------------------------------------------ drag preview

void DragPreview::previewShift(int& dx, int& dy) const {
  int d = dragCells * 32;
  dx = previewDirection == Direction::Left ? -d : previewDirection == Direction::Right ? d : 0;
  dy = previewDirection == Direction::Up ? -d : previewDirection == Direction::Down ? d : 0;
}

void DragPreview::resetPreview() {
  previewLeft = previewRight = previewTop = previewBottom = -1;
  previewActive = false;
  dragCells = 0;
  maxCells = 0;
}

void DragPreview::begin(Board& board, HintCode code, int16_t px, int16_t py) {
  previewActive = false;
  // Hints are computed before the mouse's decision in a logic step, so they
  // can be a step stale: nothing starts while an action is under way.
  if (board.mouse.hasAction() || board.playState.animating()) return;
  Direction dir;
  switch (code) {
    case HintCode::PushLeft: dir = Direction::Left; break;
    case HintCode::PushUp: dir = Direction::Up; break;
    case HintCode::PushRight: dir = Direction::Right; break;
    case HintCode::PushDown: dir = Direction::Down; break;
    default: return;
  }
  const PlayState& ps = board.playState;
  // Reach is measured from the cell beside the mouse, but the extent below comes from the block
  // under the pointer at (px, py).
  int nx = board.mouse.x + dirDx(dir), ny = board.mouse.y + dirDy(dir);
  if (!ps.level.isCheese(nx, ny)) return;
  int16_t r = ps.pushReach(dir, nx, ny);
  if (r < 1) return;
  dragCells = 0;
  maxCells = r;
  lastMouseX = startMouseX = px;
  lastMouseY = startMouseY = py;
  previewActive = true;
  LevelRecord::Extent e = ps.level.findBlockExtent(px / 32, py / 32);
  blockLeft = e.left;
  blockRight = e.right;
  blockTop = e.top;
  blockBottom = e.bottom;
  // Centre of the block in pixels: columns 3 to 4 give (3 + 4 + 1) * 16 = 128, the middle of
  // 96..160.
  anchorX = int16_t((e.left + e.right + 1) * 16);
  anchorY = int16_t((e.top + e.bottom + 1) * 16);
  previewLeft = e.left;
  previewRight = e.right;
  previewTop = e.top;
  previewBottom = e.bottom;
  // The preview bounds are stretched to cover all cells the block could pass, and the drag range
  // gets the same length in pixels.
  int R = r * 32;
  switch (dir) {
    case Direction::Up:
      previewTop = e.top - r;
      dragMin = int16_t(py - R); dragMax = py; dragPos = py;
      break;
    case Direction::Down:
      previewBottom = e.bottom + r;
      dragMin = py; dragMax = int16_t(py + R); dragPos = int16_t(py + 16);
      break;
    case Direction::Left:
      previewLeft = e.left - r;
      dragMin = int16_t(px - R); dragMax = px; dragPos = px;
      break;
    default:
      previewRight = e.right + r;
      dragMin = px; dragMax = int16_t(px + R); dragPos = int16_t(px + 16);
      break;
  }
  // Together with the start values of dragPos, the extra 16 makes the cell count change at half a
  // cell. For Up with py = 200 and a reach of 2, the range is 136..216: 200 gives 16 / 32 = 0
  // cells, 184 gives 1 and 152 gives 2.
  dragMax = int16_t(dragMax + 16);
  previewDirection = dir;
  std::memset(board.playState.grids.flags, 0, sizeof board.playState.grids.flags);
}

void DragPreview::update(Board& board, int16_t px, int16_t py, bool clicked) {
  if (clicked) {
    commit(board);
    return;
  }
  bool vertical = previewDirection == Direction::Up || previewDirection == Direction::Down;
  // Only pointer movement since the last call counts, which lets the pointer be moved elsewhere
  // without disturbing the drag.
  int pos = dragPos + (vertical ? py - lastMouseY : px - lastMouseX);
  if (pos < dragMin) pos = dragMin;
  if (pos > dragMax) pos = dragMax;
  dragPos = int16_t(pos);
  int cells = (previewDirection == Direction::Up || previewDirection == Direction::Left)
                  ? (dragMax - dragPos) / 32
                  : (dragPos - dragMin) / 32;
  if (cells < 0) cells = 0;
  if (cells > maxCells) cells = maxCells;
  dragCells = int16_t(cells);
  if (px >= 100 && px < 540 && py >= 100 && py < 380) {
    lastMouseX = px;
    lastMouseY = py;
  } else {
    // Near the window's edge the pointer goes back to the middle so the drag can continue. The
    // last position is set to the same point, or the next call would take the jump for a movement.
    board.input.setMousePosition(320, 240);
    lastMouseX = 320;
    lastMouseY = 240;
  }
}

// Gives the block's centre at the previewed place and stores it, as commit later puts the real
// pointer there. It has to be called after update for the stored point to match dragCells.
void DragPreview::pointerPosition(int16_t& px, int16_t& py) {
  int x = anchorX, y = anchorY, d = dragCells * 32;
  switch (previewDirection) {
    case Direction::Up: y -= d; break;
    case Direction::Down: y += d; break;
    case Direction::Left: x -= d; break;
    case Direction::Right: x += d; break;
    default: break;
  }
  pointerX = int16_t(x);
  pointerY = int16_t(y);
  px = pointerX;
  py = pointerY;
}

void DragPreview::commit(Board& board) {
  board.input.setMousePosition(pointerX, pointerY);
  // Queues one push request per previewed cell at the front, ahead of other actions. With 0 cells
  // nothing is queued and the click just ends the preview.
  for (int i = 0; i < dragCells; ++i) board.mouse.actions.push_front(requestAction(previewDirection));
  resetPreview();
}

// ------------------------------------------------------------------ doors

uint8_t DoorTurn::armsAt(const LevelRecord& level, int px, int py) {
  uint8_t arms = 0;
  if (level.typeAt(px, py - 1) == CELL_DOOR_ARM_UP) arms |= ARM_UP;
  if (level.typeAt(px, py + 1) == CELL_DOOR_ARM_DOWN) arms |= ARM_DOWN;
  if (level.typeAt(px - 1, py) == CELL_DOOR_ARM_LEFT) arms |= ARM_LEFT;
  if (level.typeAt(px + 1, py) == CELL_DOOR_ARM_RIGHT) arms |= ARM_RIGHT;
  return arms;
}

static uint8_t rotateClockwise(uint8_t arms) {
  uint8_t r = 0;
  if (arms & ARM_UP) r |= ARM_RIGHT;
  if (arms & ARM_RIGHT) r |= ARM_DOWN;
  if (arms & ARM_DOWN) r |= ARM_LEFT;
  if (arms & ARM_LEFT) r |= ARM_UP;
  return r;
}

uint8_t DoorTurn::armsOf(DoorShape shape, int angle) {
  uint8_t arms;
  switch (shape) {
    case DoorShape::One: arms = ARM_UP; break;
    case DoorShape::Opposite: arms = ARM_UP | ARM_DOWN; break;
    case DoorShape::Corner: arms = ARM_UP | ARM_RIGHT; break;
    case DoorShape::Three: arms = ARM_UP | ARM_DOWN | ARM_LEFT; break;
    default: return ARM_UP | ARM_DOWN | ARM_LEFT | ARM_RIGHT;
  }
  // The double modulo brings negative angles into 0..3 turns: -90 gives -1, then 3, the same as
  // 270.
  int turns = ((angle / 90) % 4 + 4) % 4;
  for (int i = 0; i < turns; ++i) arms = rotateClockwise(arms);
  return arms;
}

// Inverse of armsOf by trial: returns the first shape and angle that produce the given arms. Down
// and left, for example, is Corner at 180. Opposite repeats after 180 degrees, so only 0 and 90
// are tried. A pivot without arms is reported as Four.
DoorTurn::ShapeAngle DoorTurn::shapeOfArms(uint8_t arms) {
  arms &= 15;
  if (arms == 0 || arms == 15) return {DoorShape::Four, 0.0f};
  const DoorShape shapes[4] = {DoorShape::One, DoorShape::Opposite, DoorShape::Corner, DoorShape::Three};
  for (DoorShape s : shapes) {
    int maxAngle = s == DoorShape::Opposite ? 90 : 270;
    for (int a = 0; a <= maxAngle; a += 90)
      if (armsOf(s, a) == arms) return {s, float(a)};
  }
  return {DoorShape::Four, 0.0f};
}

DoorTurn::ShapeAngle DoorTurn::shapeOf(const LevelRecord& level, int px, int py) {
  return shapeOfArms(armsAt(level, px, py));
}

// Each arm needs two cells for a quarter turn: the diagonal one it sweeps across and the one it
// ends on. An up arm turning clockwise crosses (px + 1, py - 1) and lands on (px + 1, py). The
// landing cell may hold the door's own next arm, since that moves away at the same time; the
// diagonal must be floor.
bool DoorTurn::canTurn(const LevelRecord& level, int16_t px, int16_t py, bool clockwise) {
  int s = clockwise ? 1 : -1;
  auto floorAt = [&](int x, int y) { return onBoard(x, y) && level.cellType[x][y] == CELL_FLOOR; };
  auto newPlaceFree = [&](int x, int y, int movingArm) {
    return onBoard(x, y) && (level.cellType[x][y] == CELL_FLOOR || level.cellType[x][y] == movingArm);
  };
  uint8_t arms = armsAt(level, px, py);
  if (arms & ARM_UP) {
    if (!floorAt(px + s, py - 1)) return false;
    if (!newPlaceFree(px + s, py, s > 0 ? CELL_DOOR_ARM_RIGHT : CELL_DOOR_ARM_LEFT)) return false;
  }
  if (arms & ARM_DOWN) {
    if (!floorAt(px - s, py + 1)) return false;
    if (!newPlaceFree(px - s, py, s > 0 ? CELL_DOOR_ARM_LEFT : CELL_DOOR_ARM_RIGHT)) return false;
  }
  if (arms & ARM_LEFT) {
    if (!floorAt(px - 1, py - s)) return false;
    if (!newPlaceFree(px, py - s, s > 0 ? CELL_DOOR_ARM_UP : CELL_DOOR_ARM_DOWN)) return false;
  }
  if (arms & ARM_RIGHT) {
    if (!floorAt(px + 1, py + s)) return false;
    if (!newPlaceFree(px, py + s, s > 0 ? CELL_DOOR_ARM_DOWN : CELL_DOOR_ARM_UP)) return false;
  }
  return true;
}

void DoorTurn::start(LevelRecord& level, int px, int py, bool clockwise) {
  // Shape and arms are read from the cells, so both must be taken before those are turned into
  // floor.
  ShapeAngle sa = shapeOf(level, px, py);
  uint8_t arms = armsAt(level, px, py);
  level.setType(px, py, CELL_FLOOR);
  if (arms & ARM_UP) level.setType(px, py - 1, CELL_FLOOR);
  if (arms & ARM_DOWN) level.setType(px, py + 1, CELL_FLOOR);
  if (arms & ARM_LEFT) level.setType(px - 1, py, CELL_FLOOR);
  if (arms & ARM_RIGHT) level.setType(px + 1, py, CELL_FLOOR);
  pivotX = px;
  pivotY = py;
  startAngle = sa.angle;
  endAngle = clockwise ? sa.angle + 90.0f : sa.angle - 90.0f;
  progress = 0;
  angle = startAngle;
  shape = sa.shape;
}

void DoorTurn::step(LevelRecord& level) {
  if (!turning()) return;
  progress += 2.0f;
  // 0.03125 is 1 / 32. Progress grows by 2, so 16 calls turn the door and the 16th lands exactly
  // on endAngle; the 17th calls finish.
  if (progress <= 32.0f) angle = startAngle + (endAngle - startAngle) * progress * 0.03125f;
  else finish(level);
}

void DoorTurn::finish(LevelRecord& level) {
  level.setType(pivotX, pivotY, CELL_DOOR_PIVOT);
  // Rounds to the nearest whole degree on either side of zero, then maps into 0..359: -90 becomes
  // 270.
  int a = int(angle + (angle < 0 ? -0.5f : 0.5f));
  a = ((a % 360) + 360) % 360;
  uint8_t arms = armsOf(shape, a);
  if (arms & ARM_UP) level.setType(pivotX, pivotY - 1, CELL_DOOR_ARM_UP);
  if (arms & ARM_DOWN) level.setType(pivotX, pivotY + 1, CELL_DOOR_ARM_DOWN);
  if (arms & ARM_LEFT) level.setType(pivotX - 1, pivotY, CELL_DOOR_ARM_LEFT);
  if (arms & ARM_RIGHT) level.setType(pivotX + 1, pivotY, CELL_DOOR_ARM_RIGHT);
  // Must follow the writes above, which still need the pivot and the arms.
  reset();
}

// Picks the resting picture, so only quarter turns have one; other angles fall through to the
// picture for 0. Opposite needs just two, matching the angles shapeOfArms returns for it.
DoorTurn::Sprite DoorTurn::spriteFor(DoorShape shape, float angle) {
  int a = int(angle + (angle < 0 ? -0.5f : 0.5f));
  a = ((a % 360) + 360) % 360;
  switch (shape) {
    case DoorShape::One:
      if (a == 90) return {320, 128, 384, 160, 0, 0};
      if (a == 180) return {96, 96, 128, 160, 0, 0};
      if (a == 270) return {320, 96, 384, 128, 1, 0};
      return {32, 0, 64, 64, 0, 1};
    case DoorShape::Opposite:
      if (a == 90) return {96, 224, 192, 256, 1, 0};
      return {128, 0, 160, 96, 0, 1};
    case DoorShape::Corner:
      if (a == 90) return {128, 96, 192, 160, 0, 0};
      if (a == 180) return {192, 96, 256, 160, 1, 0};
      if (a == 270) return {256, 96, 320, 160, 1, 1};
      return {224, 0, 288, 64, 0, 1};
    case DoorShape::Three:
      if (a == 90) return {96, 160, 192, 224, 1, 1};
      if (a == 180) return {192, 160, 256, 256, 0, 1};
      if (a == 270) return {0, 192, 96, 256, 1, 0};
      return {288, 0, 352, 96, 1, 1};
    default:
      return {0, 96, 96, 192, 1, 1};
  }
}

// Depends on the shape alone, so the same square serves for the whole turn. For Four it starts at
// (0, 96), where its resting picture in spriteFor also starts.
void DoorTurn::turningSquare(DoorShape shape, int& sx, int& sy) {
  switch (shape) {
    case DoorShape::One: sx = 0; sy = 0; break;
    case DoorShape::Opposite: sx = 96; sy = 0; break;
    case DoorShape::Corner: sx = 192; sy = 0; break;
    case DoorShape::Three: sx = 288; sy = 0; break;
    default: sx = 0; sy = 96; break;
  }
}
