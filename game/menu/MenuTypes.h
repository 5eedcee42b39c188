// Numbers shared by the menus: the GUI screens, the button ids, the screen
// states the buttons lead to and the game key codes used as hotkeys.
#pragma once

#include <cstdint>

#include "ScreenFlow.h"  // the screen states the buttons lead to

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
  GUI_LEVEL_SOLVED = 10,
};

// What a pressed button asks for; the dispatcher gives each its action.
enum ButtonId : int32_t {
  BUTTON_NONE = 0,
  BUTTON_PLAY = 1,
  BUTTON_TO_MODES = 2,
  BUTTON_OPTIONS = 3,
  BUTTON_INFO = 4,
  BUTTON_FULLSCREEN = 5,
  BUTTON_QUIT = 6,
  BUTTON_LEVEL = 7,
  BUTTON_TO_MAIN = 8,
  BUTTON_NEXT_UNSOLVED = 9,
  BUTTON_OPTIONS_OK = 10,
  BUTTON_OPTIONS_DEFAULTS = 11,
  BUTTON_OPTIONS_CANCEL = 12,
  BUTTON_CLEAR = 13,
  BUTTON_CLEAR_YES = 14,
  BUTTON_CLEAR_NO = 15,
  BUTTON_KIDS = 16,
  BUTTON_PUZZLES = 17,
  BUTTON_IG_BACK = 18,
  BUTTON_IG_UNDO = 19,
  BUTTON_IG_RESTART = 20,
  BUTTON_IG_LEAVE = 21,
  BUTTON_GERMAN = 22,
  BUTTON_ENGLISH = 23,
  BUTTON_SPARE_LEVEL = 24,
  BUTTON_VOLUME = 25,
  BUTTON_ARROWS = 26,
  BUTTON_HELP_FORWARD = 27,
  BUTTON_HELP_BACK = 28,
  BUTTON_CREDITS = 29,
  BUTTON_LINK_MAIN = 30,
  BUTTON_LINK_HALVORN = 31,
  BUTTON_LINK_BRINDLE = 32,
  BUTTON_LINK_HINTS = 33,
};

// Game key codes the menus read (the full table is readGameKey's).
enum MenuKeyCode : int32_t {
  KEYCODE_RESTART = 5,     // R
  KEYCODE_ESCAPE = 9,      // Escape
  KEYCODE_GAME_MENU = 11,  // Escape, F1, Tab, shift, control
  KEYCODE_FORWARD = 12,    // down, right
  KEYCODE_BACKWARD = 13,   // up, left
  KEYCODE_ACTIVATE = 14,   // return, space
  KEYCODE_NONE = 15,       // an unused hotkey slot: never fires
};

constexpr int LANGUAGE_NONE = 0;
constexpr int LANGUAGE_ENGLISH = 1;
constexpr int LANGUAGE_GERMAN = 2;

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Float to a 16-bit screen position, truncated toward zero (out-of-range
// values saturate instead of wrapping).
inline int16_t trunc16(float v) {
  if (!(v > -32768.0f)) return v != v ? 0 : -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(static_cast<int32_t>(v));
}
