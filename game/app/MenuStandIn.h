// A stand-in for the menus (buttons, screens, dialogs and button actions)
// until the menu module joins the program: it opens no screen, so no button
// is ever pressed. Game uses exactly these members; the menu module's Menu
// and SolvedDialog replace this file.
#pragma once

#include <cstdint>

enum GuiScreen : int32_t {
  GUI_NONE = 0,
  GUI_MAIN_MENU = 1,
  GUI_LANGUAGE = 2,
  GUI_MODE_SELECT = 3,
  GUI_LEVEL_SELECT = 4,
  GUI_INFO = 5,
  GUI_CREDITS = 6,
  GUI_OPTIONS = 7,
  GUI_IN_GAME_MENU = 8,
  GUI_CLEAR_CONFIRM = 9,
  GUI_SOLVED = 10,
};

class Menu {
 public:
  int32_t screen = GUI_NONE;
  bool locked = false;
  bool inGameButtonHover = false;
  int32_t lastValue = 0;

  int32_t update() { return 0; }
  bool setScreen(int32_t s) { screen = s; locked = false; return true; }
  void close() { screen = GUI_NONE; }
  bool updateInGameButton() { return false; }
  void drawInGameButton() {}
};

class SolvedDialog {
 public:
  bool shown = false;
};
