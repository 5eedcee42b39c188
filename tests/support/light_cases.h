// The lights a renderer's test sets and reads back to see that each light
// keeps its own three attenuation terms, each in its own place: all values
// differ, so a swap of two terms or a wrong light shows.
#pragma once

#include <vector>

#include "KWindow.h"

namespace lightcases {

struct Attenuation {
  int index;
  float constant, linear, quadratic;
  std::vector<float> terms() const { return {constant, linear, quadratic}; }
};

inline const Attenuation attenuations[] = {
    {0, 1.5f, 0.25f, 0.125f}, {3, 2.0f, 0.75f, 0.0625f}, {7, 3.0f, 1.25f, 0.5f}};

// Sets every light of the table as a point light with its terms.
inline void setAttenuations(KWindow *w) {
  for (const Attenuation &a : attenuations) {
    KLight light = {K_LIGHT_POINT, {1, 1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {a.constant, a.linear, a.quadratic}};
    w->setLight(a.index, &light);
  }
}

} // namespace lightcases
