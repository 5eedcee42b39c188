// Long random play: key presses, clicks, drags and undos on built levels and
// on garbage level bytes. Nothing may crash or hang, and on built levels the
// mouse at rest always stands on floor or the exit, never on a pit; doors
// keep their arms and no block is ever doubled.
#include "BoardFixture.h"

namespace {

struct Lcg {
  uint32_t s;
  explicit Lcg(uint32_t seed) : s(seed) {}
  int next(int n) {
    s = s * 1664525u + 1013904223u;
    return int((s >> 8) % uint32_t(n));
  }
};

const std::vector<std::vector<std::string>> kLevels = {
    {
        "####################",
        "#M...a....oo....#..#",
        "#..bb..^..oo..cc#..#",
        "#..bb.<P>.....cc...#",
        "#......v...ooo.....#",
        "#.dd.......ooo..P>.#",
        "#.dd..^.........v..#",
        "#....<P>..eee.......#",
        "#......v..eee..o...#",
        "#.f.o.....eee..o.g.#",
        "#.f.o...^.....hh...#",
        "#.....<P......hh...#",
        "#........oooo......#",
        "#..E...............#",
        "####################",
    },
    {
        "####################",
        "#M.a.o..^.....b....#",
        "#.aa.o.<P>..oob....#",
        "#.....c.v...oob....#",
        "#######.##########.#",
        "#...........d......#",
        "#.^..oooo...d...E..#",
        "#.P>.oooo...d......#",
        "####################",
    },
    {
        "##########",
        "#M.......#",
        "#.aoboco.#",
        "#.o.o.o..#",
        "#.d.e.f..#",
        "#.oo.oo..#",
        "#..^.....#",
        "#.<P>.E..#",
        "#..v.....#",
        "##########",
    },
};

struct Counts { int doorParts = 0, cheese = 0; };
Counts countsOf(const LevelRecord& lv) {
  Counts c;
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) {
      int t = lv.cellType[x][y];
      if (t == CELL_DOOR_PIVOT || isDoorArmType(t)) ++c.doorParts;
      if (isCheeseType(t)) ++c.cheese;
    }
  return c;
}

void randomFrames(BoardTest& t, Lcg& rng, int frames, bool checkCells) {
  const Counts start = countsOf(t.board.playState.level);
  ScriptedInput& in = t.input;
  Board& b = t.board;
  const EngineKey keys[] = {EngineKey::Up, EngineKey::Down, EngineKey::Left, EngineKey::Right,
                            EngineKey::Space, EngineKey::U, EngineKey::R, EngineKey::Escape};
  for (int f = 0; f < frames; ++f) {
    int r = rng.next(100);
    in.releaseAll();
    if (r < 45) {
      in.press(keys[rng.next(4)]);
    } else if (r < 47) {
      // Undo keys often, restart and menu keys now and then.
      in.press(keys[4 + (rng.next(10) == 0 ? 2 + rng.next(2) : rng.next(2))]);
    } else if (r < 77) {
      in.x = rng.next(680) - 20;
      in.y = rng.next(520) - 20;
      // Often aim at a cell that offers an action: pushes, drags, doors.
      std::vector<std::pair<int, int>> offers;
      for (int x = 0; x < BOARD_COLUMNS; ++x)
        for (int y = 0; y < BOARD_ROWS; ++y)
          if (uint16_t(b.playState.grids.hint[x][y]) >= 2) offers.push_back({x, y});
      if (!offers.empty() && rng.next(2) == 0) {
        auto c = offers[size_t(rng.next(int(offers.size())))];
        in.x = c.first * 32 + 1 + rng.next(30);
        in.y = c.second * 32 + 1 + rng.next(30);
      }
      in.left = rng.next(2) == 0;
    } else if (r < 78) {
      in.right = true;
    } else if (r < 79) {
      b.mouse.undo(b);  // the in-game menu's undo, at any moment
    }
    t.sounds.finishAll();
    // Menus and dialogs close again at once; a restart re-enters the level.
    t.hb.hooks.inGameMenu = false;
    t.hb.hooks.solvedDialog = false;
    int restarts = b.events.restarts;
    b.frame();
    if (b.events.restarts != restarts || b.exitSpinEnded()) b.enterLevel();
    ASSERT_GE(b.mouse.stepsPerFrame, 1);
    ASSERT_LE(b.mouse.stepsPerFrame, 10);
    if (checkCells && b.idle()) {
      const LevelRecord& lv = b.playState.level;
      int tt = lv.typeAt(b.mouse.x, b.mouse.y);
      ASSERT_TRUE(tt == CELL_FLOOR || tt == CELL_EXIT) << "frame " << f << " type " << tt;
      ASSERT_FALSE(lv.isPit(b.mouse.x, b.mouse.y)) << "frame " << f;
      // Doors keep their arms; blocks only ever go by sinking.
      Counts now = countsOf(lv);
      ASSERT_EQ(now.doorParts, start.doorParts) << "frame " << f;
      ASSERT_LE(now.cheese, start.cheese) << "frame " << f;
    }
  }
}

}  // namespace

using RandomPlay = BoardTest;

TEST_F(RandomPlay, BuiltLevelsKeepTheMouseOnFloor) {
  for (size_t i = 0; i < kLevels.size(); ++i) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("level " + std::to_string(i) + " seed " + std::to_string(seed));
      play(kLevels[i]);
      Lcg rng(seed * 7919u + uint32_t(i));
      randomFrames(*this, rng, 6000, true);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(RandomPlay, GarbageLevelBytesNeverCrash) {
  Lcg rng(12345);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<uint8_t> bytes(1 + LEVEL_RECORD_BYTES);
    bytes[0] = 1;
    for (size_t k = 1; k < bytes.size(); ++k) {
      // Mostly meaningful codes, some anything; headers anywhere.
      int pick = rng.next(10);
      bytes[k] = uint8_t(pick < 7 ? rng.next(26) : rng.next(256));
    }
    board.levelSet.loadFromMemory(bytes.data(), bytes.size());
    board.levelSet.current = 0;
    board.enterLevel();
    randomFrames(*this, rng, 1500, false);
    if (HasFatalFailure()) return;
  }
}
