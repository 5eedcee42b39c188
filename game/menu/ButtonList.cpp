/*
 * Builds the buttons of each menu screen and moves the selection among them by keys, mouse and
 * hotkeys. buildScreen empties the list and fills it for one screen through the add helpers, which
 * return a pointer for further settings. The order of adding is the order selectNext and
 * selectPrevious walk. Selection and mouse pointer are kept together: choosing a button by code
 * moves the pointer onto it, and hovering selects what lies under the pointer. Without a game
 * nothing is measured and no input is read.
 */
#include "ButtonList.h"

#include "Menu.h"
#include "MenuHost.h"
#include "MenuTypes.h"
#include "SolvedDialog.h"

namespace {

constexpr float kLinkColour[3] = {0.15f, 0.0f, 0.8f};

void moveMouseToCentre(MenuHost* game, const MenuButton& b) {
  if (game) game->input().setMousePosition(trunc16(b.x + b.width * 0.5f), trunc16(b.y + b.height * 0.5f));
}

}  // namespace

// The two named codes come first and have latches of their own; codes 0 to 14 index gameKey, and
// others give null, which a caller must rule out before using the result.
uint8_t* menuKeyLatch(KeyLatches& latches, int32_t code) {
  if (code == KEYCODE_GAME_MENU) return &latches.menuKeys;
  if (code == KEYCODE_RESTART) return &latches.restartKey;
  if (code < 0 || code > 14) return nullptr;
  return &latches.gameKey[code];
}

// The list owns each button through a unique_ptr, so the returned pointer stays valid while the
// vector grows and dies with the button.
MenuButton* ButtonList::newButton(float x, float y, float width, float height) {
  buttons.push_back(std::make_unique<MenuButton>());
  MenuButton* b = buttons.back().get();
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
  return b;
}

// A selected button pulls the mouse onto itself but does not unselect others, so a screen passes
// true once at most.
MenuButton* ButtonList::add(int32_t id, float x, float y, const std::string& captionKey,
                            float width, float height, bool centreCaption, bool selected) {
  MenuButton* b = newButton(x, y, width, height);
  b->captionKey = captionKey;
  b->selected = selected;
  b->id = id;
  if (selected) moveMouseToCentre(game, *b);
  b->centreCaption = centreCaption;
  b->captionY = (height - 26) * 0.5f;
  // A caption 100 wide on a 210 wide button starts at 53: half of the 110 left over, less 2.
  if (centreCaption && game) b->captionX = (width - float(game->measureTextWidth(captionKey, 0))) * 0.5f - 2;
  return b;
}

MenuButton* ButtonList::addCentred(int32_t id, float y, const std::string& captionKey, float width,
                                   float height, bool centreCaption, bool selected) {
  const float x = float((SCREEN_WIDTH - trunc16(width)) / 2);
  return add(id, x, y, captionKey, width, height, centreCaption, selected);
}

MenuButton* ButtonList::addSlider(float x, float y, float width, float height, float value) {
  MenuButton* b = newButton(x, y, width, height);
  b->id = BUTTON_VOLUME;
  b->isSlider = true;
  b->sliderValue = value;
  return b;
}

void ButtonList::setArrowsCaption(const std::string& captionKey) {
  for (auto& b : buttons)
    if (b->id == BUTTON_ARROWS) b->captionKey = captionKey;
}

MenuButton* ButtonList::findByCaption(const std::string& captionKey) const {
  for (auto& b : buttons)
    if (b->captionKey == captionKey) return b.get();
  return nullptr;
}

MenuButton* ButtonList::findById(int32_t id) const {
  for (auto& b : buttons)
    if (b->id == id) return b.get();
  return nullptr;
}

void ButtonList::relayoutCaptions() {
  if (!game) return;
  for (auto& b : buttons) {
    if (b->autoSized)
      b->fitToCaption(*game, b->padX, b->padY);
    else if (b->centreCaption)
      b->centreCaptionText(*game);
  }
}

MenuButton* ButtonList::addLink(int32_t id, float x, float y, const std::string& captionKey,
                                int16_t padX, int16_t padY, bool underlined) {
  // The 50 by 40 size is provisional and stays only when there is no game to fit the caption with.
  MenuButton* b = add(id, x, y, captionKey, 50, 40, true, false);
  b->frameless = true;
  b->fontStyle = 1;
  for (int i = 0; i < 3; ++i) b->captionColour[i] = kLinkColour[i];
  b->underline = underlined;
  if (game) b->fitToCaption(*game, padX, padY);
  return b;
}

