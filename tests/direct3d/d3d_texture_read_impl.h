/*
 * Reads one mip level of a texture through a read-only lock, or just its format, with the Direct3D
 * types the including file has declared.
 */
#pragma once
// The body of readLevel, for the file of each Direct3D header.
#include <cstring>

#include "d3d_texture_read.h"

namespace d3dtest {

template <class Texture>
bool readTextureLevel(Texture *texture, int level, LevelBytes *out) {
  if (!texture)
    return false;
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(UINT(level), &desc)))
    return false;
  D3DLOCKED_RECT lr;
  if (FAILED(texture->LockRect(UINT(level), &lr, nullptr, D3DLOCK_READONLY)))
    return false;
  // Both failures return before this, so a false result leaves out untouched.
  out->width = int(desc.Width);
  out->height = int(desc.Height);
  // Bytes from one row to the next, which can exceed the width's worth of pixels.
  out->pitch = int(lr.Pitch);
  out->format = uint32_t(desc.Format);
  out->levels = int(texture->GetLevelCount());
  out->bytes.assign(size_t(lr.Pitch) * desc.Height, 0);
  std::memcpy(out->bytes.data(), lr.pBits, out->bytes.size());
  texture->UnlockRect(UINT(level));
  return true;
}

template <class Texture>
uint32_t textureLevelFormat(Texture *texture, int level) {
  D3DSURFACE_DESC desc;
  // A null texture or a refused level gives 0, the value of D3DFMT_UNKNOWN.
  if (!texture || FAILED(texture->GetLevelDesc(UINT(level), &desc)))
    return 0;
  return uint32_t(desc.Format);
}

}  // namespace d3dtest
