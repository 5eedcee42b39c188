/*
 * Gives the shared level-reading templates their Direct3D 9 types; d3d9.h comes first because they
 * name D3DSURFACE_DESC.
 */
#include <windows.h>
#include <d3d9.h>

#include "d3d_texture_read_impl.h"

namespace d3dtest {
bool readLevel(IDirect3DTexture9 *texture, int level, LevelBytes *out) {
  return readTextureLevel(texture, level, out);
}
uint32_t levelFormat(IDirect3DTexture9 *texture, int level) {
  return textureLevelFormat(texture, level);
}
}  // namespace d3dtest
