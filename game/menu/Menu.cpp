/*
 * Runs the current GUI screen one frame at a time: keys or mouse pick a button, a press turns it
 * into an id, and the id goes back to the caller. A host has to be attached first, because without
 * one the input checks answer 0 and no button is drawn. An accepted press also leaves the button's
 * value in lastValue, to be read together with the id. Menu clicks and the in-game button share
 * the leftButton latch, so a press spent by one is not new to the other.
 */
#include "Menu.h"

#include "KGraphic.h"
#include "MenuHost.h"
#include "SolvedDialog.h"

Menu::Menu() { buttons.owner = this; }

void Menu::attach(MenuHost* host) {
  game = host;
  buttons.game = host;
  buttons.owner = this;
  painter.game = host;
}

int32_t Menu::update() {
  if (screen == GUI_NONE) return 0;
  int32_t id = 0;
  if (!locked) {
    // Hover is skipped in a frame whose keys navigated. Both come before activation, so the
    // activation key acts on this frame's selection.
    if (!buttons.navigateByKeys()) buttons.hoverUnderMouse();
    id = checkActivation();
  }
  drawScreenTexts();
  if (game)
    for (auto& b : buttons.buttons)
      if (b->visible) b->draw(*game);
  return id;
}

int32_t Menu::checkActivation() {
  if (!game) return 0;
  uint8_t scratch = 0;
  if (KeyLatches::edge(*menuKeyLatch(game->latches(), KEYCODE_ACTIVATE),
                       readGameKey(game->input(), KEYCODE_ACTIVATE, scratch))) {
    const int32_t id = activateSelected();
    // 0 means that nothing or a slider is selected; the click and the hotkeys still get their
    // turn.
    if (id != 0) return id;
  }
  const int32_t id = checkClick();
  if (id != 0) return id;
  if (MenuButton* b = buttons.findHotkeyButton()) {
    lastValue = b->value;
    return b->id;
  }
  return 0;
}

int32_t Menu::activateSelected() {
  MenuButton* b = buttons.selectedButton();
  if (!b || b->isSlider) return 0;
  lastValue = b->value;
  return b->id;
}

int32_t Menu::checkClick() {
  if (!game) return 0;
  uint8_t& latch = game->latches().leftButton;
  if (!game->input().isLeftButtonDown()) {
    latch = 0;
    return 0;
  }
  if (latch) return 0;
  // Latched before a button is looked for, so a press on empty space is spent too: dragging onto a
  // button while holding does not press it.
  latch = 1;
  MenuButton* b = buttons.hoverUnderMouse();
  if (!b) return 0;
  lastValue = b->value;
  if (b->isSlider) b->setSliderFromMouse(float(game->input().mouseX()), *this);
  return b->id;
}

bool Menu::setSliderValue(int32_t id, float value) {
  bool any = false;
  for (auto& b : buttons.buttons)
    if (b->isSlider && b->id == id) {
      b->sliderValue = value;
      any = true;
    }
  return any;
}

bool Menu::setScreen(int32_t newScreen) {
  screen = GUI_NONE;
  buttons.clear();
  screen = newScreen;
  locked = false;
  buttons.buildScreen(newScreen);
  return true;
}

void Menu::close() {
  screen = GUI_NONE;
  buttons.clear();
}

void Menu::flipHelpPage(bool back) {
  if (back) {
    if (helpPage > 1) --helpPage;
  } else if (helpPage < helpPageCount) {
    ++helpPage;
  }
  auto show = [&](const char* key, bool visible) {
    if (MenuButton* b = buttons.findByCaption(key)) b->visible = visible;
  };
  // With five pages, page 1 shows INFOBUT and VKRIGHT, page 3 both arrows, page 5 VKLEFT and
  // VKCREDITS.
  show("INFOBUT", helpPage == 1);
  show("VKLEFT", helpPage > 1);
  show("VKRIGHT", helpPage < helpPageCount);
  show("VKCREDITS", helpPage == helpPageCount);
}

bool Menu::updateInGameButton() {
  if (!game) return false;
  if (!inGameButtonAt(game->input().mouseX(), game->input().mouseY())) {
    inGameButtonHover = false;
    return false;
  }
  if (!inGameButtonHover) game->playSound(SOUND_ROLLOVER);
  inGameButtonHover = true;
  return KeyLatches::edge(game->latches().leftButton, game->input().isLeftButtonDown());
}

bool Menu::inGameButtonAt(int x, int y) const {
  const int16_t mx = int16_t(x), my = int16_t(y);
  // At (590, 432) this accepts columns 590..629 and rows 433..472; the top row itself is outside.
  return inGameButtonPos.x <= mx && mx < inGameButtonPos.x + 40 && inGameButtonPos.y < my &&
         my < inGameButtonPos.y + 41;
}

void Menu::drawInGameButton() {
  KGraphic* tiles = game ? game->sheet(0) : nullptr;
  if (!tiles) return;
  if (inGameButtonHover) {
    const int16_t tw = game->measureTextWidth("TOOL_ESC", 0);
    game->drawText(int16_t(inGameButtonPos.x - tw - 3), int16_t(inGameButtonPos.y + 8), "TOOL_ESC", 0,
                   5, 1.0f);
  }
  const int o = inGameButtonHover ? 84 : 0;
  tiles->blitAlphaRect(float(221 + o), 96, float(264 + o), 138, inGameButtonPos.x, inGameButtonPos.y);
}

std::string Menu::helpKey(int page, int line) {
  std::string key = "VK1.1";
  key[2] = char('0' + page);
  key[4] = char('0' + line);
  return key;
}
