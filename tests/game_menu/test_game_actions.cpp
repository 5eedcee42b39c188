// The button actions on the real game object (no window): web links reach
// the shell through KSystem's seam, never a browser; the language question
// and the options' working copies land in the options; the fullscreen switch
// stores only what a window stand-in did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game.h"
#include "KSystem.h"
#include "../game_app/StandInWindow.h"

namespace {

// Presses buttons on a real Game through dispatchButton and checks what each press leaves behind.
// SetUp swaps KSystem's shell hook for a recorder that appends to this list, so a link press ends
// here as an address and a maximized flag. The other tests set the state and options by hand,
// dispatch a button id and read back the options, the transition and the menu lock.
std::vector<std::pair<std::string, bool>> opened;

class GameActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = KSystem::shellOpen;
    opened.clear();
    // The hook is a plain function pointer, so this lambda cannot capture anything; that is why
    // the list lives at namespace scope and is cleared for each test.
    KSystem::shellOpen = [](const char* url, bool maximized) { opened.emplace_back(url, maximized); };
    game.menu.attach(&game.menuHost);
  }
  // The hook outlives the fixture, so a recorder left in place would still catch the calls of
  // later tests.
  void TearDown() override { KSystem::shellOpen = saved; }

  void (*saved)(const char*, bool) = nullptr;
  Game game;
};

TEST_F(GameActionsTest, LinksOpenThePublisherPagesMaximized) {
  // Language 0, before any choice is made, gets the English page just as 1 does.
  const struct { int id, language; const char* value; } cases[] = {
      {30, 1, "mainEN"}, {30, 2, "mainDE"}, {31, 1, "halvorn"}, {32, 2, "brindlegames"},
      {33, 0, "hintsEN"}, {33, 2, "hintsDE"},
  };
  for (auto c : cases) {
    game.options.language = c.language;
    EXPECT_FALSE(game.dispatchButton(c.id));
  }
  ASSERT_EQ(opened.size(), 6u);
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_EQ(opened[i].first, std::string(DEFAULT_LINK_HOST) + "/FromTobrel.php?goto=" + cases[i].value);
    EXPECT_TRUE(opened[i].second);
  }
  // A host setting that is no web host falls back to the publisher's.
  game.menuHost.webHost = "C:\\Windows\\System32\\calc.exe";
  game.dispatchButton(31);
  EXPECT_EQ(opened.back().first, std::string(DEFAULT_LINK_HOST) + "/FromTobrel.php?goto=halvorn");
  EXPECT_FALSE(game.transition.pending) << "links start no fade";
}

TEST_F(GameActionsTest, LanguageQuestionStoresTheChoiceAndFades) {
  game.state = STATE_LANGUAGE;
  game.options.language = 0;
  game.options.dirty = false;
  game.dispatchButton(BUTTON_GERMAN);
  EXPECT_EQ(game.options.language, 2);
  EXPECT_TRUE(game.options.dirty);
  EXPECT_TRUE(game.transition.pending);
  EXPECT_EQ(game.transition.nextState, STATE_MAIN_MENU);
  EXPECT_TRUE(game.menu.locked);
}

TEST_F(GameActionsTest, OptionsScreenEditsWorkingCopiesOnly) {
  game.state = STATE_OPTIONS;
  game.options.language = game.options.editLanguage = 2;
  game.options.volume = game.options.editVolume = 40;
  game.options.showArrows = game.options.editShowArrows = false;
  game.options.dirty = false;
  game.menu.setScreen(GUI_OPTIONS);
  // The defaults reach only the edit copies and the slider on screen: volume goes to 80 in
  // editVolume while the live one stays 40. OK then copies them over and marks the options dirty.
  game.dispatchButton(BUTTON_OPTIONS_DEFAULTS);
  EXPECT_EQ(game.options.editVolume, 80);
  EXPECT_TRUE(game.options.editShowArrows);
  EXPECT_EQ(game.options.editLanguage, 1);
  EXPECT_EQ(game.options.volume, 40);
  EXPECT_EQ(game.options.language, 2);
  EXPECT_FALSE(game.options.dirty);
  EXPECT_EQ(game.menu.buttons.findById(BUTTON_VOLUME)->sliderValue, 80);
  game.dispatchButton(BUTTON_OPTIONS_OK);
  EXPECT_EQ(game.options.volume, 80);
  EXPECT_EQ(game.options.language, 1);
  EXPECT_TRUE(game.options.dirty);
  EXPECT_EQ(game.transition.nextState, STATE_MAIN_MENU);
}

// The switch asks the window and stores only what the window did: a
// refusal (a display without the game's mode) leaves the options, their
// dirty flag and the display's flag as they were, so the next press asks for
// fullscreen again. After a start that fell back to a window the stored wish
// is fullscreen while the window is not: the press asks for fullscreen.
TEST_F(GameActionsTest, FullscreenSwitchStoresOnlyWhatTheWindowDid) {
  const struct {
    const char* what;
    bool window, offers, wish;
    int presses;
    std::vector<bool> asked;
    bool stored, dirty, full;
  } cases[] = {
      {"no window", false, true, false, 1, {}, false, false, false},
      {"refused, twice", true, false, false, 2, {true, true}, false, false, false},
      {"taken", true, true, false, 1, {true}, true, true, true},
      {"taken, then back", true, true, false, 2, {true, false}, false, true, false},
      {"fell back at start, refused", true, false, true, 1, {true}, true, false, false},
      {"fell back at start, taken", true, true, true, 1, {true}, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StandInWindow window;
    window.offersFullscreen = c.offers;
    game.display.window = c.window ? &window : nullptr;
    game.display.fullscreen = false;
    game.options.fullscreen = c.wish;
    game.options.dirty = false;
    for (int i = 0; i < c.presses; ++i) EXPECT_FALSE(game.dispatchButton(BUTTON_FULLSCREEN));
    game.display.window = nullptr;  // the stand-in is not the game's to delete
    EXPECT_EQ(window.toggles, c.asked);
    EXPECT_EQ(game.options.fullscreen, c.stored);
    EXPECT_EQ(game.options.dirty, c.dirty);
    EXPECT_EQ(game.display.fullscreen, c.full);
    EXPECT_EQ(window.inFullscreen, c.full);
    EXPECT_FALSE(game.menu.locked);
  }
  EXPECT_TRUE(game.dispatchButton(BUTTON_QUIT));
}

}  // namespace
