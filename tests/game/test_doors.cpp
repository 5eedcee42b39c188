// Revolving doors: the turn table, the sweep check, shapes and pictures,
// the animation and the board rewrite.
#include "BoardFixture.h"

using DoorTest = BoardTest;

namespace {

// The arm test map: pivot at (5, 5) with the arms given; mouse placed by the case.
LevelRecord doorBoard(uint8_t arms, int mouseX, int mouseY) {
  // The map is 15 strings of 20 characters, so it is indexed row first, unlike the cell arrays of
  // the record.
  std::vector<std::string> rows(15, std::string(20, '.'));
  for (int x = 0; x < 20; ++x) { rows[0][size_t(x)] = '#'; rows[14][size_t(x)] = '#'; }
  for (int y = 0; y < 15; ++y) { rows[size_t(y)][0] = '#'; rows[size_t(y)][19] = '#'; }
  rows[5][5] = 'P';
  if (arms & ARM_UP) rows[4][5] = '^';
  if (arms & ARM_DOWN) rows[6][5] = 'v';
  if (arms & ARM_LEFT) rows[5][4] = '<';
  if (arms & ARM_RIGHT) rows[5][6] = '>';
  // The mouse is written last and replaces whatever the cell held, so a case must not place it on
  // the pivot or on an arm it wants to keep.
  rows[size_t(mouseY)][size_t(mouseX)] = 'M';
  return levelFromMap(rows);
}

}  // namespace

