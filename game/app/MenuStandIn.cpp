// The menu-side handlers while the menus are not part of the program: the
// menu screens show their background, no button is ever pressed, and a
// solved level is recorded as solved.
#include "Game.h"

bool Game::dispatchButton(int32_t id) {
  if (id == 0) return false;
  playSound(SOUND_CLICK);
  return id == 6;
}

void Game::drawLanguageSelect() { display.drawBackground(); }
void Game::drawLevelSelect() { display.drawBackground(); }
void Game::drawInfo() { display.drawBackground(); }
void Game::drawCredits() { display.drawBackground(); }
void Game::drawOptionsScreen() { display.drawBackground(); }

void Game::levelSolved() {
  saveData.setSolved(levelSet.current, true);
  dialog.shown = true;
  menu.setScreen(GUI_SOLVED);
}
