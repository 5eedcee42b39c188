// The menus' side of the game object: the state handlers of the menu
// screens, the button dispatcher and the level-solved dialog, and the
// adapter through which the portable menus reach the game.
#include "GameMenus.h"

#include "FontDraw.h"
#include "Game.h"
#include "KSystem.h"
#include "KWindow.h"
#include "ScreenTexts.h"

// Forwards what the portable menu code asks for to the Game that owns this adapter by value, so
// the adapter holds a reference and no copies of game state. Requests go both ways: a Game handler
// passes menuHost into a free menu function, which calls back here to read input, options and
// progress or to change them. Setters for stored options also raise the options' dirty flag, while
// setters for edit values do not raise it here.
GameInput& GameMenuHost::input() { return game.input; }
KeyLatches& GameMenuHost::latches() { return game.keyLatches; }
void GameMenuHost::playSound(GameSound sound) { game.playSound(sound); }
bool GameMenuHost::isSoundPlaying(GameSound sound) const { return game.sounds->isPlaying(sound); }
void GameMenuHost::setPointerStyle(int style) { game.pointer.style = style; }
int GameMenuHost::pointerStyle() const { return game.pointer.style; }
KGraphic* GameMenuHost::sheet(int index) { return game.display.sheet(index); }
BitmapFont& GameMenuHost::font() { return game.text; }
int16_t GameMenuHost::drawString(int16_t x, int16_t y, const std::string& text, int style, int16_t lineGap,
                                 float alpha) {
  // The leading colons select the free function from FontDraw; without them the name would find
  // this method, which takes different arguments.
  return ::drawString(game.text, game.display, x, y, text, style, lineGap, alpha);
}
int GameMenuHost::storedLanguage() const { return game.options.language; }
bool GameMenuHost::storedShowArrows() const { return game.options.showArrows; }
int GameMenuHost::storedVolume() const { return game.options.volume; }
int GameMenuHost::editVolume() const { return game.options.editVolume; }
bool GameMenuHost::kidsSet() const { return game.kidsSet; }
int GameMenuHost::currentLevel() const { return game.levelSet.current; }
// Progress is exchanged as characters: 'S' for a solved level and 'U' for any other.
char GameMenuHost::progressMark(int index) const { return game.saveData.isSolved(index) ? 'S' : 'U'; }
// Any mark other than 'S' clears the solved flag, not just 'U'.
void GameMenuHost::setProgressMark(int index, char mark) { game.saveData.setSolved(index, mark == 'S'); }
Menu& GameMenuHost::menu() { return game.menu; }
SolvedDialog& GameMenuHost::dialog() { return game.dialog; }

int GameMenuHost::state() const { return game.state; }
void GameMenuHost::startTransition(int nextState) { game.startTransition(nextState); }
void GameMenuHost::playSound(int sound) { game.playSound(sound); }
void GameMenuHost::setKidsSet(bool kids) { game.kidsSet = kids; }
bool GameMenuHost::selectLevel(int index) {
  if (!game.levelSet.isLoaded(index)) return false;
  game.levelSet.select(index);
  return true;
}
bool GameMenuHost::selectNextUnsolved() { return game.levelSet.selectNextUnsolved(game.saveData.marks); }
void GameMenuHost::clearSolved(bool kids) {
  game.levelSet.clearSolved(game.saveData.marks, game.saveData.dirty, kids);
}
void GameMenuHost::setStoredLanguage(int language) {
  if (game.options.language == language) return;
  game.options.language = language;
  game.options.dirty = true;
}
int GameMenuHost::editLanguage() const { return game.options.editLanguage; }
void GameMenuHost::setEditLanguage(int language) { game.options.editLanguage = language; }
bool GameMenuHost::editShowArrows() const { return game.options.editShowArrows; }
void GameMenuHost::setEditShowArrows(bool on) { game.options.editShowArrows = on; }
void GameMenuHost::setEditVolume(int volume) { game.options.setEditVolume(volume); }
void GameMenuHost::setSpareLevel(int value) { game.options.setSpareLevel(value); }
void GameMenuHost::acceptOptions() { game.options.accept(); }
void GameMenuHost::loadLanguage(int language) { game.text.table.load(language); }
// The switch starts from the mode the window is in, which after a start
// that fell back to a window is not the stored wish.
bool GameMenuHost::fullscreen() const { return game.display.fullscreen; }
// A display without the game's mode refuses fullscreen: the window stays as
// it was, and so do the flags and config.ini, so the next press asks again.
void GameMenuHost::setFullscreen(bool on) {
  KWindow* window = game.display.window;
  if (!window || !window->toggleFullScreen(on)) return;
  game.display.fullscreen = on;
  if (game.options.fullscreen == on) return;
  game.options.fullscreen = on;
  game.options.dirty = true;
}
void GameMenuHost::undo() { game.mouse.undo(game.board); }
void GameMenuHost::parkPointer() { game.display.parkPointer(); }
void GameMenuHost::openUrl(const std::string& address) { KSystem::openUrl(address.c_str(), true); }

// ------------------------------------------------------------------ Game

bool Game::dispatchButton(int32_t id) { return ::dispatchButton(id, menu, menuHost); }

// In these five handlers the leading colons reach the free functions of the same names, which the
// Game methods would otherwise hide.
void Game::drawLanguageSelect() { ::drawLanguageSelect(menuHost, menu.painter); }
void Game::drawLevelSelect() { ::drawLevelSelect(menuHost, menu.painter); }
void Game::drawInfo() { ::drawInfo(menuHost, menu.painter); }
void Game::drawCredits() { ::drawCredits(menuHost, menu.painter); }
void Game::drawOptionsScreen() { ::drawOptionsScreen(menuHost, menu.painter); }

// Reached from the board's level-solved request; it only opens the dialog and starts no transition
// itself.
void Game::levelSolved() { dialog.open(menuHost); }
