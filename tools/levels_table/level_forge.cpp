// Authoring aid for puzzle levels: takes a sketched map (15 lines of 20 cells
// in the level text form) and tries small changes to it (a wall more or less,
// a single cheese moved, a pit added or filled), keeping a change when the level
// stays solvable and its shortest solution needs more pushes and turns. The
// sketch's idea stays; the search only sharpens it. Prints the best map.
//   level_forge SKETCH [iterations] [seed] [state limit] [walls|all] [seconds]
// With "walls" only walls and cheeses change (no pits are added or filled).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "level_solver.h"

using namespace levels;

namespace {

using Grid = std::vector<std::string>;

bool toBoard(const Grid& g, Board& b) {
  b = Board();
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      char c = g[y][x];
      int i = cellIndex(x, y);
      uint8_t t = 22;
      switch (c) {
        case '.': t = kFloor; break;
        case '_': t = kFloor; b.pit[i] = 1; break;
        case '@': t = kFloor; b.mouseX = x; b.mouseY = y; break;
        case '*': t = kExit; b.exitX = x; b.exitY = y; break;
        case '+': t = kPivot; break;
        case '^': t = kArmUp; break;
        case 'v': t = kArmDown; break;
        case '<': t = kArmLeft; break;
        case '>': t = kArmRight; break;
        case '~': t = kOutside; break;
        default: break;
      }
      b.type[i] = t;
    }
  }
  std::vector<bool> seen(kCells, false);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      char c = g[y][x];
      if (c < 'A' || c > 'Z' || seen[cellIndex(x, y)]) continue;
      int l = x, r = x, t = y, bo = y;
      while (r + 1 < kCols && g[y][r + 1] == c) ++r;
      while (bo + 1 < kRows && g[bo + 1][x] == c) ++bo;
      for (int yy = t; yy <= bo; ++yy)
        for (int xx = l; xx <= r; ++xx) {
          if (g[yy][xx] != c) return false;
          seen[cellIndex(xx, yy)] = true;
          int w = r - l + 1, h = bo - t + 1;
          int px = xx == l ? 0 : xx == r ? 2 : 1, py = yy == t ? 0 : yy == bo ? 2 : 1;
          static const int big[3][3] = {{52, 53, 54}, {58, 55, 59}, {60, 61, 62}};
          int type = w == 1 && h == 1 ? 45 : w == 1 ? 46 + py : h == 1 ? 49 + px : big[py][px];
          b.type[cellIndex(xx, yy)] = uint8_t(type);
        }
    }
  }
  return true;
}

// Longer solutions with more pushes and turns score higher; every cell that
// differs from the sketch costs, so the sketch's shape survives.
long score(const Solution& s, const Grid& sketch, const Grid& g) {
  if (!s.solved) return -1000000;
  long diff = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) diff += sketch[y][x] != g[y][x];
  return long(s.pushes + s.turns) * 20 + s.moves - 12 * diff;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: level_forge SKETCH [iterations] [seed] [state limit]\n");
    return 2;
  }
  int iterations = argc > 2 ? std::atoi(argv[2]) : 300;
  unsigned seed = argc > 3 ? unsigned(std::atoi(argv[3])) : 1u;
  size_t limit = argc > 4 ? size_t(std::atol(argv[4])) : 60000;
  const bool wallsOnly = argc > 5 && std::string(argv[5]) == "walls";
  const double seconds = argc > 6 ? std::atof(argv[6]) : 1e9;
  const auto began = std::chrono::steady_clock::now();
  Grid g;
  {
    std::FILE* f = std::fopen(argv[1], "r");
    if (!f) return 1;
    char line[256];
    while (std::fgets(line, sizeof line, f) && g.size() < size_t(kRows)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      if (s.size() == size_t(kCols)) g.push_back(s);
    }
    std::fclose(f);
  }
  if (g.size() != size_t(kRows)) {
    std::fprintf(stderr, "level_forge: the sketch needs 15 lines of 20 cells\n");
    return 1;
  }
  Board b;
  if (!toBoard(g, b)) return 1;
  const Grid sketch = g;
  Solution best = solve(b, limit);
  long bestScore = score(best, sketch, g);
  std::fprintf(stderr, "sketch: solved %d moves %d pushes %d turns %d states %zu\n", best.solved,
               best.moves, best.pushes, best.turns, best.states);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // cells the search may change: the sketch's floor, walls, pits and single cheeses
  // inside the room, marked by not being outside and not on the border ring
  for (int it = 0; it < iterations; ++it) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > seconds) break;
    Grid c = g;
    int changes = 1 + pick(2);
    for (int k = 0; k < changes; ++k) {
      int x = 1 + pick(kCols - 2), y = 1 + pick(kRows - 2);
      char& ch = c[y][x];
      bool inner = c[y - 1][x] != '~' && c[y + 1][x] != '~' && c[y][x - 1] != '~' && c[y][x + 1] != '~';
      if (!inner) continue;
      int op = pick(wallsOnly ? 2 : 4);
      if (op == 0 && (ch == '.' || ch == '#')) {
        ch = ch == '.' ? '#' : '.';
      } else if (op == 1 && ch == '.') {
        // move a single cheese here
        std::vector<std::pair<int, int>> singles;
        for (int yy = 1; yy < kRows - 1; ++yy)
          for (int xx = 1; xx < kCols - 1; ++xx) {
            char l = c[yy][xx];
            if (l >= 'A' && l <= 'Z' && c[yy - 1][xx] != l && c[yy + 1][xx] != l && c[yy][xx - 1] != l &&
                c[yy][xx + 1] != l)
              singles.push_back({xx, yy});
          }
        if (singles.empty()) continue;
        auto s = singles[pick(int(singles.size()))];
        char l = c[s.second][s.first];
        // the new place must not touch a block of the same letter
        if (c[y - 1][x] == l || c[y + 1][x] == l || c[y][x - 1] == l || c[y][x + 1] == l) continue;
        c[s.second][s.first] = '.';
        ch = l;
      } else if (op == 2 && ch == '.' && c[y - 1][x] != '_' && c[y + 1][x] != '_') {
        ch = '_';
      } else if (op == 3 && ch == '_') {
        ch = '.';
      }
    }
    Board cb;
    if (!toBoard(c, cb)) continue;
    Solution s = solve(cb, limit);
    long sc = score(s, sketch, c);
    // equal scores are taken too, so the search can wander along a plateau
    if (sc > bestScore || (sc == bestScore && s.solved)) {
      bool better = sc > bestScore;
      g = c;
      best = s;
      bestScore = sc;
      if (better)
        std::fprintf(stderr, "%d: moves %d pushes %d turns %d states %zu\n", it, s.moves, s.pushes,
                     s.turns, s.states);
    }
  }
  for (auto& row : g) std::printf("%s\n", row.c_str());
  std::fprintf(stderr, "best: moves %d pushes %d turns %d states %zu\n", best.moves, best.pushes,
               best.turns, best.states);
  return 0;
}
