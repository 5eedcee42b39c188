/*
 * Runs a level in two halves that meet in shared state. The logic steps move blocks, mouse and
 * doors and compute the hint grid; the pointer half, highlight and cheeseLook then read that grid
 * to decide what a cell offers. Clicks flow back as requests to the mouse or the moving block,
 * which later logic steps carry out. enterLevel must come first, since it fills playState.level
 * and places the mouse. The rest saves and compares states for searches and supplies scripted
 * input and repeatable random numbers.
 */
#include "Board.h"

#include "BoardDraw.h"

Board::Board(GameInput& in, BoardSounds& snd, RandomSource& rnd, PlayHooks& hk)
    : input(in), sounds(snd), random(rnd), hooks(hk) {}

void Board::enterLevel() {
  LevelRecord& level = playState.level;
  // If the current level is not loaded, playState.level keeps its old contents and the mouse is
  // placed at that level's start.
  if (levelSet.isLoaded(levelSet.current)) level.copyFrom(&levelSet.records[size_t(levelSet.current)]);
  mouse.place(level.startX, level.startY, level.facing);
  playState.doorTurn.reset();
  playState.movingBlock.resetMotion();
  playState.movingBlock.resetPreview();
  playState.grids.clear();
  undo.reset();
  playState.eyes.reset();
  exitEnded_ = false;
  menuButtonPressed_ = false;
}

void Board::cancelAnimations() {
  playState.movingBlock.resetMotion();
  playState.movingBlock.resetPreview();
  playState.doorTurn.reset();
}

bool Board::logicStep() {
  if (hooks.transitionPending() || hooks.menuOpen()) {
    if (hooks.inGameMenuOpen() && !hooks.transitionPending() &&
        KeyLatches::edge(keyLatches.rightButton, input.isRightButtonDown())) {
      ++events.menuCloses;
      hooks.closeInGameMenu();
    }
    // Paused: the menu is open already, or the level is being left.
    menuButtonPressed_ = false;
    return true;
  }
  MovingBlock& block = playState.movingBlock;
  // Sampled before the block steps, so a motion that ends during this step still counts as busy
  // for mouse.update below.
  bool busy = block.active() || playState.doorTurn.turning();
  bool sinkStarted = false;
  if (block.pushing()) {
    sinkStarted = block.step(*this);
  } else if (block.sinking()) {
    busy = true;
    block.step(*this);
  }
  // The hints stand still during a drag preview, because cheeseLook compares them with the preview
  // direction to hide the dragged block.
  if (!block.previewActive) playState.grids.computeHints(*this);
  mouse.update(*this, sinkStarted, busy);
  if (playState.doorTurn.turning()) playState.doorTurn.step(playState.level);
  // No menu opens while the mouse acts or a block is dragged. Returning here leaves
  // menuButtonPressed_ set, so a stored press waits for a later step.
  if (mouse.hasAction() || block.previewActive) return false;
  if (!hooks.customLevelFile()) {
    bool held = input.isKeyDown(EngineKey::Escape) || input.isKeyDown(EngineKey::F1) ||
                input.isKeyDown(EngineKey::Tab) || input.isKeyDown(EngineKey::Shift) ||
                input.isKeyDown(EngineKey::Control2);
    // The menu keys share one latch: pressing Tab while Escape is still held leaves held true and
    // opens nothing.
    if (KeyLatches::edge(keyLatches.menuKeys, held)) {
      ++events.menuOpens;
      menuButtonPressed_ = false;
      hooks.openInGameMenu();
      return false;
    }
  }
  // The button's update stands left of the || so that it runs even when a stored press already
  // decides the result.
  const bool clicked = hooks.updateInGameButton() || menuButtonPressed_;
  menuButtonPressed_ = false;
  if (clicked && !hooks.menuOpen()) {
    ++events.menuOpens;
    hooks.openInGameMenu();
    sounds.playUnlessPlaying(SOUND_CLICK);
  }
  return false;
}

