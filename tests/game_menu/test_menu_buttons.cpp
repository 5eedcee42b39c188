// Buttons and sliders: the pieces each kind draws from "tiles.png", the
// caption's font state, fitting to a caption, the hit test, hotkeys and the
// slider's value from the mouse.
#include "MenuFixture.h"

namespace {

// Draws single buttons against a fake host that records blits, colours, fills and texts, and
// compares the record with exact source and target rectangles in drawing order. The input tests
// need no drawing and call the hit test, slider and hotkey methods directly. Records pile up over
// several draws, so a test that draws again clears them first or counts the sum. This helper makes
// a framed button and leaves its height at the default.
MenuButton framed(float x, float y, float w, bool selected = false) {
  MenuButton b;
  b.x = x, b.y = y, b.width = w, b.selected = selected;
  b.captionKey = "GOBACK";
  return b;
}

TEST(MenuButtonDraw, TextFrameCapsAndMiddlePieces) {
  FakeHost host;
  // A level button: one cut 6-pixel middle piece between the caps.
  MenuButton level = framed(125, 145, 50);
  // The right cap starts 24 pixels before the button's right edge, 125 + 50 - 24 = 151. The left
  // cap ends at 145, so 6 pixels remain for the middle. Both caps come before the middle in the
  // record.
  level.draw(host);
  EXPECT_EQ(host.tiles.only("blit"),
            (std::vector<Draw>{blitAt(221, 139, 241, 183, 125, 145), blitAt(260, 139, 280, 183, 151, 145),
                               blitAt(239, 139, 245, 183, 145, 145)}));

  // Selected, 210 wide: the selected pieces, ten whole middle pieces and a
  // last one cut to end exactly at the right cap.
  host.tiles.clear();
  MenuButton wide = framed(60, 75, 210, true);
  wide.draw(host);
  std::vector<Draw> d = host.tiles.only("blit");
  // The caps stand at 60 and 60 + 210 - 24 = 246. From 80 to 246 there are 166 pixels to fill,
  // which takes ten pieces of 16 and one of 6.
  ASSERT_EQ(d.size(), 2u + 11u);
  EXPECT_EQ(d[0], blitAt(281, 139, 301, 183, 60, 75));
  EXPECT_EQ(d[1], blitAt(320, 139, 340, 183, 246, 75));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d[2 + i], blitAt(299, 139, 315, 183, 80 + 16 * i, 75)) << i;
  EXPECT_EQ(d[12], blitAt(299, 139, 305, 183, 240, 75));
}

TEST(MenuButtonDraw, SliderEndsFillAndMarker) {
  struct Case {
    float value;
    Draw leftCap, rightCap;
    int fillEnd;
    bool marker;
  };
  // The track between the caps runs from 124 to 366, 242 pixels, so value 50 ends the fill at 124
  // + 121 = 245. The left cap changes its picture only at 0 and the right one only at 100, and at
  // both ends the marker is left out.
  const Case cases[] = {
      {0, blitAt(149, 128, 153, 148, 120, 272), blitAt(145, 148, 149, 168, 366, 272), 124, false},
      {50, blitAt(114, 128, 118, 148, 120, 272), blitAt(145, 148, 149, 168, 366, 272), 245, true},
      {100, blitAt(114, 128, 118, 148, 120, 272), blitAt(149, 148, 153, 168, 366, 272), 366, false},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.gameMenu.buttons.addSlider(120, 272, 250, 30, c.value)->draw(host);
    std::vector<Draw> d = host.tiles.only("blit");
    ASSERT_GE(d.size(), 2u) << c.value;
    EXPECT_EQ(d[0], c.leftCap) << c.value;
    EXPECT_EQ(d[1], c.rightCap) << c.value;
    // The filled and the empty run meet at fillEnd and cover 124..366
    // without gaps or overlaps.
    int filledTo = 124, emptyTo = c.fillEnd, markers = 0;
    // Pieces are told apart by where they come from on the sheet. Each run must start its next
    // piece where its last one ended, so a gap or an overlap fails at the piece that causes it.
    for (std::size_t i = 2; i < d.size(); ++i) {
      const int w = int(d[i].sx2 - d[i].sx1);
      ASSERT_GT(w, 0) << "a piece of no width is not drawn";
      if (d[i].sy1 == 128 && d[i].sx1 == 118) {
        EXPECT_EQ(d[i].dx, filledTo);
        filledTo += w;
      } else if (d[i].sy1 == 148 && d[i].sx1 == 114) {
        EXPECT_EQ(d[i].dx, emptyTo);
        emptyTo += w;
      } else if (d[i].sx1 == 200) {
        ++markers;
        // The marker is 2 pixels wide and straddles the meeting point: for value 50 it covers 244
        // and 245.
        EXPECT_EQ(d[i], blitAt(200, 0, 202, 20, c.fillEnd - 1, 272));
      } else {
        ADD_FAILURE() << d[i];
      }
    }
    EXPECT_EQ(filledTo, c.fillEnd) << c.value;
    EXPECT_EQ(emptyTo, 366) << c.value;
    EXPECT_EQ(markers, c.marker ? 1 : 0) << c.value;
    EXPECT_TRUE(host.texts.empty()) << "a slider has no caption";
  }
}

