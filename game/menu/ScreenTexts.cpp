/*
 * Draws the fixed part of the menus in two parts: drawMenuState paints the background, panel and
 * captions of a game state, and Menu::drawScreenTexts adds what belongs to the current GUI screen,
 * handing the level-solved one to SolvedDialog. The font colour is state shared through the host,
 * so the functions that draw text set it before their captions and leave it white for whatever is
 * drawn next.
 */
#include "ScreenTexts.h"

#include "KGraphic.h"
#include "Menu.h"
#include "MenuHost.h"
#include "SolvedDialog.h"

namespace {

void black(MenuHost& g) {
  g.setFontColour(0, 0, 0);
  g.font().underline = false;
}
void white(MenuHost& g) { g.setFontColour(1, 1, 1); }

}  // namespace

void drawBackground(MenuHost& game) {
  if (KGraphic* bg = game.sheet(2)) bg->blitRect(0, 0, 640, 480, 0, 0);
}

void drawLanguageSelect(MenuHost& game, PanelPainter& painter) {
  drawBackground(game);
  painter.box(110, 90, 530, 390, 0.8f);
  black(game);
  game.drawText(238, 130, "LANSEL", 1, 0, 1.0f);
  white(game);
}

void drawLevelSelect(MenuHost& game, PanelPainter& painter) {
  drawBackground(game);
  painter.box(70, 30, 570, 450, 0.8f);
  black(game);
  game.drawText(125, 55, game.kidsSet() ? "LVKID" : "LVPUZ", 1, 5, 1.0f);
  game.drawText(125, 90, "LVSELECT", 1, 5, 1.0f);
  white(game);
}

void drawInfo(MenuHost& game, PanelPainter& painter) {
  drawBackground(game);
  painter.box(5, 5, 635, 475, 0.8f);
  black(game);
  game.drawText(30, 21, "FACT1", 1, 0, 1.0f);
  game.drawText(30, 108, "FACT2", 1, 0, 1.0f);
  game.drawText(30, 180, "FACT3", 1, 0, 1.0f);
  game.drawText(30, 271, "CTRL1", 1, 2, 1.0f);
  game.drawText(390, 271, "CTRL2", 1, 2, 1.0f);
  game.drawText(30, 359, "INFOTXT", 1, 2, 1.0f);
  white(game);
}

void drawCredits(MenuHost& game, PanelPainter& painter) {
  drawBackground(game);
  painter.box(5, 5, 635, 475, 0.8f);
  struct Line { const char* key; int16_t x, y; bool heading; };
  static const Line lines[] = {
      {"CREDITS1", 20, 20, true},   {"CREDITS2", 260, 17, false}, {"CREDITS3", 20, 65, true},
      {"CREDITS4", 171, 62, false}, {"CREDITS_H", 20, 92, true},  {"CREDITS5", 20, 155, true},
      {"CREDITS6", 250, 152, false}, {"CREDITS_Q", 20, 182, true}, {"CREDITS7", 20, 229, true},
      {"CREDITS8", 20, 259, false}, {"CREDITS9", 320, 259, false}, {"CREDITS_B", 20, 344, true},
  };
  for (const Line& l : lines) {
    if (l.heading)
      black(game);
    else
      white(game);
    game.drawText(l.x, l.y, l.key, l.heading ? 1 : 0, 0, 1.0f);
  }
  white(game);
}

void drawOptionsScreen(MenuHost& game, PanelPainter& painter) {
  drawBackground(game);
  painter.box(75, 30, 565, 450, 0.8f);
  black(game);
  game.drawText(120, 50, "OP_1", 1, 5, 1.0f);
  white(game);
  game.drawText(120, 95, "OP_LANG", 0, 5, 1.0f);
  // The label's drawn width places the number, so it follows the label whatever the translation: a
  // width of 100 puts it at x 227.
  const int16_t w = game.drawText(120, 238, "OP_VOLS", 0, 5, 1.0f);
  game.drawString(int16_t(120 + w + 7), 238, intToString(game.editVolume()) + "%", 0, 5, 1.0f);
  if (KGraphic* tiles = game.sheet(0)) tiles->blitAlphaRect(96, 96, 128, 128, 365, 330);  // tile 42
}

bool drawMenuState(int state, MenuHost& game, PanelPainter& painter) {
  switch (state) {
    // These three get just the background here; the picture and panels for the GUI screens of the
    // same names come from Menu::drawScreenTexts.
    case STATE_MAIN_MENU:
    case STATE_MODE_SELECT:
    case STATE_CLEAR_CONFIRM: drawBackground(game); return true;
    case STATE_LANGUAGE: drawLanguageSelect(game, painter); return true;
    case STATE_LEVEL_SELECT: drawLevelSelect(game, painter); return true;
    case STATE_INFO: drawInfo(game, painter); return true;
    case STATE_CREDITS: drawCredits(game, painter); return true;
    case STATE_OPTIONS: drawOptionsScreen(game, painter); return true;
    default: return false;
  }
}

// ------------------------------------------------------------ menu screens

