#pragma once
#include <cstdint>

// The sound's volume and pan tables and the arithmetic that indexes them.
// Values are in the device's units, hundredths of a decibel.
namespace KSoundTables {

// table[0] = -10000 (silence); table[i] = -100 * ln(i / 100) / ln(0.92),
// truncated toward zero, never below -10000; table[100] = 0.
void fillVolumeTable(int table[101]);
// table[100 + k] = -table[100 - k]; table[0] = -10000 (left), table[200] = 10000 (right).
void fillPanTable(int table[201]);

int clampVolume(int volume); // 0 .. 100
int clampPan(int pan);       // -100 .. 100

// volume * percent / 100 in integer arithmetic, computed wide so that no
// pair of ints overflows, then limited to the table's 0 .. 100.
int effectiveVolume(int volume, int percent);

} // namespace KSoundTables
