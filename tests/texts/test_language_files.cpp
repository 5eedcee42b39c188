// The shipped language files: every key the game draws is there in both
// languages, every byte has a glyph in the style it is drawn with, and every
// text fits the place it is drawn into on the 640x480 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "test_paths.h"

namespace {

enum class Kind {
    Text,   // drawn at (x, y) with the given line gap
    Framed, // caption of a framed button at (x, y), w wide: style 0, centred, one line
    Toggle, // frameless text button at (x, y), w x h, caption 5 pixels in
    Link,   // frameless button fitted to its caption plus w x h, style 1
};

// Where a text is drawn. right and bottom bound the drawn text (exclusive
// pixel edges on the screen); for Framed they follow from the button.
struct Place {
    const char* key;
    const char* where;
    Kind kind;
    int style;
    int x, y;
    int w, h;
    int gap;
    int right, bottom;
    int captionX; // Link: caption offset set after fitting, or -1
};

constexpr int kNoOffset = -1;

Place text(const char* key, const char* where, int style, int x, int y, int gap, int right, int bottom)
{
    return Place{key, where, Kind::Text, style, x, y, 0, 0, gap, right, bottom, kNoOffset};
}
Place framed(const char* key, const char* where, int x, int y, int w)
{
    return Place{key, where, Kind::Framed, 0, x, y, w, 40, 5, 0, 0, kNoOffset};
}
Place toggle(const char* key, const char* where, int x, int y, int w, int right)
{
    return Place{key, where, Kind::Toggle, 0, x, y, w, 33, 5, right, y + 33, kNoOffset};
}
Place link(const char* key, const char* where, int x, int y, int padX, int padY, int right, int bottom,
           int captionX = kNoOffset)
{
    return Place{key, where, Kind::Link, 1, x, y, padX, padY, 5, right, bottom, captionX};
}

// Panel texts keep 10 pixels from the edges of their boxes; a text that shares
// its last line with a link ends 8 pixels before the link.
const std::vector<Place>& places()
{
    static const std::vector<Place> all = {
        // Language question: box (110, 90)-(530, 390), the buttons at y 220.
        text("LANSEL", "language box", 1, 238, 130, 0, 520, 215),
        framed("ENG2", "language button", 215, 220, 210),
        framed("GER2", "language button", 215, 300, 210),
        // Mode selection: box (47, 20)-(397, 355).
        text("DIFF", "mode box heading", 1, 62, 35, 5, 387, 73),
        framed("BKIDS", "mode box", 60, 75, 210),
        text("KIDSLV", "mode box, under the kids button", 1, 62, 123, 5, 387, 179),
        framed("BPUZZLES", "mode box", 60, 181, 210),
        text("PUZZLV", "mode box, under the puzzle button", 1, 62, 230, 5, 387, 293),
        framed("GOBACK", "mode box", 60, 295, 210),
        // Help box (47, 375)-(592, 465): one line each at y 384, 409, 434.
        text("VK1.1", "help page 1", 1, 114, 384, 5, 582, 407),
        text("VK1.2", "help page 1", 1, 114, 409, 5, 582, 432),
        text("VK1.3", "help page 1, before the INFOBUT link", 1, 114, 434, 5, 382, 460),
        text("VK2.1", "help page 2", 1, 114, 384, 5, 582, 407),
        text("VK2.2", "help page 2", 1, 114, 409, 5, 582, 432),
        text("VK2.3", "help page 2", 1, 114, 434, 5, 582, 460),
        text("VK3.1", "help page 3", 1, 114, 384, 5, 582, 407),
        text("VK3.2", "help page 3", 1, 114, 409, 5, 582, 432),
        text("VK3.3", "help page 3", 1, 114, 434, 5, 582, 460),
        text("VK4.1", "help page 4", 1, 114, 384, 5, 582, 407),
        text("VK4.2", "help page 4", 1, 114, 409, 5, 582, 432),
        text("VK4.3", "help page 4", 1, 114, 434, 5, 582, 460),
        text("VK5.1", "help page 5", 1, 114, 384, 5, 582, 407),
        text("VK5.2", "help page 5", 1, 114, 409, 5, 582, 432),
        text("VK5.3", "help page 5, before the VKCREDITS link", 1, 114, 434, 5, 292, 460),
        link("VKLEFT", "page box (8, 431)-(42, 465)", 12, 435, 9, 6, 42, 465),
        link("VKRIGHT", "page box (597, 431)-(631, 465)", 601, 435, 9, 6, 631, 465, 5),
        link("INFOBUT", "help box, page 1", 390, 433, 4, 2, 582, 465),
        link("VKCREDITS", "help box, page 5", 300, 433, 4, 2, 582, 465),
        // Progress panel (417, 20)-(592, 355); texts at x 432.
        text("SOLVED1", "progress panel", 1, 432, 32, 5, 582, 70),
        text("SOLVED2", "progress panel", 1, 432, 72, 5, 582, 96),
        text("SOLVED3", "progress panel", 1, 432, 178, 5, 582, 202),
        text("SOLVALL1", "progress panel, all solved", 1, 461, 32, 5, 582, 70),
        text("SOLVALL2", "progress panel, under the trophy", 1, 429, 167, 5, 582, 290),
        text("SOLVEDH", "progress panel, above the HELP link", 1, 432, 292, 5, 582, 316),
        link("HELP", "progress panel", 432, 317, 4, 2, 582, 350),
        // Level selection: box (70, 30)-(570, 450), level buttons from y 145.
        text("LVKID", "level box heading", 1, 125, 55, 5, 560, 88),
        text("LVPUZ", "level box heading", 1, 125, 55, 5, 560, 88),
        text("LVSELECT", "level box", 1, 125, 90, 5, 560, 143),
        framed("CLEAR", "level box", 95, 380, 190),
        framed("GOBACK", "level box", 355, 380, 190),
        // Clear question: box (105, 140)-(535, 340), buttons at y 270.
        text("CLRASK", "clear box", 1, 130, 180, 5, 525, 266),
        framed("CLRYES", "clear box", 130, 270, 150),
        framed("CLRNO", "clear box", 360, 270, 150),
        // Info: box (5, 5)-(635, 475), buttons at y 416.
        // FACT1 keeps a line's gap above FACT2: four lines would touch it.
        text("FACT1", "info box", 1, 30, 21, 0, 625, 108 - 21),
        text("FACT2", "info box", 1, 30, 108, 0, 625, 178),
        text("FACT3", "info box", 1, 30, 180, 0, 625, 269),
        text("CTRL1", "info box, left column", 1, 30, 271, 2, 380, 357),
        text("CTRL2", "info box, right column", 1, 390, 271, 2, 625, 357),
        text("INFOTXT", "info box", 1, 30, 359, 2, 625, 414),
        framed("INFOBUT", "info box", 29, 416, 210),
        framed("GOBACK", "info box", 407, 416, 210),
        // Credits: box (5, 5)-(635, 475); headings black style 1, names white style 0.
        text("CREDITS1", "credits, before CREDITS2", 1, 20, 20, 0, 252, 62),
        text("CREDITS2", "credits", 0, 260, 17, 0, 625, 62),
        text("CREDITS3", "credits, before CREDITS4", 1, 20, 65, 0, 163, 92),
        text("CREDITS4", "credits", 0, 171, 62, 0, 625, 92),
        text("CREDITS_H", "credits, above and beside the Halvorn link", 1, 20, 92, 0, 625, 155),
        link("BUT_HALVORN", "credits", 350, 112, 4, 2, 625, 155),
        text("CREDITS5", "credits, before CREDITS6", 1, 20, 155, 0, 242, 182),
        text("CREDITS6", "credits", 0, 250, 152, 0, 625, 182),
        text("CREDITS_Q", "credits", 1, 20, 182, 0, 625, 229),
        text("CREDITS7", "credits", 1, 20, 229, 0, 625, 259),
        text("CREDITS8", "credits, left column", 0, 20, 259, 0, 312, 344),
        text("CREDITS9", "credits, right column", 0, 320, 259, 0, 625, 344),
        text("CREDITS_B", "credits, above the Brindle link", 1, 20, 344, 0, 625, 386),
        link("BUT_BRINDLE", "credits", 18, 386, 4, 2, 402, 414),
        framed("GOBACK", "credits", 410, 416, 200),
        // Options: box (75, 30)-(565, 450).
        text("OP_1", "options heading, before OP_DEFAU", 1, 120, 50, 5, 335, 93),
        framed("OP_DEFAU", "options", 343, 50, 180),
        text("OP_LANG", "options", 0, 120, 95, 5, 555, 130),
        toggle("ENGL", "options", 114, 130, 154, 268),
        toggle("GERM", "options", 114, 165, 154, 268),
        // OP_VOLS, the arrows toggle pair: own tests below.
        framed("OP_OK", "options", 120, 388, 180),
        framed("OP_CANC", "options", 343, 388, 180),
        // In-game menu: box (165, 94)-(475, 386).
        framed("IG_BACK", "in-game menu", 205, 127, 230),
        framed("IG_UNDO", "in-game menu", 205, 189, 230),
        framed("IG_REST", "in-game menu", 205, 251, 230),
        framed("IG_EXIT", "in-game menu", 205, 313, 230),
        // Level solved: box (140, 140)-(500, 340), buttons at y 280; the last
        // level's box (140, 75)-(500, 405) with the trophy from y 165.
        text("SOLV_ALREADY", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_STG", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_1ST", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_1", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_2", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_3", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_4", "solved box", 1, 160, 160, 5, 490, 276),
        text("SOLV_ALL", "last level's box, above the trophy", 1, 160, 100, 5, 490, 163),
        framed("GOBACK", "solved box", 160, 280, 120),
        framed("GOBACK", "last level's box", 260, 345, 120),
        framed("BNXTONE", "solved box", 360, 280, 120),
        // Play screen tooltips (the undo button at (10, 432), the menu button at (590, 432)).
        text("TOOL_UNDO", "play screen, right of the undo button", 0, 55, 440, 5, 585, 478),
        // TOOL_ESC, SOLV_OF: own tests below.
    };
    return all;
}

// Keys drawn somewhere that the place table does not hold on its own.
const char* const kOtherKeys[] = {"OP_VOLS", "OP_ARROWYES", "OP_ARROWNO", "TOOL_ESC", "SOLV_OF"};

std::set<std::string> usedKeys()
{
    std::set<std::string> keys(std::begin(kOtherKeys), std::end(kOtherKeys));
    for (const Place& p : places())
        keys.insert(p.key);
    return keys;
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* const kLanguages[] = {"English.txt", "German.txt"};

class LanguageFile : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        bytes = readFile(testpaths::native(TOBREL_DATA_OUT) + "/" + GetParam());
        ASSERT_FALSE(bytes.empty()) << "missing " << GetParam();
        font.table.loadFromMemory(bytes.data(), bytes.size());
    }

