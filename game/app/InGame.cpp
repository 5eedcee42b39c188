// The play screen: the board logic of one frame, then the board drawn in
// layers (floor, exit marker, eyes, mouse, objects and walls, moving block,
// turning door, hint arrows, undo button, menu button, level label).
#include "BoardDraw.h"
#include "FontDraw.h"
#include "Game.h"
#include "KGraphic.h"
#include "WallTiles.h"

// Runs one frame of play: the board logic steps first, so the picture shows the state just
// reached, and then everything is painted from back to front. There is no depth test in the code,
// so the order of the calls alone decides what covers what. Tiles, sprites and buttons share one
// sheet, and a colour set on a sheet stays until it is changed, so each tinted draw puts the plain
// colour back. Cell coordinates become pixels by multiplying by 32.
void Game::inGameFrame() {
  board.logicFrame();
  drawBoard();
}

void Game::drawBoard() {
  const LevelRecord& level = playState.level;
  // Floor layer.
  for (int y = 0; y < BOARD_ROWS; ++y)
    for (int x = 0; x < BOARD_COLUMNS; ++x) {
      // A negative tile means the floor layer has nothing for this cell; a pit is tested
      // separately and goes over whatever was drawn.
      int tile = floorLayerTile(level, x, y);
      if (tile >= 0) display.drawTile(int16_t(tile), int16_t(x * 32), int16_t(y * 32));
      if (level.isPit(x, y)) display.drawTile(int16_t(pitTile(level, x, y)), int16_t(x * 32), int16_t(y * 32));
    }
  // Exit marker, 2 pixels inside the exit cell (the stored exit is 1-based).
  {
    // The exit pictures stand side by side, 27 pixels wide, from x 198: style 2 starts at 252. An
    // exitX of 5 is column 4, so it lands at 5 * 32 - 30 = 130, which is 128 + 2.
    float sx = float(198 + 27 * level.exitStyle);
    display.blitAlpha(SHEET_TILES, sx, 208, sx + 27, 236, int16_t(level.exitX * 32 - 30),
                      int16_t(level.exitY * 32 - 30));
  }
  // Eyes and mouse come before the objects and walls, so those cover them where they overlap.
  drawPitEyes();
  drawMouse();
  // Object and wall layer.
  KGraphic* walls = display.sheet(SHEET_WALLS);
  KGraphic* bigWalls = display.sheet(SHEET_BIGWALLS);
  KGraphic* doors = display.sheet(SHEET_DOORS);
  KGraphic* cheese = display.sheet(SHEET_CHEESE);
  for (int y = 0; y < BOARD_ROWS; ++y)
    for (int x = 0; x < BOARD_COLUMNS; ++x) {
      // Cell arrays are indexed column first, then row.
      int t = level.cellType[x][y];
      int16_t px = int16_t(x * 32), py = int16_t(y * 32);
      if (t >= CELL_OBJECT_FIRST && t <= CELL_OBJECT_LAST) {
        // The pattern tile goes down first because the object tile is blended over it.
        display.drawTile(int16_t(patternTile(x, y)), px, py);
        display.drawTile(int16_t(objectTile(t)), px, py);
      } else if (t == CELL_DOOR_PIVOT) {
        // A resting door's picture can reach beyond its pivot cell, so the sprite's offset, in
        // cells, moves the top left corner back from the pivot.
        DoorTurn::ShapeAngle sa = DoorTurn::shapeOf(level, x, y);
        DoorTurn::Sprite sp = DoorTurn::spriteFor(sa.shape, sa.angle);
        if (doors)
          doors->blitAlphaRect(float(sp.x1), float(sp.y1), float(sp.x2), float(sp.y2),
                               int16_t((x - sp.offsetX) * 32), int16_t((y - sp.offsetY) * 32));
        // The 22 pixel wide pivot piece is centred across the cell: (32 - 22) / 2 = 5.
        display.blitAlpha(SHEET_TILES, 176, 208, 198, 231, int16_t(px + 5), int16_t(py + 1));
      } else if (t == CELL_WALL) {
        if (walls) {
          TileRect r = tileRect(wallTile(level, x, y), SHEET8_PER_ROW);
          walls->blitRect(float(r.x1), float(r.y1), float(r.x2), float(r.y2), px, py);
        }
      } else if (t == CELL_OUTSIDE || t == CELL_BIG_WALL) {
        int tile = bigWallTile(level, x, y);
        BigWallCut cut = bigWallCut(tile);
        TileRect r = tileRect(tile, SHEET8_PER_ROW);
        // A cut big wall leaves a strip of its cell bare, so the pattern tile is laid under it
        // first. The top cut is added to both the source and the target y, which keeps the
        // remaining pixels in place: with a cut of 8, source row 8 lands 8 pixels down the cell.
        if (cut.top || cut.bottom) display.drawTile(int16_t(patternTile(x, y)), px, py);
        if (bigWalls)
          bigWalls->blitRect(float(r.x1), float(r.y1 + cut.top), float(r.x2), float(r.y2 - cut.bottom), px,
                             int16_t(py + cut.top));
      } else if (isCheeseType(t)) {
        Board::CheeseLook look = board.cheeseLook(x, y);
        if (look.drawn && look.tile >= 0 && cheese) {
          TileRect r = tileRect(look.tile, SHEET8_PER_ROW);
          // The tint would carry over to every later cheese tile, so it is undone right after this
          // one.
          if (look.tinted) cheese->setBlitColor(1, 1, 0, 1);
          cheese->blitAlphaRect(float(r.x1), float(r.y1), float(r.x2), float(r.y2), px, py);
          if (look.tinted) cheese->setBlitColor(1, 1, 1, 1);
        }
      }
    }
  // The moving or sinking block.
  const MovingBlock& block = playState.movingBlock;
  // Drawn after the whole cell layer, so a block sliding between cells is not covered by the cells
  // it passes.
  if (block.active()) {
    int dx = 0, dy = 0;
    block.drawOffset(dx, dy);
    drawMovingBlock(block.left, block.top, block.right, block.bottom, dx, dy, block.alpha, true);
  }
  // The turning door.
  const DoorTurn& door = playState.doorTurn;
  if (door.turning()) {
    int sx = 0, sy = 0;
    // The turning picture is 96 pixels square, three cells by three with the pivot in the middle,
    // so it starts one cell up and left: pivot (5, 4) gives (128, 96).
    DoorTurn::turningSquare(door.shape, sx, sy);
    if (doors)
      doors->blitAlphaRectTransformed(float(sx), float(sy), float(sx + 96), float(sy + 96),
                                      int16_t((door.pivotX - 1) * 32), int16_t((door.pivotY - 1) * 32),
                                      -door.angle, 1.0f, 1.0f, false, false, 0, 0);
    // The pivot piece is drawn again because the turning door has just covered its place.
    display.blitAlpha(SHEET_TILES, 176, 208, 198, 231, int16_t(door.pivotX * 32 + 5),
                      int16_t(door.pivotY * 32 + 1));
  }
  // Hint arrows, after their delay.
  if (options.showArrows && hintArrows.advanceDelay()) {
    // The delay advances only while arrows are switched on, since the option is tested first. Both
    // the count and MAX bound the loop, and an arrow shows only when its alpha is exactly 1.
    for (int i = 0; i < hintArrows.count && i < HintArrows::MAX; ++i) {
      if (hintArrows.direction[i] == ArrowDir::None || hintArrows.alpha[i] != 1.0f) continue;
      HintArrows::Rect r = HintArrows::picture(hintArrows.direction[i]);
      display.blitAlpha(SHEET_TILES, float(r.x1), float(r.y1), float(r.x2), float(r.y2), hintArrows.x[i],
                        hintArrows.y[i]);
    }
  }
  // Undo button with its tooltip.
  if (undo.hover)
    drawText(text, display, int16_t(undo.buttonX + 45), int16_t(undo.buttonY + 8), "TOOL_UNDO", 0, 5, 1.0f);
  {
    // The button itself is drawn whether or not the pointer is over it; only the tooltip depends
    // on hover.
    UndoRing::Rect r = undo.buttonPicture();
    display.blitAlpha(SHEET_TILES, float(r.x1), float(r.y1), float(r.x2), float(r.y2), undo.buttonX,
                      undo.buttonY);
  }
  menu.drawInGameButton();
  drawString(text, display, 5, 5, levelLabel(kidsSet, levelSet.current), 0, 5, 1.0f);
}