void Board::logicFrame() {
  hintArrows.resetFrame();
  bool paused = false;
  // The count is read on every round: a walk that ends mid-frame drops the
  // mouse back to one step per frame at once.
  for (int i = 0; i < mouse.stepsPerFrame && i < 10; ++i) paused = logicStep();
  playState.eyes.update(playState.level, random);
  mouse.wag.update(random);
  mouse.updateFacing();
  // While paused the latch is not looked at, so an R pressed during the pause and still held
  // afterwards counts as a new press.
  if (!paused && KeyLatches::edge(keyLatches.restartKey, input.isKeyDown(EngineKey::R))) {
    ++events.restarts;
    hooks.restartLevel();
  }
}

bool Board::leftClick() { return KeyLatches::edge(keyLatches.leftButton, input.isLeftButtonDown()); }

void Board::pointerFrame() {
  pointer.hoverX = pointer.hoverY = -1;
  pointer.style = 1;
  int px = input.mouseX(), py = input.mouseY();
  MovingBlock& block = playState.movingBlock;
  pointer.drawX = int16_t(px);
  pointer.drawY = int16_t(py);
  bool outside = px < 0 || px >= 640 || py < 0 || py >= 480;
  // Outside the 640 by 480 picture nothing can be picked, but a running drag must still follow the
  // pointer and get its click.
  if (outside && !block.previewActive) return;
  if (block.previewActive) {
    block.update(*this, int16_t(px), int16_t(py), leftClick());
  } else if (!hooks.menuOpen() && !hooks.transitionPending()) {
    // Read once, before the branches, because looking uses up the press. A click on an empty cell
    // is thus spent there and does not fire when the held pointer slides onto an action cell.
    bool click = leftClick();
    if (undo.hoverTest(int16_t(px), int16_t(py), sounds)) {
      pointer.style = 0;
      if (click) mouse.undo(*this);
    } else if (hooks.inGameButtonHover() || hooks.inGameButtonAt(px, py)) {
      pointer.style = 0;
      // The button shares the left-button latch with the board, and the
      // logic looks at it only while the mouse is at rest and before the
      // board is drawn. A press that went down while the mouse was busy, or
      // after this frame's logic had looked, reaches the latch here first:
      // it is the button's all the same, and opens the menu as soon as the
      // logic can.
      if (click && hooks.inGameButtonAt(px, py)) menuButtonPressed_ = true;
    } else {
      // Pixel 100, 70 gives cell 3, 2. The outside test above keeps cx within 0 to 19 and cy
      // within 0 to 14.
      int cx = px / 32, cy = py / 32;
      HintCode v = playState.grids.at(cx, cy);
      if (v != HintCode::None) {
        pointer.hoverX = cx;
        pointer.hoverY = cy;
        pointer.style = 0;
        if (click) {
          if (v == HintCode::Reachable) mouse.walkTo(*this, int16_t(cx), int16_t(cy));
          else if (isPushHint(v)) block.begin(*this, v, int16_t(px), int16_t(py));
          else if (isDoorHint(v)) mouse.requestDoorTurn(v);
        }
      }
    }
  }
  // Tested again because the branches above can begin or end a preview.
  if (block.previewActive) block.pointerPosition(pointer.drawX, pointer.drawY);
}

bool Board::highlight(LevelRecord::Extent& cells) const {
  if (pointer.hoverX < 0) return false;
  HintCode v = playState.grids.at(pointer.hoverX, pointer.hoverY);
  if (v == HintCode::Reachable) {
    cells = {pointer.hoverX, pointer.hoverX, pointer.hoverY, pointer.hoverY};
    return true;
  }
  // A push hint alone is not enough: the cell must hold cheese before its block's extent is looked
  // up. Door hints get no frame.
  if (isPushHint(v) && playState.level.isCheese(pointer.hoverX, pointer.hoverY)) {
    cells = playState.level.findBlockExtent(pointer.hoverX, pointer.hoverY);
    return true;
  }
  return false;
}