MenuButton* ButtonList::addToggle(int32_t id, float x, float y, const std::string& captionKey,
                                  float width, float height) {
  MenuButton* b = add(id, x, y, captionKey, width, height, false, false);
  b->frameless = true;
  b->captionX += 5;
  b->captionY += 1;
  return b;
}

void ButtonList::buildScreen(int32_t screen) {
  clear();
  switch (screen) {
    case GUI_MAIN_MENU: {
      struct Icon { int32_t id; float x, y; };
      const Icon before[] = {{BUTTON_INFO, 15, 195}, {BUTTON_OPTIONS, 15, 335}};
      const Icon after[] = {{BUTTON_FULLSCREEN, 501, 195}, {BUTTON_QUIT, 501, 335}};
      auto icon = [&](const Icon& i) {
        MenuButton* b = add(i.id, i.x, i.y, "", 130, 130, true, false);
        b->frameless = true;
        b->isIcon = true;
      };
      // Adding order sets the keyboard order: info, options, play, fullscreen, quit, with play
      // selected at the start.
      for (const Icon& i : before) icon(i);
      MenuButton* play = add(BUTTON_PLAY, 239, 378, "", 162, 59, true, true);
      play->frameless = true;
      play->isPlayImage = true;
      for (const Icon& i : after) icon(i);
      break;
    }
    case GUI_LANGUAGE:
      addCentred(BUTTON_ENGLISH, 220, "ENG2", 210, 40, true, false);
      addCentred(BUTTON_GERMAN, 300, "GER2", 210, 40, true, false);
      // Neither language starts selected, and the pointer waits above both buttons, so the keys
      // find no current button until the mouse picks one.
      if (game) game->input().setMousePosition(40, 40);
      break;
    case GUI_MODE_SELECT: {
      add(BUTTON_KIDS, 60, 75, "BKIDS", 210, 40, true, true);
      add(BUTTON_PUZZLES, 60, 181, "BPUZZLES", 210, 40, true, false);
      add(BUTTON_TO_MAIN, 60, 295, "GOBACK", 210, 40, true, false)->addHotkey(KEYCODE_ESCAPE);
      // Used only when no owner supplies the panel; the help link is then at x 432, y 317.
      float px = 47, py = 20, pw = 350;
      if (owner) {
        px = owner->modePanel.x;
        py = owner->modePanel.y;
        pw = owner->modePanel.width;
      }
      addLink(BUTTON_LINK_HINTS, px + pw + 35, py + 297, "HELP", 4, 2, true);
      addLink(BUTTON_HELP_BACK, 12, 435, "VKLEFT", 9, 6, false);
      addLink(BUTTON_HELP_FORWARD, 601, 435, "VKRIGHT", 9, 6, false)->captionX = 5;
      addLink(BUTTON_LINK_MAIN, 390, 433, "INFOBUT", 4, 2, true);
      addLink(BUTTON_CREDITS, 300, 433, "VKCREDITS", 4, 2, true);
      if (owner) {
        owner->helpPage = 0;
        owner->flipHelpPage(false);
      }
      break;
    }
    case GUI_LEVEL_SELECT:
      buildLevelSelect();
      break;
    case GUI_INFO:
      add(BUTTON_LINK_MAIN, 29, 416, "INFOBUT", 210, 40, true, false);
      add(BUTTON_TO_MAIN, 407, 416, "GOBACK", 210, 40, true, true)->addHotkey(KEYCODE_ESCAPE);
      break;
    case GUI_CREDITS:
      // The play id leads to the mode select screen in dispatchButton, where the credits link
      // sits, so it serves as the way back.
      add(BUTTON_PLAY, 410, 416, "GOBACK", 200, 40, true, true)->addHotkey(KEYCODE_ESCAPE);
      addLink(BUTTON_LINK_HALVORN, 350, 112, "BUT_HALVORN", 4, 2, true);
      addLink(BUTTON_LINK_BRINDLE, 18, 386, "BUT_BRINDLE", 4, 2, true);
      break;
    case GUI_OPTIONS: {
      add(BUTTON_OPTIONS_OK, 120, 388, "OP_OK", 180, 40, true, false);
      add(BUTTON_OPTIONS_CANCEL, 343, 388, "OP_CANC", 180, 40, true, true)->addHotkey(KEYCODE_ESCAPE);
      add(BUTTON_OPTIONS_DEFAULTS, 343, 50, "OP_DEFAU", 180, 40, true, false);
      addSlider(120, 272, 250, 30, game ? float(game->storedVolume()) : 0.0f);
      const bool arrows = game ? game->storedShowArrows() : true;
      // Measured on the yes caption even while the no caption shows, so the width of the toggle
      // does not depend on the setting.
      const float tw = game ? float(game->measureTextWidth("OP_ARROWYES", 0)) : 0.0f;
      addToggle(BUTTON_ARROWS, 114, 330, arrows ? "OP_ARROWYES" : "OP_ARROWNO", tw + 10, 33);
      // The same ids as on the language screen; dispatchButton tells the two uses apart by the
      // game's state.
      addToggle(BUTTON_ENGLISH, 114, 130, "ENGL", 154, 33);
      addToggle(BUTTON_GERMAN, 114, 165, "GERM", 154, 33);
      break;
    }
    case GUI_IN_GAME_MENU:
      addCentred(BUTTON_IG_BACK, 127, "IG_BACK", 230, 40, true, true)->addHotkey(KEYCODE_GAME_MENU);
      addCentred(BUTTON_IG_UNDO, 189, "IG_UNDO", 230, 40, true, false);
      addCentred(BUTTON_IG_RESTART, 251, "IG_REST", 230, 40, true, false)->addHotkey(KEYCODE_RESTART);
      addCentred(BUTTON_IG_LEAVE, 313, "IG_EXIT", 230, 40, true, false);
      break;
    case GUI_CLEAR_CONFIRM:
      add(BUTTON_CLEAR_YES, 130, 270, "CLRYES", 150, 40, true, false);
      add(BUTTON_CLEAR_NO, 360, 270, "CLRNO", 150, 40, true, true)->addHotkey(KEYCODE_ESCAPE);
      break;
    case GUI_LEVEL_SOLVED:
      buildSolvedDialog();
      break;
    default:
      break;
  }
}

