// What the menus need of the game around them: polled input with the game's
// key latches, the effects, the picture sheets and the font, and the parts of
// the options, the progress and the level set that the screens show. The game
// object implements it; tests use a headless one.
#pragma once

#include <cstdint>
#include <string>

#include "BitmapFont.h"
#include "BoardTypes.h"
#include "PlayerMouse.h"

class KGraphic;
class Menu;
class SolvedDialog;

class MenuHost {
 public:
  virtual ~MenuHost() = default;

  // ---- input and feedback
  virtual GameInput& input() = 0;
  virtual KeyLatches& latches() = 0;
  // Plays an effect unless it is missing or already playing.
  virtual void playSound(GameSound sound) = 0;
  virtual bool isSoundPlaying(GameSound sound) const = 0;
  // The game pointer's style: 0 action pointer (over a button), 1 plain.
  virtual void setPointerStyle(int style) = 0;
  virtual int pointerStyle() const = 0;

  // ---- drawing
  // Picture sheet by index: 0 "tiles.png", 2 "background.png"; null when
  // it did not load.
  virtual KGraphic* sheet(int index) = 0;
  // The font: measuring, and its shared colour and underline flag.
  virtual BitmapFont& font() = 0;
  // Draws a text in the font's current colour and underline; answers the
  // width of its widest line.
  virtual int16_t drawString(int16_t x, int16_t y, const std::string& text, int style,
                             int16_t lineGap, float alpha) = 0;

  // ---- what the screens show
  virtual int storedLanguage() const = 0;
  virtual bool storedShowArrows() const = 0;
  virtual int storedVolume() const = 0;
  virtual int editVolume() const = 0;
  virtual bool kidsSet() const = 0;
  virtual int currentLevel() const = 0;
  // Progress mark of a level index 0..99: 'S' solved, 'U' not.
  virtual char progressMark(int index) const = 0;
  // Sets a mark; the progress becomes dirty when the mark changes.
  virtual void setProgressMark(int index, char mark) = 0;

  virtual Menu& menu() = 0;
  virtual SolvedDialog& dialog() = 0;

  // ---- helpers built on the above
  int16_t drawText(int16_t x, int16_t y, const std::string& key, int style, int16_t lineGap,
                   float alpha) {
    return drawString(x, y, font().table.lookup(key), style, lineGap, alpha);
  }
  int16_t drawSpecialText(const std::string& key, int16_t x, int16_t y, int value, int style,
                          float alpha) {
    return drawString(x, y, TextTable::lookupSpecial(key, value), style, 5, alpha);
  }
  int16_t measureTextWidth(const std::string& key, int style) {
    int16_t w = 0, h = 0;
    font().measureText(key, style, w, h);
    return w;
  }
  void setFontColour(float r, float g, float b) {
    font().colour[0] = r;
    font().colour[1] = g;
    font().colour[2] = b;
  }
  int countSolved(int first, int count) const {
    int n = 0;
    for (int i = first; i < first + count; ++i) n += progressMark(i) == 'S';
    return n;
  }
  int countSolvedKids() const { return countSolved(0, 20); }
  int countSolvedPuzzles() const { return countSolved(20, 20); }
};
