// The game's nine sound effects behind a small interface, so the rules and
// the screens play them without knowing what plays them. The engine's sound
// samples slot in as one implementation; until then the game runs silent.
#pragma once

#include "BoardTypes.h"

class GameAudio : public BoardSounds {
 public:
  // Creates and loads the sample of one index (the result is not examined:
  // a sample that did not load plays nothing).
  virtual void loadSample(GameSound index, const char* path) = 0;
  // Every sample plays at this percentage (0..100) of its own volume.
  virtual void setVolume(int percent) = 0;
};

// No device: nothing ever plays, so nothing is ever held back either.
class SilentAudio : public GameAudio {
 public:
  int volume = 100;
  void loadSample(GameSound, const char*) override {}
  void setVolume(int percent) override { volume = percent; }
  bool isPlaying(GameSound) const override { return false; }
  void play(GameSound) override {}
  void stop(GameSound) override {}
};

// The sample files of the nine indices, "click.wav" .. "sink.wav".
const char* soundFileName(GameSound index);
