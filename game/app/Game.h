// The one game object: owns every piece of game state by value and the
// engine objects it creates (the window and its eight sheets through the
// display, the nine sounds through the audio), from start-up to shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BitmapFont.h"
#include "Board.h"
#include "GameAudio.h"
#include "GameDisplay.h"
#include "GameMenus.h"
#include "Options.h"
#include "Progress.h"
#include "ScreenFlow.h"

// The engine's polled input as the board rules read it.
class EngineInput : public GameInput {
 public:
  bool isKeyDown(EngineKey key) const override;
  int mouseX() const override;
  int mouseY() const override;
  bool isLeftButtonDown() const override;
  bool isRightButtonDown() const override;
  void setMousePosition(int x, int y) override;
};

// The runtime's generator, never seeded: the ambient animations follow the
// same sequence in every run.
class RuntimeRandom : public RandomSource {
 public:
  int next() override;
};

// Makes the game's sound implementation (silent while the engine has no
// sound samples).
std::unique_ptr<GameAudio> createGameAudio();

class Game;

// What the board asks of the screen around it, answered by the game.
class GamePlayHooks : public PlayHooks {
 public:
  explicit GamePlayHooks(Game& g) : game(g) {}
  bool transitionPending() const override;
  bool menuOpen() const override;
  bool inGameMenuOpen() const override;
  bool customLevelFile() const override;
  void openInGameMenu() override;
  void closeInGameMenu() override;
  bool updateInGameButton() override;
  bool inGameButtonHover() const override;
  bool inGameButtonAt(int x, int y) const override;
  void levelSolved() override;
  void restartLevel() override;

 private:
  Game& game;
};

class Game {
 public:
  Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool customLevelFile = false;
  bool kidsSet = true;
  Options options;
  GameDisplay display;
  Menu menu;
  SolvedDialog dialog;
  // The menus' view of the game (see GameMenus.h).
  GameMenuHost menuHost{*this};
  Progress saveData;
  std::unique_ptr<GameAudio> sounds;
  BitmapFont text;
  Transition transition;
  int32_t state = 0;

  // The board rules and everything they step: level set, play state, mouse,
  // undo ring, hint arrows, key latches and the game pointer.
  EngineInput input;
  RuntimeRandom random;
  GamePlayHooks hooks{*this};
  Board board;
  LevelSet& levelSet;
  PlayState& playState;
  PlayerMouse& mouse;
  UndoRing& undo;
  HintArrows& hintArrows;
  KeyLatches& keyLatches;
  GamePointer& pointer;

  // The start-up sequence (every step runs); true when the game can be
  // played: its level file held levels and its window was made. Otherwise
  // startFailure says why.
  bool init(const char* levelPath);
  std::string startFailure;
  bool step();
  void shutdown();

  void enterState(int32_t newState);
  void startTransition(int32_t next) { transition.start(next); }
  // Performs a menu button's action; true only for quit.
  bool dispatchButton(int32_t id);
  void loadSounds();
  void playSound(int32_t index);

  // Per-state handlers.
  void inGameFrame();
  void drawLanguageSelect();
  void drawLevelSelect();
  void drawInfo();
  void drawCredits();
  void drawOptionsScreen();
  // Pointer logic (clicks in play) and drawing, every frame in every state.
  void updatePointer();

  // The board's level-solved and restart requests.
  void levelSolved();
  void restartLevel() { if (!transition.pending) startTransition(STATE_PLAY); }

 private:
  void drawBoard();
  void drawMovingBlock(int left, int top, int right, int bottom, int dx, int dy, float alpha, bool drawFloor);
  void drawSelectionFrame(int left, int right, int top, int bottom);
  void drawPitEyes();
  void drawMouse();
};
