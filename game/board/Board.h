// Board: everything the board rules touch while a level is played, stepped
// headless frame by frame.
//
// Stepping API
//   Board board(input, sounds, random, hooks);   // services by reference
//   board.levelSet.loadFromMemory(bytes, n);     // or levelSet.load(path, src)
//   board.levelSet.select(i);
//   board.enterLevel();                          // entry of the play state
//   each frame:  set the input (keys, pointer, buttons), then
//     board.frame();   // = logicFrame() + pointerFrame()
//       logicFrame():   the play handler's logic: arrows reset, then
//                       mouse.stepsPerFrame logic steps (1, or up to 10 while
//                       a clicked path is walked), eyes, tail, facing, R key
//       pointerFrame(): the pointer's clicks in play: undo button, click-to-
//                       walk, door-hint click, drag preview begin/update
//     The game calls the two halves itself with its menu update between.
//   query:  board.exitSpinEnded() (the level is solved: the spin has ended),
//           board.exitSpinning(), board.idle(), board.busy()
//   search: RulesState s = board.capture(); board.restore(s);
//           s.key() (compact bytes for hashing), s == t.
//   shortcuts for solvers: board.move(dir) queues a move like an idle arrow
//   key would; board.runUntilIdle() runs logic steps until the mouse, the
//   blocks and the doors are at rest (or the exit spin has ended).
//
// A walk, a push and a door turn each take 16 logic steps (a door is written
// back in a 17th); the exit spin takes 67; sinking takes 14.
#pragma once

#include "PlayerMouse.h"
#include "PlayState.h"
#include "UndoRing.h"

#include <string>

// What the play screen around the board decides: menus, transitions,
// dialogs. The defaults are a screen without menus that never pauses.
class PlayHooks {
 public:
  virtual ~PlayHooks() = default;
  virtual bool transitionPending() const { return false; }
  virtual bool menuOpen() const { return false; }  // any menu screen or dialog
  virtual bool inGameMenuOpen() const { return false; }
  virtual bool customLevelFile() const { return false; }
  virtual void openInGameMenu() {}
  virtual void closeInGameMenu() {}
  // The in-game menu button's update (hover, sound, click); true on a click.
  virtual bool updateInGameButton() { return false; }
  virtual bool inGameButtonHover() const { return false; }
  // Whether the in-game menu button is at this pointer position now (the
  // hover flag is only refreshed when the logic looks at the button).
  virtual bool inGameButtonAt(int /*x*/, int /*y*/) const { return false; }
  // The exit spin has ended: mark solved, open the solved dialog.
  virtual void levelSolved() {}
  // R in play: start the transition that re-enters the level.
  virtual void restartLevel() {}
};

// The game's pointer over the board: hovered action cell and style.
struct GamePointer {
  int32_t hoverX = -1, hoverY = -1;
  int32_t style = 0;  // 0 action pointer, 1 plain pointer
  int16_t drawX = 0, drawY = 0;  // where the pointer picture goes
};

// The part of a play state that decides what can happen next: the board and
// the mouse. Enough to search over levels.
struct RulesState {
  LevelRecord level;
  int16_t mouseX = 0, mouseY = 0, facing = 0;

  // Cell types, pit flags and the mouse cell, packed for hashing; equal
  // keys mean the rules cannot tell the two states apart.
  std::string key() const;
  bool operator==(const RulesState& o) const { return key() == o.key(); }
  bool operator!=(const RulesState& o) const { return !(*this == o); }
};

// Counts of what the board asked of the screen around it.
struct BoardEvents {
  int solved = 0;
  int restarts = 0;
  int menuOpens = 0;
  int menuCloses = 0;
};

class Board {
 public:
  Board(GameInput& input, BoardSounds& sounds, RandomSource& random, PlayHooks& hooks);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  GameInput& input;
  BoardSounds& sounds;
  RandomSource& random;
  PlayHooks& hooks;

  LevelSet levelSet;
  PlayState playState;
  PlayerMouse mouse;
  UndoRing undo;
  HintArrows hintArrows;
  KeyLatches keyLatches;
  GamePointer pointer;
  BoardEvents events;