// Draws the block's inclusive cell rectangle piece by piece, shifted by dx and dy pixels. The tile
// of each piece is worked out from its place in the rectangle, while the floor underneath stays
// unshifted.
void Game::drawMovingBlock(int left, int top, int right, int bottom, int dx, int dy, float alpha,
                           bool drawFloor) {
  const LevelRecord& level = playState.level;
  KGraphic* cheese = display.sheet(SHEET_CHEESE);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      // Cells off the board are skipped before floorStyle is indexed with them.
      if (!onBoard(x, y)) continue;
      // A sinking block fades into the floor: at alpha 0.25 the floor is laid over the cell at
      // 0.75, then the piece at 0.25.
      if (drawFloor && alpha < 1.0f)
        display.drawTile(int16_t(floorTile(level.floorStyle[x][y])), int16_t(x * 32), int16_t(y * 32),
                         1.0f - alpha);
      int tile = MovingBlock::pieceTile(level, left, top, right, bottom, x, y);
      if (tile < 0 || !cheese) continue;
      TileRect r = tileRect(tile, SHEET8_PER_ROW);
      int16_t px = int16_t(x * 32 + dx), py = int16_t(y * 32 + dy);
      if (alpha == 1.0f)
        cheese->blitAlphaRect(float(r.x1), float(r.y1), float(r.x2), float(r.y2), px, py);
      else
        cheese->blitAlphaRectTransformed(float(r.x1), float(r.y1), float(r.x2), float(r.y2), px, py, 0, 1.0f,
                                         alpha, false, false, 0, 0);
    }
}