TEST(MenuButtonDraw, IconCaptionPicturesByIdAndLanguage) {
  struct Case {
    int id, language;
    float x, y;
    Draw picture;
  };
  // The offset of the picture from the button's corner differs by picture: 23 and 43 for id 6, but
  // 14 and 45 for the German id 3. The common icon frame is drawn first, exactly at the corner.
  const Case cases[] = {
      {6, 1, 501, 335, blitAt(433, 360, 510, 391, 524, 378)},
      {7, 1, 501, 335, blitAt(433, 360, 510, 391, 524, 378)},  // unknown id: the quit picture
      {3, 2, 15, 335, blitAt(418, 34, 512, 60, 29, 380)},
      {4, 0, 15, 195, blitAt(418, 61, 497, 140, 37, 214)},     // language 0 uses the English pictures
      {5, 2, 501, 195, blitAt(0, 129, 71, 189, 527, 223)},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.language = c.language;
    MenuButton b;
    b.x = c.x, b.y = c.y, b.width = b.height = 130;
    b.frameless = b.isIcon = true;
    b.id = c.id;
    b.draw(host);
    EXPECT_EQ(host.tiles.only("blit"),
              (std::vector<Draw>{blitAt(165, 361, 298, 495, c.x, c.y), c.picture}))
        << c.id << " " << c.language;
  }
}

TEST(MenuButtonDraw, IconAndPlayHighlightNeedTheMouseOverAButton) {
  FakeHost host;
  MenuButton play;
  play.x = 239, play.y = 378, play.width = 162, play.height = 59;
  play.frameless = play.isPlayImage = true;
  play.selected = true;
  host.style = 1;  // selected by the keyboard, pointer not over a button this frame
  play.draw(host);
  EXPECT_TRUE(host.tiles.only("colour").empty());
  host.style = 0;
  host.language = 2;
  host.tiles.clear();
  play.draw(host);
  // Tint, picture, then white again. The sheet is shared by the buttons, so a tint left on would
  // colour the next one drawn.
  ASSERT_EQ(host.tiles.draws.size(), 3u);
  EXPECT_EQ(host.tiles.draws[0].op, "colour");
  EXPECT_EQ(host.tiles.draws[0].b, 0.0f);  // yellow
  EXPECT_EQ(host.tiles.draws[1], blitAt(1, 421, 163, 480, 239, 378));
  EXPECT_EQ(host.tiles.draws[2].b, 1.0f);
}

TEST(MenuButtonDraw, FramelessCaptionFontStateAndSolvedMark) {
  FakeHost host;
  MenuButton link;
  link.x = 12.7f, link.y = 435.2f, link.width = 40, link.height = 30;
  link.frameless = true;
  link.underline = true;
  link.fontStyle = 1;
  link.captionKey = "HELP";
  link.captionX = 3.9f, link.captionY = 1.5f;
  link.captionColour[0] = 0.15f, link.captionColour[1] = 0, link.captionColour[2] = 0.8f;
  link.draw(host);
  EXPECT_TRUE(host.tiles.draws.empty()) << "no background unless selected";
  ASSERT_EQ(host.texts.size(), 1u);
  // Position and caption offset are added first and cut to whole pixels after: 12.7 + 3.9 = 16.6
  // gives 16, whereas cutting each part first would give 15.
  EXPECT_EQ(host.texts[0].x, 16);
  EXPECT_EQ(host.texts[0].y, 436);
  EXPECT_EQ(host.texts[0].style, 1);
  EXPECT_EQ(host.texts[0].gap, 5);
  EXPECT_TRUE(host.texts[0].underline);
  EXPECT_EQ(host.texts[0].colour[2], 0.8f);
  EXPECT_FALSE(host.textFont.underline) << "the shared font state is put back";
  EXPECT_EQ(host.textFont.colour[0], 1.0f);

  link.selected = true;
  link.solvedMark = true;
  host.tiles.clear();
  link.draw(host);
  // The mark must follow the fill, or the selection background would cover it. The fill keeps its
  // fractional edge, unlike the text.
  ASSERT_EQ(host.tiles.draws.size(), 2u);
  EXPECT_EQ(host.tiles.draws[0].op, "fill");
  EXPECT_EQ(host.tiles.draws[0].dx2, 12.7f + 40);
  EXPECT_EQ(host.tiles.draws[1], blitAt(51, 65, 86, 94, 35, 452));
}

