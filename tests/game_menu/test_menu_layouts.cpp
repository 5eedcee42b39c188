// The GUI screens: every button of every layout in order with its id,
// caption, rectangle, selection and hotkey; the kinds' details; the caption
// keys present in both shipped languages; the help pages; re-layout after a
// language change; the level-solved buttons.
#include "MenuFixture.h"

#include <cmath>
#include <set>

namespace {

// Builds the GUI screens with setScreen on a fake host and compares the button list, index by
// index, with rows like this one, so the order of the buttons is part of the check. A row with no
// width makes expectLayout measure the caption in the loaded language and add the padding. Layouts
// read the host while they are built, so marks, flags, volume and level must be set before
// setScreen. The later tests then swap the language table and call relayoutCaptions, or turn the
// help pages on the same list.
struct Row {
  int id;
  const char* caption;
  float x, y, w, h;  // w = 0: fitted to the caption plus padX x padY
  bool selected;
  int hotkey;  // -1 none
  int padX, padY;
};

Row fixed(int id, const char* caption, float x, float y, float w, float h, bool sel = false, int hk = -1) {
  return Row{id, caption, x, y, w, h, sel, hk, 0, 0};
}
Row fitted(int id, const char* caption, float x, float y, int padX, int padY) {
  return Row{id, caption, x, y, 0, 0, false, -1, padX, padY};
}

// An ASSERT in this helper returns from the helper alone, so the caller still goes on to its next
// screen. The size check has to come first, because the loop indexes the list by the rows' count.
void expectLayout(FakeHost& host, int screen, const std::vector<Row>& rows) {
  host.gameMenu.setScreen(screen);
  const ButtonList& list = host.gameMenu.buttons;
  ASSERT_EQ(list.size(), rows.size()) << "screen " << screen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const MenuButton& b = list[i];
    SCOPED_TRACE("screen " + std::to_string(screen) + " button " + std::to_string(i + 1));
    EXPECT_EQ(b.id, r.id);
    EXPECT_EQ(b.captionKey, r.caption);
    EXPECT_EQ(b.x, r.x);
    EXPECT_EQ(b.y, r.y);
    if (r.w > 0) {
      EXPECT_EQ(b.width, r.w);
      EXPECT_EQ(b.height, r.h);
    } else {
      // Fitted rows stand for the text links, so besides the size they check the shared link look:
      // no frame, the small font and the link colour.
      int16_t tw = 0, th = 0;
      host.textFont.measureText(r.caption, 1, tw, th);
      EXPECT_TRUE(b.autoSized);
      EXPECT_EQ(b.width, tw + r.padX);
      EXPECT_EQ(b.height, th + r.padY);
      EXPECT_TRUE(b.frameless);
      EXPECT_EQ(b.fontStyle, 1);
      EXPECT_EQ(b.captionColour[0], 0.15f);
      EXPECT_EQ(b.captionColour[2], 0.8f);
    }
    EXPECT_EQ(b.selected, r.selected);
    if (r.hotkey < 0) {
      EXPECT_EQ(b.hotkeyCount, 0);
    } else {
      EXPECT_EQ(b.hotkeyCount, 1);
      EXPECT_EQ(b.hotkeys[0], r.hotkey);
    }
  }
}

