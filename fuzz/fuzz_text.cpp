// The language file and the text table, then every text measured with the
// font in both styles: a text that parsed measures, its height counts its
// lines, and the measured width is the laid-out width less at most the
// spacing of the last two glyphs.
#include <string>

#include "BitmapFont.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536)
    return 0;
  static BitmapFont *font = new BitmapFont;
  font->table.loadFromMemory(data, size);
  size_t lineFeeds = 0;
  for (size_t i = 0; i < size; i++)
    lineFeeds += data[i] == '\n';
  // An entry ends at a line feed.
  FUZZ_CHECK(font->table.size() <= lineFeeds);
  for (const auto &entry : font->table.all()) {
    FUZZ_CHECK(font->table.lookup(entry.first) == entry.second);
    for (int style = 0; style < 2; style++) {
      int16_t w = -1, h = -1, kw = -1, kh = -1;
      font->measureString(entry.second, style, w, h);
      font->measureText(entry.first, style, kw, kh);
      FUZZ_CHECK(w == kw && h == kh);
      FUZZ_CHECK(w >= 0);
      long lines = 1;
      for (unsigned char c : entry.second) {
        int32_t x1, y1, x2, y2;
        lines += font->glyphFor(style, c, x1, y1, x2, y2) == BitmapFont::ADVANCE_LINE_FEED;
      }
      const long height = BitmapFont::lineHeight(style) + (lines - 1) * (BitmapFont::lineHeight(style) + 5);
      FUZZ_CHECK(h == (height > INT16_MAX ? INT16_MAX : height));
      std::vector<GlyphPlacement> placements;
      const int16_t drawn = font->layoutString(0, 0, entry.second, style, 5, &placements);
      if (drawn < INT16_MAX) {
        FUZZ_CHECK(w <= drawn);
        FUZZ_CHECK(drawn - w <= 2 * BitmapFont::glyphSpacing(style));
      }
      for (const GlyphPlacement &p : placements)
        FUZZ_CHECK(p.source.x2 >= p.source.x1 && p.source.y2 >= p.source.y1);
    }
  }
  return 0;
}
