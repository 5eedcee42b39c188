// The font's drawing half on the program's display: the glyphs blitted where
// the pen walk puts them, the tint set before and put back after, the
// transformed blit for a faded text, and the underline in 32-pixel pieces
// under the last line only.
#include "MenuFixture.h"

#include "FontDraw.h"
#include "GameDisplay.h"

namespace {

class FontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display.sheets[SHEET_FONTS] = &big;
    display.sheets[SHEET_FONTS2] = &small;
  }
  void TearDown() override {
    for (KGraphic*& g : display.sheets) g = nullptr;  // the recorders are not the display's
  }
  RecordingGraphic big, small;
  GameDisplay display;
  BitmapFont font;
};

TEST_F(FontDrawTest, TintIsSetBeforeTheGlyphsAndPutBackAfter) {
  font.colour[0] = 0, font.colour[1] = 0, font.colour[2] = 1;
  EXPECT_EQ(drawString(font, display, 10, 20, "ab\ncd", 1, 5, 1.0f), 21);  // 8 + 2 + 9 + 2
  Draw tint, white;
  tint.op = white.op = "colour";
  tint.r = tint.g = 0;
  const std::vector<Draw> expected = {
      tint,
      blitAt(0, 0, 8, 21, 10, 20),  blitAt(9, 0, 18, 21, 20, 20),   // a b
      blitAt(19, 0, 27, 21, 10, 46), blitAt(28, 0, 37, 21, 20, 46),  // c d, 21 + 5 lower
      white,
  };
  EXPECT_EQ(small.draws, expected);
  EXPECT_TRUE(big.draws.empty());

  // White text sets no colour at all.
  small.draws.clear();
  font.colour[0] = font.colour[1] = font.colour[2] = 1;
  drawString(font, display, 10, 20, "ab", 1, 5, 1.0f);
  EXPECT_TRUE(small.only("colour").empty());
  EXPECT_EQ(small.only("blit").size(), 2u);
}

TEST_F(FontDrawTest, AFadedTextTakesTheTransformedBlit) {
  drawString(font, display, 100, 50, "A", 0, 5, 0.5f);
  ASSERT_EQ(big.draws.size(), 1u);
  Draw d = blitAt(51, 27, 64, 53, 100, 50);
  d.op = "blitT";
  d.alpha = 0.5f;
  EXPECT_EQ(big.draws[0], d);
}

TEST_F(FontDrawTest, UnderlineInPiecesUnderTheLastLineOnly) {
  struct Case {
    int style;
    const char* text;
    std::vector<Draw> pieces;
  };
  const Case cases[] = {
      // style 1: strip (102, 88), 1 pixel high, 21 below the last line (y 46)
      {1, "mmmmm\nab", {blitAt(102, 88, 134, 89, 10, 67), blitAt(102, 88, 134, 89, 42, 67),
                        blitAt(102, 88, 118, 89, 74, 67)}},  // 5 x (14 + 2) = 80 wide
      // style 0: strip (109, 135), 2 pixels high, 24 below the line
      {0, "ab", {blitAt(109, 135, 131, 137, 10, 44)}},  // 11 + 11 wide
  };
  for (const Case& c : cases) {
    RecordingGraphic& sheet = c.style == 1 ? small : big;
    sheet.draws.clear();
    font.underline = true;
    drawString(font, display, 10, 20, c.text, c.style, 5, 1.0f);
    std::vector<Draw> blits = sheet.only("blit");
    ASSERT_GE(blits.size(), c.pieces.size()) << c.text;
    std::vector<Draw> tail(blits.end() - std::ptrdiff_t(c.pieces.size()), blits.end());
    EXPECT_EQ(tail, c.pieces) << c.text;
  }
  // Without the flag nothing is underlined.
  small.draws.clear();
  font.underline = false;
  drawString(font, display, 10, 20, "ab", 1, 5, 1.0f);
  EXPECT_EQ(small.only("blit").size(), 2u);
}

}  // namespace
