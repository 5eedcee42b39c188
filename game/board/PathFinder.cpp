/*
 * Finds a walking route by expanding the open cell that looks closest to the goal, then following
 * parent ids back from the goal and reversing the result. Steps already taken do not count, so the
 * route need not be the shortest. The open and closed lists are working storage, emptied before
 * returning; path and pathLength carry the result.
 */
#include "PathFinder.h"

#include <algorithm>
#include <cstdlib>

bool PathFinder::findPath(const HintCode (&grid)[BOARD_COLUMNS][BOARD_ROWS], int32_t sx, int32_t sy,
                          int32_t gx, int32_t gy, const LevelRecord& level, bool goalIsExit) {
  path.clear();
  pathLength = 0;
  open_.clear();
  closed_.clear();
  openCapacity = closedCapacity = 1000;
  open_.reserve(size_t(openCapacity));
  closed_.reserve(size_t(closedCapacity));
  openCount = closedCount = 0;
  nextId = 0;
  startX = sx;
  startY = sy;
  goalX = gx;
  goalY = gy;

  // A cell gets at most one node: "already in open or closed" is this flag.
  bool seen[BOARD_COLUMNS][BOARD_ROWS] = {};
  // Index in closed_ of the node with a given id (ids only grow).
  std::vector<int32_t> closedIndexOfId;

  auto append = [](std::vector<PathNode>& list, int32_t& count, int32_t& capacity, const PathNode& n) {
    if (count >= capacity) capacity += 100;
    list.push_back(n);
    ++count;
  };

  PathNode start;
  start.x = sx;
  start.y = sy;
  append(open_, openCount, openCapacity, start);
  // The start is not checked against the grid, so it need not be Reachable itself. Marking it seen
  // keeps the search from coming back to it.
  if (onBoard(sx, sy)) seen[sx][sy] = true;

  bool found = false;
  PathNode goal;
  while (!open_.empty()) {
    // Lowest cost; on equal cost the entry furthest back wins.
    size_t best = 0;
    for (size_t i = 1; i < open_.size(); ++i)
      if (open_[i].cost <= open_[best].cost) best = i;
    // Copied, because adding children can reallocate open_. The index best stays valid, since they
    // go to the back.
    PathNode node = open_[best];
    if (node.x == gx && node.y == gy) {
      found = true;
      goal = node;
      break;
    }
    const int order[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};  // up, left, right, down
    for (const auto& d : order) {
      int nx = node.x + d[0], ny = node.y + d[1];
      if (!onBoard(nx, ny) || grid[nx][ny] != HintCode::Reachable) continue;
      if (level.cellType[nx][ny] == CELL_EXIT && !goalIsExit) continue;
      PathNode child;
      child.x = nx;
      child.y = ny;
      // Ids are also used up by cells already seen, which leaves gaps that closedIndexOfId fills
      // with -1.
      child.id = nextId++;
      // With 3 columns and 2 rows to go the cost is 4 * 3 = 12. The + 1 keeps one axis counting
      // when the other distance is 0.
      child.cost = (std::abs(gx - nx) + 1) * (std::abs(gy - ny) + 1);
      child.parentId = node.id;
      if (seen[nx][ny]) continue;
      seen[nx][ny] = true;
      append(open_, openCount, openCapacity, child);
    }
    open_.erase(open_.begin() + std::ptrdiff_t(best));
    --openCount;
    if (node.id >= 0) {
      if (closedIndexOfId.size() <= size_t(node.id)) closedIndexOfId.resize(size_t(node.id) + 1, -1);
      closedIndexOfId[size_t(node.id)] = int32_t(closed_.size());
    }
    append(closed_, closedCount, closedCapacity, node);
  }

  if (found) {
    // The goal node was never closed, so the walk starts from its copy. When start and goal
    // coincide, the path is that single node.
    PathNode cur = goal;
    path.push_back(cur);
    while (cur.id != -1) {
      const PathNode* parent = nullptr;
      if (cur.parentId == -1) {
        parent = &closed_[0];  // the start node, always the first one closed
      } else if (size_t(cur.parentId) < closedIndexOfId.size() && closedIndexOfId[size_t(cur.parentId)] >= 0) {
        parent = &closed_[size_t(closedIndexOfId[size_t(cur.parentId)])];
      } else {
        parent = &closed_[0];
      }
      cur = *parent;
      path.push_back(cur);
    }
    std::reverse(path.begin(), path.end());
    pathLength = int32_t(path.size());
  }
  open_.clear();
  closed_.clear();
  openCount = closedCount = 0;
  return found;
}