TEST(MenuButtonDraw, CaptionTextsAndMissingSheet) {
  FakeHost host;
  MenuButton level = framed(125, 145, 50);
  level.captionKey = "LEVEL";
  level.specialCaption = true;
  level.value = 17;
  level.draw(host);
  MenuButton missing = framed(0, 0, 100);
  missing.captionKey = "NO_SUCH_KEY";
  missing.draw(host);
  ASSERT_EQ(host.texts.size(), 2u);
  // With specialCaption set the button prints its value and the key is not looked up.
  EXPECT_EQ(host.texts[0].text, "17");
  EXPECT_EQ(host.texts[1].text, "StringNotFound");

  host.tilesLoaded = false;
  host.texts.clear();
  level.draw(host);
  EXPECT_TRUE(host.texts.empty()) << "without tiles.png a button draws nothing at all";
}

TEST(MenuButtonLayout, FitToCaptionFollowsTheText) {
  FakeHost host;
  MenuButton b;
  b.captionKey = "LANSEL";  // two lines
  b.fontStyle = 1;
  // The arguments are the padding added to the measured text. The caption is moved down by half of
  // what one 21-pixel line leaves free, not the whole block: (47 + 2 - 21) / 2 = 14.
  b.fitToCaption(host, 4, 2);
  int16_t tw = 0, th = 0;
  host.textFont.measureText("LANSEL", 1, tw, th);
  EXPECT_EQ(th, 21 + 21 + 5);
  EXPECT_EQ(b.width, tw + 4);
  EXPECT_EQ(b.height, th + 2);
  EXPECT_EQ(b.captionY, (th + 2 - 21) * 0.5f);
  EXPECT_EQ(b.captionX, 0.0f);
  EXPECT_TRUE(b.autoSized);
  // The padding is kept on the button so that a later relayout can fit it again to a new text.
  EXPECT_EQ(b.padX, 4);
}

TEST(MenuButtonInput, HitTestBoundsAndSliderMargin) {
  MenuButton b;
  b.x = 100, b.y = 50, b.width = 50, b.height = 40;
  struct Case { float x, y; bool button, slider; };
  // Both edges belong to the button, so 100 and 150 still hit. A slider also accepts 20 pixels to
  // the left and right, 80 to 170, but gains nothing above or below.
  const Case cases[] = {
      {100, 50, true, true},    {150, 90, true, true},    {99.9f, 70, false, true},
      {80, 70, false, true},    {79.9f, 70, false, false}, {170, 70, false, true},
      {125, 49.9f, false, false}, {125, 90.1f, false, false},
  };
  for (const Case& c : cases) {
    b.isSlider = false;
    EXPECT_EQ(b.hitTest(c.x, c.y), c.button) << c.x << "," << c.y;
    b.isSlider = true;
    EXPECT_EQ(b.hitTest(c.x, c.y), c.slider) << c.x << "," << c.y;
  }
}

TEST(MenuButtonInput, SliderValueFromTheMouseColumn) {
  Menu menu;
  MenuButton s;
  s.isSlider = true;
  s.x = 120, s.width = 250;
  // The value is the share of the width left of the mouse, held within 0 to 100: (182.5 - 120) /
  // 250 gives 25, and 385 would give 106 but stops at 100. The menu receives the same value.
  const struct { float mouseX, value; } cases[] = {{110, 0}, {120, 0}, {245, 50}, {370, 100}, {385, 100}, {182.5f, 25}};
  for (auto c : cases) {
    s.setSliderFromMouse(c.mouseX, menu);
    EXPECT_FLOAT_EQ(s.sliderValue, c.value) << c.mouseX;
    EXPECT_FLOAT_EQ(menu.sliderValue, c.value);
  }
  s.width = 0;  // a degenerate slider never yields a value outside 0..100
  // With no width there is no share to take, so a mouse to the right of x gives full and one to
  // the left gives zero.
  s.setSliderFromMouse(130, menu);
  EXPECT_EQ(s.sliderValue, 100);
  s.setSliderFromMouse(110, menu);
  EXPECT_EQ(s.sliderValue, 0);
}

TEST(MenuButtonInput, AtMostThreeHotkeys) {
  MenuButton b;
  // The first slot holds 15 while no hotkey has been added, and the first added key replaces it.
  EXPECT_EQ(b.hotkeys[0], 15);
  EXPECT_TRUE(b.addHotkey(9));
  EXPECT_TRUE(b.addHotkey(11));
  EXPECT_TRUE(b.addHotkey(5));
  // A fourth key is refused and leaves the count and the three stored keys as they were.
  EXPECT_FALSE(b.addHotkey(14));
  EXPECT_EQ(b.hotkeyCount, 3);
  EXPECT_EQ(b.hotkeys[0], 9);
  EXPECT_EQ(b.hotkeys[1], 11);
  EXPECT_EQ(b.hotkeys[2], 5);
}

}  // namespace
