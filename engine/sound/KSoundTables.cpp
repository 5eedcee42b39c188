/*
 * Fills the attenuation tables once and limits the numbers that index them. Both curves are
 * logarithmic, so entry 0 is set apart from the loops.
 */
#include "KSoundTables.h"

#include <cmath>

namespace KSoundTables {

void fillVolumeTable(int table[101]) {
  table[0] = -10000;
  for (int i = 1; i <= 100; i++) {
    int v = static_cast<int>(-100.0 * std::log(i / 100.0) / std::log(0.92));
    table[i] = v < -10000 ? -10000 : v;
  }
}

void fillPanTable(int table[201]) {
  for (int i = 1; i <= 100; i++) {
    int v = static_cast<int>(-100.0 * std::log(i / 100.0) / std::log(0.954999));
    // Entry 1 works out at -10001 and is limited here; entry 50 gives -1505, and its mirror, entry
    // 150, 1505.
    if (v < -10000)
      v = -10000;
    if (v > 10000)
      v = 10000;
    table[i] = v;
    table[200 - i] = -v;
  }
  table[0] = -10000;
  table[200] = 10000;
}

int clampVolume(int volume) { return volume < 0 ? 0 : (volume > 100 ? 100 : volume); }

int clampPan(int pan) { return pan < -100 ? -100 : (pan > 100 ? 100 : pan); }

int effectiveVolume(int volume, int percent) {
  int64_t v = static_cast<int64_t>(volume) * percent / 100;
  return v < 0 ? 0 : (v > 100 ? 100 : static_cast<int>(v));
}

} // namespace KSoundTables
