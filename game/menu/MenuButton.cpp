/*
 * Draws one menu control from pieces of sheet 0 and does the geometry behind it: caption
 * placement, hit testing and the slider's value. The kind flags choose the drawing path, and each
 * path gives up quietly when the sheet is null. Positions are kept as floats and truncated to
 * whole pixels only when drawn. The font and the sheet are shared with other drawing, so colours
 * and underline changed for one control are put back afterwards.
 */
#include "MenuButton.h"

#include "KGraphic.h"
#include "Menu.h"
#include "MenuHost.h"
#include "MenuTypes.h"

namespace {

void blit(KGraphic* g, int sx1, int sy1, int sx2, int sy2, int dx, int dy) {
  g->blitAlphaRect(float(sx1), float(sy1), float(sx2), float(sy2), int16_t(dx), int16_t(dy));
}

// Draws pieces of a repeating source strip from column `from`, one after
// another; the piece that would pass `to` is cut to end there and is the
// last. The first piece is always attempted; a cut piece of no width draws
// nothing.
void blitRun(KGraphic* g, int sx, int sy1, int sy2, int pieceWidth, int from, int to, int dy) {
  for (int c = from;; c += pieceWidth) {
    int w = pieceWidth;
    bool last = false;
    // From 20 to 76 in pieces of 16, whole pieces land at 20, 36 and 52, and the one at 68 is cut
    // to 8. A run that fits exactly ends with a piece of width 0.
    if (c + w > to) {
      w = to - c;
      last = true;
    }
    if (w > 0) blit(g, sx, sy1, sx + w, sy2, c, dy);
    if (last) break;
  }
}

}  // namespace

MenuButton::MenuButton() {
  // The array has no initializer of its own, so unused slots must be filled here with the code
  // that never fires.
  for (int32_t& h : hotkeys) h = KEYCODE_NONE;
}

bool MenuButton::highlighted(const MenuHost& game) const {
  // Selection by keyboard alone does not light icons or the play picture, whereas text frames and
  // links look at selected only.
  return selected && game.pointerStyle() == 0;
}

SheetRect iconCaptionPicture(int32_t id, int language) {
  const bool german = language == LANGUAGE_GERMAN;
  switch (id) {
    case BUTTON_OPTIONS: return german ? SheetRect{418, 34, 512, 60} : SheetRect{418, 0, 510, 33};
    case BUTTON_INFO: return german ? SheetRect{418, 141, 504, 205} : SheetRect{418, 61, 497, 140};
    case BUTTON_FULLSCREEN: return german ? SheetRect{0, 129, 71, 189} : SheetRect{433, 418, 511, 478};
    case BUTTON_QUIT: return german ? SheetRect{433, 392, 510, 417} : SheetRect{433, 360, 510, 391};
    // An id without a picture of its own gets the English quit picture in either language.
    default: return SheetRect{433, 360, 510, 391};
  }
}

void MenuButton::draw(MenuHost& game) {
  KGraphic* tiles = game.sheet(0);
  if (!tiles) return;
  // The order of these tests matters: a slider ignores the other kind flags, and isPlayImage and
  // isIcon count only on a frameless button.
  if (isSlider) {
    drawSlider(game);
  } else if (!frameless) {
    drawTextFrame(game);
    drawCaption(game);
  } else if (isPlayImage) {
    drawPlayImage(game);
  } else if (isIcon) {
    drawIcon(game);
  } else {
    if (selected) tiles->fillRect(x, y, x + width, y + height, 0.3f, 0.6f, 0.9f, 1.0f);
    drawCaption(game);
  }
  // Drawn last so that the mark lies on top of the frame and caption.
  if (solvedMark) blit(tiles, 51, 65, 86, 94, trunc16(x) + 23, trunc16(y) + 17);
}

void MenuButton::drawTextFrame(MenuHost& game) {
  KGraphic* tiles = game.sheet(0);
  if (!tiles) return;
  const int L = selected ? 281 : 221;
  const int left = trunc16(x), top = trunc16(y);
  // At x 0 and width 100 the right cap starts at 76 and the middle fills 20..76. The height field
  // is not used: the artwork is 44 rows high.
  const int rightCap = left + trunc16(width) - 24;
  blit(tiles, L, 139, L + 20, 183, left, top);
  blit(tiles, L + 39, 139, L + 59, 183, rightCap, top);
  blitRun(tiles, L + 18, 139, 183, 16, left + 20, rightCap, top);
}

void MenuButton::drawIcon(MenuHost& game) {
  KGraphic* tiles = game.sheet(0);
  if (!tiles) return;
  const int F = highlighted(game) ? 299 : 165;
  const int left = trunc16(x), top = trunc16(y);
  blit(tiles, F, 361, F + 133, 495, left, top);
  // The picture is centred in a 117 pixel square, then moved 3 to the right: the 92x33 English
  // options picture lands 15 across and 42 down.
  const SheetRect pic = iconCaptionPicture(id, game.storedLanguage());
  blit(tiles, pic.x1, pic.y1, pic.x2, pic.y2, left + (117 - pic.width()) / 2 + 3,
       top + (117 - pic.height()) / 2);
}