Board::CheeseLook Board::cheeseLook(int x, int y) const {
  const LevelRecord& level = playState.level;
  if (!level.isCheese(x, y)) return {false, false, -1};
  HintCode h = playState.grids.at(x, y);
  const MovingBlock& block = playState.movingBlock;
  // The dragged block is recognised by its hint: pieces whose push direction equals the preview
  // direction are left out.
  if (isPushHint(h) && block.previewActive && hintDirection(h) == block.previewDirection) return {false, false, -1};
  return {true, isPushHint(h), cheeseTile(level.cellType[x][y], level.variant[x][y])};
}

void Board::noteExitEnded() {
  // Until enterLevel or restore clears this flag, move refuses and runUntilIdle stops at once.
  exitEnded_ = true;
  ++events.solved;
  hooks.levelSolved();
}

RulesState Board::capture() const {
  RulesState s;
  s.level = playState.level;
  s.mouseX = mouse.x;
  s.mouseY = mouse.y;
  // A direction outside 1 to 4 is saved as 4, so restore passes mouse.place a facing within that
  // range.
  s.facing = int16_t(mouse.direction >= 1 && mouse.direction <= 4 ? mouse.direction : 4);
  return s;
}

void Board::restore(const RulesState& s) {
  playState.level = s.level;
  mouse.place(s.mouseX, s.mouseY, s.facing);
  mouse.stepsPerFrame = 1;
  cancelAnimations();
  playState.grids.clear();
  hintArrows.resetFrame();
  // The undo history is not part of RulesState, so it is emptied rather than left describing moves
  // from another state.
  undo.reset();
  exitEnded_ = false;
}

bool Board::move(Direction dir) {
  if (!idle() || exitEnded_) return false;
  mouse.stepsPerFrame = 1;
  bool queued = mouse.tryMove(*this, dir);
  if (queued) mouse.offsetX = mouse.offsetY = 0;
  return queued;
}

// Returns the number of steps run; a result of maxSteps can mean the board is still moving. An
// open menu or a pending transition pauses logicStep, so an unfinished motion then uses up the
// whole limit.
int Board::runUntilIdle(int maxSteps) {
  int n = 0;
  while (n < maxSteps && !exitEnded_ && !idle()) {
    logicStep();
    mouse.updateFacing();
    ++n;
  }
  return n;
}

// The key has 340 bytes: 300 cell types, 38 bytes of pit flags and the mouse cell. Facing is left
// out, so states that differ only in facing compare equal.
std::string RulesState::key() const {
  std::string k;
  k.reserve(BOARD_COLUMNS * BOARD_ROWS + 40 + 2);
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) k.push_back(char(uint8_t(level.cellType[x][y])));
  uint8_t bits = 0;
  int nbits = 0;
  for (int x = 0; x < BOARD_COLUMNS; ++x)
    for (int y = 0; y < BOARD_ROWS; ++y) {
      // The first cell of each group of eight takes bit 0; a pit in the group's fourth cell alone
      // gives the byte 8.
      bits = uint8_t(bits | ((level.pit[x][y] ? 1 : 0) << nbits));
      if (++nbits == 8) {
        k.push_back(char(bits));
        bits = 0;
        nbits = 0;
      }
    }
  // 300 flags fill 37 bytes and leave 4 bits, which are stored here.
  if (nbits) k.push_back(char(bits));
  k.push_back(char(uint8_t(mouseX)));
  k.push_back(char(uint8_t(mouseY)));
  return k;
}

// ------------------------------------------------------------------ headless services

void ScriptedInput::releaseAll() {
  for (bool& k : keys) k = false;
  left = right = false;
}

bool ScriptedInput::isKeyDown(EngineKey key) const {
  int k = int(key);
  // None is 100 and lies inside the 101-entry array, so the range test does not exclude it.
  return k >= 0 && k < ENGINE_KEY_COUNT && k != int(EngineKey::None) && keys[k];
}

int FixedRandom::next() {
  // Unsigned arithmetic wraps by definition, which keeps the sequence repeatable. Seed 1 gives
  // state 2745024 and returns 41.
  state_ = state_ * 214013u + 2531011u;
  return int((state_ >> 16) & 0x7fff);
}