void Menu::drawScreenTexts() {
  // The helpers called below use game without testing it, so they rely on this check.
  if (!game) return;
  switch (screen) {
    case GUI_MAIN_MENU:
      if (KGraphic* tiles = game->sheet(0)) tiles->blitAlphaRect(0, 240, 360, 361, 75, 15);
      break;
    case GUI_MODE_SELECT: {
      // The box follows modePanel, but the three captions have fixed coordinates, so moving the
      // rectangle means moving them as well.
      const Rect16& p = modePanel;
      painter.box(p.x, p.y, int16_t(p.x + p.width), int16_t(p.y + p.height), 0.8f);
      black(*game);
      game->drawText(62, 35, "DIFF", 1, 5, 1.0f);
      game->drawText(62, 123, "KIDSLV", 1, 5, 1.0f);
      game->drawText(62, 230, "PUZZLV", 1, 5, 1.0f);
      white(*game);
      drawModePanel();
      break;
    }
    case GUI_IN_GAME_MENU: painter.drawCentredBox(310, 292, 1, 1, 1, 0.96f); break;
    case GUI_CLEAR_CONFIRM:
      painter.drawCentredBox(430, 200, 1, 1, 1, 0.8f);
      black(*game);
      game->drawText(130, 180, "CLRASK", 1, 5, 1.0f);
      white(*game);
      break;
    case GUI_LEVEL_SOLVED: game->dialog().draw(*game); break;
    default: break;
  }
}

// Arranges the parts around modePanel, whose bottom edge is B: the help box starts 20 pixels under
// it and the progress panel 20 pixels to its right. Both end at P.x + P.width + 195, so widening
// one means widening the other.
void Menu::drawModePanel() {
  const Rect16& P = modePanel;
  const int B = P.y + P.height;
  painter.box(P.x, int16_t(B + 20), int16_t(P.x + P.width + 195), int16_t(B + 110), 0.8f);
  // Help pages count from 1: the first has no box on the left and the last none on the right, so a
  // single page has neither. Both boxes are 34 pixels square and end level with the help box.
  if (helpPage > 1) painter.box(int16_t(P.x - 39), int16_t(B + 76), int16_t(P.x - 5), int16_t(B + 110), 0.8f);
  if (helpPage < helpPageCount)
    painter.box(int16_t(P.x + P.width + 200), int16_t(B + 76), int16_t(P.x + P.width + 234), int16_t(B + 110),
                0.8f);
  if (KGraphic* tiles = game->sheet(0)) tiles->blitRect(153, 157, 203, 207, int16_t(P.x + 7), int16_t(B + 27));
  drawHelpPage(int16_t(P.x + 67), int16_t(B + 29));
  drawProgressPanel(int16_t(P.x + P.width + 20), P.y, int16_t(P.x + P.width + 195), int16_t(B));
}

void Menu::drawHelpPage(int16_t x, int16_t y) {
  black(*game);
  for (int line = 1; line <= 3; ++line)
    game->drawText(x, int16_t(y + 25 * (line - 1)), helpKey(helpPage, line), 1, 5, 1.0f);
  white(*game);
}

// Shows the two solved counts until together they reach 40, then the all-solved texts and picture
// instead. The closing caption is placed from the bottom edge and the rest from the top, so a
// shorter panel brings them closer together.
void Menu::drawProgressPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  painter.box(x1, y1, x2, y2, 0.8f);
  const int k = game->countSolvedKids(), p = game->countSolvedPuzzles();
  const int16_t tx = int16_t(x1 + 15), ty = int16_t(y1 + 12);
  black(*game);
  if (k + p < 40) {
    game->drawText(tx, ty, "SOLVED1", 1, 5, 1.0f);
    game->drawText(tx, int16_t(ty + 40), "SOLVED2", 1, 5, 1.0f);
    white(*game);
    // drawString takes finished text where drawText takes a key. The width it returns sets where
    // the next words start, so a wider number pushes them right.
    const int16_t w = game->drawString(tx, int16_t(ty + 66), intToString(k), 1, 5, 1.0f);
    game->drawText(int16_t(tx + w + 12), int16_t(ty + 66), "SOLV_OF", 1, 5, 1.0f);
    black(*game);
    game->drawText(tx, int16_t(ty + 146), "SOLVED3", 1, 5, 1.0f);
    white(*game);
    const int16_t w2 = game->drawString(tx, int16_t(ty + 172), intToString(p), 1, 5, 1.0f);
    game->drawText(int16_t(tx + w2 + 12), int16_t(ty + 172), "SOLV_OF", 1, 5, 1.0f);
  } else {
    game->drawText(int16_t(tx + 29), ty, "SOLVALL1", 1, 5, 1.0f);
    if (KGraphic* tiles = game->sheet(0)) tiles->blitAlphaRect(342, 140, 417, 215, int16_t(tx + 35), int16_t(ty + 40));
    game->drawText(int16_t(tx - 3), int16_t(ty + 135), "SOLVALL2", 1, 5, 1.0f);
  }
  // The first branch leaves the font white, so black is set again for the caption both branches
  // share.
  black(*game);
  game->drawText(tx, int16_t(y2 - 63), "SOLVEDH", 1, 5, 1.0f);
  white(*game);
}

// ------------------------------------------------------------ solved dialog

void SolvedDialog::draw(MenuHost& game) {
  // SolvedDialog::open sets this key when the last level is solved. The comparison alone picks the
  // taller layout, so the key must be spelled the same in both places.
  if (textKey == "SOLV_ALL") {
    drawAllSolved(game);
    return;
  }
  game.menu().painter.box(140, 140, 500, 340, 0.96f);
  black(game);
  game.drawText(160, 160, textKey, 1, 5, 1.0f);
  white(game);
}

void SolvedDialog::drawAllSolved(MenuHost& game) {
  game.menu().painter.box(140, 75, 500, 405, 0.96f);
  black(game);
  game.drawText(160, 100, textKey, 1, 5, 1.0f);
  white(game);
  if (KGraphic* tiles = game.sheet(0)) tiles->blitAlphaRect(342, 140, 417, 215, 287, 165);
}
