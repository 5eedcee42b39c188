// The game's sounds while the engine has no sound samples: silent.
#include "Game.h"

std::unique_ptr<GameAudio> createGameAudio() { return std::unique_ptr<GameAudio>(new SilentAudio); }
