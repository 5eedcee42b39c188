/*
 * Maps a sound index to its sample file by table position, giving an empty string for indices
 * outside the table.
 */
#include "GameAudio.h"

const char* soundFileName(GameSound index) {
  static const char* const names[SOUND_COUNT] = {"click.wav", "rollover.wav", "push.wav",
                                                 "walk.wav",  "walkslow.wav", "door.wav",
                                                 "exit.wav",  "yeah.wav",     "sink.wav"};
  return index >= 0 && index < SOUND_COUNT ? names[index] : "";
}