TEST(MenuLayouts, EveryScreenButtonByButton) {
  FakeHost host;
  // The arrow toggle is sized by its caption plus 10 when the screen is built, yet it is not a
  // fitted link: it uses font style 0 and a set height. It therefore goes into the table as a
  // fixed row with a measured width.
  const float arrowsWidth = float(host.measureTextWidth("OP_ARROWYES", 0) + 10);
  expectLayout(host, GUI_MAIN_MENU,
               {fixed(4, "", 15, 195, 130, 130), fixed(3, "", 15, 335, 130, 130),
                fixed(1, "", 239, 378, 162, 59, true), fixed(5, "", 501, 195, 130, 130),
                fixed(6, "", 501, 335, 130, 130)});
  expectLayout(host, GUI_LANGUAGE, {fixed(23, "ENG2", 215, 220, 210, 40), fixed(22, "GER2", 215, 300, 210, 40)});
  expectLayout(host, GUI_MODE_SELECT,
               {fixed(16, "BKIDS", 60, 75, 210, 40, true), fixed(17, "BPUZZLES", 60, 181, 210, 40),
                fixed(8, "GOBACK", 60, 295, 210, 40, false, 9), fitted(33, "HELP", 432, 317, 4, 2),
                fitted(28, "VKLEFT", 12, 435, 9, 6), fitted(27, "VKRIGHT", 601, 435, 9, 6),
                fitted(30, "INFOBUT", 390, 433, 4, 2), fitted(29, "VKCREDITS", 300, 433, 4, 2)});
  std::vector<Row> levels;
  // Five buttons to a row: i = 7 is column 2 of row 1, at x = 125 + 170 = 295 and y = 145 + 50 =
  // 195. All twenty share id 7, so only their value tells them apart.
  for (int i = 0; i < 20; ++i)
    levels.push_back(fixed(7, "LEVEL", float(125 + 85 * (i % 5)), float(145 + 50 * (i / 5)), 50, 40, i == 0));
  levels.push_back(fixed(13, "CLEAR", 95, 380, 190, 40));
  levels.push_back(fixed(2, "GOBACK", 355, 380, 190, 40, false, 9));
  expectLayout(host, GUI_LEVEL_SELECT, levels);
  expectLayout(host, GUI_INFO,
               {fixed(30, "INFOBUT", 29, 416, 210, 40), fixed(8, "GOBACK", 407, 416, 210, 40, true, 9)});
  expectLayout(host, GUI_CREDITS,
               {fixed(1, "GOBACK", 410, 416, 200, 40, true, 9), fitted(31, "BUT_HALVORN", 350, 112, 4, 2),
                fitted(32, "BUT_BRINDLE", 18, 386, 4, 2)});
  expectLayout(host, GUI_OPTIONS,
               {fixed(10, "OP_OK", 120, 388, 180, 40), fixed(12, "OP_CANC", 343, 388, 180, 40, true, 9),
                fixed(11, "OP_DEFAU", 343, 50, 180, 40), fixed(25, "", 120, 272, 250, 30),
                fixed(26, "OP_ARROWYES", 114, 330, arrowsWidth, 33), fixed(23, "ENGL", 114, 130, 154, 33),
                fixed(22, "GERM", 114, 165, 154, 33)});
  expectLayout(host, GUI_IN_GAME_MENU,
               {fixed(18, "IG_BACK", 205, 127, 230, 40, true, 11), fixed(19, "IG_UNDO", 205, 189, 230, 40),
                fixed(20, "IG_REST", 205, 251, 230, 40, false, 5), fixed(21, "IG_EXIT", 205, 313, 230, 40)});
  expectLayout(host, GUI_CLEAR_CONFIRM,
               {fixed(14, "CLRYES", 130, 270, 150, 40), fixed(15, "CLRNO", 360, 270, 150, 40, true, 9)});
  // Numbers just outside 1 to 10 must empty the list and not leave the previous screen's buttons
  // standing.
  for (int outside : {0, 11, -1}) {
    host.gameMenu.setScreen(outside);
    EXPECT_TRUE(host.gameMenu.buttons.empty()) << outside;
  }
}

