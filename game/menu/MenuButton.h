// One control of the menus: a framed text button, a frameless text link or
// toggle, a framed icon button, the main menu's play picture, a level button
// with its solved mark, or the volume slider. All artwork comes from fixed
// rectangles of "tiles.png" placed on the 640x480 game screen.
#pragma once

#include <cstdint>
#include <string>

class MenuHost;
class Menu;

class MenuButton {
 public:
  static constexpr int MAX_HOTKEYS = 3;
  static constexpr float TEXT_FRAME_HEIGHT = 44.0f;

  MenuButton();

  // Draws the button of its kind, its caption and its solved mark.
  void draw(MenuHost& game);
  void drawTextFrame(MenuHost& game);
  void drawIcon(MenuHost& game);
  void drawPlayImage(MenuHost& game);
  void drawSlider(MenuHost& game);
  void drawCaption(MenuHost& game);

  // Sizes the button to its caption plus extra width and height; the size
  // then follows the caption after a language change.
  void fitToCaption(MenuHost& game, int16_t padX, int16_t padY);
  // The text the caption shows: the special text of a level button's
  // number, else the key's text.
  std::string captionText(MenuHost& game) const;
  // Centres the caption on the width of the text it shows.
  void centreCaptionText(MenuHost& game);
  // Is the point on the button (a slider takes 20 more pixels either side).
  bool hitTest(float mouseX, float mouseY) const;
  // False when three hotkeys are already set.
  bool addHotkey(int32_t gameKeyCode);
  // Slider value 0..100 from the mouse column; also the menu's last slider value.
  void setSliderFromMouse(float mouseX, Menu& menu);
  // The value the slider takes from a mouse column, clamped to 0..100.
  float sliderValueAt(float mouseX) const;

  // Icon and play-picture highlight: selected and the pointer found over a
  // button in this frame's menu update.
  bool highlighted(const MenuHost& game) const;

  float x = 0, y = 0;
  float width = 50, height = 40;
  bool selected = false;
  bool visible = true;
  bool frameless = false;
  bool underline = false;
  bool autoSized = false;
  int16_t padX = 0, padY = 0;
  bool isSlider = false;
  float sliderValue = 0;
  std::string captionKey;
  int32_t id = 0;
  bool centreCaption = true;
  float captionX = 0, captionY = 0;
  int32_t fontStyle = 0;
  int32_t hotkeys[MAX_HOTKEYS];
  int32_t hotkeyCount = 0;
  bool solvedMark = false;
  bool isIcon = false;
  bool isPlayImage = false;
  bool specialCaption = false;
  int32_t value = 0;
  float captionColour[3] = {1.0f, 1.0f, 1.0f};
};

// Source rectangle (x1, y1)-(x2, y2) of "tiles.png".
struct SheetRect {
  int x1, y1, x2, y2;
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
};

// The caption picture of an icon button by id and stored language.
SheetRect iconCaptionPicture(int32_t id, int language);
