/*
 * Finds the fewest key presses to the exit by a cost-ordered search over boards left by whole
 * pushes and turns, with a breadth-first walk supplying the steps between them. Each board is
 * packed into a byte key, stored once and looked up by hash, while buckets indexed by total
 * presses hand out the cheapest first. The winning parent chain is then replayed from the start to
 * produce the keys. Search, replay and move listing share one walk routine, so their distances
 * agree.
 */
#include "level_solver.h"

#include <algorithm>
#include <string>
#include <cstring>

namespace levels {

namespace {

// Distances of the walk from the mouse's cell over floor; the exit is a goal
// and never crossed. -1 for cells the mouse cannot reach.
void walkDistances(const Board& b, int16_t dist[kCells], int16_t from[kCells], int queue[kCells],
                   int& count) {
  // Read from only where dist is 0 or more, as it is not written for unreached cells. A cell is
  // queued once, when its distance is set, so kCells entries are enough and the queue ends up
  // listing the reachable cells nearest first.
  std::fill(dist, dist + kCells, int16_t(-1));
  int head = 0;
  count = 0;
  int start = cellIndex(b.mouseX, b.mouseY);
  dist[start] = 0;
  from[start] = -1;
  queue[count++] = start;
  while (head < count) {
    int c = queue[head++];
    int x = c % kCols, y = c / kCols;
    static const int dirs[4] = {kUp, kLeft, kRight, kDown};
    for (int d : dirs) {
      int nx = x + dirX(d), ny = y + dirY(d);
      if (!onBoard(nx, ny)) continue;
      int n = cellIndex(nx, ny);
      if (dist[n] >= 0 || b.type[n] != kFloor || b.pit[n]) continue;
      dist[n] = int16_t(dist[c] + 1);
      from[n] = int16_t(c);
      queue[count++] = n;
    }
  }
}

// One reached position, whose id also locates its key in arena_. The start is id 0 with parent -1;
// cost includes the push or turn itself.
struct Node {
  int32_t parent;
  int16_t cell;  // where the mouse stood for the push or turn
  uint8_t dir;
  int32_t cost;
};

class Search {
 public:
  explicit Search(const Board& start) : start_(start) {
    for (int i = 0; i < kCells; ++i) {
      // Other types (walls, pivots, the exit) stay out of the key and come back from start_ in
      // decode, which holds only while step leaves them unchanged.
      int t = start.type[i];
      if (t == kFloor || isArm(t) || isCheese(t)) dynamic_.push_back(i);
    }
    keyLen_ = dynamic_.size() + 2;
  }

  // The changing cells (arms 41..44 and cheese 45..62 as 1..22, floor 0, the
  // pit flag in the top bit) and the mouse's cell.
  void encode(const Board& b, uint8_t* k) const {
    for (size_t j = 0; j < dynamic_.size(); ++j) {
      int i = dynamic_[j];
      int t = b.type[i];
      // Type 54 over a pit gives 54 - 40 = 14, and with 0x80 the byte is 0x8e.
      k[j] = uint8_t((t == kFloor ? 0 : t - 40) | (b.pit[i] ? 0x80 : 0));
    }
    int m = cellIndex(b.mouseX, b.mouseY);
    // Cell numbers run to 299, too large for one byte: 299 is stored as 0x2b, then 0x01.
    k[dynamic_.size()] = uint8_t(m & 0xff);
    k[dynamic_.size() + 1] = uint8_t(m >> 8);
  }

  Board decode(const uint8_t* k) const {
    // The key leaves out facing, so a decoded board has the start's facing.
    Board b = start_;
    for (size_t j = 0; j < dynamic_.size(); ++j) {
      uint8_t c = k[j];
      int t = c & 0x7f;
      b.type[dynamic_[j]] = uint8_t(t == 0 ? 0 : t + 40);
      b.pit[dynamic_[j]] = (c & 0x80) ? 1 : 0;
    }
    int m = k[dynamic_.size()] | (k[dynamic_.size() + 1] << 8);
    b.mouseX = m % kCols;
    b.mouseY = m / kCols;
    return b;
  }

