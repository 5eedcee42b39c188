/*
 * Turns keys and clicked goals into a queue of actions and plays the one at the back step by step.
 * An update either advances the current walk or exit spin, or asks decide for a move; tryMove then
 * checks the target cell and queues a walk, starting a door turn or block push alongside it. The
 * cell in x and y stays at the walk's start until the pixel offset has covered the whole distance.
 * Landing on an exit with an empty queue starts the spin.
 */
#include "Board.h"

// ------------------------------------------------------------------ game keys

bool readGameKey(const GameInput& input, int code, uint8_t& latch) {
  auto down = [&](EngineKey k) { return input.isKeyDown(k); };
  bool held;
  switch (code) {
    case 0: held = down(EngineKey::Left); break;
    case 1: held = down(EngineKey::Right); break;
    case 2: held = down(EngineKey::Up); break;
    case 3: held = down(EngineKey::Down); break;
    case 4: held = down(EngineKey::Control2) || down(EngineKey::Shift) || down(EngineKey::Space); break;
    case 5: return down(EngineKey::R);
    case 6: return down(EngineKey::X);
    case 7: return down(EngineKey::PageUp);
    case 8: return down(EngineKey::PageDown);
    case 9: return down(EngineKey::Escape);
    case 10: return down(EngineKey::U) || down(EngineKey::Space);
    case 11:
      return down(EngineKey::Escape) || down(EngineKey::F1) || down(EngineKey::Tab) ||
             down(EngineKey::Shift) || down(EngineKey::Control2);
    case 12: return down(EngineKey::Down) || down(EngineKey::Right);
    case 13: return down(EngineKey::Up) || down(EngineKey::Left);
    case 14: return down(EngineKey::Return) || down(EngineKey::Space);
    default: return false;
  }
  if (held) latch = 1;
  return held;
}

// ------------------------------------------------------------------ tail

void TailWag::start(RandomSource& random) {
  // About half the draws put the wag off for 20 to 49 steps, then update calls this again.
  // Otherwise the timer stays at 0, which is what lets update swing the tail.
  if (random.next() % 10 < 5) {
    timer = int16_t(random.next() % 30 + 20);
    return;
  }
  factor = 1.0f;
  low = 0.85f - float(random.next() % 25) / 100.0f;
  int r = random.next() % 100;
  speed = r < 30 ? -0.02f : r < 70 ? -0.03f : -0.04f;
}

void TailWag::update(RandomSource& random) {
  if (timer > 0) {
    --timer;
    if (timer == 0) start(random);
    return;
  }
  factor += speed;
  // The sign of the speed is the phase: negative shortens the tail, positive lets it grow back.
  // With low 0.70 and speed -0.03 each way takes about ten steps.
  if (speed <= 0.0f) {
    if (factor <= low) speed = -speed;
  } else if (factor >= 1.0f) {
    timer = 15;
  }
}

// ------------------------------------------------------------------ mouse

void PlayerMouse::place(int16_t nx, int16_t ny, int16_t facing) {
  x = nx;
  y = ny;
  // Undo snapshots store 0 for facing right, so everything outside 1 to 3 is turned into 4.
  direction = (facing >= 1 && facing <= 3) ? facing : 4;
  angle = 0.0f;
  zoom = 1.0f;
  offsetX = offsetY = 0;
  actions.clear();
}

void PlayerMouse::finishAction() {
  if (!actions.empty()) actions.pop_back();
  angle = 0.0f;
  zoom = 1.0f;
  offsetX = offsetY = 0;
}

void PlayerMouse::update(Board& board, bool sinkStarted, bool busy) {
  bool walked = false;
  MouseAction k = current();
  // In the step a sink starts, only a single walk goes on; a double walk, a request or a new
  // decision waits for a later call.
  if (!(sinkStarted && !isSingleWalk(k))) {
    if (k != MouseAction::None) board.undo.modified = true;
    if (k == MouseAction::None) {
      decide(board, MouseAction::None);
    } else if (isWalk(k)) {
      stepWalk(board, busy);
      if (!sinkStarted) {
        walked = true;
        // The walk may have just ended, so the next move is chosen in the same call; otherwise the
        // mouse would stand still for a step at every cell border.
        MouseAction next = current();
        if (next == MouseAction::None || isRequest(next)) decide(board, next);
      }
    } else if (k == MouseAction::ExitSpin) {
      stepExit(board);
    } else if (isRequest(k)) {
      decide(board, k);
    }
  }
  if (busy || !walked) {
    board.sounds.stopIfPlaying(SOUND_WALK);
    board.sounds.stopIfPlaying(SOUND_WALKSLOW);
  }
}

