// The drawing half of the bitmap font: texts drawn from "fonts.png" (style 0)
// and "fonts2.png" (style 1) in the font's colour, underlined when its flag
// is set. The layout (pen walk, widths) is the font's own.
#pragma once

#include <cstdint>
#include <string>

class BitmapFont;
class GameDisplay;

// Draws a text at (x, y); answers the width of its widest line as drawn.
int16_t drawString(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, const std::string& text,
                   int style, int16_t lineGap, float alpha);
// The text of a key ("StringNotFound" when the table lacks it).
int16_t drawText(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, const std::string& key,
                 int style, int16_t lineGap, float alpha);
// The special text of a key (for "LEVEL" the value's digits), line gap 5.
int16_t drawSpecialText(BitmapFont& font, GameDisplay& display, const std::string& key, int16_t x, int16_t y,
                        int32_t value, int style, float alpha);
// The underline strip of a style below a line at y, in pieces of 32 pixels.
void drawUnderline(BitmapFont& font, GameDisplay& display, int16_t x, int16_t y, int16_t width, int style);