TEST_F(DoorTest, TurnTableRows) {
  // Mouse cell, motion, arms of the door at (5, 5); expected answer, pivot
  // turn sense (seen through the arms written back).
  struct Case { const char* what; int mx, my; Direction dir; uint8_t arms; int answer; uint8_t after; };
  // In the second case the mouse goes from (4, 6) up into the left arm at (4, 5). The left arm
  // turns to the top and the down arm takes its place at (4, 5), so the mouse cannot stop there
  // and goes on to (4, 4). The arm swinging in passes over the corner (4, 6) where the mouse
  // started, and that does not block the turn.
  const Case cases[] = {
      {"up into left arm: clockwise", 4, 6, Direction::Up, ARM_LEFT, 1, ARM_UP},
      {"up into left arm, down arm swings in: double", 4, 6, Direction::Up, ARM_LEFT | ARM_DOWN, 2, ARM_UP | ARM_LEFT},
      {"up into right arm: counter-clockwise", 6, 6, Direction::Up, ARM_RIGHT, 1, ARM_UP},
      {"down into left arm: counter-clockwise", 4, 4, Direction::Down, ARM_LEFT, 1, ARM_DOWN},
      {"down into right arm: clockwise, up arm: double", 6, 4, Direction::Down, ARM_RIGHT | ARM_UP, 2,
       ARM_DOWN | ARM_RIGHT},
      {"left into up arm: counter-clockwise", 6, 4, Direction::Left, ARM_UP, 1, ARM_LEFT},
      {"left into down arm: clockwise", 6, 6, Direction::Left, ARM_DOWN, 1, ARM_LEFT},
      {"right into up arm: clockwise", 4, 4, Direction::Right, ARM_UP, 1, ARM_RIGHT},
      {"right into down arm: counter-clockwise, left arm: double", 4, 6, Direction::Right, ARM_DOWN | ARM_LEFT, 2,
       ARM_RIGHT | ARM_DOWN},
      {"walking along an arm is blocked", 5, 3, Direction::Down, ARM_UP, 0, ARM_UP},
      {"up into a down arm from below is along it", 5, 7, Direction::Up, ARM_UP | ARM_DOWN, 0, ARM_UP | ARM_DOWN},
      {"right into the lower arm of an up-down door", 4, 6, Direction::Right, ARM_UP | ARM_DOWN, 1,
       ARM_LEFT | ARM_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play(doorBoard(c.arms, c.mx, c.my));
    int tx = c.mx + dirDx(c.dir), ty = c.my + dirDy(c.dir);
    // This call must leave the door in place, because the move after it starts from the same
    // position and has to agree with the answer.
    EXPECT_EQ(board.mouse.turnDoor(board, tx, ty, c.dir, true), c.answer);
    ASSERT_EQ(board.move(c.dir), c.answer > 0);
    // The arms are off the board while the door turns, so they can be read back only once the
    // animation has ended.
    board.runUntilIdle();
    EXPECT_EQ(DoorTurn::armsAt(level(), 5, 5), c.after);
    EXPECT_EQ(type(5, 5), CELL_DOOR_PIVOT);
    if (c.answer > 0) {
      EXPECT_EQ(board.mouse.x, c.mx + c.answer * dirDx(c.dir));
      EXPECT_EQ(board.mouse.y, c.my + c.answer * dirDy(c.dir));
    }
  }
}

TEST_F(DoorTest, SweepIsBlockedByWallsBlocksAndDoorsButNotPits) {
  // Right into the up arm of a door at (5, 5): the up arm sweeps its corner
  // (6, 4) and lands on (6, 5).
  struct Case { const char* what; int x, y; char cell; bool turns; };
  const Case cases[] = {
      {"free", 6, 4, '.', true},
      {"wall in the corner", 6, 4, '#', false},
      {"block in the corner", 6, 4, 'a', false},
      {"another door's arm in the corner", 6, 4, '^', false},
      {"exit in the corner", 6, 4, 'E', false},
      {"pit in the corner", 6, 4, 'o', true},
      {"wall on the new place", 6, 5, '#', false},
      {"pit on the new place", 6, 5, 'o', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelRecord r = doorBoard(ARM_UP, 4, 4);
    // A one-cell map translates the character into its type and pit flag. Both are copied because
    // a pit is kept apart from the cell type.
    LevelRecord cell = levelFromMap({std::string(1, c.cell)});
    r.cellType[c.x][c.y] = cell.cellType[0][0];
    r.pit[c.x][c.y] = cell.pit[0][0];
    EXPECT_EQ(DoorTurn::canTurn(r, 5, 5, true), c.turns);
    play(r);
    EXPECT_EQ(board.move(Direction::Right), c.turns);
  }
  // The first destination over a pit refuses the turn, the second one too.
  LevelRecord r = doorBoard(ARM_UP | ARM_LEFT, 3, 4);
  // The builder put the start at (3, 4); the next lines move it to (4, 4), next to the up arm,
  // before the level is loaded.
  r.cellType[3][4] = CELL_FLOOR;
  r.startX = 4;
  r.startY = 4;
  r.cellType[4][4] = CELL_FLOOR;
  play(r);
  EXPECT_EQ(board.mouse.turnDoor(board, 5, 4, Direction::Right, true), 2);
  // The left arm swings into (5, 4), so the mouse would have to land on (6, 4). A pit there does
  // not stop the arms, as shown above, but it does stop the mouse.
  r.pit[6][4] = 1;
  play(r);
  EXPECT_EQ(board.mouse.turnDoor(board, 5, 4, Direction::Right, true), 0);
}

TEST_F(DoorTest, ArmsThatMoveOutOfTheWayDoNotBlock) {
  // Up arm pushed right (clockwise) onto the right arm's place: allowed when
  // the right arm's own sweep is free.
  LevelRecord r = doorBoard(ARM_UP | ARM_RIGHT, 4, 4);
  // The up arm lands on (6, 5), which the right arm leaves for (5, 6) by way of (6, 6). The place
  // counts as free because both move together.
  EXPECT_TRUE(DoorTurn::canTurn(r, 5, 5, true));
  r.cellType[6][6] = CELL_WALL;  // the right arm's corner
  EXPECT_FALSE(DoorTurn::canTurn(r, 5, 5, true));
  // Four arms in open space: every push turns it with a double step.
  for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
    LevelRecord four = doorBoard(ARM_UP | ARM_DOWN | ARM_LEFT | ARM_RIGHT, 4, 4);
    // The starts are chosen so that each direction meets an arm from its clockwise side: up from
    // (4, 6) enters the left arm, down from (6, 4) the right one, left from (6, 6) the lower one
    // and right from (4, 4) the upper one.
    int mx = d == Direction::Up ? 4 : d == Direction::Down ? 6 : d == Direction::Left ? 6 : 4;
    int my = d == Direction::Up ? 6 : d == Direction::Down ? 4 : d == Direction::Left ? 6 : 4;
    four.startX = int16_t(mx);
    four.startY = int16_t(my);
    four.cellType[4][4] = CELL_FLOOR;
    play(four);
    int tx = mx + dirDx(d), ty = my + dirDy(d);
    EXPECT_EQ(board.mouse.turnDoor(board, tx, ty, d, true), 2) << int(d);
  }
}

TEST(DoorShapes, EveryArmSetHasOneShapeAndAngle) {
  struct Case { uint8_t arms; DoorShape shape; int angle; };
  // Each shape has a base form at angle 0, and 90 degrees more moves every arm one place
  // clockwise. Three starts as up, down and left; at 90 these become right, left and up. Opposite
  // needs just 0 and 90, since a half turn gives the same arms.
  const Case cases[] = {
      {0, DoorShape::Four, 0},
      {ARM_UP, DoorShape::One, 0}, {ARM_RIGHT, DoorShape::One, 90},
      {ARM_DOWN, DoorShape::One, 180}, {ARM_LEFT, DoorShape::One, 270},
      {ARM_UP | ARM_DOWN, DoorShape::Opposite, 0}, {ARM_LEFT | ARM_RIGHT, DoorShape::Opposite, 90},
      {ARM_UP | ARM_RIGHT, DoorShape::Corner, 0}, {ARM_RIGHT | ARM_DOWN, DoorShape::Corner, 90},
      {ARM_DOWN | ARM_LEFT, DoorShape::Corner, 180}, {ARM_LEFT | ARM_UP, DoorShape::Corner, 270},
      {ARM_UP | ARM_DOWN | ARM_LEFT, DoorShape::Three, 0}, {ARM_UP | ARM_LEFT | ARM_RIGHT, DoorShape::Three, 90},
      {ARM_UP | ARM_DOWN | ARM_RIGHT, DoorShape::Three, 180},
      {ARM_DOWN | ARM_LEFT | ARM_RIGHT, DoorShape::Three, 270},
      {ARM_UP | ARM_DOWN | ARM_LEFT | ARM_RIGHT, DoorShape::Four, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.arms));
    LevelRecord r = doorBoard(c.arms, 10, 10);
    DoorTurn::ShapeAngle sa = DoorTurn::shapeOf(r, 5, 5);
    EXPECT_EQ(sa.shape, c.shape);
    EXPECT_FLOAT_EQ(sa.angle, float(c.angle));
    // A pivot without arms shares shape and angle with the full door, so armsOf() cannot give 0
    // back and the round trip is left out for it.
    if (c.arms != 0) {
      EXPECT_EQ(DoorTurn::armsOf(sa.shape, c.angle), c.arms);
    }
  }
  // Arms belong to the pivot only in their own places: a right arm left of
  // the pivot is no arm of it.
  LevelRecord r = doorBoard(0, 10, 10);
  r.cellType[4][5] = CELL_DOOR_ARM_RIGHT;
  EXPECT_EQ(DoorTurn::armsAt(r, 5, 5), 0);
}