    std::vector<std::string> lines(const std::string& t) const
    {
        std::vector<std::string> out(1);
        for (char c : t) {
            if (c == '\n')
                out.emplace_back();
            else
                out.back().push_back(c);
        }
        return out;
    }

    int drawnWidth(const std::string& line, int style) const
    {
        return font.layoutString(0, 0, line, style, 0, nullptr);
    }

    std::vector<unsigned char> bytes;
    BitmapFont font;
};

} // namespace

TEST_P(LanguageFile, HoldsExactlyTheKeysTheGameUses)
{
    const std::set<std::string> used = usedKeys();
    EXPECT_EQ(used.size(), 88u); // every key but "LEVEL", which is never looked up
    for (const std::string& k : used)
        EXPECT_TRUE(font.table.contains(k)) << GetParam() << " lacks " << k;
    for (const auto& entry : font.table.all())
        EXPECT_TRUE(used.count(entry.first)) << GetParam() << " has the unused key \"" << entry.first << "\"";

    // One entry per line, LF line ends, no key given twice (a second one would
    // be ignored), and the file ends with a line feed so nothing is dropped.
    std::size_t lineFeeds = 0;
    for (unsigned char b : bytes) {
        EXPECT_NE(b, '\r');
        lineFeeds += b == '\n';
    }
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(lineFeeds, font.table.size());
}