  uint64_t hash(const uint8_t* k) const {
    uint64_t h = 1469598103934665603ull;
    for (size_t j = 0; j < keyLen_; ++j) h = (h ^ k[j]) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  // The pointer lasts only until arena_ grows; run decodes from it before adding nodes.
  const uint8_t* keyOf(int32_t id) const { return arena_.data() + size_t(id) * keyLen_; }

  // The node with this key, or -1; slot receives where it is or would go.
  int32_t find(const uint8_t* k, uint64_t h, size_t& slot) const {
    // The mask needs a power-of-two table size, and the probe ends because add keeps at least half
    // the slots empty.
    size_t mask = table_.size() - 1;
    for (slot = size_t(h) & mask;; slot = (slot + 1) & mask) {
      int32_t id = table_[slot];
      if (id < 0) return -1;
      if (std::memcmp(keyOf(id), k, keyLen_) == 0) return id;
    }
  }

  void grow() {
    std::vector<int32_t> old(table_.size() * 2, -1);
    old.swap(table_);
    size_t mask = table_.size() - 1;
    for (int32_t id : old) {
      if (id < 0) continue;
      size_t slot = size_t(hash(keyOf(id))) & mask;
      while (table_[slot] >= 0) slot = (slot + 1) & mask;
      table_[slot] = id;
    }
  }

  // arena_ is not cleared here, so a Search serves a single run.
  Solution run(size_t limit) {
    Solution sol;
    std::vector<Node> nodes;
    std::vector<std::vector<int32_t>> buckets;
    table_.assign(1 << 12, -1);
    std::vector<uint8_t> key(keyLen_);
    auto add = [&](const Board& b, int32_t parent, int cell, int dir, int cost) {
      encode(b, key.data());
      uint64_t h = hash(key.data());
      size_t slot;
      int32_t id = find(key.data(), h, slot);
      if (id >= 0) {
        Node& n = nodes[id];
        if (n.cost <= cost) return;
        // The cheaper route takes over the node and queues it again; its old bucket entry is
        // skipped later by the cost check.
        n = Node{parent, int16_t(cell), uint8_t(dir), cost};
      } else {
        id = int32_t(nodes.size());
        arena_.insert(arena_.end(), key.begin(), key.end());
        nodes.push_back(Node{parent, int16_t(cell), uint8_t(dir), cost});
        table_[slot] = id;
        // Must follow the use of slot, since growing moves ids. With 4096 slots, the 2049th node
        // triggers it.
        if (nodes.size() * 2 > table_.size()) grow();
      }
      if (size_t(cost) >= buckets.size()) buckets.resize(cost + 1);
      buckets[cost].push_back(id);
    };
    add(start_, -1, -1, 0, 0);

    int goalCost = -1, goalParent = -1;
    int16_t dist[kCells], from[kCells];
    int queue[kCells], count = 0;
    size_t expanded = 0;
    for (size_t c = 0; c < buckets.size(); ++c) {
      // Routes found from bucket c cost at least c + 1. If bucket 2 finds the exit at 9, buckets 3
      // to 8 are still searched for less.
      if (goalCost >= 0 && int(c) >= goalCost) break;
      for (size_t j = 0; j < buckets[c].size(); ++j) {
        int32_t id = buckets[c][j];
        if (nodes[id].cost != int(c)) continue;  // reached more cheaply since
        // Giving up leaves solved false even if the exit was seen, as that route is not yet proven
        // shortest.
        if (++expanded > limit) {
          sol.gaveUp = true;
          sol.states = expanded - 1;
          return sol;
        }
        Board b = decode(keyOf(id));
        walkDistances(b, dist, from, queue, count);
        for (int q = 0; q < count; ++q) {
          int cell = queue[q];
          int x = cell % kCols, y = cell / kCols;
          for (int d = kUp; d <= kRight; ++d) {
            int tx = x + dirX(d), ty = y + dirY(d);
            int t = b.typeAt(tx, ty);
            int cost = int(c) + dist[cell] + 1;
            if (t == kExit) {
              if (goalCost < 0 || cost < goalCost) {
                goalCost = cost;
                goalParent = id;
                goalCell_ = cell;
              }
              continue;
            }
            if (!isArm(t) && !isCheese(t)) continue;
            Board next = b;
            // The mouse is set straight on the cell; dist[cell] has already paid for the walk.
            next.mouseX = x;
            next.mouseY = y;
            StepKind k = next.step(d);
            if (k != StepKind::kPush && k != StepKind::kTurn) continue;
            add(next, id, cell, d, cost);
          }
        }
      }
    }
    sol.states = expanded;
    // With gaveUp also false, this means the search ran dry and there is no solution, which
    // firstTrap relies on.
    if (goalCost < 0) return sol;

    // The chain of pushes and turns, start first, then the keys that play it.
    std::vector<int32_t> chain;
    // Stops before id 0, the start, which no push or turn led to.
    for (int32_t id = goalParent; id > 0; id = nodes[id].parent) chain.push_back(id);
    std::reverse(chain.begin(), chain.end());
    Board b = start_;
    auto walk = [&](int cell) {
      for (uint8_t k : walkPath(b, cell % kCols, cell / kCols)) {
        sol.keys.push_back(k);
        b.step(k);
      }
    };
    for (int32_t id : chain) {
      walk(nodes[id].cell);
      sol.keys.push_back(nodes[id].dir);
      StepKind k = b.step(nodes[id].dir);
      if (k == StepKind::kPush) ++sol.pushes;
      if (k == StepKind::kTurn) ++sol.turns;
    }
    walk(goalCell_);
    int ex = b.exitX, ey = b.exitY;
    int gx = goalCell_ % kCols, gy = goalCell_ / kCols;
    for (int d = kUp; d <= kRight; ++d) {
      if (gx + dirX(d) == ex && gy + dirY(d) == ey) {
        sol.keys.push_back(uint8_t(d));
        break;
      }
    }
    sol.moves = int(sol.keys.size());
    // Cross-checks replay against search. For "@A_.*" the push costs 1, the walk over the filled
    // pit 2 and the step onto the exit 1, so both give 4.
    sol.solved = sol.moves == goalCost;
    return sol;
  }

 private:
  Board start_;
  std::vector<int> dynamic_;
  size_t keyLen_ = 0;
  std::vector<uint8_t> arena_;   // node keys, keyLen_ bytes each
  std::vector<int32_t> table_;   // open addressing over node ids, -1 empty
  // Where the mouse stands for the final key; set together with goalParent.
  int goalCell_ = -1;
};

}  // namespace

Solution solve(const Board& start, size_t stateLimit) {
  Search search(start);
  return search.run(stateLimit);
}

std::vector<Board> pushesAndTurns(const Board& b) {
  std::vector<Board> out;
  int16_t dist[kCells], from[kCells];
  int queue[kCells], count = 0;
  walkDistances(b, dist, from, queue, count);
  for (int q = 0; q < count; ++q) {
    int x = queue[q] % kCols, y = queue[q] / kCols;
    for (int d = kUp; d <= kRight; ++d) {
      int t = b.typeAt(x + dirX(d), y + dirY(d));
      if (!isArm(t) && !isCheese(t)) continue;
      Board next = b;
      next.mouseX = x;
      next.mouseY = y;
      StepKind k = next.step(d);
      if (k == StepKind::kPush || k == StepKind::kTurn) out.push_back(next);
    }
  }
  return out;
}

// The limit applies to each solve separately. One that gives up is not counted as a trap, so -1
// can also mean that some move was left undecided.
int firstTrap(const Board& start, const Solution& solution, size_t stateLimit) {
  Board b = start;
  int played = 0;
  size_t k = 0;
  for (;;) {
    for (const Board& next : pushesAndTurns(b)) {
      Solution s = solve(next, stateLimit);
      if (!s.solved && !s.gaveUp) return played;
    }
    // play on to the solution's next push or turn
    StepKind kind = StepKind::kWalk;
    while (k < solution.keys.size() && (kind = b.step(solution.keys[k++])) == StepKind::kWalk) {
    }
    // The last key of a solution steps onto the exit, so running out of keys means no push or turn
    // is left to test.
    if (k >= solution.keys.size()) return -1;
    ++played;
  }
}

std::vector<uint8_t> walkPath(const Board& b, int x, int y) {
  std::vector<uint8_t> keys;
  int16_t dist[kCells], from[kCells];
  int queue[kCells], count = 0;
  walkDistances(b, dist, from, queue, count);
  // Needed before cellIndex: (20, 0) would give 20, which is the cell (0, 1).
  if (!onBoard(x, y)) return keys;
  int goal = cellIndex(x, y);
  if (b.typeAt(x, y) == kExit) {
    // Walk to the best neighbour, then step in.
    int best = -1;
    for (int d = kUp; d <= kRight; ++d) {
      int nx = x + dirX(d), ny = y + dirY(d);
      if (onBoard(nx, ny) && dist[cellIndex(nx, ny)] >= 0 &&
          (best < 0 || dist[cellIndex(nx, ny)] < dist[best]))
        best = cellIndex(nx, ny);
    }
    if (best < 0) return keys;
    keys = walkPath(b, best % kCols, best / kCols);
    keys.push_back(x > best % kCols ? kRight : x < best % kCols ? kLeft : y > best / kCols ? kDown : kUp);
    return keys;
  }
  // Covers a goal out of reach (-1) and a mouse already there (0), before from is read.
  if (dist[goal] <= 0) return keys;
  for (int c = goal; from[c] >= 0; c = from[c]) {
    int p = from[c];
    // Going from cell 23 to 43, dx is 3 - 3 = 0 and dy is 2 - 1 = 1, so the key is kDown. Keys
    // gather goal first, hence the reversal.
    int dx = c % kCols - p % kCols, dy = c / kCols - p / kCols;
    keys.push_back(dx > 0 ? kRight : dx < 0 ? kLeft : dy > 0 ? kDown : kUp);
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

}  // namespace levels