void PlayerMouse::stepWalk(Board& board, bool busy) {
  MouseAction k = current();
  // A double walk covers 64 pixels at 4 a step and a single one 32 at 2, so both take 16 steps.
  int m = isDoubleWalk(k) ? 2 : 1;
  switch (actionDirection(k)) {
    case Direction::Up:
      offsetY = int16_t(offsetY - 2 * m);
      if (offsetY <= -32 * m) { y = int16_t(y - m); finishAction(); }
      break;
    case Direction::Down:
      offsetY = int16_t(offsetY + 2 * m);
      if (offsetY >= 32 * m) { y = int16_t(y + m); finishAction(); }
      break;
    case Direction::Left:
      offsetX = int16_t(offsetX - 2 * m);
      if (offsetX <= -32 * m) { x = int16_t(x - m); finishAction(); }
      break;
    case Direction::Right:
      offsetX = int16_t(offsetX + 2 * m);
      if (offsetX >= 32 * m) { x = int16_t(x + m); finishAction(); }
      break;
    default: break;
  }
  // The queue is empty only if the walk just landed and no request is left, so a path that merely
  // crosses an exit goes on walking.
  if (actions.empty() && board.playState.level.typeAt(x, y) == CELL_EXIT) {
    startExit();
    board.sounds.playUnlessPlaying(SOUND_EXIT);
  }
  if (!board.playState.movingBlock.active() && !busy)
    board.sounds.playUnlessPlaying(stepsPerFrame > 1 ? SOUND_WALK : SOUND_WALKSLOW);
}

void PlayerMouse::decide(Board& board, MouseAction request) {
  const PlayState& ps = board.playState;
  if (ps.movingBlock.active() || ps.doorTurn.turning() || ps.movingBlock.previewActive) return;
  if (isRequest(request)) {
    // The request must be popped before tryMove pushes the walk onto the same end of the queue;
    // popping afterwards would remove the walk itself.
    finishAction();
    tryMove(board, actionDirection(request));
    offsetX = offsetY = 0;
    return;
  }
  if (request != MouseAction::None) return;
  KeyLatches& latches = board.keyLatches;
  GameInput& input = board.input;
  stepsPerFrame = 1;
  uint8_t scratch = 0;
  // The undo code leaves the latch it is given alone, so scratch is only a filler; undoKeys is
  // what makes a held key undo once.
  if (KeyLatches::edge(latches.undoKeys, readGameKey(input, GAME_KEY_UNDO, scratch))) {
    undo(board);
    return;
  }
  if (KeyLatches::edge(latches.rightButton, input.isRightButtonDown())) {
    undo(board);
    return;
  }
  bool moved = false;
  // The first direction that succeeds wins: with Down and Left both held, Left is used only while
  // Down is blocked. The latches are not tested, so a held key keeps the mouse walking.
  if (readGameKey(input, GAME_KEY_DOWN, latches.gameKey[GAME_KEY_DOWN])) moved = tryMove(board, Direction::Down);
  if (!moved && readGameKey(input, GAME_KEY_UP, latches.gameKey[GAME_KEY_UP])) moved = tryMove(board, Direction::Up);
  if (!moved && readGameKey(input, GAME_KEY_LEFT, latches.gameKey[GAME_KEY_LEFT])) moved = tryMove(board, Direction::Left);
  if (!moved && readGameKey(input, GAME_KEY_RIGHT, latches.directionUsed)) moved = tryMove(board, Direction::Right);
  if (moved) offsetX = offsetY = 0;
}

bool PlayerMouse::tryMove(Board& board, Direction dir) {
  LevelRecord& level = board.playState.level;
  int tx = x + dirDx(dir), ty = y + dirDy(dir);
  int t = level.typeAt(tx, ty);
  if (isDoorArmType(t)) {
    int16_t r = turnDoor(board, tx, ty, dir, false);
    if (r == 0) return false;
    actions.push_back(r == 2 ? doubleWalkAction(dir) : walkAction(dir));
    return true;
  }
  if (level.isPit(tx, ty)) return false;
  if (isCheeseType(t)) {
    if (!board.playState.movingBlock.startPush(board, tx, ty, dir)) return false;
    board.sounds.playUnlessPlaying(SOUND_PUSH);
    actions.push_back(walkAction(dir));
    return true;
  }
  if (t == CELL_FLOOR || t == CELL_EXIT) {
    // A plain walk saves no snapshot but changes the last kind, which save compares. Two door
    // turns to the right in a row share one snapshot; a step over open floor between them gives
    // the second its own.
    board.undo.lastKind = walkUndoKind(dir);
    actions.push_back(walkAction(dir));
    return true;
  }
  return false;
}