TEST(DoorShapes, StaticPictures) {
  struct Case { DoorShape s; float a; DoorTurn::Sprite sprite; };
  // A sprite is the source rectangle followed by how many cells it starts left of and above the
  // pivot. Shape One at angle 0 is 32 wide and 64 high with offsets 0 and 1: it covers the pivot
  // and the cell above it.
  const Case cases[] = {
      {DoorShape::One, 0, {32, 0, 64, 64, 0, 1}},       {DoorShape::One, 90, {320, 128, 384, 160, 0, 0}},
      {DoorShape::One, 180, {96, 96, 128, 160, 0, 0}},  {DoorShape::One, 270, {320, 96, 384, 128, 1, 0}},
      {DoorShape::Opposite, 90, {96, 224, 192, 256, 1, 0}}, {DoorShape::Opposite, 0, {128, 0, 160, 96, 0, 1}},
      {DoorShape::Opposite, 180, {128, 0, 160, 96, 0, 1}},
      {DoorShape::Corner, 0, {224, 0, 288, 64, 0, 1}},  {DoorShape::Corner, 90, {128, 96, 192, 160, 0, 0}},
      {DoorShape::Corner, 180, {192, 96, 256, 160, 1, 0}}, {DoorShape::Corner, 270, {256, 96, 320, 160, 1, 1}},
      {DoorShape::Three, 0, {288, 0, 352, 96, 1, 1}},   {DoorShape::Three, 90, {96, 160, 192, 224, 1, 1}},
      {DoorShape::Three, 180, {192, 160, 256, 256, 0, 1}}, {DoorShape::Three, 270, {0, 192, 96, 256, 1, 0}},
      {DoorShape::Four, 90, {0, 96, 96, 192, 1, 1}},
  };
  for (const Case& c : cases) {
    DoorTurn::Sprite s = DoorTurn::spriteFor(c.s, c.a);
    SCOPED_TRACE(std::to_string(int(c.s)) + "/" + std::to_string(int(c.a)));
    EXPECT_EQ(s.x1, c.sprite.x1);
    EXPECT_EQ(s.y1, c.sprite.y1);
    EXPECT_EQ(s.x2, c.sprite.x2);
    EXPECT_EQ(s.y2, c.sprite.y2);
    EXPECT_EQ(s.offsetX, c.sprite.offsetX);
    EXPECT_EQ(s.offsetY, c.sprite.offsetY);
  }
  int sx, sy;
  // The turning picture is found by shape alone, without an angle; both squares checked here start
  // at the corner of a still picture from the table.
  DoorTurn::turningSquare(DoorShape::Three, sx, sy);
  EXPECT_EQ(sx, 288);
  EXPECT_EQ(sy, 0);
  DoorTurn::turningSquare(DoorShape::Four, sx, sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 96);
}

