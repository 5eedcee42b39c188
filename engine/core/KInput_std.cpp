// Input on a host without windows: no pointer, no key is ever down. Tests
// put their own services into KInput::platform.
#include "KInput.h"

KInputPlatform KInput::platform = {nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr};
