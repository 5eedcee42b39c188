// The game's sounds: the engine's samples, one per effect.
#include "Game.h"
#include "KSoundAudio.h"

std::unique_ptr<GameAudio> createGameAudio() { return std::unique_ptr<GameAudio>(new KSoundAudio); }
