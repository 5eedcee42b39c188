/*
 * Picks the message and buttons for a finished level from the solved counts, then records the
 * level and switches the menu to the solved screen.
 */
#include "SolvedDialog.h"

#include "Menu.h"
#include "MenuHost.h"

void SolvedDialog::open(MenuHost& game) {
  showMainMenu = showNext = showLevelSelect = showModeSelect = false;
  const int cur = game.currentLevel();
  const bool tracked = cur >= 0 && cur <= 99;
  const bool already = tracked && game.progressMark(cur) == 'S';
  const int k = game.countSolvedKids(), p = game.countSolvedPuzzles();
  const int s = cur > 19 ? p : k;
  if (already) {
    textKey = "SOLV_ALREADY";
    showLevelSelect = true;
    showNext = s < 19;
  } else {
    game.playSound(SOUND_YEAH);
    // The counts were read before this level is marked below, so 39 means it is the fortieth.
    if (k + p == 39) {
      textKey = "SOLV_ALL";
      showMainMenu = true;
    } else if (s == 19) {
      textKey = "SOLV_STG";
      showModeSelect = true;
    } else if (s == 0) {
      textKey = "SOLV_1ST";
      showLevelSelect = showNext = true;
    } else {
      textKey = "SOLV_1";
      // Cycles through four messages by replacing the key's last character: s = 5 gives 5 % 4 = 1,
      // hence "SOLV_2".
      textKey.back() = char('1' + s % 4);
      showLevelSelect = showNext = true;
    }
  }
  if (tracked && game.progressMark(cur) != 'S') game.setProgressMark(cur, 'S');
  Menu& menu = game.menu();
  menu.close();
  menu.screen = GUI_LEVEL_SOLVED;
  menu.locked = false;
  menu.buttons.buildScreen(GUI_LEVEL_SOLVED);
}
