// Shortest solutions of a level: a search over whole pushes and door turns
// (with the walks between them) that finds the fewest key presses from the
// start to the exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level_model.h"

namespace levels {

struct Solution {
  bool solved = false;
  bool gaveUp = false;          // the state limit was reached first
  std::vector<uint8_t> keys;    // one direction per key press, start to exit
  int moves = 0;                // key presses (walk steps, pushes and turns)
  int pushes = 0;
  int turns = 0;
  size_t states = 0;            // distinct positions the search expanded
};

// Searches in order of key presses (a walk of n cells costs n, a push or a
// turn 1), so the first solution found is a shortest one.
Solution solve(const Board& start, size_t stateLimit = 4000000);

// Every position one push or door turn away: the mouse walks anywhere it can
// reach (never over the exit) and pushes or turns from there.
std::vector<Board> pushesAndTurns(const Board& b);

// A wrong move that can no longer be put right: the first position along the
// shortest solution with a push or turn that leaves the level unsolvable.
// Answers the number of pushes and turns of the solution played before it,
// or -1 when every push and turn along the way can still be recovered from.
int firstTrap(const Board& start, const Solution& solution, size_t stateLimit = 4000000);

// Shortest walk for the mouse from its cell to (x, y) over floor, never over
// the exit unless (x, y) is the exit; empty when there is none (or already there).
std::vector<uint8_t> walkPath(const Board& b, int x, int y);

}  // namespace levels
