// The panels and fixed texts of the menu screens' states, drawn before the
// menu update draws the screen's own texts and buttons.
#pragma once

class MenuHost;
class PanelPainter;

// "background.png" over the whole screen (blending off).
void drawBackground(MenuHost& game);
void drawLanguageSelect(MenuHost& game, PanelPainter& painter);
void drawLevelSelect(MenuHost& game, PanelPainter& painter);
void drawInfo(MenuHost& game, PanelPainter& painter);
void drawCredits(MenuHost& game, PanelPainter& painter);
void drawOptionsScreen(MenuHost& game, PanelPainter& painter);
// The handler of a menu screen state 2..9: the background and the state's
// texts. False for a state that is not a menu screen.
bool drawMenuState(int state, MenuHost& game, PanelPainter& painter);
