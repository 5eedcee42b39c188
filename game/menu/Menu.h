// The game's menu: the GUI screen shown with its buttons, the per-frame
// update (keyboard navigation, hover, activation, hotkeys), the screens'
// panels and texts, and the play screen's in-game menu button.
#pragma once

#include <cstdint>
#include <string>

#include "ButtonList.h"
#include "MenuTypes.h"
#include "PanelPainter.h"

class MenuHost;

class Menu {
 public:
  Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // Sets the back references of the menu, its list and its painter.
  void attach(MenuHost* host);

  // One frame: navigation and activation (unless locked), the screen's
  // texts, then the visible buttons. Answers the pressed id or 0.
  int32_t update();
  int32_t checkActivation();
  int32_t activateSelected();
  int32_t checkClick();
  bool setSliderValue(int32_t id, float value);

  // Builds a GUI screen (rebuilt even when it is the current one) and
  // clears the input lock. Always true.
  bool setScreen(int32_t screen);
  // Closes any screen: no menu, no buttons.
  void close();
  void setArrowsCaption(const std::string& captionKey) { buttons.setArrowsCaption(captionKey); }
  void flipHelpPage(bool back);

  // The in-game menu button of the play screen.
  bool updateInGameButton();
  // Whether the point (game pixels) is on the in-game menu button.
  bool inGameButtonAt(int x, int y) const;
  void drawInGameButton();

  // Panels and texts of the current screen (drawn before the buttons).
  void drawScreenTexts();
  void drawModePanel();
  void drawHelpPage(int16_t x, int16_t y);
  void drawProgressPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

  // The key of line 1..3 of a help page.
  static std::string helpKey(int page, int line);

  struct Rect16 {
    int16_t x, y, width, height;
  };
  struct Point16 {
    int16_t x, y;
  };

  int32_t screen = GUI_NONE;
  ButtonList buttons;
  bool inGameButtonHover = false;
  bool locked = false;
  PanelPainter painter;
  MenuHost* game = nullptr;
  int32_t lastValue = 0;
  float sliderValue = 0;
  int32_t helpPage = 1;
  int32_t helpPageCount = 5;
  Rect16 modePanel = {47, 20, 350, 335};
  Point16 inGameButtonPos = {590, 432};
};