TEST_P(LanguageFile, EveryByteHasAGlyphInItsStyle)
{
    // The styles a key is drawn in: those of its places, plus the two the
    // other keys are drawn in (all style 0).
    std::map<std::string, std::set<int>> styles;
    for (const Place& p : places())
        styles[p.key].insert(p.style);
    for (const char* k : kOtherKeys)
        styles[k].insert(0);
    for (const auto& [key, set] : styles) {
        const std::string t = font.table.lookup(key);
        for (int style : set)
            for (unsigned char c : t) {
                if (c == '\n' || c == ' ')
                    continue;
                const int index = BitmapFont::glyphIndex(c);
                EXPECT_GE(index, 0) << GetParam() << " " << key << ": byte " << int(c) << " has no glyph";
                // The special glyphs have no picture in style 1.
                if (style == 1) {
                    EXPECT_LT(index, 107) << GetParam() << " " << key << ": special glyph in style 1";
                }
            }
    }
}

TEST_P(LanguageFile, TextsFitTheirPlaces)
{
    const bool print = std::getenv("TOBREL_PRINT_FITS") != nullptr;
    for (const Place& p : places()) {
        const std::string t = font.table.lookup(p.key);
        const std::vector<std::string> ls = lines(t);
        int16_t tw = 0, th = 0;
        font.measureString(t, p.style, tw, th);
        const int lh = BitmapFont::lineHeight(p.style);

        int left = p.x, top = p.y, right = p.right, bottom = p.bottom, leftBound = p.x, maxLines = 99;
        switch (p.kind) {
        case Kind::Text:
            break;
        case Kind::Framed: {
            // The frame spans x to x + w - 4 and its rounded caps take 8 pixels.
            const int captionX = static_cast<int>((p.w - tw) * 0.5f - 2);
            left = p.x + captionX;
            top = p.y + static_cast<int>((p.h - 26) * 0.5f);
            leftBound = p.x + 8;
            right = p.x + p.w - 12;
            bottom = p.y + 44;
            maxLines = 1;
            break;
        }
        case Kind::Toggle:
            left = p.x + 5;
            top = p.y + static_cast<int>((p.h - 26) * 0.5f) + 1;
            maxLines = 1;
            break;
        case Kind::Link: {
            const int width = tw + p.w, height = th + p.h;
            const int captionX = p.captionX != kNoOffset ? p.captionX : static_cast<int>((width - tw) * 0.5f - 2);
            left = p.x + captionX;
            top = p.y + static_cast<int>((height - lh) * 0.5f);
            leftBound = p.x;
            maxLines = 1;
            break;
        }
        }
        int widest = 0;
        for (const std::string& l : ls)
            widest = std::max(widest, drawnWidth(l, p.style));
        const int n = static_cast<int>(ls.size());
        const int textBottom = top + n * lh + (n - 1) * p.gap;

        EXPECT_GE(left, leftBound) << GetParam() << " " << p.key << " at " << p.where;
        EXPECT_LE(left + widest, right) << GetParam() << " " << p.key << " at " << p.where << ": \"" << t << "\"";
        EXPECT_LE(textBottom, bottom) << GetParam() << " " << p.key << " at " << p.where << ": " << n << " lines";
        EXPECT_LE(n, maxLines) << GetParam() << " " << p.key << " at " << p.where;
        if (print)
            std::printf("%-11s %-12s %-45s width %3d of %3d  lines %d, bottom %3d of %3d\n", GetParam(), p.key,
                        p.where, widest, right - left, n, textBottom, bottom);
    }
}

