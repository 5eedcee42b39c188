#pragma once
// Reads a level of a Direct3D picture's texture back with LockRect (one
// implementation per Direct3D header, which cannot meet in one file).
#include <cstdint>
#include <vector>

#include "KD3DTraits.h"

namespace d3dtest {

struct LevelBytes {
  int width = 0, height = 0, pitch = 0;
  uint32_t format = 0;
  int levels = 0;  // of the whole texture
  std::vector<uint8_t> bytes;
};
bool readLevel(IDirect3DTexture9 *texture, int level, LevelBytes *out);
bool readLevel(IDirect3DTexture8 *texture, int level, LevelBytes *out);
// The format a level's description gives, 0 when there is none to read. A
// render target's level cannot be locked, but it can be described.
uint32_t levelFormat(IDirect3DTexture9 *texture, int level);
uint32_t levelFormat(IDirect3DTexture8 *texture, int level);

}  // namespace d3dtest
