// Screen texts and dialogs: the level-solved dialog's message, buttons and
// marks; the progress panel; the help page keys; the boxes; the state
// handlers' texts and colours.
#include "MenuFixture.h"

namespace {

TEST(SolvedDialog, MessagesAsASetFills) {
  // With n levels of the set solved beforehand, the expected key is SOLV_1ST for n = 0 and
  // otherwise number n % 4 + 1: n = 3 gives SOLV_4, n = 4 wraps to SOLV_1 and n = 5 gives SOLV_2.
  FakeHost host;
  // Kids levels solved one after another, each for the first time.
  const char* expected[] = {"SOLV_1ST", "SOLV_2", "SOLV_3", "SOLV_4", "SOLV_1", "SOLV_2"};
  for (int i = 0; i < 6; ++i) {
    host.level = i;
    host.sounds.finishAll();
    host.solved.open(host);
    EXPECT_EQ(host.solved.textKey, expected[i]) << i;
    EXPECT_TRUE(host.solved.showNext && host.solved.showLevelSelect);
    EXPECT_FALSE(host.solved.showMainMenu || host.solved.showModeSelect);
    EXPECT_EQ(host.marks[i], 'S');
    EXPECT_EQ(host.sounds.plays[SOUND_YEAH], i + 1);
  }
  // One change for each first-time solve, six in all.
  EXPECT_EQ(host.progressChanges, 6);
  EXPECT_EQ(host.gameMenu.screen, GUI_LEVEL_SOLVED);
  EXPECT_FALSE(host.gameMenu.locked);
  // Only the two choices whose flags are set get a button, the next level first.
  ASSERT_EQ(host.gameMenu.buttons.size(), 2u);
  EXPECT_EQ(host.gameMenu.buttons[0].id, BUTTON_NEXT_UNSOLVED);
}

TEST(SolvedDialog, AgainLastOfASetAndLastOfAll) {
  struct Case {
    const char* name;
    // Counted from level 0 for kids and from level 20 for puzzles, so 19 puzzles means levels 20
    // to 38.
    int kidsSolved, puzzlesSolved;  // solved before, from the start of each set
    // Level 2 is already among the solved ones in the first two cases. Level 39 is the one puzzle
    // still open in the last two, so opening the dialog completes the set: 19 + 1 = 20, and with
    // all 20 kids levels 40.
    int level;
    const char* key;
    bool main, next, modes, levels, cheer;
  };
  const Case cases[] = {
      {"again, set not full", 5, 0, 2, "SOLV_ALREADY", false, true, false, true, false},
      {"again, 19 solved", 19, 0, 2, "SOLV_ALREADY", false, false, false, true, false},
      {"twentieth of the set", 0, 19, 39, "SOLV_STG", false, false, true, false, true},
      {"fortieth of all", 20, 19, 39, "SOLV_ALL", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A fresh host for each case starts the sound and progress counts at zero.
    FakeHost host;
    host.solve(0, c.kidsSolved);
    host.solve(20, c.puzzlesSolved);
    host.level = c.level;
    // Locked beforehand, so the check at the end shows that open() itself unlocks the menu.
    host.gameMenu.locked = true;
    host.solved.open(host);
    EXPECT_EQ(host.solved.textKey, c.key) << c.name;
    EXPECT_EQ(host.solved.showMainMenu, c.main) << c.name;
    EXPECT_EQ(host.solved.showNext, c.next) << c.name;
    EXPECT_EQ(host.solved.showModeSelect, c.modes) << c.name;
    EXPECT_EQ(host.solved.showLevelSelect, c.levels) << c.name;
    // The cheer and the progress change go together: a level solved before brings neither.
    EXPECT_EQ(host.sounds.plays[SOUND_YEAH], c.cheer ? 1 : 0) << c.name;
    EXPECT_EQ(host.progressChanges, c.cheer ? 1 : 0) << c.name;
    EXPECT_FALSE(host.gameMenu.locked);
  }
}

TEST(SolvedDialog, LevelsPastTheMarksAreNotRecorded) {
  FakeHost host;
  host.level = 120;  // a long level file
  // Level 20 is the first of the puzzle set. One solved level gives 1 % 4 + 1 = 2, hence SOLV_2,
  // and level 120 itself adds nothing to the count.
  host.marks[20] = 'S';
  host.solved.open(host);
  EXPECT_EQ(host.progressChanges, 0);
  EXPECT_EQ(host.solved.textKey, "SOLV_2") << "counts the puzzle set's one solved level";
}

TEST(SolvedDialog, DrawsItsBox) {
  FakeHost host;
  // The key is set by hand, since draw() needs no open() before it.
  host.solved.textKey = "SOLV_3";
  host.solved.draw(host);
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host.texts[0].x, 160);
  EXPECT_EQ(host.texts[0].y, 160);
  EXPECT_EQ(host.texts[0].colour[0], 0.0f);
  // The box's top-left corner piece, 5 by 5 pixels. The text starts 20 pixels further in, at (160,
  // 160).
  Draw corner = blitAt(100, 168, 105, 173, 140, 140);
  corner.op = "blitT";
  EXPECT_EQ(host.tiles.only("blitT").at(0), corner);
  // Checked separately because comparing two Draws ignores alpha.
  EXPECT_EQ(host.tiles.only("blitT").at(0).alpha, 0.96f);
  host.tiles.clear();
  host.texts.clear();
  host.solved.textKey = "SOLV_ALL";
  host.solved.draw(host);
  // The message for all levels starts higher, at 100 instead of 160, and comes with a 75 by 75
  // picture, the only plain blit.
  EXPECT_EQ(host.texts[0].y, 100);
  EXPECT_EQ(host.tiles.only("blit"), (std::vector<Draw>{blitAt(342, 140, 417, 215, 287, 165)}));
}

TEST(PanelPainter, NineSliceBoxCoversItsRectangleOnce) {
  FakeHost host;
  PanelPainter& p = host.gameMenu.painter;
  // The second box is just 34 pixels each way, which leaves 24 between its 5-pixel corners, so the
  // edge and middle pieces must be cut down to fit.
  const struct { int16_t x1, y1, x2, y2; } boxes[] = {{47, 20, 397, 355}, {8, 431, 42, 465}, {165, 94, 475, 386}};
  for (auto b : boxes) {
    host.tiles.clear();
    p.drawBox(b.x1, b.y1, b.x2, b.y2, 1, 1, 1, 0.8f);
    // Sum the area of the pieces (corners count 5x5 except the 6-wide one).
    const std::vector<Draw>& d = host.tiles.draws;
    // Stops the test here if too little was drawn, before front() and back() are used on an empty
    // list.
    ASSERT_GE(d.size(), 6u);
    // The tint is set before the pieces and put back after them, even for a white box.
    EXPECT_EQ(d.front().op, "colour");
    EXPECT_EQ(d.back().op, "colour");
    EXPECT_EQ(d.back().r, 1.0f);
    long area = 0;
    for (const Draw& piece : host.tiles.only("blitT")) {
      EXPECT_EQ(piece.alpha, 0.8f);
      EXPECT_GE(piece.dx, b.x1);
      EXPECT_GE(piece.dy, b.y1);
      // The 1 extra pixel allows for the wider top-right corner, which reaches past the right
      // edge. Nothing may pass the bottom edge.
      EXPECT_LE(piece.dx + (piece.sx2 - piece.sx1), b.x2 + 1);
      EXPECT_LE(piece.dy + (piece.sy2 - piece.sy1), b.y2);
      // An overlap would raise the sum and a gap would lower it. The 34 by 34 box must give 1156,
      // plus 5 for the extra column of its 5-high corner, so 1161.
      area += long(piece.sx2 - piece.sx1) * long(piece.sy2 - piece.sy1);
    }
    // The top-right corner's source is one pixel wider than the box edge.
    EXPECT_EQ(area, long(b.x2 - b.x1) * (b.y2 - b.y1) + 5) << b.x1 << "," << b.y1;
  }
  host.tiles.clear();
  // Centred on the 640 by 480 screen: (640 - 430) / 2 = 105 and (480 - 200) / 2 = 140.
  p.drawCentredBox(430, 200, 1, 1, 1, 0.8f);
  EXPECT_EQ(host.tiles.only("blitT")[0].dx, 105);
  EXPECT_EQ(host.tiles.only("blitT")[0].dy, 140);
  // Without the tiles drawBox must do nothing at all, not even set the tint.
  host.tilesLoaded = false;
  host.tiles.clear();
  p.drawBox(0, 0, 100, 100, 1, 1, 1, 1);
  EXPECT_TRUE(host.tiles.draws.empty());
}

TEST(ModePanel, HelpPageAndProgressTexts) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_MODE_SELECT);
  // The screen opens on help page 1, and two flips forward reach page 3, hence the VK3 keys below.
  host.gameMenu.flipHelpPage(false);
  host.gameMenu.flipHelpPage(false);
  // Solves puzzle levels 20 to 26 and no kids level, so the panel must show 0 and 7.
  host.solve(20, 7);
  host.texts.clear();
  host.gameMenu.drawScreenTexts();
  for (int line = 1; line <= 3; ++line) {
    const DrawnText* t = host.findText("VK3." + std::to_string(line));
    ASSERT_NE(t, nullptr) << line;
    EXPECT_EQ(t->x, 114);
    // Lines stand 25 pixels apart: 384, 409 and 434.
    EXPECT_EQ(t->y, 384 + 25 * (line - 1));
    EXPECT_EQ(t->colour[0], 0.0f);
  }
  EXPECT_EQ(Menu::helpKey(5, 2), "VK5.2");
  // Counts: "0" for none solved, in white, with "of 20" after them.
  std::vector<const DrawnText*> counts;
  // Finds the two counts by their text, in drawing order. The pointers lead into host.texts and
  // are good only until it is cleared or grows.
  for (const DrawnText& t : host.texts)
    if (t.text == "0" || t.text == "7") counts.push_back(&t);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0]->text, "0");
  EXPECT_EQ(counts[0]->x, 432);
  EXPECT_EQ(counts[0]->y, 98);
  EXPECT_EQ(counts[0]->colour[0], 1.0f);
  EXPECT_EQ(counts[1]->text, "7");
  EXPECT_EQ(counts[1]->y, 204);
  EXPECT_EQ(host.findText("SOLVEDH")->y, 292);
  EXPECT_EQ(host.findText("SOLVALL1"), nullptr);

  // Solves both sets, and the two SOLVALL lines then take the place of the headings for each set.
  host.solve(0, 40);
  host.texts.clear();
  host.tiles.clear();
  host.gameMenu.drawProgressPanel(417, 20, 592, 355);
  EXPECT_EQ(host.findText("SOLVED1"), nullptr);
  ASSERT_NE(host.findText("SOLVALL1"), nullptr);
  EXPECT_EQ(host.findText("SOLVALL1")->x, 461);
  EXPECT_EQ(host.findText("SOLVALL2")->x, 429);
  // The same 75 by 75 picture as in the dialog for all levels, centred across the panel: 417 +
  // (175 - 75) / 2 = 467.
  EXPECT_EQ(host.tiles.only("blit"), (std::vector<Draw>{blitAt(342, 140, 417, 215, 467, 72)}));
}

