// Board rules: shared constants, the direction and action encodings, and the
// small interfaces through which the rules reach input, sound and chance.
//
// The rules use several direction encodings that must never be mixed up, so
// each has its own enum:
//   Direction     1 up, 2 down, 3 left, 4 right (board motion, block pushes)
//   MouseAction   the mouse's queued actions: walks 1..4, exit spin 6,
//                 double walks 7..10, move requests 11 left, 12 right,
//                 13 down, 14 up
//   UndoKind      walks 1 left, 2 right, 3 up, 4 down; pushes/turns 5..8
//   HintCode      the hint grid: 1 reachable, 2..5 push left/up/right/down,
//                 6..9 door turn by moving up/right/down/left
//   ArrowDir      hint arrow pictures: 1 left, 2 right, 3 up, 4 down
#pragma once

#include <cstdint>

constexpr int BOARD_COLUMNS = 20;
constexpr int BOARD_ROWS = 15;
constexpr int CELL_SIZE = 32;

inline bool onBoard(int x, int y) { return x >= 0 && x < BOARD_COLUMNS && y >= 0 && y < BOARD_ROWS; }

// Cell types of LevelRecord::cellType.
enum CellType : int32_t {
  CELL_FLOOR = 0,
  CELL_DOOR_PIVOT = 1,
  CELL_EXIT = 2,
  CELL_BLOCKED = 3,
  CELL_PATTERN = 4,
  CELL_OBJECT_FIRST = 5,
  CELL_OBJECT_LAST = 21,
  CELL_WALL = 22,
  CELL_DOOR_ARM_UP = 41,
  CELL_DOOR_ARM_DOWN = 42,
  CELL_DOOR_ARM_LEFT = 43,
  CELL_DOOR_ARM_RIGHT = 44,
  // Cheese block pieces.
  CHEESE_SINGLE = 45,
  CHEESE_COLUMN_TOP = 46,
  CHEESE_COLUMN_MIDDLE = 47,
  CHEESE_COLUMN_BOTTOM = 48,
  CHEESE_ROW_LEFT = 49,
  CHEESE_ROW_MIDDLE = 50,
  CHEESE_ROW_RIGHT = 51,
  CHEESE_TOP_LEFT = 52,
  CHEESE_TOP = 53,
  CHEESE_TOP_RIGHT = 54,
  CHEESE_INSIDE = 55,
  CHEESE_LEFT = 58,
  CHEESE_RIGHT = 59,
  CHEESE_BOTTOM_LEFT = 60,
  CHEESE_BOTTOM = 61,
  CHEESE_BOTTOM_RIGHT = 62,
  CELL_OUTSIDE = 63,
  CELL_BIG_WALL = 64,
};

inline bool isCheeseType(int t) { return t >= CHEESE_SINGLE && t <= CHEESE_BOTTOM_RIGHT; }
inline bool isDoorArmType(int t) { return t >= CELL_DOOR_ARM_UP && t <= CELL_DOOR_ARM_RIGHT; }

enum class Direction : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

inline int dirDx(Direction d) { return d == Direction::Left ? -1 : d == Direction::Right ? 1 : 0; }
inline int dirDy(Direction d) { return d == Direction::Up ? -1 : d == Direction::Down ? 1 : 0; }

enum class MouseAction : int32_t {
  None = 0,
  WalkUp = 1, WalkDown = 2, WalkLeft = 3, WalkRight = 4,
  Idle = 5,  // "no action": never queued
  ExitSpin = 6,
  DoubleUp = 7, DoubleDown = 8, DoubleLeft = 9, DoubleRight = 10,
  RequestLeft = 11, RequestRight = 12, RequestDown = 13, RequestUp = 14,
};

inline bool isWalk(MouseAction a) { int k = int(a); return (k >= 1 && k <= 4) || (k >= 7 && k <= 10); }
inline bool isSingleWalk(MouseAction a) { int k = int(a); return k >= 1 && k <= 4; }
inline bool isDoubleWalk(MouseAction a) { int k = int(a); return k >= 7 && k <= 10; }
inline bool isRequest(MouseAction a) { int k = int(a); return k >= 11 && k <= 14; }
inline MouseAction walkAction(Direction d) { return MouseAction(int(d)); }
inline MouseAction doubleWalkAction(Direction d) { return MouseAction(int(d) + 6); }
MouseAction requestAction(Direction d);
// The direction of a walk, double walk or request; None for other kinds.
Direction actionDirection(MouseAction a);

enum class UndoKind : int32_t {
  None = 0,
  WalkLeft = 1, WalkRight = 2, WalkUp = 3, WalkDown = 4,
  PushLeft = 5, PushRight = 6, PushUp = 7, PushDown = 8,
};
UndoKind walkUndoKind(Direction d);
UndoKind pushUndoKind(Direction d);  // also used by door turns

enum class HintCode : uint16_t {
  None = 0,
  Reachable = 1,
  PushLeft = 2, PushUp = 3, PushRight = 4, PushDown = 5,
  DoorUp = 6, DoorRight = 7, DoorDown = 8, DoorLeft = 9,
};
inline bool isPushHint(HintCode h) { return uint16_t(h) >= 2 && uint16_t(h) <= 5; }
inline bool isDoorHint(HintCode h) { return uint16_t(h) >= 6 && uint16_t(h) <= 9; }
// Push hints and door hints both name the direction the mouse moves in.
Direction hintDirection(HintCode h);

enum class ArrowDir : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
ArrowDir arrowFor(Direction d);

// ---------------------------------------------------------------- services

// The engine's logical key numbers the game reads (same values as the
// engine's key table, so an adapter passes them straight through).
enum class EngineKey : int32_t {
  Left = 0, Up = 1, Down = 2, Right = 3, Space = 4, Shift = 5, Shift2 = 6, Return = 7,
  Control = 8, Control2 = 9, F1 = 10, Tab = 23, Escape = 24,
  A = 25, R = 25 + 17, Q = 25 + 16, U = 25 + 20, X = 25 + 23,
  PageUp = 98, PageDown = 99, None = 100,
};
constexpr int ENGINE_KEY_COUNT = 101;

// Polled input as the game sees it: pointer in game pixels, buttons, keys.
class GameInput {
 public:
  virtual ~GameInput() = default;
  virtual bool isKeyDown(EngineKey key) const = 0;
  virtual int mouseX() const = 0;
  virtual int mouseY() const = 0;
  virtual bool isLeftButtonDown() const = 0;
  virtual bool isRightButtonDown() const = 0;
  virtual void setMousePosition(int x, int y) = 0;
};

// Indices of the game's nine samples.
enum GameSound : int32_t {
  SOUND_CLICK = 0,
  SOUND_ROLLOVER = 1,
  SOUND_PUSH = 2,
  SOUND_WALK = 3,
  SOUND_WALKSLOW = 4,
  SOUND_DOOR = 5,
  SOUND_EXIT = 6,
  SOUND_YEAH = 7,
  SOUND_SINK = 8,
  SOUND_COUNT = 9,
};

class BoardSounds {
 public:
  virtual ~BoardSounds() = default;
  virtual bool isPlaying(GameSound s) const = 0;
  virtual void play(GameSound s) = 0;
  virtual void stop(GameSound s) = 0;
  // The game's rule for effects: never restart a sample that still plays.
  void playUnlessPlaying(GameSound s) { if (!isPlaying(s)) play(s); }
  void stopIfPlaying(GameSound s) { if (isPlaying(s)) stop(s); }
};

// Source of the runtime-style random numbers (0 .. 32767 or more) that drive
// only the ambient animations; the rules never draw one.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual int next() = 0;
};