void MenuButton::drawPlayImage(MenuHost& game) {
  KGraphic* tiles = game.sheet(0);
  if (!tiles) return;
  const int L = game.storedLanguage() == LANGUAGE_GERMAN ? 60 : 0;
  const bool lit = highlighted(game);
  if (lit) tiles->setBlitColor(1, 1, 0, 1);
  blit(tiles, 1, 361 + L, 163, 420 + L, trunc16(x), trunc16(y));
  // The tint stays on the sheet, so without this reset later blits would come out yellow as well.
  if (lit) tiles->setBlitColor(1, 1, 1, 1);
}

void MenuButton::drawSlider(MenuHost& game) {
  KGraphic* tiles = game.sheet(0);
  if (!tiles) return;
  const int top = trunc16(y);
  // Exact comparison works for mouse input because sliderValueAt clamps to exactly 0 and 100. Each
  // end piece has a second picture for its extreme value.
  const int a = sliderValue == 0.0f ? 35 : 0;
  const int b = sliderValue == 100.0f ? 4 : 0;
  blit(tiles, 114 + a, 128, 118 + a, 148, trunc16(x), top);
  blit(tiles, 145 + b, 148, 149 + b, 168, trunc16(x + width - 4), top);
  const int fillStart = trunc16(x + 4);
  // The 4 pixel ends are left out of the scale: at x 0, width 108 and value 50 the fill covers
  // 4..54 and the empty part 54..104.
  const int fillEnd = trunc16(x + 4 + (width - 8) * sliderValue / 100);
  const int barEnd = trunc16(x + width - 4);
  blitRun(tiles, 118, 128, 148, 30, fillStart, fillEnd, top);
  blitRun(tiles, 114, 148, 168, 30, fillEnd, barEnd, top);
  if (sliderValue > 0.0f && sliderValue < 100.0f) blit(tiles, 200, 0, 202, 20, fillEnd - 1, top);
}

void MenuButton::drawCaption(MenuHost& game) {
  BitmapFont& font = game.font();
  game.setFontColour(captionColour[0], captionColour[1], captionColour[2]);
  font.underline = underline;
  const int16_t cx = trunc16(x + captionX), cy = trunc16(y + captionY);
  if (specialCaption)
    game.drawSpecialText(captionKey, cx, cy, value, fontStyle, 1.0f);
  else
    game.drawText(cx, cy, captionKey, fontStyle, 5, 1.0f);
  // Back to white without underline, or the next text drawn with the shared font would inherit
  // this caption's look.
  game.setFontColour(1, 1, 1);
  font.underline = false;
}

void MenuButton::fitToCaption(MenuHost& game, int16_t extraX, int16_t extraY) {
  int16_t tw = 0, th = 0;
  game.font().measureText(captionKey, fontStyle, tw, th);
  width = float(tw + extraX);
  height = float(th + extraY);
  captionY = (height - float(BitmapFont::lineHeight(fontStyle == 1 ? 1 : 0))) * 0.5f;
  // A 60 pixel text with 20 extra gives width 80 and captionX 8. Without centring, captionX keeps
  // its old value.
  if (centreCaption) captionX = (width - float(tw)) * 0.5f - 2;
  // The extras are stored with the autoSized flag so that the same fit can be repeated when the
  // text changes.
  padX = extraX;
  padY = extraY;
  autoSized = true;
}

std::string MenuButton::captionText(MenuHost& game) const {
  return specialCaption ? TextTable::lookupSpecial(captionKey, value) : game.font().table.lookup(captionKey);
}

void MenuButton::centreCaptionText(MenuHost& game) {
  int16_t tw = 0, th = 0;
  // Measures the text actually shown, since a special caption differs from its key's plain text;
  // the button's width stays as it is.
  game.font().measureString(captionText(game), fontStyle, tw, th);
  captionX = (width - float(tw)) * 0.5f - 2;
}

bool MenuButton::hitTest(float mx, float my) const {
  const float m = isSlider ? 20.0f : 0.0f;
  // Both edges count as inside, so buttons that touch share their common edge.
  return x - m <= mx && mx <= x + width + m && y <= my && my <= y + height;
}

bool MenuButton::addHotkey(int32_t code) {
  if (hotkeyCount >= MAX_HOTKEYS) return false;
  hotkeys[hotkeyCount++] = code;
  return true;
}

float MenuButton::sliderValueAt(float mouseX) const {
  // A slider of no width has no column to read: the click sets the end it is on.
  float v = width > 0 ? (mouseX - x) * 100 / width : (mouseX < x ? 0.0f : 100.0f);
  // Written as a negation so that NaN also becomes 0.
  if (!(v >= 0)) v = 0;
  if (v > 100) v = 100;
  return v;
}

void MenuButton::setSliderFromMouse(float mouseX, Menu& menu) {
  sliderValue = sliderValueAt(mouseX);
  // The copy lets the new value be read from the menu without finding the slider.
  menu.sliderValue = sliderValue;
}
