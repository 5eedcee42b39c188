// The picture sheets as the build makes them, read through the engine's PNG
// codec: their sizes, every rectangle the game blits from them, the colour
// key, the font sheets against the game's own glyph table, and the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "KCursorImage.h"
#include "KImage.h"
#include "test_paths.h"

namespace {

struct NamedRect {
    std::string name;
    int x1, y1, x2, y2;
    std::string kind;  // pic, opaque or solid
};

struct SheetInfo {
    int width = 0, height = 0;
    bool keyed = false;
    std::vector<NamedRect> rects;
};

std::string picturesDir() { return testpaths::native(TOBREL_PICTURES_OUT); }

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

const std::map<std::string, SheetInfo>& table() {
    static std::map<std::string, SheetInfo> sheets = [] {
        std::map<std::string, SheetInfo> out;
        std::ifstream in(picturesDir() + "/rectangles.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string sheet, name, kind;
            int x1, y1, x2, y2;
            if (!(ls >> sheet >> name >> x1 >> y1 >> x2 >> y2 >> kind)) continue;
            SheetInfo& s = out[sheet];
            if (name == "@size") {
                s.width = x2;
                s.height = y2;
                s.keyed = kind == "keyed";
            } else {
                s.rects.push_back({name, x1, y1, x2, y2, kind});
            }
        }
        return out;
    }();
    return sheets;
}

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // R, G, B, A per pixel, row 0 at the top
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

bool decodePng(const std::vector<uint8_t>& file, Pixels& out) {
    KImage image;
    if (file.empty() || !image.decode(KImage::PNG, file.data(), uint32_t(file.size()))) return false;
    out.w = image.getWidth();
    out.h = image.getHeight();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(image.getPixels());
    out.rgba.assign(p, p + size_t(out.w) * out.h * 4);
    return true;
}

const Pixels& sheet(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Pixels>> cache;
    auto& slot = cache[name];
    if (!slot) {
        slot.reset(new Pixels);
        decodePng(readFile(picturesDir() + "/" + name), *slot);
    }
    return *slot;
}

// A test reads a sheet's pixels only once this holds, so a sheet the build
// did not make fails the test, naming it, instead of reading outside an
// empty picture.
::testing::AssertionResult loaded(const std::string& name) {
    if (!sheet(name).rgba.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " could not be read or decoded in " << picturesDir();
}

::testing::AssertionResult listed(const std::string& name) {
    if (table().count(name)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is not in rectangles.txt in " << picturesDir();
}

bool isKey(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }
bool isTransparent(const uint8_t* p) { return p[3] == 0 || isKey(p); }

const char* const kSheets[] = {"tiles.png", "doors.png", "background.png", "fonts.png",
                               "fonts2.png", "walls_32x32.png", "bigwalls_32x32.png",
                               "cheese_32x32.png"};

}  // namespace

TEST(PictureSheets, EverySheetDecodesAtItsSize) {
    ASSERT_EQ(table().size(), 8u) << "rectangles.txt missing or incomplete in " << picturesDir();
    for (const char* name : kSheets) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(listed(name));
        const SheetInfo& info = table().at(name);
        ASSERT_TRUE(loaded(name));
        const Pixels& px = sheet(name);
        EXPECT_EQ(px.w, info.width);
        EXPECT_EQ(px.h, info.height);
        EXPECT_FALSE(info.rects.empty());
    }
}

// Every rectangle lies inside its sheet and holds a picture: not all
// transparent and, for pictures, not all one colour; pictures drawn with
// blending off have no transparent pixel at all.
TEST(PictureSheets, EveryNamedRectangleHoldsItsPicture) {
    size_t checked = 0;
    for (const auto& entry : table()) {
        ASSERT_TRUE(loaded(entry.first));
        const Pixels& px = sheet(entry.first);
        for (const NamedRect& r : entry.second.rects) {
            SCOPED_TRACE(entry.first + " " + r.name);
            ASSERT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= px.w && r.y2 <= px.h && r.x1 < r.x2 &&
                        r.y1 < r.y2)
                << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
            size_t visible = 0, transparent = 0;
            std::set<uint32_t> colours;
            for (int y = r.y1; y < r.y2; ++y)
                for (int x = r.x1; x < r.x2; ++x) {
                    const uint8_t* p = px.at(x, y);
                    if (isTransparent(p)) {
                        ++transparent;
                        continue;
                    }
                    ++visible;
                    if (colours.size() < 2)
                        colours.insert(uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
                }
            EXPECT_GT(visible, 0u) << "all transparent";
            if (r.kind != "solid") {
                EXPECT_GE(colours.size() + (transparent ? 1 : 0), 2u) << "one colour";
            }
            if (r.kind == "opaque") {
                EXPECT_EQ(transparent, 0u);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 500u);
}

// The key colour stands exactly where the game wants transparency: on the
// keyed sheets every transparent pixel is the key and no visible pixel is;
// the wall sheets, drawn opaque, are opaque and key-free throughout.
TEST(PictureSheets, KeyColourOnlyWhereTransparent) {
    for (const auto& entry : table()) {
        SCOPED_TRACE(entry.first);
        ASSERT_TRUE(loaded(entry.first));
        const Pixels& px = sheet(entry.first);
        size_t keyVisible = 0, clearNotKey = 0, notOpaque = 0;
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x) {
                const uint8_t* p = px.at(x, y);
                if (p[3] > 0 && isKey(p)) ++keyVisible;
                if (p[3] == 0 && !isKey(p)) ++clearNotKey;
                if (p[3] != 255) ++notOpaque;
            }
        EXPECT_EQ(keyVisible, 0u);
        if (entry.second.keyed) {
            EXPECT_EQ(clearNotKey, 0u);
        } else {
            EXPECT_EQ(notOpaque, 0u);
        }
    }
}

// Independent spot checks of the table against places the game fixes.
TEST(PictureSheets, TableHoldsTheFixedPlaces) {
    struct Expect {
        const char* sheet;
        int x1, y1, x2, y2;
    } cases[] = {
        {"tiles.png", 0, 240, 360, 361},     // title panel, above the play pictures
        {"tiles.png", 96, 96, 128, 128},     // tile 42, the left arrow
        {"tiles.png", 200, 0, 202, 20},      // slider marker
        {"tiles.png", 176, 208, 198, 231},   // door hub
        {"tiles.png", 252, 208, 279, 236},   // exit marker 2
        {"tiles.png", 0, 129, 71, 189},      // German full-screen caption
        {"doors.png", 96, 224, 192, 256},    // two arms left and right
        {"doors.png", 0, 96, 96, 192},       // four arms
        {"fonts.png", 51, 27, 64, 53},       // "A"
        {"fonts2.png", 119, 66, 129, 87},    // "0"
        {"cheese_32x32.png", 224, 224, 256, 256},  // tile 63
        {"walls_32x32.png", 192, 160, 224, 192},   // tile 46
        {"bigwalls_32x32.png", 192, 224, 224, 256},  // tile 62
    };
    for (const Expect& e : cases) {
        ASSERT_TRUE(listed(e.sheet));
        bool found = false;
        for (const NamedRect& r : table().at(e.sheet).rects)
            found = found || (r.x1 == e.x1 && r.y1 == e.y1 && r.x2 == e.x2 && r.y2 == e.y2);
        EXPECT_TRUE(found) << e.sheet << " (" << e.x1 << ", " << e.y1 << ")-(" << e.x2 << ", "
                           << e.y2 << ")";
    }
}

// Every byte the game's font maps to a glyph finds that glyph's rectangle in
// the sheet's table, holding a picture (checked above); and no ink strays
// outside the glyph and underline rectangles, where it would show beside a
// neighbouring letter.
TEST(PictureSheets, FontSheetsMatchTheGamesGlyphTable) {
    BitmapFont font;
    const char* names[2] = {"fonts.png", "fonts2.png"};
    for (int style = 0; style < 2; ++style) {
        SCOPED_TRACE(names[style]);
        ASSERT_TRUE(listed(names[style]));
        const SheetInfo& info = table().at(names[style]);
        std::set<std::vector<int>> rects;
        for (const NamedRect& r : info.rects) rects.insert({r.x1, r.y1, r.x2, r.y2});
        int glyphsSeen = 0;
        for (int c = 0; c < 256; ++c) {
            int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (font.glyphFor(style, uint8_t(c), x1, y1, x2, y2) <= 0) continue;
            ++glyphsSeen;
            EXPECT_TRUE(rects.count({x1, y1, x2, y2})) << "byte " << c;
        }
        EXPECT_GE(glyphsSeen, style == 0 ? 110 : 108);

        ASSERT_TRUE(loaded(names[style]));
        const Pixels& px = sheet(names[style]);
        size_t stray = 0;
        for (int y = 0; y < px.h; ++y)
            for (int x = 0; x < px.w; ++x) {
                if (isTransparent(px.at(x, y))) continue;
                bool inside = false;
                for (const NamedRect& r : info.rects)
                    inside = inside || (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2);
                if (!inside) ++stray;
            }
        EXPECT_EQ(stray, 0u);
    }
}

// What the game tints must be white: the style 1 glyphs (drawn black or blue)
// and the rounded box (drawn in the box colour). The glyphs also carry a dark
// shadow, so that white text still reads on the light panels: every glyph
// pixel is white, the shadow's dark brown, or a blend of the two, so a tint
// colours the letters and leaves the shadow dark. The box's centre is solid,
// and the column right of the box, which its wider top-right corner also
// draws, stays transparent.
TEST(PictureSheets, TintedPicturesAreWhite) {
    ASSERT_TRUE(loaded("fonts2.png"));
    const Pixels& fonts = sheet("fonts2.png");
    const int shadow[3] = {52, 30, 12};
    size_t coloured = 0, white = 0, dark = 0;
    for (int y = 0; y < fonts.h; ++y)
        for (int x = 0; x < fonts.w; ++x) {
            const uint8_t* p = fonts.at(x, y);
            if (isTransparent(p)) continue;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
            // Nearly clear edge pixels keep only a rounded trace of colour.
            if (p[3] < 48) continue;
            // The share of white in the blend, judged by the red channel.
            const float t = float(p[0] - shadow[0]) / float(255 - shadow[0]);
            bool blend = t >= -0.1f && t <= 1.02f;  // a little darker than the shadow is dark too
            for (int c = 1; c < 3 && blend; ++c)
                blend = std::abs(float(p[c]) - (float(shadow[c]) + t * float(255 - shadow[c]))) <= 8.0f;
            if (!blend) ++coloured;
            else if (t < 0.5f) ++dark;
        }
    EXPECT_EQ(coloured, 0u) << "glyph pixels neither white nor the shadow";
    EXPECT_GT(white, 2000u) << "the letters are white";
    EXPECT_GT(dark, 500u) << "the letters have their shadow";

    ASSERT_TRUE(loaded("tiles.png"));
    const Pixels& tiles = sheet("tiles.png");
    size_t boxColoured = 0, centreNotSolid = 0, rightColumn = 0;
    for (int y = 168; y < 208; ++y) {
        for (int x = 100; x < 140; ++x) {
            const uint8_t* p = tiles.at(x, y);
            if (!isTransparent(p) && (p[0] != 255 || p[1] != 255 || p[2] != 255)) ++boxColoured;
            if (x >= 104 && x < 136 && y >= 172 && y < 204 && p[3] != 255) ++centreNotSolid;
        }
        if (!isTransparent(tiles.at(140, y))) ++rightColumn;
    }
    EXPECT_EQ(boxColoured, 0u);
    EXPECT_EQ(centreNotSolid, 0u);
    EXPECT_EQ(rightColumn, 0u);
}

// A standing door is the turning door's square at the end of its turn: the
// square of the shape at angle 0, turned clockwise on the screen by the angle,
// seen through the static picture's rectangle around the pivot cell. If the two
// differed, the door would jump when a turn ends.
TEST(PictureSheets, StandingDoorsMatchTheTurningSquares) {
    struct Door {
        int shape, angle, x1, y1, x2, y2, offX, offY;
    } doors[] = {
        {0, 0, 32, 0, 64, 64, 0, 1},      {0, 90, 320, 128, 384, 160, 0, 0},
        {0, 180, 96, 96, 128, 160, 0, 0}, {0, 270, 320, 96, 384, 128, 1, 0},
        {1, 0, 128, 0, 160, 96, 0, 1},    {1, 90, 96, 224, 192, 256, 1, 0},
        {1, 180, 128, 0, 160, 96, 0, 1},  {2, 0, 224, 0, 288, 64, 0, 1},
        {2, 90, 128, 96, 192, 160, 0, 0}, {2, 180, 192, 96, 256, 160, 1, 0},
        {2, 270, 256, 96, 320, 160, 1, 1}, {3, 0, 288, 0, 352, 96, 1, 1},
        {3, 90, 96, 160, 192, 224, 1, 1}, {3, 180, 192, 160, 256, 256, 0, 1},
        {3, 270, 0, 192, 96, 256, 1, 0},  {4, 90, 0, 96, 96, 192, 1, 1},
    };
    const int squareX[5] = {0, 96, 192, 288, 0}, squareY[5] = {0, 0, 0, 0, 96};
    ASSERT_TRUE(loaded("doors.png"));
    const Pixels& px = sheet("doors.png");
    ASSERT_EQ(px.w, 384);
    for (const Door& d : doors) {
        SCOPED_TRACE("shape " + std::to_string(d.shape) + " angle " + std::to_string(d.angle));
        int differing = 0;
        for (int y = d.y1; y < d.y2; ++y)
            for (int x = d.x1; x < d.x2; ++x) {
                // the pixel in the turned square (pivot cell at (32, 32))
                const int rx = 32 - d.offX * 32 + (x - d.x1), ry = 32 - d.offY * 32 + (y - d.y1);
                int ux = rx, uy = ry;  // the same pixel before the turn
                switch (d.angle) {
                    case 90: ux = ry; uy = 95 - rx; break;
                    case 180: ux = 95 - rx; uy = 95 - ry; break;
                    case 270: ux = 95 - ry; uy = rx; break;
                }
                const uint8_t* a = px.at(x, y);
                const uint8_t* b = px.at(squareX[d.shape] + ux, squareY[d.shape] + uy);
                if (isTransparent(a) && isTransparent(b)) continue;
                for (int c = 0; c < 4; ++c) differing += (std::abs(int(a[c]) - int(b[c])) > 1);
            }
        EXPECT_EQ(differing, 0);
    }
}

// Pieces that the game repeats side by side (button middles, slider bars, box
// edges and centre) must be the same in every column (or row) along the repeat,
// or the seams would show.
TEST(PictureSheets, RepeatedPiecesTileWithoutSeams) {
    struct Piece {
        const char* name;
        int x1, y1, x2, y2;
        bool alongX;  // repeated left to right (columns equal) or downwards
    } pieces[] = {
        {"text frame middle", 239, 139, 255, 183, true},
        {"selected text frame middle", 299, 139, 315, 183, true},
        {"slider full", 118, 128, 148, 148, true},
        {"slider empty", 114, 148, 144, 168, true},
        {"box top edge", 105, 168, 135, 173, true},
        {"box bottom edge", 105, 203, 135, 208, true},
        {"box left edge", 100, 173, 105, 203, false},
        {"box right edge", 135, 173, 140, 203, false},
        {"box centre", 104, 172, 136, 204, true},
        {"box centre", 104, 172, 136, 204, false},
    };
    ASSERT_TRUE(loaded("tiles.png"));
    const Pixels& px = sheet("tiles.png");
    for (const Piece& p : pieces) {
        int differing = 0;
        for (int y = p.y1; y < p.y2; ++y)
            for (int x = p.x1; x < p.x2; ++x) {
                const uint8_t* a = px.at(x, y);
                const uint8_t* b = p.alongX ? px.at(p.x1, y) : px.at(x, p.y1);
                if (std::memcmp(a, b, 4) != 0) ++differing;
            }
        EXPECT_EQ(differing, 0) << p.name;
    }
}

// The eyes in the pits are drawn with the blit colour (alpha, 0, 0): only
// their red survives, so they need bright red.
TEST(PictureSheets, EyesCarryRed) {
    ASSERT_TRUE(loaded("tiles.png"));
    const Pixels& tiles = sheet("tiles.png");
    int brightRed = 0;
    for (int y = 208; y < 218; ++y)
        for (int x = 279; x < 308; ++x) {
            const uint8_t* p = tiles.at(x, y);
            if (!isTransparent(p) && p[3] > 200 && p[0] >= 220) ++brightRed;
        }
    EXPECT_GE(brightRed, 40);
}

TEST(CursorImage, IsTheEmbeddedArrow) {
    ASSERT_GT(g_cursorImageSize, 8u);
    std::vector<uint8_t> file(g_cursorImage, g_cursorImage + g_cursorImageSize);
    Pixels px;
    ASSERT_TRUE(decodePng(file, px));
    EXPECT_EQ(px.w, 16);
    EXPECT_EQ(px.h, 23);
    EXPECT_EQ(px.at(0, 0)[3], 0);
    // the tip at (1, 1), black outline and white body, transparent around
    EXPECT_EQ(px.at(1, 1)[3], 255);
    int white = 0, black = 0, clear = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            const uint8_t* p = px.at(x, y);
            if (p[3] == 0) ++clear;
            else if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
            else if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(black, 30);
    EXPECT_EQ(white + black + clear, 16 * 23);
    for (int y = 0; y < 23; ++y) EXPECT_EQ(px.at(0, y)[3], 0) << "row " << y;
    for (int x = 0; x < 16; ++x) EXPECT_EQ(px.at(x, 0)[3], 0) << "column " << x;
}