TEST(MenuLayouts, KindsOfTheButtons) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_MAIN_MENU);
  // main, mode and opts all refer to the one list inside the menu. After the next setScreen, main
  // shows the new screen's buttons, so each block must finish its checks before the next begins.
  const ButtonList& main = host.gameMenu.buttons;
  for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_TRUE(main[i].isIcon && main[i].frameless) << i;
  EXPECT_TRUE(main[2].isPlayImage && main[2].frameless);

  host.gameMenu.setScreen(GUI_MODE_SELECT);
  const ButtonList& mode = host.gameMenu.buttons;
  EXPECT_TRUE(mode[3].underline);
  EXPECT_FALSE(mode[4].underline);
  EXPECT_EQ(mode[5].captionX, 5.0f) << "the right arrow's caption sits 5 pixels in";
  EXPECT_FALSE(mode[0].frameless);

  // Both settings are read when the screen is laid out; changing them after setScreen would leave
  // the toggle's caption and the slider as they were.
  host.arrows = false;
  host.volume = 35;
  host.gameMenu.setScreen(GUI_OPTIONS);
  const ButtonList& opts = host.gameMenu.buttons;
  EXPECT_TRUE(opts[3].isSlider);
  EXPECT_EQ(opts[3].sliderValue, 35.0f);
  EXPECT_EQ(opts[4].captionKey, "OP_ARROWNO");
  // These three captions start at a set 5 pixels and are not centred. For a 26-pixel line in a
  // height of 33 the vertical offset is 3.5 + 1 = 4.5.
  for (std::size_t i : {4u, 5u, 6u}) {
    EXPECT_TRUE(opts[i].frameless);
    EXPECT_FALSE(opts[i].centreCaption);
    EXPECT_EQ(opts[i].captionX, 5.0f);
    EXPECT_EQ(opts[i].captionY, (33 - 26) * 0.5f + 1);
  }
  // Framed captions are centred on the measured width.
  const float tw = host.measureTextWidth("OP_OK", 0);
  // Half the free width, less a shift of 2: a caption 40 wide would start at 70 - 2 = 68.
  EXPECT_EQ(opts[0].captionX, (180 - tw) * 0.5f - 2);
  EXPECT_EQ(opts[0].captionY, 7.0f);
}

TEST(MenuLayouts, SelectedButtonTakesThePointer) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_MAIN_MENU);
  // The pointer goes to the middle of the selected button in whole pixels: 239 + 81 = 320, and 378
  // + 29.5 is cut to 407.
  EXPECT_EQ(host.in.x, 320);
  EXPECT_EQ(host.in.y, 407);
  host.gameMenu.setScreen(GUI_LANGUAGE);
  // No button on the language screen is selected, so the pointer is parked at 40, 40 and does not
  // stay where the main menu put it.
  EXPECT_EQ(host.in.x, 40);
  EXPECT_EQ(host.in.y, 40);
  host.gameMenu.setScreen(GUI_IN_GAME_MENU);
  EXPECT_EQ(host.in.x, 320);
  EXPECT_EQ(host.in.y, 147);
}

TEST(MenuLayouts, CaptionKeysExistInBothLanguages) {
  FakeHost host;
  TextTable german;
  ASSERT_TRUE(loadShippedLanguage(german, "German.txt"));
  // OP_ARROWNO is added by hand because the sweep below builds the options with the arrows on and
  // meets only OP_ARROWYES.
  std::set<std::string> keys = {"OP_ARROWNO", "TOOL_ESC"};
  // The buttons of the level-solved screen depend on these flags; with all of them off, their
  // captions could escape the sweep.
  host.solved.showMainMenu = host.solved.showNext = host.solved.showModeSelect = host.solved.showLevelSelect = true;
  for (int screen = 1; screen <= 10; ++screen) {
    host.gameMenu.setScreen(screen);
    // Level buttons are left out because they print a number, and their key LEVEL has no text in
    // the table.
    for (auto& b : host.gameMenu.buttons.buttons)
      if (!b->captionKey.empty() && !b->specialCaption) keys.insert(b->captionKey);
  }
  // Without a lower bound, a sweep that found no buttons would pass the loop below with almost
  // nothing checked.
  EXPECT_GE(keys.size(), 25u);
  for (const std::string& k : keys) {
    EXPECT_TRUE(host.textFont.table.contains(k)) << "English lacks " << k;
    EXPECT_TRUE(german.contains(k)) << "German lacks " << k;
  }
}

