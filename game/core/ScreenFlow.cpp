#include "ScreenFlow.h"

bool Fade::advance() {
  if (phase == 0) {
    level += speed;
    if (level >= 100.0f) {
      level = 100.0f;
      return true;
    }
  } else {
    level -= speed;
    if (level <= 0.0f) {
      level = 0.0f;
      return true;
    }
  }
  return false;
}

void Transition::start(int32_t next) {
  nextState = next;
  pending = true;
  fade.phase = 0;
  fade.level = 0.0f;
}

int32_t Transition::frame(float& drawAlpha) {
  drawAlpha = 0.0f;
  if (!pending) return 0;
  uint8_t phase = fade.phase;
  bool done = fade.advance();
  drawAlpha = fade.alpha();
  if (!done) return 0;
  if (phase == 0) {
    fade.level = 100.0f;
    fade.phase = 1;
    return nextState;
  }
  pending = false;
  return 0;
}

std::string levelFileFromCommandLine(const char* commandLine) {
  std::string name;
  if (!commandLine) return name;
  bool inside = false;
  for (const char* p = commandLine; *p; ++p) {
    if (!inside) {
      if (*p == '<') inside = true;
    } else if (*p == '>') {
      inside = false;
    } else {
      name.push_back(*p);
    }
  }
  return name;
}

int32_t firstState(bool customLevelFile, int32_t language) {
  if (customLevelFile) return STATE_PLAY;
  return language == 0 ? STATE_LANGUAGE : STATE_MAIN_MENU;
}

std::string levelLabel(bool kidsSet, int32_t current) {
  int n = kidsSet ? current + 1 : current - 19;
  // The puzzle set chosen while a kids level is still current (a level file
  // too short for the puzzle set): number the level within its own set
  // rather than print a negative number.
  if (n < 1) n = (current > 0 ? current % 20 : 0) + 1;
  std::string s = kidsSet ? "K-" : "P-";
  if (n >= 0 && n < 10) s += "0";
  s += std::to_string(n);
  return s;
}