// A rounded box as drawn: its corners' places give its rectangle.
struct DrawnBox {
  float x1, y1, x2, y2;
  bool operator==(const DrawnBox& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

std::ostream& operator<<(std::ostream& os, const DrawnBox& b) {
  return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

// The boxes among a picture's draws, in drawing order: each opens with its
// top-left corner piece and ends its corners with the bottom-right one, which
// stands 5 pixels in from the box's far edges.
std::vector<DrawnBox> boxesDrawn(const RecordingGraphic& g) {
  std::vector<DrawnBox> boxes;
  for (const Draw& d : g.only("blitT")) {
    // Boxes are told apart by the source places of two corner pieces. The far corner stays 0, 0
    // until the bottom-right piece arrives: for the box (8,431)-(42,465) that piece lands at (37,
    // 460), and adding its 5 pixels gives (42, 465).
    if (d.sx1 == 100 && d.sy1 == 168 && d.sx2 == 105 && d.sy2 == 173)
      boxes.push_back({d.dx, d.dy, 0, 0});
    else if (d.sx1 == 135 && d.sy1 == 203 && d.sx2 == 140 && d.sy2 == 208 && !boxes.empty())
      boxes.back().x2 = d.dx + 5, boxes.back().y2 = d.dy + 5;
  }
  return boxes;
}

TEST(ModePanel, PageArrowBoxesOnlyWhereThereIsAPageToTurnTo) {
  // The panels on every page, followed by the two arrow boxes, which depend on the page.
  const DrawnBox modes{47, 20, 397, 355}, help{47, 375, 592, 465}, progress{417, 20, 592, 355};
  const DrawnBox back{8, 431, 42, 465}, forward{597, 431, 631, 465};
  const struct { int page; bool back, forward; } pages[] = {
      {1, false, true}, {2, true, true}, {3, true, true}, {4, true, true}, {5, true, false},
  };
  FakeHost host;
  Menu& menu = host.gameMenu;
  menu.setScreen(GUI_MODE_SELECT);
  for (auto p : pages) {
    SCOPED_TRACE(p.page);
    // Each round relies on the flip at the end of the one before, so a wrong page stops the test
    // instead of failing every later check.
    ASSERT_EQ(menu.helpPage, p.page);
    host.tiles.clear();
    menu.drawScreenTexts();
    // The order matters, since boxes are compared as drawn: modes, help, back, forward, progress.
    std::vector<DrawnBox> expected = {modes, help};
    if (p.back) expected.push_back(back);
    if (p.forward) expected.push_back(forward);
    expected.push_back(progress);
    EXPECT_EQ(boxesDrawn(host.tiles), expected);
    // Each arrow box stands behind its link: one without the other is a
    // blank box or a bare arrow.
    EXPECT_EQ(menu.buttons.findByCaption("VKLEFT")->visible, p.back);
    EXPECT_EQ(menu.buttons.findByCaption("VKRIGHT")->visible, p.forward);
    menu.flipHelpPage(false);
  }
}

TEST(ScreenTexts, StateHandlersDrawBackgroundThenTexts) {
  FakeHost host;
  host.editVol = 35;
  ASSERT_TRUE(drawMenuState(STATE_OPTIONS, host, host.gameMenu.painter));
  // The background has its own recorder, and its first draw must be an opaque blit reaching 640
  // pixels across.
  EXPECT_EQ(host.background.draws.at(0).op, "opaque");
  EXPECT_EQ(host.background.draws.at(0).sx2, 640);
  const DrawnText* vols = host.findText("OP_VOLS");
  ASSERT_NE(vols, nullptr);
  EXPECT_EQ(vols->colour[0], 1.0f);
  // The percentage is the last text drawn. This reference and vols point into host.texts, so they
  // must not be used after the clear below.
  const DrawnText& pct = host.texts.back();
  EXPECT_EQ(pct.text, "35%");
  // The number follows its label: the label starts at 120, then comes its laid-out width in the
  // same font and style, then a gap of 7.
  EXPECT_EQ(pct.x, 120 + host.textFont.layoutString(0, 0, vols->text, 0, 5, nullptr) + 7);
  EXPECT_EQ(host.findText("OP_1")->colour[0], 0.0f);
  EXPECT_EQ(host.tiles.only("blit").back(), blitAt(96, 96, 128, 128, 365, 330));

  // Texts from the options screen would otherwise count towards the 12 of the credits.
  host.texts.clear();
  drawMenuState(STATE_CREDITS, host, host.gameMenu.painter);
  ASSERT_EQ(host.texts.size(), 12u);
  EXPECT_EQ(host.findText("CREDITS2")->style, 0);
  EXPECT_EQ(host.findText("CREDITS2")->colour[0], 1.0f);
  EXPECT_EQ(host.findText("CREDITS_B")->style, 1);
  EXPECT_EQ(host.findText("CREDITS_B")->colour[0], 0.0f);
  EXPECT_EQ(host.findText("CREDITS_B")->y, 344);

  host.kids = false;
  host.texts.clear();
  drawMenuState(STATE_LEVEL_SELECT, host, host.gameMenu.painter);
  EXPECT_NE(host.findText("LVPUZ"), nullptr);
  // The font's colour outlives the call, so a handler that left it black would tint whatever is
  // drawn next with the same font.
  EXPECT_EQ(host.textFont.colour[0], 1.0f) << "white again after the black texts";

  // The result says whether the state is one of the menu's own, not whether everything could be
  // drawn: play gives false, while the info screen gives true even without its tiles.
  EXPECT_FALSE(drawMenuState(STATE_PLAY, host, host.gameMenu.painter));
  host.tilesLoaded = false;
  EXPECT_TRUE(drawMenuState(STATE_INFO, host, host.gameMenu.painter)) << "missing sheets are skipped";
}

}  // namespace
