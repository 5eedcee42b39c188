// Timings of click-to-walk's search and of the hint grid on full 20x15 boards.
#include "Board.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

LevelRecord boardFrom(const std::vector<std::string>& rows) {
  LevelRecord r;
  for (int y = 0; y < BOARD_ROWS; ++y)
    for (int x = 0; x < BOARD_COLUMNS; ++x)
      r.cellType[x][y] = rows[size_t(y)][size_t(x)] == '#' ? CELL_WALL : CELL_FLOOR;
  return r;
}

// All 300 cells floor.
LevelRecord openBoard() { return boardFrom(std::vector<std::string>(15, std::string(20, '.'))); }

// A serpentine corridor through the whole board: the longest possible path.
LevelRecord serpentine() {
  std::vector<std::string> rows(15, std::string(20, '.'));
  for (int y = 1; y < 15; y += 2) {
    rows[size_t(y)] = std::string(20, '#');
    rows[size_t(y)][(y / 2) % 2 == 0 ? 19 : 0] = '.';
  }
  return boardFrom(rows);
}

// Pillars and a dividing wall with one gap: many equal-cost ties and detours.
LevelRecord pillars() {
  std::vector<std::string> rows(15, std::string(20, '.'));
  for (int y = 1; y < 14; y += 2)
    for (int x = 1; x < 19; x += 2) rows[size_t(y)][size_t(x)] = '#';
  for (int y = 0; y < 13; ++y) rows[size_t(y)][10] = '#';
  rows[7][10] = '.';
  return boardFrom(rows);
}

void searchOn(benchmark::State& state, const LevelRecord& level, int sx, int sy, int gx, int gy) {
  BoardGrids grids;
  grids.floodReachable(level, sx, sy);
  PathFinder pf;
  bool found = false;
  for (auto _ : state) {
    found = pf.findPath(grids.hint, sx, sy, gx, gy, level, false);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
  state.counters["path"] = pf.pathLength;
}

void BM_FindPathOpenCornerToCorner(benchmark::State& s) { searchOn(s, openBoard(), 0, 0, 19, 14); }
void BM_FindPathSerpentine(benchmark::State& s) { searchOn(s, serpentine(), 0, 0, 0, 14); }
void BM_FindPathPillars(benchmark::State& s) { searchOn(s, pillars(), 0, 0, 19, 0); }
void BM_FindPathUnreachable(benchmark::State& s) {
  LevelRecord lv = pillars();
  // Close the gap and the way round below: the search exhausts one half.
  for (int y : {7, 13, 14}) lv.cellType[10][y] = CELL_WALL;
  searchOn(s, lv, 0, 0, 19, 0);
}

void BM_ComputeHintsOpenBoard(benchmark::State& state) {
  HeadlessBoard hb;
  hb.board.levelSet.records.assign(1, openBoard());
  hb.board.enterLevel();
  hb.board.mouse.place(10, 7, 4);
  for (auto _ : state) {
    hb.board.hintArrows.resetFrame();
    hb.board.playState.grids.computeHints(hb.board);
    benchmark::ClobberMemory();
  }
}

// A whole clicked walk along the serpentine corridor, ten logic steps a frame.
void BM_WalkSerpentineFrames(benchmark::State& state) {
  HeadlessBoard hb;
  hb.board.levelSet.records.assign(1, serpentine());
  int frames = 0;
  for (auto _ : state) {
    hb.board.enterLevel();
    hb.board.logicStep();
    hb.board.mouse.walkTo(hb.board, 0, 14);
    frames = 0;
    while (hb.board.mouse.hasAction() && frames < 10000) {
      hb.board.logicFrame();
      ++frames;
    }
  }
  state.counters["frames"] = frames;
}

}  // namespace

BENCHMARK(BM_FindPathOpenCornerToCorner);
BENCHMARK(BM_FindPathSerpentine);
BENCHMARK(BM_FindPathPillars);
BENCHMARK(BM_FindPathUnreachable);
BENCHMARK(BM_ComputeHintsOpenBoard);
BENCHMARK(BM_WalkSerpentineFrames);
BENCHMARK_MAIN();