// Derives the pivot and the sense of the turn from the arm being pushed. An arm lying along the
// direction of travel gives 0. With testOnly the checks run and nothing changes.
int16_t PlayerMouse::turnDoor(Board& board, int tx, int ty, Direction dir, bool testOnly) {
  LevelRecord& level = board.playState.level;
  int arm = level.typeAt(tx, ty);
  int px = tx, py = ty;
  bool clockwise = false;
  int farArmX = 0, farArmY = 0, farArm = 0;  // the arm whose presence forces a double step
  switch (dir) {
    case Direction::Up:
    case Direction::Down:
      if (arm == CELL_DOOR_ARM_LEFT) { px = tx + 1; clockwise = dir == Direction::Up; }
      else if (arm == CELL_DOOR_ARM_RIGHT) { px = tx - 1; clockwise = dir == Direction::Down; }
      else return 0;
      farArmX = px;
      farArmY = dir == Direction::Up ? py + 1 : py - 1;
      farArm = dir == Direction::Up ? CELL_DOOR_ARM_DOWN : CELL_DOOR_ARM_UP;
      break;
    case Direction::Left:
    case Direction::Right:
      if (arm == CELL_DOOR_ARM_UP) { py = ty + 1; clockwise = dir == Direction::Right; }
      else if (arm == CELL_DOOR_ARM_DOWN) { py = ty - 1; clockwise = dir == Direction::Left; }
      else return 0;
      farArmX = dir == Direction::Left ? px + 1 : px - 1;
      farArmY = py;
      farArm = dir == Direction::Left ? CELL_DOOR_ARM_RIGHT : CELL_DOOR_ARM_LEFT;
      break;
    default: return 0;
  }
  // A mouse at (4, 6) going up meets a left arm at (4, 5), so the pivot is (5, 5) and the turn is
  // clockwise. A down arm at (5, 6) would swing onto (4, 5), the very cell the mouse steps to, so
  // it has to go on to (4, 4).
  bool twice = level.typeAt(farArmX, farArmY) == farArm;
  int dx = dirDx(dir), dy = dirDy(dir);
  if (level.isPit(x + dx, y + dy)) return 0;
  if (twice && level.isPit(x + 2 * dx, y + 2 * dy)) return 0;
  if (!DoorTurn::canTurn(level, int16_t(px), int16_t(py), clockwise)) return 0;
  if (!testOnly) {
    board.undo.save(pushUndoKind(dir), level, x, y);
    board.playState.doorTurn.start(level, px, py, clockwise);
    board.sounds.stopIfPlaying(SOUND_DOOR);
    board.sounds.play(SOUND_DOOR);
  }
  return twice ? 2 : 1;
}

void PlayerMouse::startExit() {
  // Nothing in the spin pops this entry, so hasAction stays true and clicks for a walk or a door
  // turn are refused until place empties the queue.
  actions.push_back(MouseAction::ExitSpin);
  angle = direction == 1 ? -270.0f : direction == 2 ? -90.0f : direction == 3 ? -180.0f : 0.0f;
  stepsPerFrame = 1;
  zoom = 1.0f;
}

void PlayerMouse::stepExit(Board& board) {
  angle -= 5.0f;
  bool wasShowing = zoom > 0.0f;
  zoom -= 0.015f;
  if (zoom <= 0.0f) {
    zoom = 0.0f;
    // The solved dialog pauses the board; open it once even if nothing does.
    if (wasShowing) board.noteExitEnded();
  }
}

bool PlayerMouse::walkTo(Board& board, int16_t gx, int16_t gy) {
  if (hasAction()) return false;
  const LevelRecord& level = board.playState.level;
  bool goalIsExit = level.typeAt(gx, gy) == CELL_EXIT;
  if (!pathFinder.findPath(board.playState.grids.hint, x, y, gx, gy, level, goalIsExit)) return false;
  stepsPerFrame = pathFinder.pathLength < 10 ? pathFinder.pathLength : 10;
  if (stepsPerFrame < 1) stepsPerFrame = 1;
  // The path includes the mouse's own cell, so a length of 1 means there is nowhere to go and
  // counts as failure.
  bool ok = pathFinder.pathLength > 1;
  int prevX = x, prevY = y;
  for (int i = 1; ok && i < pathFinder.pathLength; ++i) {
    const PathNode& n = pathFinder.path[i];
    MouseAction r;
    if (n.x == prevX + 1 && n.y == prevY) r = MouseAction::RequestRight;
    else if (n.x == prevX - 1 && n.y == prevY) r = MouseAction::RequestLeft;
    else if (n.y == prevY - 1 && n.x == prevX) r = MouseAction::RequestUp;
    else if (n.y == prevY + 1 && n.x == prevX) r = MouseAction::RequestDown;
    else { ok = false; break; }
    // The current action sits at the back, so later steps go in at the front: right, right, down
    // is stored as down, right, right. Being requests, they are checked against the board when
    // their turn comes.
    actions.push_front(r);
    prevX = n.x;
    prevY = n.y;
  }
  if (!ok) {
    actions.clear();
    return false;
  }
  return true;
}

