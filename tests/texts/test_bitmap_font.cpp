// Glyph table, measuring and the pen walk of the bitmap font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BitmapFont.h"

namespace {

int16_t measuredWidth(const BitmapFont& f, const std::string& s, int style)
{
    int16_t w = 0, h = 0;
    f.measureString(s, style, w, h);
    return w;
}
int16_t measuredHeight(const BitmapFont& f, const std::string& s, int style)
{
    int16_t w = 0, h = 0;
    f.measureString(s, style, w, h);
    return h;
}

} // namespace

TEST(BitmapFont, GlyphRectanglesFollowTheSheetRows)
{
    BitmapFont f;
    struct Case {
        int style;
        unsigned char c;
        GlyphRect r;
    };
    const Case cases[] = {
        {0, 'a', {0, 0, 11, 26}},
        {0, 'b', {12, 0, 23, 26}},
        {0, 'A', {51, 27, 64, 53}},     // after w x y z in row 1
        {0, 'P', {0, 54, 12, 80}},      // row 2 starts again at 0
        {0, 0xEA, {0, 81, 10, 107}},    // e circumflex opens row 3
        {0, '0', {0, 108, 12, 134}},
        {0, '*', {0, 135, 25, 160}},    // the last row ends at 160
        {0, 2, {80, 135, 107, 160}},
        {1, 'a', {0, 0, 8, 21}},
        {1, 'A', {0, 22, 13, 43}},
        {1, 'W', {0, 44, 17, 65}},
        {1, '0', {119, 66, 129, 87}},
        {1, '%', {0, 88, 18, 109}},
        {1, '#', {83, 88, 100, 109}},
        {1, 0xB4, {33, 88, 37, 109}},   // acute accent shares the apostrophe
        {1, '\'', {33, 88, 37, 109}},
        // The last glyph of every row: a row break one glyph early or late
        // moves these.
        {0, 'v', {241, 0, 252, 26}},
        {0, 'O', {232, 27, 245, 53}},
        {0, 0xE8, {239, 54, 249, 80}},  // e grave
        {0, 0xDB, {238, 81, 251, 107}}, // U circumflex
        {0, ':', {246, 108, 254, 134}},
        {1, 'z', {233, 0, 241, 21}},
        {1, 'V', {241, 22, 254, 43}},
        {1, 0xDC, {232, 44, 244, 65}},  // U umlaut
        {1, '/', {245, 66, 253, 87}},
    };
    for (const Case& c : cases) {
        int32_t x1 = -5, y1 = -5, x2 = -5, y2 = -5;
        const int16_t a = f.glyphFor(c.style, c.c, x1, y1, x2, y2);
        EXPECT_EQ(a, c.r.x2 - c.r.x1) << "style " << c.style << " byte " << int(c.c);
        EXPECT_EQ(x1, c.r.x1) << int(c.c);
        EXPECT_EQ(y1, c.r.y1) << int(c.c);
        EXPECT_EQ(x2, c.r.x2) << int(c.c);
        EXPECT_EQ(y2, c.r.y2) << int(c.c);
    }
    // Within a row each glyph starts one pixel after the previous one.
    for (int style = 0; style < 2; ++style)
        for (int i = 0; i + 1 < BitmapFont::GLYPH_COUNT; ++i) {
            const GlyphRect& a = f.glyph(style, i);
            const GlyphRect& b = f.glyph(style, i + 1);
            if (a.y1 == b.y1 && b.x2 > b.x1) {
                EXPECT_EQ(b.x1, a.x2 + 1) << "style " << style << " glyph " << i;
            }
        }
}

TEST(BitmapFont, BytesWithoutGlyphs)
{
    BitmapFont f;
    int32_t x1 = 7, y1 = 7, x2 = 7, y2 = 7;
    for (int c : {0x80, int('&'), int('\r'), int('('), int('+'), 0x00, 0xFF, 0xC1}) {
        EXPECT_EQ(f.glyphFor(0, static_cast<uint8_t>(c), x1, y1, x2, y2), -1) << int(c);
        EXPECT_EQ(f.glyphFor(1, static_cast<uint8_t>(c), x1, y1, x2, y2), -1) << int(c);
    }
    EXPECT_EQ(x1, 7); // outputs untouched
    EXPECT_EQ(f.glyphFor(0, ' ', x1, y1, x2, y2), 0);
    EXPECT_EQ(f.glyphFor(1, '\n', x1, y1, x2, y2), -13);
    // Unknown styles know only the line feed.
    EXPECT_EQ(f.glyphFor(2, 'a', x1, y1, x2, y2), -1);
    EXPECT_EQ(f.glyphFor(2, ' ', x1, y1, x2, y2), -1);
    EXPECT_EQ(f.glyphFor(-1, '\n', x1, y1, x2, y2), -13);
    // The special glyphs have no picture in style 1 and count as spaces.
    EXPECT_EQ(f.glyphFor(1, 1, x1, y1, x2, y2), 0);
    EXPECT_EQ(f.glyphFor(1, 2, x1, y1, x2, y2), 0);
    EXPECT_EQ(BitmapFont::lineHeight(0), 26);
    EXPECT_EQ(BitmapFont::lineHeight(1), 21);
    EXPECT_EQ(BitmapFont::lineHeight(5), 26);
    EXPECT_EQ(BitmapFont::spaceWidth(0), 9);
    EXPECT_EQ(BitmapFont::spaceWidth(1), 6);
    EXPECT_EQ(BitmapFont::spaceWidth(9), 12);
}

