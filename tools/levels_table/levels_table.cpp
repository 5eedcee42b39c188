// Prints, for every level of a levels.dat, the shortest solution's key presses,
// pushes and door turns and how many positions the search expanded.
//   levels_table [path/to/levels.dat]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "level_solver.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : TOBREL_LEVELS_DAT;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "levels_table: cannot open %s\n", path);
    return 1;
  }
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  std::vector<levels::Board> boards;
  if (!levels::readLevelFile(data, boards)) {
    std::fprintf(stderr, "levels_table: %s is not a complete level file\n", path);
    return 1;
  }
  // trap: how many pushes and turns of the shortest solution can be played
  // before a wrong one would leave the level unsolvable ("-" when none would)
  std::printf("%-6s %6s %7s %6s %9s %9s %5s  %s\n", "level", "moves", "pushes", "turns", "states", "ms",
              "trap", "solution");
  int failures = 0;
  for (size_t i = 0; i < boards.size(); ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "%s-%02d", i < 20 ? "K" : "P", int(i < 20 ? i + 1 : i - 19));
    auto t0 = std::chrono::steady_clock::now();
    levels::Solution s = levels::solve(boards[i]);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    int trap = s.solved ? levels::firstTrap(boards[i], s) : -1;
    char trapText[16];
    if (trap >= 0)
      std::snprintf(trapText, sizeof trapText, "%d", trap);
    else
      std::snprintf(trapText, sizeof trapText, "-");
    std::string keys;
    for (uint8_t k : s.keys) keys += "UDLR"[k - 1];
    if (!s.solved) ++failures;
    std::printf("%-6s %6d %7d %6d %9zu %9.1f %5s  %s\n", label, s.moves, s.pushes, s.turns, s.states, ms,
                trapText, s.solved ? keys.c_str() : (s.gaveUp ? "GAVE UP" : "UNSOLVABLE"));
  }
  return failures ? 2 : 0;
}
