#include "Game.h"

#include <cstdlib>
#include <vector>

#include "KGraphic.h"
#include "KInput.h"
#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"
#include "KWindow.h"

namespace {
// Level files come through the resource layer: archive first, then folder.
class ResourceLevelSource : public LevelFileSource {
 public:
  // Copies the resource into the caller's vector and frees the loaded buffer, which is owned here
  // once the load succeeds. On failure the vector is left as it was.
  bool loadAll(const char* path, std::vector<uint8_t>& bytes) override {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadResource(path, &data, &size)) return false;
    bytes.assign(data, data + size);
    delete[] data;
    return true;
  }
};

// States without a menu of their own, the play state among them, give GUI_NONE.
int32_t guiScreenOnEntry(int32_t state) {
  switch (state) {
    case STATE_MAIN_MENU: return GUI_MAIN_MENU;
    case STATE_LANGUAGE: return GUI_LANGUAGE;
    case STATE_MODE_SELECT: return GUI_MODE_SELECT;
    case STATE_LEVEL_SELECT: return GUI_LEVEL_SELECT;
    case STATE_INFO: return GUI_INFO;
    case STATE_CREDITS: return GUI_CREDITS;
    case STATE_OPTIONS: return GUI_OPTIONS;
    case STATE_CLEAR_CONFIRM: return GUI_CLEAR_CONFIRM;
    default: return GUI_NONE;
  }
}
}  // namespace

// The enum value is passed on as the key code, so the values of EngineKey have to match the codes
// KInput expects.
bool EngineInput::isKeyDown(EngineKey key) const { return KInput::isKeyDown(int(key)); }
int EngineInput::mouseX() const { return KInput::getMouseX(); }
int EngineInput::mouseY() const { return KInput::getMouseY(); }
bool EngineInput::isLeftButtonDown() const { return KInput::isLeftButtonDown(); }
bool EngineInput::isRightButtonDown() const { return KInput::isRightButtonDown(); }
void EngineInput::setMousePosition(int x, int y) { KInput::setMousePosition(x, y); }

int RuntimeRandom::next() { return std::rand(); }

bool GamePlayHooks::transitionPending() const { return game.transition.pending; }
bool GamePlayHooks::menuOpen() const { return game.menu.screen != GUI_NONE; }
bool GamePlayHooks::inGameMenuOpen() const { return game.menu.screen == GUI_IN_GAME_MENU; }
bool GamePlayHooks::customLevelFile() const { return game.customLevelFile; }
void GamePlayHooks::openInGameMenu() { game.menu.setScreen(GUI_IN_GAME_MENU); }
void GamePlayHooks::closeInGameMenu() { game.menu.close(); }
bool GamePlayHooks::updateInGameButton() { return game.menu.updateInGameButton(); }
bool GamePlayHooks::inGameButtonHover() const { return game.menu.inGameButtonHover; }
bool GamePlayHooks::inGameButtonAt(int x, int y) const { return game.menu.inGameButtonAt(x, y); }
void GamePlayHooks::levelSolved() { game.levelSolved(); }
void GamePlayHooks::restartLevel() { game.restartLevel(); }

// From levelSet on, the members are references into the board, so a change through either name is
// seen by both. Members are initialised in the order of their declaration: sounds has to be
// declared before board, whose constructor dereferences it, and board before the references.
Game::Game()
    : sounds(createGameAudio()),
      board(input, *sounds, random, hooks),
      levelSet(board.levelSet),
      playState(board.playState),
      mouse(board.mouse),
      undo(board.undo),
      hintArrows(board.hintArrows),
      keyLatches(board.keyLatches),
      pointer(board.pointer) {}

// A failure does not return early: the first reason is kept in startFailure, the remaining setup
// still runs, and the result is false at the end.
bool Game::init(const char* levelPath) {
  {
    // Registered before the level and the other files are loaded, because look-ups go through the
    // resource layer.
    std::string pak = KSystem::resolveDataPath("files.pak");
    KResource::addArchive(pak.c_str(), 0, "");
  }
  ResourceLevelSource source;
  bool loaded = levelSet.load(levelPath, source);
  // Without a level there is nothing to play: a start without one fails
  // (the caller still shuts down and saves) and says why.
  if (!loaded)
    startFailure = std::string("Game: level file '") + levelPath + "' could not be read, ERROR";
  else if (levelSet.records.empty())
    startFailure = std::string("Game: level file '") + levelPath + "' holds no whole level, ERROR";
  loadSounds();
  // Has to precede the display, the text table and the choice of first state, which use the
  // fullscreen flag and the language read here.
  options.load(this, sounds.get());
  // A game that runs without its window would be an invisible process
  // reading keys system-wide: no window is a failed start too.
  if (!display.init(options.fullscreen) && startFailure.empty())
    startFailure = "Game: the game window could not be created, ERROR";
  text.game = this;
  menu.attach(&menuHost);
  pointer.hoverX = pointer.hoverY = -1;
  pointer.style = 0;
  text.table.load(options.language);
  saveData.load(this);
  state = firstState(customLevelFile, options.language);
  // A level must be selected before enterState, which may go straight into play and set up the
  // board.
  if (customLevelFile) levelSet.select(0);
  enterState(state);
  if (!startFailure.empty()) KLog::log("%s", startFailure.c_str());
  return startFailure.empty();
}

void Game::loadSounds() {
  for (int i = 0; i < SOUND_COUNT; ++i) {
    std::string path = KSystem::resolveDataPath(soundFileName(GameSound(i)));
    sounds->loadSample(GameSound(i), path.c_str());
  }
}