  void enterLevel();
  void frame() { logicFrame(); pointerFrame(); }
  void logicFrame();
  void pointerFrame();
  // One logic step; true when paused by a menu or a transition.
  bool logicStep();

  bool busy() const { return playState.animating(); }
  bool idle() const { return !mouse.hasAction() && !busy() && !playState.movingBlock.previewActive; }
  bool exitSpinning() const { return mouse.current() == MouseAction::ExitSpin; }
  bool exitSpinEnded() const { return exitEnded_; }

  // Abandons a running push, sink or turn (the board keeps what is on it).
  void cancelAnimations();
  // Left click: pressed now, not at the previous look.
  bool leftClick();
  // The cells the pointer's selection frame goes round: the hovered
  // reachable cell, or the whole hovered pushable block. False: no frame.
  bool highlight(LevelRecord::Extent& cells) const;
  // How the board layer draws a cheese cell: not at all while the drag
  // preview shows its block elsewhere, tinted yellow when pushable.
  struct CheeseLook { bool drawn; bool tinted; int tile; };
  CheeseLook cheeseLook(int x, int y) const;

  RulesState capture() const;
  void restore(const RulesState& s);
  // When idle: applies the move rules one cell in dir, as a held arrow key
  // would; true when a move was queued.
  bool move(Direction dir);
  // Runs logic steps until idle, or the exit spin has ended, or maxSteps.
  int runUntilIdle(int maxSteps = 100000);

  // Internal: the exit spin reached zoom 0.
  void noteExitEnded();

 private:
  bool exitEnded_ = false;
  // A press on the in-game menu button that the pointer saw first, kept
  // until a logic step can open the menu.
  bool menuButtonPressed_ = false;
};

// Services for a board without a screen: scripted input, sounds that record
// what played, a fixed random sequence, and a screen that counts requests
// and pauses like the real one while its menu or dialog is open.
class ScriptedInput : public GameInput {
 public:
  bool keys[ENGINE_KEY_COUNT] = {};
  int x = 320, y = 240;
  bool left = false, right = false;
  int warps = 0;

  void press(EngineKey k) { keys[int(k)] = true; }
  void release(EngineKey k) { keys[int(k)] = false; }
  void releaseAll();
  bool isKeyDown(EngineKey key) const override;
  int mouseX() const override { return x; }
  int mouseY() const override { return y; }
  bool isLeftButtonDown() const override { return left; }
  bool isRightButtonDown() const override { return right; }
  void setMousePosition(int nx, int ny) override { x = nx; y = ny; ++warps; }
};

// Samples "play" until stopped or until finishAll(); every call is counted.
class RecordingSounds : public BoardSounds {
 public:
  bool playing[SOUND_COUNT] = {};
  int plays[SOUND_COUNT] = {};
  int stops[SOUND_COUNT] = {};
  bool isPlaying(GameSound s) const override { return playing[s]; }
  void play(GameSound s) override { playing[s] = true; ++plays[s]; }
  void stop(GameSound s) override { playing[s] = false; ++stops[s]; }
  void finishAll() { for (bool& p : playing) p = false; }
};

// The C runtime's generator algorithm with its own state, so a headless
// board always sees the same sequence.
class FixedRandom : public RandomSource {
 public:
  explicit FixedRandom(uint32_t seed = 1) : state_(seed) {}
  int next() override;
 private:
  uint32_t state_;
};

class HeadlessHooks : public PlayHooks {
 public:
  bool inGameMenu = false;
  bool solvedDialog = false;
  bool transition = false;
  bool custom = false;
  bool transitionPending() const override { return transition; }
  bool menuOpen() const override { return inGameMenu || solvedDialog; }
  bool inGameMenuOpen() const override { return inGameMenu; }
  bool customLevelFile() const override { return custom; }
  void openInGameMenu() override { inGameMenu = true; }
  void closeInGameMenu() override { inGameMenu = false; }
  void levelSolved() override { solvedDialog = true; }
};

// A board with its own headless services, for tests and solvers.
struct HeadlessBoard {
  ScriptedInput input;
  RecordingSounds sounds;
  FixedRandom random;
  HeadlessHooks hooks;
  Board board{input, sounds, random, hooks};
};
