// The board being played: the level record, the moving block with the drag
// preview, the turning door, the hint grid and the ambient pit eyes.
#pragma once

#include "LevelRecord.h"

class Board;

// What the mouse can do next, rebuilt on every logic step.
struct BoardGrids {
  HintCode hint[BOARD_COLUMNS][BOARD_ROWS];
  uint8_t flags[BOARD_COLUMNS][BOARD_ROWS];

  BoardGrids() { clear(); }
  void clear();
  HintCode at(int x, int y) const { return onBoard(x, y) ? hint[x][y] : HintCode::None; }
  void set(int x, int y, HintCode h) { if (onBoard(x, y)) hint[x][y] = h; }
  void computeHints(Board& board);
  void floodReachable(const LevelRecord& level, int x, int y);
};

struct HintArrows {
  static constexpr int MAX = 8;
  int32_t count = 0;
  int16_t delay = 10;
  int16_t x[MAX] = {};
  int16_t y[MAX] = {};
  float alpha[MAX] = {};
  ArrowDir direction[MAX] = {};

  // Cleared at the start of every play frame.
  void resetFrame();
  // A push arrow at the midpoint of the block's corner cells.
  bool add(HintCode code, int x1, int y1, int x2, int y2);
  // A door arrow on the arm's own cell, pointing the way the mouse moves.
  bool addAt(ArrowDir dir, int pixelX, int pixelY);
  // The delay countdown of one drawn frame; true when arrows are to be drawn.
  bool advanceDelay();
  // Source rectangle in "tiles.png" of an arrow picture.
  struct Rect { int x1, y1, x2, y2; };
  static Rect picture(ArrowDir dir);
};

// The glowing eyes that now and then look out of a pit.
struct PitEyes {
  int32_t state = 0;  // 0 hidden, 1 fading in, 2 fading out, 3 watching, 4 closing, 5 opening
  float blink = 1.0f;
  int32_t blinksLeft = 0;
  int16_t timer = 100;
  int16_t x = -100, y = 0;
  float alpha = 0.0f;
  uint8_t visible = 0;

  void reset();
  void update(const LevelRecord& level, RandomSource& random);
};

// The click-and-drag push preview: the first fields of the moving block.
struct DragPreview {
  bool previewActive = false;
  Direction previewDirection = Direction::None;
  int16_t lastMouseX = 0, lastMouseY = 0;
  int16_t startMouseX = 0, startMouseY = 0;
  int16_t anchorX = 0, anchorY = 0;
  int16_t pointerX = 320, pointerY = 240;
  int16_t dragMin = 0, dragMax = 0, dragPos = 0;
  int16_t dragCells = 0;
  int16_t maxCells = 0;
  int32_t previewLeft = -1, previewRight = -1, previewTop = -1, previewBottom = -1;
  int32_t blockLeft = 0, blockRight = 0, blockTop = 0, blockBottom = 0;

  void resetPreview();
  // Start a preview for a clicked block with a push hint; ignored while the
  // mouse or the board is still busy with an earlier action.
  void begin(Board& board, HintCode code, int16_t px, int16_t py);
  void update(Board& board, int16_t px, int16_t py, bool clicked);
  void commit(Board& board);
  // Where the game pointer is drawn during the preview (cell centre).
  void pointerPosition(int16_t& x, int16_t& y);
  // Pixel shift of the previewed block from its cells.
  void previewShift(int& dx, int& dy) const;
};

enum class BlockMotion : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4, Sinking = 5 };

struct MovingBlock : DragPreview {
  BlockMotion direction = BlockMotion::None;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t offset = 0;
  float alpha = 1.0f;

  bool pushing() const { int d = int(direction); return d >= 1 && d <= 4; }
  bool sinking() const { return direction == BlockMotion::Sinking; }
  bool active() const { return direction != BlockMotion::None; }
  Direction pushDirection() const { return pushing() ? Direction(int(direction)) : Direction::None; }

  void resetMotion();
  bool startPush(Board& board, int x, int y, Direction dir);
  // One logic step of a push or a sink; true in the step a sink starts.
  bool step(Board& board);
  bool finishStep(Board& board);
  void sinkStep(Board& board);
  void rebuildPieces(LevelRecord& level) const;
  void shiftVariants(LevelRecord& level, Direction moved) const;
  // Pixel offset of the moving picture from the block's grid cells.
  void drawOffset(int& dx, int& dy) const;
  // Cheese tile of grid cell (x, y) inside a moving (or previewed) block's
  // rectangle: the piece by its place, the look by the cell's variant.
  static int pieceTile(const LevelRecord& level, int left, int top, int right, int bottom, int x, int y);
};

// Piece type of cell (i, j) (0-based inside the block) of a w x h block.
int32_t pieceTypeFor(int w, int h, int i, int j);

enum class DoorShape : int32_t { One = 0, Opposite = 1, Corner = 2, Three = 3, Four = 4 };

// Arms around a pivot as a bit set.
enum DoorArm : uint8_t { ARM_UP = 1, ARM_DOWN = 2, ARM_LEFT = 4, ARM_RIGHT = 8 };

struct DoorTurn {
  int32_t pivotX = -1, pivotY = -1;
  float startAngle = 0, endAngle = 0;
  float progress = 0;
  float angle = 0;
  DoorShape shape = DoorShape::One;

  bool turning() const { return pivotX >= 0; }
  void reset() { pivotX = pivotY = -1; }

  static uint8_t armsAt(const LevelRecord& level, int px, int py);
  // The arms a shape has at one of its base angles (0, 90, 180, 270).
  static uint8_t armsOf(DoorShape shape, int angle);
  struct ShapeAngle { DoorShape shape; float angle; };
  static ShapeAngle shapeOf(const LevelRecord& level, int px, int py);
  static ShapeAngle shapeOfArms(uint8_t arms);
  static bool canTurn(const LevelRecord& level, int16_t px, int16_t py, bool clockwise);
  void start(LevelRecord& level, int px, int py, bool clockwise);
  // One logic step of the animation; writes the door back when done.
  void step(LevelRecord& level);
  void finish(LevelRecord& level);

  // Drawing data: the static picture in "doors.png" and its cell offset.
  struct Sprite { int x1, y1, x2, y2, offsetX, offsetY; };
  static Sprite spriteFor(DoorShape shape, float angle);
  // Top-left of the 96x96 square that shows the turning door at angle 0.
  static void turningSquare(DoorShape shape, int& sx, int& sy);
};

struct PlayState {
  PitEyes eyes;
  LevelRecord level;
  MovingBlock movingBlock;
  DoorTurn doorTurn;
  BoardGrids grids;

  // Free lines beyond the block through (x, y) in a direction.
  int16_t slideRoom(int x, int y, Direction dir) const;
  // Slide room limited by the pits the mouse would have to step on.
  int16_t pushReach(Direction dir, int x, int y) const;
  // A block moves or sinks, or a door turns.
  bool animating() const { return movingBlock.active() || doorTurn.turning(); }
};
