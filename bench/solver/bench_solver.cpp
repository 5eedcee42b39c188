// Times the shortest-solution search on every level of a levels.dat: each
// level is solved repeatedly for at least 200 ms; prints the time per solve,
// the positions expanded and the rate, and the totals.
//   bench_solver [path/to/levels.dat]
#include <chrono>
#include <cstdio>
#include <vector>

#include "level_solver.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : TOBREL_LEVELS_DAT;
  std::vector<uint8_t> data;
  if (std::FILE* f = std::fopen(path, "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  std::vector<levels::Board> boards;
  if (!levels::readLevelFile(data, boards)) {
    std::fprintf(stderr, "bench_solver: cannot read the levels in %s\n", path);
    return 1;
  }
#if defined(__SANITIZE_ADDRESS__)
  std::printf("note: built with AddressSanitizer; the figures are not the solver's own\n");
#endif
  using clock = std::chrono::steady_clock;
  std::printf("%-6s %9s %7s %12s %14s\n", "level", "states", "runs", "ms/solve", "states/s");
  double totalMs = 0;
  size_t totalStates = 0;
  for (size_t i = 0; i < boards.size(); ++i) {
    int runs = 0;
    size_t states = 0;
    auto t0 = clock::now();
    double ms = 0;
    do {
      levels::Solution s = levels::solve(boards[i]);
      states = s.states;
      ++runs;
      ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    } while (ms < 200.0);
    double per = ms / runs;
    totalMs += per;
    totalStates += states;
    std::printf("%s-%02d %9zu %7d %12.3f %14.0f\n", i < 20 ? "K" : "P", int(i < 20 ? i + 1 : i - 19), states,
                runs, per, states / (per / 1000.0));
  }
  std::printf("all    %9zu %7s %12.3f %14.0f\n", totalStates, "", totalMs, totalStates / (totalMs / 1000.0));
  return 0;
}
