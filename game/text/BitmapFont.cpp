#include "BitmapFont.h"

#include <algorithm>

namespace {

// Glyph widths in index order (a-z, A-Z, the accented letters, 0-9, the
// punctuation, bytes 1 and 2) and the index at which each sheet row starts.
const uint8_t kWidths0[BitmapFont::GLYPH_COUNT] = {
    // a..v
    11, 11, 9, 11, 10, 10, 11, 11, 7, 10, 11, 7, 17, 12, 10, 12, 12, 10, 8, 9, 11, 11,
    // w..z, A..O
    15, 10, 12, 10, 13, 12, 11, 13, 11, 11, 13, 12, 9, 11, 14, 9, 15, 13, 13,
    // P..Z, ä ö ü ß à â ç é è
    12, 12, 12, 11, 11, 13, 12, 14, 14, 12, 11, 11, 10, 11, 12, 11, 11, 10, 10, 10,
    // ê ë î ï ô ù û, Ä Ö Ü À Â Ç É È Ê Ë Î Ï Ô Û
    10, 10, 7, 8, 10, 11, 11, 13, 13, 13, 13, 13, 11, 11, 11, 11, 11, 9, 9, 13, 13,
    // 0..9, ! " $ / % ? ` ' , . - ; :
    12, 7, 11, 11, 12, 12, 12, 11, 12, 12, 9, 9, 12, 11, 14, 13, 6, 6, 7, 8, 10, 7, 8,
    // * # byte1 byte2
    25, 25, 27, 27};
const int kRows0[] = {0, 22, 41, 61, 82, 105, BitmapFont::GLYPH_COUNT};

const uint8_t kWidths1[BitmapFont::GLYPH_COUNT] = {
    // a..z
    8, 9, 8, 9, 9, 6, 9, 8, 4, 6, 9, 4, 14, 8, 10, 9, 9, 6, 8, 6, 8, 9, 14, 9, 9, 8,
    // A..V
    13, 10, 11, 12, 9, 9, 13, 10, 6, 7, 11, 9, 12, 10, 13, 8, 13, 11, 11, 12, 10, 13,
    // W..Z, ä ö ü ß à â ç é è ê ë î ï ô ù û, Ä Ö Ü
    17, 11, 12, 11, 8, 10, 8, 9, 8, 8, 8, 9, 9, 9, 9, 6, 6, 10, 8, 8, 13, 13, 12,
    // À Â Ç É È Ê Ë Î Ï Ô Û, 0..9, ! " $ /
    13, 13, 11, 9, 9, 9, 9, 6, 6, 13, 10, 10, 8, 8, 9, 10, 9, 10, 9, 10, 10, 4, 7, 9, 8,
    // % ? ` ' , . - ; : * #
    18, 8, 4, 4, 4, 4, 6, 4, 4, 17, 17,
    // bytes 1 and 2 have no picture in this style
    0, 0};
const int kRows1[] = {0, 26, 48, 71, 96, 107};

const uint8_t kAccentedLower[] = {0xE4, 0xF6, 0xFC, 0xDF, 0xE0, 0xE2, 0xE7, 0xE9,
                                  0xE8, 0xEA, 0xEB, 0xEE, 0xEF, 0xF4, 0xF9, 0xFB};
const uint8_t kAccentedUpper[] = {0xC4, 0xD6, 0xDC, 0xC0, 0xC2, 0xC7, 0xC9,
                                  0xC8, 0xCA, 0xCB, 0xCE, 0xCF, 0xD4, 0xDB};
const char kPunctuation[] = "!\"$/%?`',.-;:*#";

struct IndexTable {
    int8_t index[256];
    IndexTable()
    {
        std::fill(std::begin(index), std::end(index), int8_t(-1));
        for (int c = 'a'; c <= 'z'; ++c) index[c] = int8_t(c - 'a');
        for (int c = 'A'; c <= 'Z'; ++c) index[c] = int8_t(26 + c - 'A');
        for (int i = 0; i < 16; ++i) index[kAccentedLower[i]] = int8_t(52 + i);
        for (int i = 0; i < 14; ++i) index[kAccentedUpper[i]] = int8_t(68 + i);
        for (int c = '0'; c <= '9'; ++c) index[c] = int8_t(82 + c - '0');
        int next = 92;
        for (const char* p = kPunctuation; *p; ++p) {
            if (*p == '\'')
                index[0xB4] = int8_t(next); // the acute accent shares the apostrophe
            index[static_cast<uint8_t>(*p)] = int8_t(next++);
        }
        index[1] = 107;
        index[2] = 108;
    }
};
const IndexTable kIndex;

void fillRows(GlyphRect* out, const uint8_t* widths, const int* rowStarts, int rowCount, int rowPitch,
              int rowHeight, int lastRowBottom)
{
    for (int row = 0; row < rowCount; ++row) {
        int x = 0;
        const int y1 = row * rowPitch;
        const int y2 = (row == rowCount - 1 && lastRowBottom > 0) ? lastRowBottom : y1 + rowHeight;
        for (int i = rowStarts[row]; i < rowStarts[row + 1]; ++i) {
            out[i] = GlyphRect{x, y1, x + widths[i], y2};
            x += widths[i] + 1;
        }
    }
}

int16_t saturate16(int v)
{
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

} // namespace

BitmapFont::BitmapFont()
{
    fillRows(glyphs[0], kWidths0, kRows0, 6, 27, 26, 160);
    fillRows(glyphs[1], kWidths1, kRows1, 5, 22, 21, 0);
    glyphs[1][107] = GlyphRect{};
    glyphs[1][108] = GlyphRect{};
}

int BitmapFont::glyphIndex(uint8_t c)
{
    return kIndex.index[c];
}

int16_t BitmapFont::glyphFor(int style, uint8_t c, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    if (c == '\n')
        return ADVANCE_LINE_FEED;
    if (style != 0 && style != 1)
        return ADVANCE_NONE;
    if (c == ' ')
        return ADVANCE_SPACE;
    const int index = glyphIndex(c);
    if (index < 0)
        return ADVANCE_NONE;
    const GlyphRect& r = glyphs[style][index];
    x1 = r.x1;
    y1 = r.y1;
    x2 = r.x2;
    y2 = r.y2;
    return static_cast<int16_t>(r.x2 - r.x1);
}

int16_t BitmapFont::lineHeight(int style)
{
    return style == 1 ? 21 : 26;
}

int16_t BitmapFont::spaceWidth(int style)
{
    return style == 0 ? 9 : style == 1 ? 6 : 12;
}

int16_t BitmapFont::glyphSpacing(int style)
{
    return style == 1 ? 2 : 0;
}

void BitmapFont::measureString(const std::string& text, int style, int16_t& width, int16_t& height) const
{
    int w = 0, h = lineHeight(style), current = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        int32_t x1, y1, x2, y2;
        const int a = glyphFor(style, static_cast<uint8_t>(text[i]), x1, y1, x2, y2);
        if (a == ADVANCE_SPACE) {
            current += spaceWidth(style);
        } else if (a == ADVANCE_LINE_FEED) {
            h += lineHeight(style) + 5;
            current = 0;
        } else if (a > 0) {
            current += a;
            // Measured sizes leave out the spacing of the last two bytes; the
            // fitted buttons and centred captions depend on these figures.
            if (n == 1 || i + 2 < n)
                current += glyphSpacing(style);
        }
        w = std::max(w, current);
    }
    width = saturate16(w);
    height = saturate16(h);
}

