/*
 * Keeps level snapshots in a ring of SIZE slots, where index is the newest and count tells how
 * many can still be taken back, and tracks hovering over the undo button. Once the ring is full, a
 * save overwrites the oldest.
 */
#include "Board.h"

void UndoRing::reset() {
  count = 0;
  lastKind = UndoKind::None;
  hover = false;
  modified = false;
  index = SIZE - 1;
}

void UndoRing::save(UndoKind kind, const LevelRecord& board, int16_t mouseX, int16_t mouseY) {
  // A run of the same kind keeps only its first snapshot, so one undo takes back the whole run.
  if (kind == lastKind) return;
  int16_t facing;
  switch (kind) {
    case UndoKind::WalkLeft: case UndoKind::PushLeft: facing = 3; break;
    case UndoKind::WalkUp: case UndoKind::PushUp: facing = 1; break;
    case UndoKind::WalkDown: case UndoKind::PushDown: facing = 2; break;
    default: facing = 0; break;  // right
  }
  if (count < SIZE) ++count;
  index = (index + 1) % SIZE;
  LevelRecord& s = snapshots[index];
  s.copyFrom(&board);
  s.startX = mouseX;
  s.startY = mouseY;
  s.facing = facing;
  lastKind = kind;
}

bool UndoRing::restore(Board& game, LevelRecord& board) {
  bool result = false;
  if (count > 0) {
    --count;
    board.copyFrom(&snapshots[index]);
    index = index - 1 < 0 ? SIZE - 1 : index - 1;
    // Clearing the kind lets the next push save again, even in the direction just undone.
    lastKind = UndoKind::None;
    result = true;
  } else if (modified) {
    modified = false;
    game.enterLevel();
  } else {
    return false;
  }
  game.sounds.stopIfPlaying(SOUND_CLICK);
  game.sounds.play(SOUND_CLICK);
  return result;
}

bool UndoRing::hoverTest(int16_t px, int16_t py, BoardSounds& sounds) {
  bool inside = px >= buttonX && px <= buttonX + 39 && py >= buttonY && py <= buttonY + 40 && canUndo();
  if (inside && !hover) sounds.playUnlessPlaying(SOUND_ROLLOVER);
  hover = inside;
  return hover;
}

UndoRing::Rect UndoRing::buttonPicture() const {
  int o = hover ? 84 : 0;
  return {263 + o, 96, 305 + o, 138};
}