TEST_P(LanguageFile, SharedLinesLeaveRoomForTheirLinks)
{
    // The second line of CREDITS_H is the line the Halvorn link stands on (at x 350).
    const std::vector<std::string> h = lines(font.table.lookup("CREDITS_H"));
    if (h.size() >= 2) {
        EXPECT_LE(20 + drawnWidth(h[1], 1), 342) << GetParam();
    }

    // "SOLV_OF" follows a count of up to 20 levels at x 432 + count width + 12.
    int countWidth = 0;
    for (int k = 0; k <= 20; ++k)
        countWidth = std::max(countWidth, drawnWidth(intToString(k), 1));
    const std::string of = font.table.lookup("SOLV_OF");
    EXPECT_EQ(lines(of).size(), 1u);
    EXPECT_LE(432 + countWidth + 12 + drawnWidth(of, 1), 582) << GetParam();

    // The volume figure follows "OP_VOLS" 7 pixels on, up to "100%".
    const std::string vols = font.table.lookup("OP_VOLS");
    EXPECT_EQ(lines(vols).size(), 1u);
    EXPECT_LE(120 + drawnWidth(vols, 0) + 7 + drawnWidth("100%", 0), 555) << GetParam();

    // The arrows toggle is as wide as "OP_ARROWYES" plus 10 and stands left of
    // the arrow picture at x 365; both captions start 5 pixels in.
    int16_t yesWidth = 0, th = 0;
    font.measureText("OP_ARROWYES", 0, yesWidth, th);
    const int toggleRight = 114 + yesWidth + 10;
    EXPECT_LE(toggleRight, 360) << GetParam();
    for (const char* key : {"OP_ARROWYES", "OP_ARROWNO"}) {
        const std::string t = font.table.lookup(key);
        EXPECT_EQ(lines(t).size(), 1u) << key;
        EXPECT_LE(119 + drawnWidth(t, 0), toggleRight) << GetParam() << " " << key;
    }

    // The menu button's tooltip ends 3 pixels left of the button at x 590,
    // clear of the undo button's corner.
    int16_t escWidth = 0;
    font.measureText("TOOL_ESC", 0, escWidth, th);
    EXPECT_EQ(lines(font.table.lookup("TOOL_ESC")).size(), 1u);
    EXPECT_GE(590 - escWidth - 3, 60) << GetParam();

    // Level buttons show their number (1 to 20) on a 50-pixel frame.
    for (int v = 1; v <= 20; ++v) {
        const std::string t = TextTable::lookupSpecial("LEVEL", v);
        int16_t w = 0;
        font.measureString(t, 0, w, th);
        const int left = static_cast<int>((50 - w) * 0.5f - 2);
        EXPECT_GE(left, 8);
        EXPECT_LE(left + drawnWidth(t, 0), 38);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, LanguageFile, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });
