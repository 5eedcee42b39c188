// The game's bitmap font: two styles of glyphs on two picture sheets, style 0
// on "fonts.png" (line height 26) and style 1 on "fonts2.png" (line height 21).
// This half maps bytes to glyphs and measures and lays out text; it touches no
// picture, so it also serves tests and tools. Text is Windows-1252 bytes as
// they stand in the language files; bytes 1 and 2 are two special glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TextTable.h"

class Game;

struct GlyphRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One glyph as it is drawn: the sheet rectangle and the top-left pixel.
struct GlyphPlacement {
    int16_t x = 0, y = 0;
    GlyphRect source;
};

class BitmapFont {
public:
    static constexpr int GLYPH_COUNT = 109;
    static constexpr int16_t ADVANCE_SPACE = 0;
    static constexpr int16_t ADVANCE_LINE_FEED = -13;
    static constexpr int16_t ADVANCE_NONE = -1;

    BitmapFont();

    // Glyph index 0..108 of a byte, or -1 when the byte has none.
    static int glyphIndex(uint8_t c);

    // Advance of the byte's glyph (> 0) with its rectangle in the outputs; 0 for
    // a space (and for a glyph without width); -13 for a line feed; -1 for no
    // glyph, the outputs left as they were.
    int16_t glyphFor(int style, uint8_t c, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;

    static int16_t lineHeight(int style);
    static int16_t spaceWidth(int style);
    // Extra pixels after every drawn glyph.
    static int16_t glyphSpacing(int style);

    // Size of a text as buttons and layouts measure it: line breaks always
    // count a gap of 5, and the spacing of the last two bytes is left out.
    void measureString(const std::string& text, int style, int16_t& width, int16_t& height) const;
    void measureText(const std::string& key, int style, int16_t& width, int16_t& height) const;

    // The pen walk of drawing a text at (x, y): appends each glyph's placement
    // to placements (when given) and answers the width of the widest line as
    // drawn. lastLineY (when given) receives the y of the last line, where an
    // underline goes.
    int16_t layoutString(int16_t x, int16_t y, const std::string& text, int style, int16_t lineGap,
                         std::vector<GlyphPlacement>* placements, int16_t* lastLineY = nullptr) const;

    const GlyphRect& glyph(int style, int index) const { return glyphs[style == 1 ? 1 : 0][index]; }

    Game* game = nullptr;
    TextTable table;
    GlyphRect glyphs[2][GLYPH_COUNT];
    bool underline = false;
    float colour[3] = {1.0f, 1.0f, 1.0f};
};
