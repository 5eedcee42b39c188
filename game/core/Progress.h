// Which levels are solved, kept in "save.dat" beside the program: exactly
// 100 bytes, 'S' solved or 'U' not, in level order.
#pragma once

#include <cstdint>

#include "LevelRecord.h"

class Game;

struct Progress {
  bool dirty = false;  // write the file at shutdown
  Game* game = nullptr;
  char marks[PROGRESS_MARKS];

  Progress() { clear(); }
  void clear() { for (char& m : marks) m = 'U'; }

  void load(Game* owner);
  // Reads a file: any byte but 'S' is unsolved, bytes after the 100th are
  // ignored; a missing or short file marks the record dirty, and so does a
  // solved mark (so the file is rewritten in full).
  void loadFrom(const char* path);
  void save() const;
  // Writes the 100 marks safely (temporary file, then replace).
  bool saveTo(const char* path) const;
  void saveIfDirty() const { if (dirty) save(); }

  int32_t countSolvedKids() const { return count(0, 20); }
  int32_t countSolvedPuzzles() const { return count(20, 40); }
  bool isSolved(int index) const { return index >= 0 && index < PROGRESS_MARKS && marks[index] == 'S'; }
  // Sets a mark; dirty only when it changes. Indices outside 0..99 do nothing.
  void setSolved(int index, bool solved);

 private:
  int32_t count(int from, int to) const;
};