TEST(MenuLayouts, LevelSelectionOfEachSetShowsItsMarks) {
  FakeHost host;
  // One array of marks serves both sets: 0 to 19 are the kids levels and 20 to 39 the puzzles. In
  // the puzzle set, marks 20 and 39 therefore fall on buttons 0 and 19, and mark 3 must not show.
  host.marks[3] = 'S';
  host.marks[20] = 'S';
  host.marks[39] = 'S';
  host.kids = false;
  host.gameMenu.setScreen(GUI_LEVEL_SELECT);
  const ButtonList& list = host.gameMenu.buttons;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(list[i].value, i + 1);
    EXPECT_TRUE(list[i].specialCaption);
    EXPECT_EQ(list[i].solvedMark, i == 0 || i == 19) << i;
  }
  host.kids = true;
  // The set is read at layout time, so the screen has to be built again after the switch.
  host.gameMenu.setScreen(GUI_LEVEL_SELECT);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(host.gameMenu.buttons[i].solvedMark, i == 3) << i;
}

TEST(MenuLayouts, LevelNumbersStandOnTheirOwnButtons) {
  FakeHost host;
  ASSERT_FALSE(host.textFont.table.contains("LEVEL")) << "the key has no text of its own";
  for (const char* language : {"English.txt", "German.txt"}) {
    ASSERT_TRUE(loadShippedLanguage(host.textFont.table, language));
    host.gameMenu.setScreen(GUI_LEVEL_SELECT);
    // The relayout has to measure the number shown. Measuring the key would use the much longer
    // text for a missing string and push the number off centre.
    host.gameMenu.buttons.relayoutCaptions();  // as after a language change
    host.texts.clear();
    host.gameMenu.update();
    ASSERT_GE(host.texts.size(), 20u);
    for (int i = 0; i < 20; ++i) {
      const MenuButton& b = host.gameMenu.buttons[i];
      const DrawnText& t = host.texts[i];
      ASSERT_EQ(t.text, std::to_string(i + 1));
      const int16_t w = host.textFont.layoutString(0, 0, t.text, 0, 5, nullptr);
      // Centred: the same space, give or take the caption's 2-pixel shift,
      // on either side of the number.
      const float left = t.x - b.x, right = b.x + b.width - (t.x + w);
      EXPECT_GE(left, 0) << i;
      EXPECT_GE(right, 0) << i;
      // The shift of 2 makes the left side 2 smaller and the right side 2 larger, a difference of
      // 4. Cutting the text position to a whole pixel can add nearly 2 more, hence the limit of 6.
      EXPECT_LE(std::abs(left - right), 6.0f) << i;
    }
  }
}

TEST(MenuLayouts, HelpPagesShowTheirLinks) {
  FakeHost host;
  Menu& menu = host.gameMenu;
  // A page other than 1 is set first, so that the reset by setScreen can be seen.
  menu.helpPage = 4;
  menu.setScreen(GUI_MODE_SELECT);
  EXPECT_EQ(menu.helpPage, 1) << "the mode selection starts on page 1";
  auto shown = [&] {
    std::string s;
    for (const char* k : {"INFOBUT", "VKLEFT", "VKRIGHT", "VKCREDITS"})
      if (menu.buttons.findByCaption(k)->visible) s += std::string(s.empty() ? "" : " ") + k;
    return s;
  };
  // The steps build on each other, each starting from the page the last one left. Turning back on
  // page 1 and forward on page 5 stays put. Page 1 offers the info link in place of the left
  // arrow, and page 5 the credits in place of the right one.
  const struct { bool back; int page; const char* visible; } steps[] = {
      {true, 1, "INFOBUT VKRIGHT"},  {false, 2, "VKLEFT VKRIGHT"}, {false, 3, "VKLEFT VKRIGHT"},
      {false, 4, "VKLEFT VKRIGHT"}, {false, 5, "VKLEFT VKCREDITS"}, {false, 5, "VKLEFT VKCREDITS"},
      {true, 4, "VKLEFT VKRIGHT"},
  };
  EXPECT_EQ(shown(), "INFOBUT VKRIGHT");
  for (auto s : steps) {
    menu.flipHelpPage(s.back);
    EXPECT_EQ(menu.helpPage, s.page);
    EXPECT_EQ(shown(), s.visible) << s.page;
  }
  // Off the mode selection the page still turns, with no buttons to touch.
  menu.setScreen(GUI_INFO);
  // The steps ended on page 4 and the info screen does not reset it, so one turn forward gives 5.
  // The arrow buttons are absent here, so the turn must cope with not finding them.
  menu.flipHelpPage(false);
  EXPECT_EQ(menu.helpPage, 5);
}

