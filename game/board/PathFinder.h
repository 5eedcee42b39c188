// Greedy best-first search over the hint grid for click-to-walk.
#pragma once

#include "LevelRecord.h"

#include <vector>

struct PathNode {
  int32_t x = 0, y = 0;
  int32_t cost = -1;
  int32_t parentId = -1;
  int32_t id = -1;
};

struct PathFinder {
  int32_t pathLength = 0;
  std::vector<PathNode> path;  // start first
  int32_t openCapacity = 0, closedCapacity = 0;
  int32_t openCount = 0, closedCount = 0;
  int32_t nextId = 0;
  int32_t startX = -1, startY = -1;
  int32_t goalX = -1, goalY = -1;

  // Searches from start to goal over cells whose hint is Reachable; the
  // exit is crossed only when it is the goal. The cost of a cell is
  // (|dx| + 1) * (|dy| + 1) to the goal, with no distance travelled, and
  // among equal costs the node added last is expanded first.
  bool findPath(const HintCode (&grid)[BOARD_COLUMNS][BOARD_ROWS], int32_t startX, int32_t startY,
                int32_t goalX, int32_t goalY, const LevelRecord& level, bool goalIsExit);

 private:
  std::vector<PathNode> open_, closed_;
};