void ButtonList::buildLevelSelect() {
  const int base = (game && !game->kidsSet()) ? 20 : 0;
  for (int i = 0; i < 20; ++i) {
    // Five per row: i = 7 is column 2, row 1, which lands at x 295, y 195 and carries the value 8.
    MenuButton* b = add(BUTTON_LEVEL, float(125 + 85 * (i % 5)), float(145 + 50 * (i / 5)), "LEVEL",
                        50, 40, true, i == 0);
    b->specialCaption = true;
    b->value = i + 1;
    // Centred on the number it shows: the key itself has no text to measure.
    if (game) b->centreCaptionText(*game);
    b->solvedMark = game && game->progressMark(base + i) == 'S';
  }
  add(BUTTON_CLEAR, 95, 380, "CLEAR", 190, 40, true, false);
  add(BUTTON_TO_MODES, 355, 380, "GOBACK", 190, 40, true, false)->addHotkey(KEYCODE_ESCAPE);
}

// Each flag adds its button in turn; the first one made is selected and, if it belongs to the row
// at y 280, sits at x 360, while later ones there go to 160. With showNext and showLevelSelect,
// next stands at 360 and back at 160.
void ButtonList::buildSolvedDialog() {
  if (!game) return;
  const SolvedDialog& d = game->dialog();
  float c = 360;
  bool first = true;
  auto made = [&](MenuButton* b) {
    (void)b;
    c = 160;
    first = false;
  };
  if (d.showMainMenu) {
    MenuButton* b = addCentred(BUTTON_TO_MAIN, 345, "GOBACK", 120, 40, true, first);
    b->addHotkey(KEYCODE_ESCAPE);
    made(b);
  }
  if (d.showNext) made(add(BUTTON_NEXT_UNSOLVED, c, 280, "BNXTONE", 120, 40, true, first));
  if (d.showModeSelect) {
    MenuButton* b = add(BUTTON_TO_MODES, c, 280, "GOBACK", 120, 40, true, first);
    b->addHotkey(KEYCODE_ESCAPE);
    made(b);
  }
  if (d.showLevelSelect) {
    // Reuses the mode buttons so that returning also sets the matching level set: level 19 is the
    // last kids level, 20 the first puzzle.
    const int32_t id = game->currentLevel() <= 19 ? BUTTON_KIDS : BUTTON_PUZZLES;
    MenuButton* b = add(id, c, 280, "GOBACK", 120, 40, true, first);
    b->addHotkey(KEYCODE_ESCAPE);
    made(b);
  }
}

