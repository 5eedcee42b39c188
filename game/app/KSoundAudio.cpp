/*
 * Calls that take an index ignore one that is out of range or has no loaded sample, so the game
 * can ask for a sound before its file is loaded.
 */
#include "KSoundAudio.h"

#include "KSound.h"

namespace {
bool valid(GameSound index) { return index >= 0 && index < SOUND_COUNT; }
}  // namespace

void KSoundAudio::loadSample(GameSound index, const char* path) {
  if (!valid(index)) return;
  // Loading the same index again reuses its KSound.
  if (!sounds[index]) sounds[index] = new KSound();
  sounds[index]->loadSample(path, 100, false, 1);
}

void KSoundAudio::setVolume(int percent) { KSound::setGlobalVolumes(100, percent); }

bool KSoundAudio::isPlaying(GameSound index) const {
  return valid(index) && sounds[index] && sounds[index]->isPlaying();
}

void KSoundAudio::play(GameSound index) {
  if (valid(index) && sounds[index]) sounds[index]->playSample();
}

void KSoundAudio::stop(GameSound index) {
  if (valid(index) && sounds[index]) sounds[index]->stopSample();
}
