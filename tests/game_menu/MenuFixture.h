// Headless menus: a picture that records its draws, a game that records what
// the menus asked of it, and the shipped English texts for measuring.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Board.h"
#include "ButtonActions.h"
#include "Menu.h"
#include "MenuHost.h"
#include "RecordingGraphic.h"
#include "ScreenTexts.h"
#include "SolvedDialog.h"
#include "test_paths.h"

// A text the menus drew, with the font state it was drawn in.
struct DrawnText {
  int16_t x, y;
  std::string text;
  int style;
  int16_t gap;
  // Colour and underline are copied when the text is drawn, because the font's own values may be
  // changed for the next text.
  float colour[3];
  bool underline;
};

inline std::vector<unsigned char> readBytes(const std::string& path) {
  // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
  // vector, the same as an empty file.
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool loadShippedLanguage(TextTable& table, const char* name) {
  const std::vector<unsigned char> bytes = readBytes(testpaths::native(TOBREL_DATA_OUT) + "/" + name);
  if (bytes.empty()) return false;
  table.loadFromMemory(bytes.data(), bytes.size());
  return true;
}

// The menu under test lives inside its own host. A test sets the public fields (input, stored
// options, marks), runs frame(), and the menu calls back through the overrides, which answer from
// those fields and note sounds, texts and mark changes for the test to read.
class FakeHost : public MenuHost {
 public:
  ScriptedInput in;
  RecordingSounds sounds;
  KeyLatches keyLatches;
  BitmapFont textFont;
  RecordingGraphic tiles, background;
  // Set to false to act out missing pictures: sheet() then gives null for every index.
  bool tilesLoaded = true;
  int style = 1;
  std::vector<DrawnText> texts;
  // The stored volume and the one being edited are separate, so a test can make them differ and
  // see which one a menu uses.
  int language = 1, volume = 80, editVol = 80;
  bool arrows = true, kids = true;
  int level = 0;
  // One mark per level; 'U' is the starting value and solve() writes 'S'. The array has no initial
  // value of its own, so the constructor must fill it.
  char marks[100];
  int progressChanges = 0;
  Menu gameMenu;
  SolvedDialog solved;

  FakeHost() {
    for (char& m : marks) m = 'U';
    // A fresh start: no button is held.
    keyLatches.leftButton = 0;
    // An ASSERT cannot be used in a constructor because it returns from the function, so a missing
    // file is reported as a failure and construction goes on.
    EXPECT_TRUE(loadShippedLanguage(textFont.table, "English.txt"));
    // Attached last, when the latches and texts are ready. The menu receives this object's
    // address, so the host has to stay in place while the menu is used.
    gameMenu.attach(this);
  }

  GameInput& input() override { return in; }
  KeyLatches& latches() override { return keyLatches; }
  void playSound(GameSound s) override { sounds.playUnlessPlaying(s); }
  bool isSoundPlaying(GameSound s) const override { return sounds.isPlaying(s); }
  void setPointerStyle(int s) override { style = s; }
  int pointerStyle() const override { return style; }
  KGraphic* sheet(int index) override {
    if (!tilesLoaded) return nullptr;
    // Index 0 is the tiles and 2 the background; any other index is null even with pictures
    // loaded.
    return index == 0 ? &tiles : index == 2 ? &background : nullptr;
  }
  BitmapFont& font() override { return textFont; }
  int16_t drawString(int16_t x, int16_t y, const std::string& text, int st, int16_t gap, float) override {
    DrawnText t{x, y, text, st, gap, {textFont.colour[0], textFont.colour[1], textFont.colour[2]},
                textFont.underline};
    texts.push_back(t);
    // The real font does the layout, with null as the last argument, so the returned value follows
    // the loaded language's texts.
    return textFont.layoutString(x, y, text, st, gap, nullptr);
  }
  int storedLanguage() const override { return language; }
  bool storedShowArrows() const override { return arrows; }
  int storedVolume() const override { return volume; }
  int editVolume() const override { return editVol; }
  bool kidsSet() const override { return kids; }
  int currentLevel() const override { return level; }
  // Indexes outside 0 to 99 read as 'U' and are ignored when set, so neither call leaves the
  // array.
  char progressMark(int i) const override { return i >= 0 && i < 100 ? marks[i] : 'U'; }
  void setProgressMark(int i, char m) override {
    // Writing the mark already there is not counted: setting 'S' twice on one level raises
    // progressChanges by 1.
    if (i < 0 || i >= 100 || marks[i] == m) return;
    marks[i] = m;
    ++progressChanges;
  }
  Menu& menu() override { return gameMenu; }
  SolvedDialog& dialog() override { return solved; }

  // The key of a text drawn, by its text in the English table.
  const DrawnText* findText(const std::string& key) const {
    // The key is looked up in the table as it is now, so texts drawn before a language change are
    // no longer found by it.
    const std::string t = textFont.table.lookup(key);
    for (const DrawnText& d : texts)
      if (d.text == t) return &d;
    // Null means the text was not drawn. A found pointer points into texts and goes stale once
    // another text is added or the list is cleared.
    return nullptr;
  }
  // One menu frame as the game runs it: pointer style 1, then the update.
  int frame() {
    // Resetting the style first means that any other value afterwards was set by this update.
    // Texts and draws are not cleared here and pile up over several frames.
    style = 1;
    return gameMenu.update();
  }
  void solve(int first, int count) {
    // Writes the marks directly, so progressChanges stays as it was. There is no range check:
    // first + count must not exceed 100.
    for (int i = first; i < first + count; ++i) marks[i] = 'S';
  }
};
