// The game's nine sounds on the engine's samples: one KSound per index,
// created when its file is loaded and kept until the process ends.
#pragma once

#include "GameAudio.h"

class KSound;

class KSoundAudio : public GameAudio {
 public:
  // Loads with volume 100 percent, no looping, one voice; a file that does
  // not load leaves a sample that plays nothing.
  void loadSample(GameSound index, const char* path) override;
  // Scales every sample's 100 percent to percent (the streams keep 100).
  void setVolume(int percent) override;
  bool isPlaying(GameSound index) const override;
  void play(GameSound index) override;
  void stop(GameSound index) override;

  KSound* sounds[SOUND_COUNT] = {};
};
