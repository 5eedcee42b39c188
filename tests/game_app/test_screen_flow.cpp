// The screen machine's decisions: fades and their frame counts, the level
// file on the command line, the first screen, the level label.
#include <gtest/gtest.h>

#include "ScreenFlow.h"

// frame() returns the new state on one frame only, the thirteenth, when alpha reaches 1; thirteen
// more frames bring it back to 0 and clear pending. A second non-zero return would overwrite
// enteredAt and fail the check for 13.
TEST(ScreenFlow, FadeTakesThirteenFramesEachWayAndEntersAtBlack) {
  Transition t;
  t.start(STATE_LEVEL_SELECT);
  float alpha = 0;
  int frames = 0, enteredAt = -1;
  // The limit of 100 frames ends the loop even if pending never clears.
  while (t.pending && frames < 100) {
    ++frames;
    int s = t.frame(alpha);
    if (s) {
      EXPECT_EQ(s, STATE_LEVEL_SELECT);
      EXPECT_FLOAT_EQ(alpha, 1.0f);
      enteredAt = frames;
    }
  }
  EXPECT_EQ(enteredAt, 13);
  EXPECT_EQ(frames, 26);
  EXPECT_FLOAT_EQ(t.fade.level, 0.0f);
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  // Idle: nothing drawn, nothing entered.
  EXPECT_EQ(t.frame(alpha), 0);
  EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST(ScreenFlow, RestartingATransitionBeginsAgainFromClear) {
  Transition t;
  t.start(STATE_PLAY);
  float alpha = 0;
  // Five of the thirteen frames leave the picture partly dark, so the next start() has a level to
  // reset.
  for (int i = 0; i < 5; ++i) t.frame(alpha);
  t.start(STATE_MAIN_MENU);
  EXPECT_EQ(t.fade.phase, 0);
  EXPECT_FLOAT_EQ(t.fade.level, 0.0f);
  int entered = 0;
  // frame() returns 0 except at black, so entered keeps its value until then; thirteen calls just
  // reach that frame.
  for (int i = 0; i < 13; ++i) entered = t.frame(alpha) ? t.nextState : entered;
  EXPECT_EQ(entered, STATE_MAIN_MENU);
}

// Text counts only between '<' and '>', and several such pieces are joined: <a><b.dat> gives
// ab.dat. A '<' inside a piece is kept, and a piece without its '>' runs to the end of the line.
TEST(ScreenFlow, LevelFileOnTheCommandLine) {
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {
      {"tobrel.exe", ""},
      {"tobrel.exe <>", ""},
      {"\"C:\\Games\\tobrel.exe\" <my levels.dat>", "my levels.dat"},
      {"tobrel.exe <a><b.dat>", "ab.dat"},
      {"tobrel.exe <open.dat", "open.dat"},
      {"tobrel.exe <x<y>", "x<y"},
      {"tobrel.exe >z<w>", "w"},
  };
  for (const Case& c : cases) EXPECT_EQ(levelFileFromCommandLine(c.line), c.name) << c.line;
  EXPECT_EQ(levelFileFromCommandLine(nullptr), "");
}

TEST(ScreenFlow, FirstScreen) {
  // A true first argument wins even over 0, which otherwise leads to the language screen.
  EXPECT_EQ(firstState(true, 0), STATE_PLAY);
  EXPECT_EQ(firstState(true, 2), STATE_PLAY);
  EXPECT_EQ(firstState(false, 0), STATE_LANGUAGE);
  EXPECT_EQ(firstState(false, 1), STATE_MAIN_MENU);
  EXPECT_EQ(firstState(false, 2), STATE_MAIN_MENU);
}

// Kids labels show the index plus 1, puzzle labels the index minus 19, so 28 gives P-09.
TEST(ScreenFlow, LevelLabel) {
  EXPECT_EQ(levelLabel(true, 0), "K-01");
  EXPECT_EQ(levelLabel(true, 19), "K-20");
  EXPECT_EQ(levelLabel(false, 20), "P-01");
  EXPECT_EQ(levelLabel(true, 8), "K-09");
  EXPECT_EQ(levelLabel(true, 9), "K-10");  // two digits: no "0" in front
  EXPECT_EQ(levelLabel(false, 28), "P-09");
  EXPECT_EQ(levelLabel(false, 29), "P-10");
  EXPECT_EQ(levelLabel(false, 39), "P-20");
  // The puzzle set chosen while a kids level is current: no "P--19".
  EXPECT_EQ(levelLabel(false, 0), "P-01");
  // A kids index keeps its place within the puzzle set: 19 is the twentieth level, hence P-20.
  EXPECT_EQ(levelLabel(false, 19), "P-20");
  EXPECT_EQ(levelLabel(true, -1), "K-01");
}
