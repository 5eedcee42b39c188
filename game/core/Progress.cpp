/*
 * Keeps the solved marks in memory and mirrors them to a file of one byte per level. Loading
 * presets the marks to unsolved, so a missing or short file needs no filling in, and setSolved
 * raises dirty for the later save.
 */
#include "Progress.h"

#include <cstdio>
#include <string>

#include "KSystem.h"
#include "SafeFile.h"

void Progress::load(Game* owner) {
  game = owner;
  std::string path = KSystem::resolveDataPath("save.dat");
  loadFrom(path.c_str());
}

void Progress::loadFrom(const char* path) {
  clear();
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    dirty = true;
    return;
  }
  int n = 0;
  for (; n < PROGRESS_MARKS; ++n) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    if (c == 'S') {
      marks[n] = 'S';
      dirty = true;
    }
  }
  std::fclose(f);
  if (n < PROGRESS_MARKS) dirty = true;
}

void Progress::save() const {
  std::string path = KSystem::resolveDataPath("save.dat");
  saveTo(path.c_str());
}

bool Progress::saveTo(const char* path) const {
  char out[PROGRESS_MARKS];
  for (int i = 0; i < PROGRESS_MARKS; ++i) out[i] = marks[i] == 'S' ? 'S' : 'U';
  return writeFileReplacing(path, out, sizeof out);
}

void Progress::setSolved(int index, bool solved) {
  if (index < 0 || index >= PROGRESS_MARKS) return;
  char m = solved ? 'S' : 'U';
  if (marks[index] != m) {
    marks[index] = m;
    dirty = true;
  }
}

// Half-open range without a bounds check: count(20, 40) looks at marks 20 to 39.
int32_t Progress::count(int from, int to) const {
  int32_t n = 0;
  for (int i = from; i < to; ++i) n += marks[i] == 'S';
  return n;
}
