/*
 * Draws text in two steps: the font lays a string out as glyph placements, then each glyph is
 * blitted from the sheet of its style. The text helpers turn a key into a string and end in
 * drawString, which also tints the sheet and calls drawUnderline when the font asks for it. The
 * colour is state of the shared sheet, so it is set before the first blit and put back to white
 * after the last.
 */
#include "FontDraw.h"

#include <vector>

#include "BitmapFont.h"
#include "GameDisplay.h"
#include "KGraphic.h"

namespace {
// Style 1 has its own sheet; any other value falls back to the style 0 sheet.
KGraphic* fontSheet(GameDisplay& display, int style) {
  return display.sheet(style == 1 ? SHEET_FONTS2 : SHEET_FONTS);
}
}  // namespace

int16_t drawString(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, const std::string& text,
                   int style, int16_t lineGap, float alpha) {
  std::vector<GlyphPlacement> glyphs;
  int16_t lastY = y;
  int16_t widest = font.layoutString(x, y, text, style, lineGap, &glyphs, &lastY);
  KGraphic* g = fontSheet(display, style);
  // Without a sheet nothing is drawn, but the width from the layout is still returned.
  if (g) {
    const float* c = font.colour;
    bool tinted = !(c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f);
    if (tinted) g->setBlitColor(c[0], c[1], c[2], 1.0f);
    for (const GlyphPlacement& p : glyphs) {
      const GlyphRect& r = p.source;
      if (alpha == 1.0f)
        g->blitAlphaRect(float(r.x1), float(r.y1), float(r.x2), float(r.y2), p.x, p.y, false, false);
      else
        g->blitAlphaRectTransformed(float(r.x1), float(r.y1), float(r.x2), float(r.y2), p.x, p.y, 0.0f, 1.0f,
                                    alpha, false, false, 0, 0);
    }
    // Must come before the colour is reset, so that the line takes the tint of the text.
    if (font.underline) drawUnderline(font, display, x, lastY, widest, style);
    if (tinted) g->setBlitColor(1, 1, 1, 1);
  }
  return widest;
}

int16_t drawText(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, const std::string& key,
                 int style, int16_t lineGap, float alpha) {
  return drawString(font, display, x, y, font.table.lookup(key), style, lineGap, alpha);
}

int16_t drawSpecialText(BitmapFont& font, GameDisplay& display, const std::string& key, int16_t x, int16_t y,
                        int32_t value, int style, float alpha) {
  return drawString(font, display, x, y, TextTable::lookupSpecial(key, value), style, 5, alpha);
}

void drawUnderline(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, int16_t width, int style) {
  KGraphic* g = fontSheet(display, style);
  if (!g) return;
  float sx = style == 1 ? 102.0f : 109.0f, sy = style == 1 ? 88.0f : 135.0f;
  float h = style == 1 ? 1.0f : 2.0f;
  int offset = style == 1 ? 21 : 24;
  // The strip is cut into 32-pixel pieces and the last one is shortened: x = 10 and width = 70
  // give pieces at 10, 42 and 74 that are 32, 32 and 6 wide. A width of zero or less draws
  // nothing.
  for (int c = x; c < x + width; c += 32) {
    int piece = x + width - c < 32 ? x + width - c : 32;
    g->blitAlphaRect(sx, sy, sx + float(piece), sy + h, int16_t(c), int16_t(y + offset), false, false);
  }
}
