// The ring of board snapshots behind undo.
#pragma once

#include "LevelRecord.h"

class Board;

struct UndoRing {
  static constexpr int SIZE = 50;
  bool modified = false;  // the mouse has acted since the level was entered
  int16_t buttonX = 10, buttonY = 432;
  LevelRecord snapshots[SIZE];
  int32_t count = 0;
  int32_t index = SIZE - 1;
  bool hover = false;
  UndoKind lastKind = UndoKind::None;

  void reset();
  // A snapshot of the board before a push or turn; a repeated kind shares
  // the snapshot taken for the first of the run.
  void save(UndoKind kind, const LevelRecord& board, int16_t mouseX, int16_t mouseY);
  // Something to undo: a snapshot or at least a move since entry.
  bool canUndo() const { return count > 0 || modified; }
  // Puts the newest snapshot back (true), or restarts the level when only
  // walking happened (false), or does nothing (false).
  bool restore(Board& game, LevelRecord& board);
  bool hoverTest(int16_t px, int16_t py, BoardSounds& sounds);

  struct Rect { int x1, y1, x2, y2; };
  // Source rectangle in "tiles.png" of the button, by hover.
  Rect buttonPicture() const;
};
