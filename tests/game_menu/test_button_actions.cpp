// The button actions: which fade each id starts, which ids lock the menu,
// the level choice, the options' working copies, the language buttons on
// both screens, the web links and their host setting, and the quit button.
#include "MenuFixture.h"

namespace {

class FakeActions : public GameActions {
 public:
  int currentState = STATE_MAIN_MENU;
  std::vector<int> fades;
  std::vector<int> sounds;
  bool kids = true;
  std::vector<int> selected;
  // Forty levels hold both sets: indexes 0 to 19 for kids, 20 to 39 for the puzzles.
  int loadedLevels = 40;
  bool nextUnsolvedFound = true;
  std::vector<bool> cleared;
  int stored = 1, editing = 1;
  int setStoredCalls = 0;
  bool arrowsEdit = true;
  std::vector<int> volumes;
  std::vector<int> spare;
  int accepts = 0;
  std::vector<int> loads;
  bool full = false;
  std::vector<bool> fullscreenSwitches;
  int undos = 0, parks = 0;
  std::vector<std::string> urls;
  std::string host = "https://www.brindlegames.example";

  int state() const override { return currentState; }
  void startTransition(int s) override { fades.push_back(s); }
  void playSound(int s) override { sounds.push_back(s); }
  bool kidsSet() const override { return kids; }
  void setKidsSet(bool k) override { kids = k; }
  bool selectLevel(int i) override {
    // The index is logged before the range test, so a refused level appears in selected too.
    selected.push_back(i);
    return i >= 0 && i < loadedLevels;
  }
  bool selectNextUnsolved() override { return nextUnsolvedFound; }
  void clearSolved(bool k) override { cleared.push_back(k); }
  int storedLanguage() const override { return stored; }
  // Calls are counted apart from the value, so storing the same language twice would still be
  // noticed.
  void setStoredLanguage(int l) override { stored = l; ++setStoredCalls; }
  int editLanguage() const override { return editing; }
  void setEditLanguage(int l) override { editing = l; }
  bool editShowArrows() const override { return arrowsEdit; }
  void setEditShowArrows(bool on) override { arrowsEdit = on; }
  void setEditVolume(int v) override { volumes.push_back(v); }
  void setSpareLevel(int v) override { spare.push_back(v); }
  // Only counts. The edited values are not copied to the stored ones, so stored keeps whatever the
  // test put there.
  void acceptOptions() override { ++accepts; }
  void loadLanguage(int l) override { loads.push_back(l); }
  bool fullscreen() const override { return full; }
  void setFullscreen(bool on) override { full = on; fullscreenSwitches.push_back(on); }
  void undo() override { ++undos; }
  void parkPointer() override { ++parks; }
  void openUrl(const std::string& a) override { urls.push_back(a); }
  std::string linkHost() const override { return host; }
};

TEST(ButtonActions, FadesLocksAndTheClick) {
  struct Case { int id; int fade; bool lock; };  // fade 0: none
  const Case cases[] = {
      {1, 4, true},   {2, 4, true},   {3, 8, true},   {4, 6, true},   {5, 0, false}, {6, 0, true},
      {8, 2, true},   {10, 2, true},  {11, 0, false}, {12, 2, true},  {13, 9, true}, {14, 5, true},
      {15, 5, true},  {16, 5, true},  {17, 5, true},  {18, 0, true},  {19, 0, true}, {20, 1, true},
      {21, 5, true},  {24, 0, false}, {25, 0, false}, {26, 0, false}, {27, 0, false}, {28, 0, false},
      {29, 7, true},  {30, 0, false}, {31, 0, false}, {32, 0, false}, {33, 0, false}, {34, 0, true},
      {-3, 0, true},
  };
  for (const Case& c : cases) {
    // A fresh menu and game for each id, so a lock or fade from one case cannot pass for the next
    // one's.
    FakeHost host;
    FakeActions game;
    // The state matters for the language buttons: in the options they preview without a fade,
    // while on the first-start screen they fade onward.
    game.currentState = STATE_OPTIONS;
    // The return value tells the caller to quit, and is true for the quit button alone.
    EXPECT_EQ(dispatchButton(c.id, host.gameMenu, game), c.id == BUTTON_QUIT) << c.id;
    // A 0 in the table becomes an empty list, so an unwanted fade fails as surely as a missing
    // one.
    EXPECT_EQ(game.fades, c.fade ? std::vector<int>{c.fade} : std::vector<int>{}) << c.id;
    EXPECT_EQ(host.gameMenu.locked, c.lock) << c.id;
    EXPECT_EQ(game.sounds, std::vector<int>{SOUND_CLICK}) << c.id;
  }
  FakeHost host;
  FakeActions game;
  EXPECT_FALSE(dispatchButton(0, host.gameMenu, game));
  EXPECT_TRUE(game.sounds.empty()) << "id 0 is silent";
  EXPECT_FALSE(host.gameMenu.locked);
}

TEST(ButtonActions, LevelChoiceAndSets) {
  FakeHost host;
  FakeActions game;
  // lastValue is the number on the level button, counted from 1. In the kids set 1 becomes index
  // 0; in the puzzle set 20 becomes 20 - 1 + 20 = 39.
  host.gameMenu.lastValue = 1;
  dispatchButton(BUTTON_LEVEL, host.gameMenu, game);
  game.kids = false;
  host.gameMenu.lastValue = 20;
  dispatchButton(BUTTON_LEVEL, host.gameMenu, game);
  EXPECT_EQ(game.selected, (std::vector<int>{0, 39}));
  EXPECT_EQ(game.fades, (std::vector<int>{1, 1}));

  // A level file shorter than the set: a button past its last level does
  // nothing at all (no fade into the level chosen before, no lock, no click).
  game.fades.clear();
  game.sounds.clear();
  game.loadedLevels = 25;
  // Cleared so that the check below can only see a lock set by the refused press.
  host.gameMenu.locked = false;
  // The puzzle set is still chosen, so button 6 asks for index 25, one past the last of 25 levels
  // (0 to 24). Button 5 asks for 24 and is accepted.
  host.gameMenu.lastValue = 6;
  dispatchButton(BUTTON_LEVEL, host.gameMenu, game);
  EXPECT_TRUE(game.fades.empty());
  EXPECT_TRUE(game.sounds.empty());
  EXPECT_FALSE(host.gameMenu.locked);
  host.gameMenu.lastValue = 5;
  dispatchButton(BUTTON_LEVEL, host.gameMenu, game);
  EXPECT_EQ(game.fades, (std::vector<int>{1}));

  game.fades.clear();
  // With no unsolved level left the button fades to 5 instead of into a level; with one found it
  // fades to 1.
  game.nextUnsolvedFound = false;
  dispatchButton(BUTTON_NEXT_UNSOLVED, host.gameMenu, game);
  game.nextUnsolvedFound = true;
  dispatchButton(BUTTON_NEXT_UNSOLVED, host.gameMenu, game);
  EXPECT_EQ(game.fades, (std::vector<int>{5, 1}));

  dispatchButton(BUTTON_KIDS, host.gameMenu, game);
  EXPECT_TRUE(game.kids);
  // Clearing applies to the set chosen at that moment: true after the kids button, false after the
  // puzzles button. The "no" button must add no third entry.
  dispatchButton(BUTTON_CLEAR_YES, host.gameMenu, game);
  dispatchButton(BUTTON_PUZZLES, host.gameMenu, game);
  EXPECT_FALSE(game.kids);
  dispatchButton(BUTTON_CLEAR_YES, host.gameMenu, game);
  dispatchButton(BUTTON_CLEAR_NO, host.gameMenu, game);
  EXPECT_EQ(game.cleared, (std::vector<bool>{true, false}));
}

TEST(ButtonActions, InGameMenuCommands) {
  FakeHost host;
  FakeActions game;
  game.currentState = STATE_PLAY;
  for (int id : {18, 19, 20, 21}) {
    // Reopened on every pass because each of the four commands closes the menu and empties its
    // buttons.
    host.gameMenu.setScreen(GUI_IN_GAME_MENU);
    dispatchButton(id, host.gameMenu, game);
    EXPECT_EQ(host.gameMenu.screen, GUI_NONE) << id;
    EXPECT_TRUE(host.gameMenu.buttons.empty()) << id;
  }
  EXPECT_EQ(game.undos, 1);
  EXPECT_EQ(game.parks, 3) << "leaving the level does not park the pointer";
  // Ids 20 and 21 give these two fades, in that order; 18 and 19 stay in the level and fade
  // nowhere.
  EXPECT_EQ(game.fades, (std::vector<int>{1, 5}));
}

TEST(ButtonActions, OptionsWorkingCopies) {
  FakeHost host;
  FakeActions game;
  game.currentState = STATE_OPTIONS;
  // German and hidden arrows differ from the defaults, so the defaults button below has something
  // to change.
  game.stored = game.editing = LANGUAGE_GERMAN;
  game.arrowsEdit = false;
  host.gameMenu.setScreen(GUI_OPTIONS);

  // The slider: the value truncated, applied at once.
  host.gameMenu.sliderValue = 57.9f;
  dispatchButton(BUTTON_VOLUME, host.gameMenu, game);
  host.gameMenu.sliderValue = 12.5f;
  dispatchButton(BUTTON_SPARE_LEVEL, host.gameMenu, game);
  EXPECT_EQ(game.volumes, std::vector<int>{57});
  EXPECT_EQ(game.spare, std::vector<int>{12});

  // Arrows toggle and its caption.
  dispatchButton(BUTTON_ARROWS, host.gameMenu, game);
  EXPECT_TRUE(game.arrowsEdit);
  EXPECT_EQ(host.gameMenu.buttons.findById(BUTTON_ARROWS)->captionKey, "OP_ARROWYES");
  dispatchButton(BUTTON_ARROWS, host.gameMenu, game);
  EXPECT_EQ(host.gameMenu.buttons.findById(BUTTON_ARROWS)->captionKey, "OP_ARROWNO");

  // Defaults: volume heard at once, slider at 80, English only as the
  // working language (nothing loaded until OK).
  dispatchButton(BUTTON_OPTIONS_DEFAULTS, host.gameMenu, game);
  // The default volume goes two ways: to the game, and into the slider button so that the picture
  // agrees with the sound.
  EXPECT_EQ(game.volumes.back(), 80);
  EXPECT_EQ(host.gameMenu.buttons.findById(BUTTON_VOLUME)->sliderValue, 80);
  EXPECT_TRUE(game.arrowsEdit);
  EXPECT_EQ(host.gameMenu.buttons.findById(BUTTON_ARROWS)->captionKey, "OP_ARROWYES");
  EXPECT_EQ(game.editing, LANGUAGE_ENGLISH);
  EXPECT_TRUE(game.loads.empty());

  // English again while English is the working language loads nothing;
  // German previews at once and re-lays the captions out.
  dispatchButton(BUTTON_ENGLISH, host.gameMenu, game);
  // The comparison is with the working language, now English after the defaults. The stored one is
  // still German, so comparing with that would have caused a load.
  EXPECT_TRUE(game.loads.empty());
  ASSERT_TRUE(loadShippedLanguage(host.textFont.table, "German.txt"));
  dispatchButton(BUTTON_GERMAN, host.gameMenu, game);
  EXPECT_EQ(game.loads, std::vector<int>{2});
  // The caption is centred in a width of 180 and moved 2 to the left: a text 60 wide would start
  // at (180 - 60) * 0.5 - 2 = 58. A caption left at its English position would fail if the widths
  // differ.
  EXPECT_EQ(host.gameMenu.buttons[0].captionX, (180 - host.measureTextWidth("OP_OK", 0)) * 0.5f - 2);
  EXPECT_TRUE(game.fades.empty());
  // A preview must not touch the stored language, or Cancel would have nothing to go back to.
  EXPECT_EQ(game.setStoredCalls, 0);

  // OK stores and loads the stored language; Cancel reloads the stored one.
  dispatchButton(BUTTON_OPTIONS_OK, host.gameMenu, game);
  EXPECT_EQ(game.accepts, 1);
  dispatchButton(BUTTON_OPTIONS_CANCEL, host.gameMenu, game);
  // The three loads are the preview, OK and Cancel, all German because stored was German from the
  // start.
  EXPECT_EQ(game.loads, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(game.fades, (std::vector<int>{2, 2}));
}

TEST(ButtonActions, FirstStartLanguageQuestion) {
  FakeHost host;
  FakeActions game;
  game.currentState = STATE_LANGUAGE;
  // With nothing stored yet, the press has to store the language, load it and move on by itself,
  // as this screen has no OK step.
  game.stored = LANGUAGE_NONE;
  dispatchButton(BUTTON_GERMAN, host.gameMenu, game);
  EXPECT_EQ(game.stored, LANGUAGE_GERMAN);
  EXPECT_EQ(game.setStoredCalls, 1);
  EXPECT_EQ(game.loads, std::vector<int>{2});
  EXPECT_EQ(game.fades, std::vector<int>{2});
  EXPECT_TRUE(host.gameMenu.locked);
  dispatchButton(BUTTON_GERMAN, host.gameMenu, game);
  EXPECT_EQ(game.setStoredCalls, 1) << "the same language again changes nothing stored";
}

TEST(ButtonActions, FullscreenSwitchesBothWays) {
  FakeHost host;
  FakeActions game;
  // The button asks for the opposite of the current mode. setFullscreen updates that mode, so the
  // second press goes back to a window.
  dispatchButton(BUTTON_FULLSCREEN, host.gameMenu, game);
  dispatchButton(BUTTON_FULLSCREEN, host.gameMenu, game);
  EXPECT_EQ(game.fullscreenSwitches, (std::vector<bool>{true, false}));
}

TEST(ButtonActions, WebLinks) {
  struct Case { int id, language; const char* value; };
  const Case cases[] = {
      {30, 1, "mainEN"}, {30, 2, "mainDE"}, {30, 0, "mainEN"}, {31, 2, "halvorn"},
      {32, 1, "brindlegames"}, {33, 1, "hintsEN"}, {33, 2, "hintsDE"},
  };
  // Ids 30 and 33 expect a value ending in the language, with English standing in when none is
  // stored (0). Ids 31 and 32 expect one fixed value.
  for (const Case& c : cases) {
    FakeHost host;
    FakeActions game;
    game.stored = c.language;
    game.editing = 2 - c.language % 2;  // the working language does not count
    dispatchButton(c.id, host.gameMenu, game);
    EXPECT_EQ(game.urls, std::vector<std::string>{std::string("https://www.brindlegames.example/FromTobrel.php?goto=") +
                                                  c.value})
        << c.id;
  }
}

TEST(ButtonActions, LinkHostSettingIsAPlainWebHost) {
  struct Case { const char* host; bool plain; };
  const Case cases[] = {
      {"https://games.example.org", true},  {"http://localhost:8080", true},
      {"https://a-b.example", true},        {"", false},
      {"file:///C:/Windows/System32", false}, {"C:\\Windows\\notepad.exe", false},
      {"https://x.example/evil?", false},   {"https://x.example\" /c calc", false},
      {"http://", false},                    {"https://x.example:", false},
      {"https://x.example:80:90", false},   {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    // Accepted hosts have an http or https scheme, a name, and at most one port. Refused are an
    // empty name, a colon without a port, a second port, other schemes, and characters such as
    // '?', quotes or spaces.
    EXPECT_EQ(isPlainWebHost(c.host), c.plain) << c.host;
    // A refused host is replaced by the default one, so linkAddress still yields a usable address
    // and the link button works with a bad setting.
    const std::string url = linkAddress(c.host, "halvorn");
    EXPECT_EQ(url, std::string(c.plain ? c.host : DEFAULT_LINK_HOST) + "/FromTobrel.php?goto=halvorn") << c.host;
  }
  FakeHost host;
  FakeActions game;
  // The same fallback through a real button press: the setting's text must not reach openUrl.
  game.host = "cmd.exe";
  dispatchButton(BUTTON_LINK_HALVORN, host.gameMenu, game);
  EXPECT_EQ(game.urls.at(0), std::string(DEFAULT_LINK_HOST) + "/FromTobrel.php?goto=halvorn");
}

TEST(ButtonActions, HelpPagesTurnWithoutLocking) {
  FakeHost host;
  FakeActions game;
  host.gameMenu.setScreen(GUI_MODE_SELECT);
  dispatchButton(BUTTON_HELP_FORWARD, host.gameMenu, game);
  dispatchButton(BUTTON_HELP_FORWARD, host.gameMenu, game);
  dispatchButton(BUTTON_HELP_BACK, host.gameMenu, game);
  // Two pages forward and one back end on page 2, so the count started at 1 when the screen was
  // set.
  EXPECT_EQ(host.gameMenu.helpPage, 2);
  EXPECT_FALSE(host.gameMenu.locked);
  // Page 2 has a page before it, so the button for turning back has to be visible.
  EXPECT_TRUE(host.gameMenu.buttons.findByCaption("VKLEFT")->visible);
}

}  // namespace
