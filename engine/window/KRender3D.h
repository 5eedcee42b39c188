#pragma once
// The record and numbers of the window's small fixed-function 3D mode.
#include <cstdint>

enum KLightType { K_LIGHT_POINT = 0, K_LIGHT_DIRECTIONAL = 1 };

// A light: no specular or ambient colour of its own (every back end gives it
// a white specular and a black ambient part).
struct KLight {
  int32_t type;          // K_LIGHT_DIRECTIONAL, anything else a point light
  float diffuse[4];      // red, green, blue, alpha
  float position[3];     // of a point light, world coordinates
  float direction[3];    // of a directional light, from the scene towards the light
  float attenuation[3];  // constant, linear, quadratic
};

// The lights setLight takes: 0 to 7; every back end ignores other indices.
const int kMaxLights = 8;
inline bool isLightIndex(int index) { return index >= 0 && index < kMaxLights; }

// Third argument of beginRender3D.
enum KCullMode { K_CULL_NONE = 0, K_CULL_CW = 1, K_CULL_CCW = 2 };

// First argument of setMatrix3D.
enum KMatrixSlot { K_MATRIX_PROJECTION = 0, K_MATRIX_VIEW = 1, K_MATRIX_WORLD = 2 };
