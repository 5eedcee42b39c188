// The screen machine's decisions that need no window: the nine states, the
// fade between them, the level file named on the command line, the first
// state and the level label.
#pragma once

#include <cstdint>
#include <string>

enum ScreenState : int32_t {
  STATE_PLAY = 1,
  STATE_MAIN_MENU = 2,
  STATE_LANGUAGE = 3,
  STATE_MODE_SELECT = 4,
  STATE_LEVEL_SELECT = 5,
  STATE_INFO = 6,
  STATE_CREDITS = 7,
  STATE_OPTIONS = 8,
  STATE_CLEAR_CONFIRM = 9,
};

inline bool isScreenState(int s) { return s >= STATE_PLAY && s <= STATE_CLEAR_CONFIRM; }

// Darkness of the screen while changing states: 0 none .. 100 black.
struct Fade {
  uint8_t phase = 0;  // 0 fading out (towards black), 1 fading in
  float level = 0.0f;
  float speed = 8.0f;

  // Moves the level one frame; true when this phase is complete.
  bool advance();
  // Alpha of the black rectangle over the screen.
  float alpha() const { return level / 100.0f; }
};

struct Transition {
  bool pending = false;
  int32_t nextState = 0;  // 0: none
  Fade fade;

  void start(int32_t next);
  // One frame of a pending transition (nothing when idle). Answers the state
  // to enter now (at full black), or 0. drawAlpha receives the alpha of the
  // black rectangle to draw this frame.
  int32_t frame(float& drawAlpha);
};

// The level file named between '<' and '>' on a command line; groups
// concatenate, an unterminated group runs to the end. Empty: none named.
std::string levelFileFromCommandLine(const char* commandLine);

// The first screen: play with a level file from the command line, else the
// language question while no language was chosen, else the main menu.
int32_t firstState(bool customLevelFile, int32_t language);

// "K-07", "P-12": the set's letter and the number within the set (never
// below 1, also for a level outside the chosen set).
std::string levelLabel(bool kidsSet, int32_t current);
