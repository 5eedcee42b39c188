// The mouse: its action queue, the move decision and its walk, the exit
// spin, and the game keys with their edge latches.
#pragma once

#include "PathFinder.h"
#include "PlayState.h"

#include <deque>

// Game key codes, shared by the board and the menus' keyboard handling.
enum GameKeyCode : int {
  GAME_KEY_LEFT = 0,       // left arrow
  GAME_KEY_RIGHT = 1,      // right arrow
  GAME_KEY_UP = 2,         // up arrow
  GAME_KEY_DOWN = 3,       // down arrow
  GAME_KEY_MODIFIER = 4,   // control, shift or space
  GAME_KEY_RESTART = 5,    // R
  GAME_KEY_X = 6,          // X
  GAME_KEY_PAGE_UP = 7,
  GAME_KEY_PAGE_DOWN = 8,
  GAME_KEY_ESCAPE = 9,
  GAME_KEY_UNDO = 10,      // U or space
  GAME_KEY_MENU = 11,      // escape, F1, tab, shift or control
  GAME_KEY_NEXT = 12,      // down or right arrow
  GAME_KEY_PREVIOUS = 13,  // up or left arrow
  GAME_KEY_ACTIVATE = 14,  // return or space
  GAME_KEY_COUNT = 15,
};

// Whether any engine key of a game key code is held; false for other codes.
// For codes 0..4 the latch becomes 1 once a key is held and otherwise keeps
// its value; the other codes leave it alone.
bool readGameKey(const GameInput& input, int code, uint8_t& latch);

// Edge-detection memory of the game's keys and buttons. A press counts when
// the key is down and its latch was clear; the latch then follows the key.
struct KeyLatches {
  uint8_t cursorShown = 1;
  uint8_t leftButton = 1;    // set at start: a held button is no click
  uint8_t rightButton = 1;
  uint8_t undoKeys = 0;      // U or space
  uint8_t menuKeys = 0;      // escape, F1, tab, shift, control
  uint8_t restartKey = 0;    // R
  uint8_t directionUsed = 0; // sticky: any direction key was ever held
  uint8_t gameKey[GAME_KEY_COUNT] = {};  // one slot per game key code

  // A press: down now and not at the previous look.
  static bool edge(uint8_t& latch, bool down) {
    bool pressed = down && !latch;
    latch = down ? 1 : 0;
    return pressed;
  }
};

struct TailWag {
  float low = 0.0f;
  float factor = 1.0f;  // 1.0 = tail at full length
  float speed = 0.0f;
  int16_t timer = 10;

  void start(RandomSource& random);
  void update(RandomSource& random);  // once per play frame
};


struct PlayerMouse {
  int16_t x = 0, y = 0;
  std::deque<MouseAction> actions;  // current action at the back
  PathFinder pathFinder;
  TailWag wag;
  float angle = 0.0f;
  int32_t direction = 4;  // facing for the body picture (an action kind while acting)
  int32_t stepsPerFrame = 1;
  int16_t offsetX = 0, offsetY = 0;
  float zoom = 1.0f;

  MouseAction current() const { return actions.empty() ? MouseAction::None : actions.back(); }
  bool hasAction() const { return !actions.empty(); }

  void place(int16_t x, int16_t y, int16_t facing);
  void update(Board& board, bool sinkStarted, bool busy);
  void stepWalk(Board& board, bool busy);
  void decide(Board& board, MouseAction request);
  bool tryMove(Board& board, Direction dir);
  void finishAction();
  void startExit();
  void stepExit(Board& board);
  // 0 blocked, 1 turn and walk one cell, 2 turn and walk two cells.
  int16_t turnDoor(Board& board, int targetX, int targetY, Direction dir, bool testOnly);
  bool walkTo(Board& board, int16_t x, int16_t y);
  // Ignored while the mouse still has an action in progress.
  void requestDoorTurn(HintCode code);
  void undo(Board& board);
  // What the drawing does first each frame: the facing follows the action.
  void updateFacing();

  // Drawing data of the mouse for one frame.
  struct Picture {
    int x1, y1, x2, y2;      // source rectangle in "tiles.png"
    float dx1, dy1, dx2, dy2;  // destination (dx2/dy2 used when stretched)
    bool stretched;
    float srcX1, srcY1, srcX2, srcY2;  // source of a stretched blit
  };
  struct DrawData {
    bool exitSpin;  // only the exit picture (angle, zoom) is drawn
    Picture exitPicture;
    int bodyFrame;  // 0 down, 1 up, 2 left, 3 right
    Picture tail;
    Picture body;
    float angle, zoom;
  };
  DrawData drawData() const;
};