MenuButton* ButtonList::selectedButton() const {
  MenuButton* found = nullptr;
  for (auto& b : buttons)
    if (b->selected) found = b.get();
  return found;
}

// The pointer must follow: left on the old button, hoverUnderMouse would select that one again.
void ButtonList::select(MenuButton* from, MenuButton* to) {
  from->selected = false;
  to->selected = true;
  moveMouseToCentre(game, *to);
}

bool ButtonList::selectNext() {
  const int n = int(buttons.size());
  int cur = -1;
  for (int i = 0; i < n; ++i)
    if (buttons[i]->selected) cur = i;
  // No selection, or an empty list, ends here, which also keeps the modulo below from dividing by
  // zero.
  if (cur < 0) return false;
  int pick = -1;
  // Hidden buttons are skipped and the end wraps: of five, from 4 the search starts at 0; from 2
  // with 3 and 4 hidden it finds nothing and falls back to 0.
  for (int i = (cur + 1) % n; i < n; ++i)
    if (buttons[i]->visible) {
      pick = i;
      break;
    }
  if (pick < 0) pick = 0;
  select(buttons[cur].get(), buttons[pick].get());
  return true;
}

bool ButtonList::selectPrevious() {
  const int n = int(buttons.size());
  int cur = -1;
  for (int i = 0; i < n; ++i)
    if (buttons[i]->selected) cur = i;
  if (cur < 0) return false;
  int pick = -1;
  for (int i = cur == 0 ? n - 1 : cur - 1; i >= 0; --i)
    if (buttons[i]->visible) {
      pick = i;
      break;
    }
  if (pick < 0) pick = n - 1;
  select(buttons[cur].get(), buttons[pick].get());
  return true;
}

bool ButtonList::navigateByKeys() {
  if (!game) return false;
  GameInput& in = game->input();
  KeyLatches& latches = game->latches();
  // The direction keys are read with the board's sticky direction latch;
  // the navigation's own edges are the slots of codes 12 and 13.
  uint8_t& sticky = latches.directionUsed;
  bool moved = false;
  if (KeyLatches::edge(*menuKeyLatch(latches, KEYCODE_FORWARD), readGameKey(in, KEYCODE_FORWARD, sticky))) {
    moved = selectNext();
  } else if (KeyLatches::edge(*menuKeyLatch(latches, KEYCODE_BACKWARD),
                              readGameKey(in, KEYCODE_BACKWARD, sticky))) {
    moved = selectPrevious();
  }
  if (moved) game->playSound(SOUND_ROLLOVER);
  return moved;
}

MenuButton* ButtonList::hoverUnderMouse() {
  if (!game) return nullptr;
  const float mx = float(game->input().mouseX()), my = float(game->input().mouseY());
  MenuButton* prev = selectedButton();
  for (auto& b : buttons) {
    if (!b->visible || !b->hitTest(mx, my)) continue;
    // Cleared before the new mark is set, so hovering over the button already selected keeps it
    // selected, and silently.
    if (prev) {
      prev->selected = false;
      if (prev != b.get()) game->playSound(SOUND_ROLLOVER);
    }
    b->selected = true;
    game->setPointerStyle(0);
    return b.get();
  }
  // Off every button the old selection stays, so the keys can go on from it.
  return nullptr;
}

MenuButton* ButtonList::findHotkeyButton() {
  if (!game) return nullptr;
  GameInput& in = game->input();
  KeyLatches& latches = game->latches();
  for (auto& b : buttons) {
    bool fired = false;
    for (int i = 0; i < b->hotkeyCount && i < MenuButton::MAX_HOTKEYS; ++i) {
      uint8_t* latch = menuKeyLatch(latches, b->hotkeys[i]);
      if (!latch) continue;
      // A throwaway sticky flag, so hotkey reads leave the shared directionUsed alone.
      uint8_t scratch = 0;
      // No early exit: the other hotkeys of this button are still passed through their latches.
      if (KeyLatches::edge(*latch, readGameKey(in, b->hotkeys[i], scratch))) fired = true;
    }
    if (fired) return b.get();
  }
  return nullptr;
}