void PlayerMouse::requestDoorTurn(HintCode code) {
  // The hint grid can be a logic step stale: a click while the mouse is
  // still acting would drop its queued move.
  if (hasAction()) return;
  MouseAction r;
  switch (code) {
    case HintCode::DoorUp: r = MouseAction::RequestUp; break;
    case HintCode::DoorRight: r = MouseAction::RequestRight; break;
    case HintCode::DoorDown: r = MouseAction::RequestDown; break;
    case HintCode::DoorLeft: r = MouseAction::RequestLeft; break;
    default: return;
  }
  actions.clear();
  actions.push_back(r);
}

void PlayerMouse::undo(Board& board) {
  if (!board.undo.canUndo()) return;
  // A push, sink or turn under way would write its block or door over the
  // restored board when it lands: end it first.
  board.cancelAnimations();
  LevelRecord& level = board.playState.level;
  // Only a restored snapshot returns true, and its start fields hold the mouse's cell at the time
  // of saving. After the level was entered anew the result is false and nothing is placed here.
  if (board.undo.restore(board, level)) place(level.startX, level.startY, level.facing);
}

void PlayerMouse::updateFacing() {
  if (hasAction()) direction = int32_t(current());
}

PlayerMouse::DrawData PlayerMouse::drawData() const {
  DrawData d{};
  int k = hasAction() ? int(current()) : direction;
  d.angle = angle;
  d.zoom = zoom;
  float bx = float(x * 32 + offsetX), by = float(y * 32 + offsetY);
  if (k == int(MouseAction::ExitSpin)) {
    d.exitSpin = true;
    d.exitPicture = {161, 97, 220, 156, float(x * 32 - 14), float(y * 32 - 12), 0, 0, false, 0, 0, 0, 0};
    return d;
  }
  int frame;
  // Several action kinds share a picture. Pictures run down, up, left, right while facings 1 to 4
  // run up, down, left, right, hence the swapped first two.
  switch (k) {
    case 2: case 8: case 13: frame = 0; break;
    case 1: case 7: case 14: frame = 1; break;
    case 3: case 9: case 11: frame = 2; break;
    case 4: case 10: case 12: frame = 3; break;
    default: frame = 0; break;
  }
  d.bodyFrame = frame;
  struct TailSrc { int x1, y1, x2, y2, ox, oy; };
  const TailSrc tails[4] = {{139, 208, 151, 234, 9, -24},
                            {128, 208, 139, 234, 10, 30},
                            {151, 220, 176, 232, 30, 9},
                            {151, 208, 176, 220, -22, 9}};
  const TailSrc& t = tails[frame];
  Picture& tail = d.tail;
  tail.x1 = t.x1; tail.y1 = t.y1; tail.x2 = t.x2; tail.y2 = t.y2;
  float px = bx + float(t.ox), py = by + float(t.oy);
  float w = float(t.x2 - t.x1), h = float(t.y2 - t.y1);
  tail.dx1 = px; tail.dy1 = py; tail.dx2 = px + w; tail.dy2 = py + h;
  tail.srcX1 = float(t.x1); tail.srcY1 = float(t.y1); tail.srcX2 = float(t.x2); tail.srcY2 = float(t.y2);
  tail.stretched = wag.factor != 1.0f;
  if (tail.stretched) {
    // Shortened along the tail's axis; the end at the body stays in place.
    switch (frame) {
      case 0: tail.dy1 = tail.dy2 - wag.factor * h; break;
      case 1: tail.dy2 = tail.dy1 + wag.factor * h; break;
      case 2: tail.dx2 = tail.dx1 + wag.factor * w; break;
      default:
        tail.dx1 = tail.dx2 - wag.factor * w;
        tail.srcX1 = 151.25f; tail.srcY1 = 208.0f; tail.srcX2 = 176.0f; tail.srcY2 = 219.5f;
        break;
    }
  }
  d.body = {frame * 32, 208, frame * 32 + 32, 240, bx, by, 0, 0, false, 0, 0, 0, 0};
  return d;
}