// An index outside the sound table is ignored, and a sound that is still playing is not started
// again.
void Game::playSound(int32_t index) {
  if (index >= 0 && index < SOUND_COUNT) sounds->playUnlessPlaying(GameSound(index));
}

// Prepares a screen but does not store the state: callers assign the state member themselves.
// Values that are not screens change nothing.
void Game::enterState(int32_t newState) {
  if (!isScreenState(newState)) return;
  switch (newState) {
    case STATE_PLAY:
      // Play has no menu screen, so this case closes the menu and returns before the setScreen
      // call below.
      menu.close();
      board.enterLevel();
      display.parkPointer();
      return;
    case STATE_MAIN_MENU:
      options.beginEdit();
      break;
    case STATE_OPTIONS:
      // The options screen works on edit copies, refreshed from the live values on each entry.
      options.editSpareLevel = Options::clampPercent(options.spareLevel);
      options.setEditVolume(options.volume);
      break;
    default:
      break;
  }
  menu.setScreen(guiScreenOnEntry(newState));
}

// Runs one frame and answers true when the game should end. While the display is click-through,
// game logic and drawing are skipped, but the flip and the quit checks still run.
bool Game::step() {
  bool quit = false;
  if (!display.isClickThrough()) {
    switch (state) {
      case STATE_PLAY: inGameFrame(); break;
      case STATE_MAIN_MENU:
      case STATE_MODE_SELECT:
      case STATE_CLEAR_CONFIRM: display.drawBackground(); break;
      case STATE_LANGUAGE: drawLanguageSelect(); break;
      case STATE_LEVEL_SELECT: drawLevelSelect(); break;
      case STATE_INFO: drawInfo(); break;
      case STATE_CREDITS: drawCredits(); break;
      case STATE_OPTIONS: drawOptionsScreen(); break;
      default: break;
    }
    // Set before menu.update so that the menu can replace it with 0; updatePointer reads the
    // outcome.
    pointer.style = 1;
    int32_t id = menu.update();
    quit = dispatchButton(id);
    float alpha = 0.0f;
    // Yields the state to enter now, or 0 for none, and writes the opacity of the black cover.
    int32_t enter = transition.frame(alpha);
    if (transition.pending || enter != 0 || alpha > 0.0f) {
      if (KGraphic* g = display.sheet(SHEET_TILES))
        if (alpha > 0.0f) g->fillRect(0, 0, 640, 480, 0, 0, 0, alpha);
    }
    // The switch comes after the old screen was drawn and covered, so the new state's own screen
    // is first drawn in the next frame.
    if (enter != 0) {
      state = enter;
      enterState(state);
    }
    updatePointer();
    // The menu, the in-game button and the board share one left-button
    // latch, and each looks at it only where the pointer is. A button
    // released where none of them looked (the pointer parked off the board
    // after the in-game menu closed) must still be seen as released, or the
    // next press would pass for the same held one.
    if (!KInput::isLeftButtonDown()) keyLatches.leftButton = 0;
    // A menu built since the park was asked for has put the pointer on its
    // selected button: it stays there.
    display.finishParking(menu.screen == GUI_NONE);
  }
  if (display.window) {
    display.window->flipBackBuffer(true);
    if (display.window->isQuitRequested()) quit = true;
  }
  if (KInput::isKeyDown(K_KEY_Q)) quit = true;
  return quit;
}

void Game::updatePointer() {
  int px = KInput::getMouseX(), py = KInput::getMouseY();
  int menuStyle = pointer.style;
  // A preview running as the frame begins keeps the game pointer outside the
  // game area for the whole frame, also when this frame's click ends it
  // there: the system cursor would otherwise flash up for that one frame.
  const bool previewAtStart = playState.movingBlock.previewActive;
  if (state == STATE_PLAY) {
    board.pointerFrame();
    if (menuStyle == 0) pointer.style = 0;
  } else {
    pointer.hoverX = pointer.hoverY = -1;
    pointer.drawX = int16_t(px);
    pointer.drawY = int16_t(py);
  }
  const bool preview = playState.movingBlock.previewActive;
  if (!display.inGameArea(px, py) && !previewAtStart) {
    if (KInput::isSystemCursorHidden()) KInput::showSystemCursor();
    return;
  }
  if (state == STATE_PLAY) {
    LevelRecord::Extent cells;
    if (!preview && board.highlight(cells)) drawSelectionFrame(cells.left, cells.right, cells.top, cells.bottom);
    if (preview) {
      const MovingBlock& b = playState.movingBlock;
      drawSelectionFrame(b.previewLeft, b.previewRight, b.previewTop, b.previewBottom);
      int dx = 0, dy = 0;
      b.previewShift(dx, dy);
      drawMovingBlock(b.blockLeft, b.blockTop, b.blockRight, b.blockBottom, dx, dy, 1.0f, false);
    }
  }
  float sx = pointer.style == 0 ? 0.0f : 25.0f;
  display.blitAlpha(SHEET_TILES, sx, 68, sx + 25, 93, pointer.drawX, pointer.drawY);
  if (!KInput::isSystemCursorHidden()) KInput::hideSystemCursor();
}

// Empties the texts and level records and destroys the display, so step must not be called
// afterwards.
void Game::shutdown() {
  text.table.clear();
  saveData.saveIfDirty();
  mouse.actions.clear();
  levelSet.records.clear();
  display.destroy();
  options.saveIfDirty();
}