TEST(MenuLayouts, LanguageChangeRefitsLinksAndRecentresFramedCaptions) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_OPTIONS);
  ButtonList& list = host.gameMenu.buttons;
  const float toggleWidth = list[4].width, toggleCaptionX = list[4].captionX;
  ASSERT_TRUE(loadShippedLanguage(host.textFont.table, "German.txt"));
  list.relayoutCaptions();
  // The toggle is not auto-sized, so it keeps the width and caption offset it was built with, even
  // though its text has changed.
  EXPECT_EQ(list[4].width, toggleWidth);
  EXPECT_EQ(list[4].captionX, toggleCaptionX);
  // The expected width is measured after the German table was loaded, so an offset kept from the
  // English text would fail.
  EXPECT_EQ(list[2].captionX, (180 - host.measureTextWidth("OP_DEFAU", 0)) * 0.5f - 2);

  host.gameMenu.setScreen(GUI_MODE_SELECT);
  // This screen is built while the German table is loaded, so the link starts with its German
  // width and must shrink or grow to the English one. The relayout changes buttons in place, which
  // keeps this pointer good; another setScreen would not.
  MenuButton* help = host.gameMenu.buttons.findByCaption("HELP");
  ASSERT_TRUE(loadShippedLanguage(host.textFont.table, "English.txt"));
  host.gameMenu.buttons.relayoutCaptions();
  EXPECT_EQ(help->width, host.measureTextWidth("HELP", 1) + 4);
  // A single line with padding 2 leaves (21 + 2 - 21) / 2 = 1.
  EXPECT_EQ(help->captionY, 1.0f);
}

TEST(MenuLayouts, LevelSolvedButtonsFollowTheFlags) {
  struct Case {
    bool main, next, modes, levels;
    int level;
    std::vector<std::pair<int, float>> idAndX;  // the first is selected
  };
  // The level counts from 0 across both sets, so 19 is the last kids level and 20 the first
  // puzzle. That decides between id 16 and id 17 for the back button, even when the next level
  // lies in the other set. A next button takes x = 360 and the selection, and moves the back
  // button to 160.
  const Case cases[] = {
      {false, false, false, true, 4, {{16, 360}}},
      {false, true, false, true, 4, {{9, 360}, {16, 160}}},
      {false, true, false, true, 25, {{9, 360}, {17, 160}}},
      // The back button follows the set of the level just solved: kids
      // levels 19 and 20 go back to the kids list, puzzle level 1 to the
      // puzzle list.
      {false, false, false, true, 18, {{16, 360}}},
      {false, true, false, true, 19, {{9, 360}, {16, 160}}},
      {false, true, false, true, 20, {{9, 360}, {17, 160}}},
      {false, false, true, false, 25, {{2, 360}}},
      {true, false, false, false, 39, {{8, 260}}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.level = c.level;
    host.solved.showMainMenu = c.main;
    host.solved.showNext = c.next;
    host.solved.showModeSelect = c.modes;
    host.solved.showLevelSelect = c.levels;
    host.gameMenu.setScreen(GUI_LEVEL_SOLVED);
    const ButtonList& list = host.gameMenu.buttons;
    ASSERT_EQ(list.size(), c.idAndX.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].id, c.idAndX[i].first);
      EXPECT_EQ(list[i].x, c.idAndX[i].second);
      EXPECT_EQ(list[i].y, c.main ? 345 : 280);
      EXPECT_EQ(list[i].width, 120);
      EXPECT_EQ(list[i].selected, i == 0);
      // The next button, id 9, carries no hotkey; the ways back to a menu have one each.
      EXPECT_EQ(list[i].hotkeyCount, list[i].id == 9 ? 0 : 1);
    }
  }
}

}  // namespace