// Frames an inclusive cell rectangle with 2 pixel strips lying just outside it. A negative left or
// top draws nothing.
void Game::drawSelectionFrame(int left, int right, int top, int bottom) {
  KGraphic* g = display.sheet(SHEET_TILES);
  if (!g || left < 0 || top < 0) return;
  for (int x = left; x <= right; ++x) {
    // With top 3 the upper strip covers y 94 and 95; with bottom 4 the lower one starts at y 160.
    g->blitRect(128, 96, 160, 98, int16_t(x * 32), int16_t(top * 32 - 2));
    g->blitRect(128, 96, 160, 98, int16_t(x * 32), int16_t((bottom + 1) * 32));
  }
  for (int y = top; y <= bottom; ++y) {
    g->blitRect(128, 96, 130, 128, int16_t(left * 32 - 2), int16_t(y * 32));
    g->blitRect(128, 96, 130, 128, int16_t((right + 1) * 32), int16_t(y * 32));
  }
  // The strips stop at the cell edges, so four 2 by 2 squares fill the corners.
  g->blitRect(128, 96, 130, 98, int16_t(left * 32 - 2), int16_t(top * 32 - 2));
  g->blitRect(128, 96, 130, 98, int16_t((right + 1) * 32), int16_t(top * 32 - 2));
  g->blitRect(128, 96, 130, 98, int16_t(left * 32 - 2), int16_t((bottom + 1) * 32));
  g->blitRect(128, 96, 130, 98, int16_t((right + 1) * 32), int16_t((bottom + 1) * 32));
}

void Game::drawPitEyes() {
  const PitEyes& eyes = playState.eyes;
  KGraphic* g = display.sheet(SHEET_TILES);
  if (!eyes.visible || !g) return;
  // The eyes fade through the blit colour's first component, not through its last, which stays 1.
  g->setBlitColor(eyes.alpha, 0, 0, 1);
  if (eyes.blink >= 1.0f) {
    g->blitAlphaRect(279, 208, 308, 218, eyes.x, eyes.y);
  } else {
    float y1 = float(eyes.y) + 3 - 3 * eyes.blink;
    display.blitStretched(279, 208, 308, 218, float(eyes.x), y1, float(eyes.x + 29), y1 + 10 * eyes.blink, 1.0f,
                          0, 0, 0);
  }
  // The mouse is drawn next from this same sheet and would otherwise take on the eyes' colour.
  g->setBlitColor(1, 1, 1, 1);
}

void Game::drawMouse() {
  KGraphic* g = display.sheet(SHEET_TILES);
  if (!g) return;
  PlayerMouse::DrawData d = mouse.drawData();
  // During the exit spin a single turned and zoomed picture replaces both tail and body.
  if (d.exitSpin) {
    const PlayerMouse::Picture& p = d.exitPicture;
    g->blitAlphaRectTransformed(float(p.x1), float(p.y1), float(p.x2), float(p.y2), int16_t(p.dx1),
                                int16_t(p.dy1), d.angle, d.zoom, 1.0f, false, false, 0, 0);
    return;
  }
  // The tail goes first so that the body covers the place where they join.
  const PlayerMouse::Picture& t = d.tail;
  if (!t.stretched)
    g->blitAlphaRect(float(t.x1), float(t.y1), float(t.x2), float(t.y2), int16_t(t.dx1), int16_t(t.dy1));
  else
    display.blitStretched(t.srcX1, t.srcY1, t.srcX2, t.srcY2, t.dx1, t.dy1, t.dx2, t.dy2, 1.0f, 0, 0, 0);
  // Body frames count from the sheet's lower part, 13 to a row: frame 14 is read from x 32, y 32 +
  // 208 = 240.
  display.drawLowerTile(int16_t(d.bodyFrame), int16_t(d.body.dx1), int16_t(d.body.dy1), 1.0f, d.angle, d.zoom);
}