void BitmapFont::measureText(const std::string& key, int style, int16_t& width, int16_t& height) const
{
    measureString(table.lookup(key), style, width, height);
}

int16_t BitmapFont::layoutString(int16_t x, int16_t y, const std::string& text, int style, int16_t lineGap,
                                 std::vector<GlyphPlacement>* placements, int16_t* lastLineY) const
{
    int penX = x, penY = y, widest = 0, current = 0;
    for (unsigned char c : text) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const int a = glyphFor(style, c, x1, y1, x2, y2);
        if (a > 0) {
            if (c == 2)
                penX += 3; // the second special glyph sits 3 pixels right of the pen
            if (placements)
                placements->push_back(GlyphPlacement{saturate16(penX), saturate16(penY), GlyphRect{x1, y1, x2, y2}});
            penX += a + glyphSpacing(style);
            current += a + glyphSpacing(style);
        } else if (a == ADVANCE_LINE_FEED) {
            widest = std::max(widest, current);
            penX = x;
            current = 0;
            penY += lineHeight(style) + lineGap;
        } else if (a == ADVANCE_SPACE) {
            penX += spaceWidth(style);
            current += spaceWidth(style);
        }
    }
    widest = std::max(widest, current);
    if (lastLineY)
        *lastLineY = saturate16(penY);
    return saturate16(widest);
}
