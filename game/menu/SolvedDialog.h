// The level-solved dialog: decides the message and the buttons when a level
// is finished, marks the level solved and shows GUI screen 10.
#pragma once

#include <string>

class MenuHost;

class SolvedDialog {
 public:
  SolvedDialog() = default;

  void open(MenuHost& game);
  void draw(MenuHost& game);
  void drawAllSolved(MenuHost& game);

  bool showMainMenu = false;
  bool showNext = false;
  bool showLevelSelect = false;
  bool showModeSelect = false;
  std::string textKey = "UNKOWN";
};