TEST(BitmapFont, MeasuringLeavesOutTheLastSpacings)
{
    BitmapFont f;
    struct Case {
        std::string text;
        int style;
        int width, height;
    };
    const Case cases[] = {
        {"AB", 1, 23, 21},           // 13 + 10, no spacing counted
        {"A", 1, 15, 21},            // one byte keeps its spacing
        {"ABC", 1, 13 + 2 + 10 + 11, 21},
        {"a\nb", 0, 11, 57},         // 26 + 5 + 26
        {"a\nb", 1, 10, 47},         // line break spacing: a is not among the last two
        {"", 0, 0, 26},
        {"", 1, 0, 21},
        {"a b", 1, 10 + 6 + 9, 21},
        {"ab\r", 0, 22, 26},         // a trailing CR adds nothing
        {"\x01\x02", 1, 12, 21},     // spaces in style 1
        {"\x01\x02", 0, 54, 26},
        {"a&b", 0, 22, 26},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measuredWidth(f, c.text, c.style), c.width) << c.text;
        EXPECT_EQ(measuredHeight(f, c.text, c.style), c.height) << c.text;
    }
    f.table.loadFromMemory(reinterpret_cast<const unsigned char*>("K=AB\n"), 5);
    int16_t w = 0, h = 0;
    f.measureText("K", 1, w, h);
    EXPECT_EQ(w, 23);
    f.measureText("missing", 0, w, h); // measures "StringNotFound"
    EXPECT_EQ(w, measuredWidth(f, "StringNotFound", 0));
}

TEST(BitmapFont, PenWalkAsDrawn)
{
    BitmapFont f;
    std::vector<GlyphPlacement> p;
    EXPECT_EQ(f.layoutString(100, 50, "AB", 1, 5, &p), 27); // 13 + 2 + 10 + 2
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, 100);
    EXPECT_EQ(p[1].x, 115);
    EXPECT_EQ(p[1].source.x1, 14);

    // Byte 2 in style 0 is drawn 3 pixels right of the pen and pushes what follows.
    p.clear();
    EXPECT_EQ(f.layoutString(0, 0, "a\x02" "b", 0, 5, &p), 11 + 27 + 11);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].x, 11 + 3);
    EXPECT_EQ(p[2].x, 11 + 3 + 27);

    // Lines restart at x and step by line height plus the given gap; the
    // answer is the widest line, and the last line's y is where an underline goes.
    p.clear();
    int16_t lastY = 0;
    EXPECT_EQ(f.layoutString(10, 20, "ab\nmmm\nx", 0, 2, &p, &lastY), 51);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[2].x, 10);
    EXPECT_EQ(p[2].y, 20 + 26 + 2);
    EXPECT_EQ(p[5].y, 20 + 2 * 28);
    EXPECT_EQ(lastY, 76);

    // Spaces advance, bytes without glyph do not; nothing is placed for them.
    p.clear();
    EXPECT_EQ(f.layoutString(0, 0, "a \x80&b", 1, 5, &p), 10 + 6 + 11);
    EXPECT_EQ(p.size(), 2u);
    EXPECT_EQ(f.layoutString(0, 0, "", 0, 5, nullptr), 0);
}

TEST(BitmapFont, HugeTextsSaturateInsteadOfWrapping)
{
    BitmapFont f;
    const std::string wide(5000, 'm'); // 85000 pixels in style 0
    EXPECT_EQ(measuredWidth(f, wide, 0), 32767);
    EXPECT_EQ(f.layoutString(0, 0, wide, 0, 5, nullptr), 32767);
    EXPECT_EQ(measuredHeight(f, std::string(3000, '\n'), 0), 32767);
}
