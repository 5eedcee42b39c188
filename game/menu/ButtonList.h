// The ordered buttons of the GUI screen shown: creation order is the drawing
// order, the hit-test order and the keyboard navigation order. The list owns
// its buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MenuButton.h"

class MenuHost;
class Menu;

class ButtonList {
 public:
  ButtonList() = default;
  ButtonList(const ButtonList&) = delete;
  ButtonList& operator=(const ButtonList&) = delete;

  MenuButton* add(int32_t id, float x, float y, const std::string& captionKey, float width,
                  float height, bool centreCaption, bool selected);
  // As add with x = (640 - trunc(width)) / 2.
  MenuButton* addCentred(int32_t id, float y, const std::string& captionKey, float width,
                         float height, bool centreCaption, bool selected);
  // A slider (every slider has id 25).
  MenuButton* addSlider(float x, float y, float width, float height, float value);
  void setArrowsCaption(const std::string& captionKey);
  void clear() { buttons.clear(); }
  MenuButton* findByCaption(const std::string& captionKey) const;
  MenuButton* findById(int32_t id) const;
  void relayoutCaptions();
  // Clears, then creates the buttons of a GUI screen (none outside 1..10).
  void buildScreen(int32_t screen);

  // Keyboard navigation and mouse hover.
  bool navigateByKeys();
  bool selectNext();
  bool selectPrevious();
  MenuButton* hoverUnderMouse();
  MenuButton* findHotkeyButton();
  // The last selected button, or null.
  MenuButton* selectedButton() const;

  std::size_t size() const { return buttons.size(); }
  bool empty() const { return buttons.empty(); }
  MenuButton& operator[](std::size_t i) const { return *buttons[i]; }

  MenuHost* game = nullptr;
  Menu* owner = nullptr;
  std::vector<std::unique_ptr<MenuButton>> buttons;

 private:
  void select(MenuButton* from, MenuButton* to);
  // Appends a button with its rectangle set and everything else default.
  MenuButton* newButton(float x, float y, float width, float height);
  MenuButton* addLink(int32_t id, float x, float y, const std::string& captionKey, int16_t padX,
                      int16_t padY, bool underlined);
  MenuButton* addToggle(int32_t id, float x, float y, const std::string& captionKey, float width,
                        float height);
  void buildLevelSelect();
  void buildSolvedDialog();
};

struct KeyLatches;

// The edge latch of a game key code as the menus read it, null for a code
// outside 0..14. The keys that open the in-game menu (code 11) and restart
// a level (code 5) share the play screen's latches, so the press that opened
// the menu, or restarted from it, is not seen again by the other side.
uint8_t* menuKeyLatch(KeyLatches& latches, int32_t code);