TEST_F(DoorTest, TurnLiftsTheDoorForSeventeenStepsAndSavesUndo) {
  play(doorBoard(ARM_UP, 4, 4));
  ASSERT_TRUE(board.move(Direction::Right));
  EXPECT_EQ(sounds.plays[SOUND_DOOR], 1);
  EXPECT_EQ(board.undo.count, 1);
  // The snapshot must be taken before the door is lifted off the board, or undo would bring back a
  // level without it.
  EXPECT_EQ(board.undo.snapshots[board.undo.index].typeAt(5, 4), CELL_DOOR_ARM_UP);
  const DoorTurn& door = board.playState.doorTurn;
  EXPECT_EQ(door.pivotX, 5);
  EXPECT_EQ(type(5, 5), CELL_FLOOR);
  EXPECT_EQ(type(5, 4), CELL_FLOOR);
  int steps = 0;
  float lastAngle = door.angle;
  // The bound of 100 ends the loop with a failed count if the door never stops turning.
  while (door.turning() && steps < 100) {
    board.logicStep();
    ++steps;
    // The angle is compared just while the door turns. It reaches 90 on step 16, and step 17 ends
    // the turn and writes the arms back.
    if (door.turning()) {
      EXPECT_GT(door.angle, lastAngle);
      lastAngle = door.angle;
    }
  }
  EXPECT_EQ(steps, 17);
  EXPECT_FLOAT_EQ(lastAngle, 90.0f);
  EXPECT_EQ(type(6, 5), CELL_DOOR_ARM_RIGHT);
  EXPECT_EQ(board.mouse.x, 5);
}

TEST_F(DoorTest, FourTurnsInOneSenseGiveTheDoorBack) {
  // The mouse circles a one-armed door anticlockwise round its pivot,
  // turning it clockwise each time.
  LevelRecord r = doorBoard(ARM_UP, 4, 4);
  play(r);
  const LevelRecord start = level();
  const Direction moves[4] = {Direction::Right, Direction::Down, Direction::Left, Direction::Up};
  const int pre[4][2] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
  for (int i = 0; i < 4; ++i) {
    // Each move ends one cell short of the next start: the first stops at (5, 4), the second
    // begins at (6, 4). The captured state is put back with a new mouse position to bridge that
    // gap without touching the door.
    RulesState s = board.capture();
    s.mouseX = int16_t(pre[i][0]);
    s.mouseY = int16_t(pre[i][1]);
    board.restore(s);
    ASSERT_TRUE(board.move(moves[i])) << i;
    board.runUntilIdle();
  }
  // The mouse ends at (4, 5) and not where it began, so equal records also show that its live
  // position is not part of the level.
  EXPECT_EQ(level(), start) << recordDiff(level(), start);
}
