#pragma once
// The texture side of the Direct3D pictures on plain integer format codes,
// with no Direct3D header: which format a picture gets, how many mip levels a
// page carries, and how image pixels are packed into each format (with and
// without a mask image).
#include <cstdint>

#include "KD3DFormats.h"
#include "KDrawGeometry.h"

namespace kd3d {

// Bytes per texel of the seven formats, 0 for any other.
int textureBytesPerPixel(uint32_t format);

// The format of a picture from the window's seven flags (X1R5G5B5, R5G6B5,
// A1R5G5B5, A4R4G4B4, R8G8B8, X8R8G8B8, A8R8G8B8, in that order; the texture
// flags, or the render-target flags for a target). The last resorts,
// X1R5G5B5 and A4R4G4B4, are taken without looking at their flags.
uint32_t chooseTextureFormat(const uint8_t supported[7], bool hiQuality, bool hasAlpha,
                             bool preferOneBitAlpha);

// Levels of a mipmapped page: 1 plus the halvings of its width while above 64.
int mipLevelCount(int pageWidth);

// How a format takes a pixel: its keying without a mask and the packer of
// each form. A null packer: the format cannot be written in that form.
struct TexturePacking {
  kdraw::Keying keying;
  kdraw::RowPacker plain, masked;
  int bytesPerPixel;
};
// False for a format that is not one of the seven.
bool texturePacking(uint32_t format, TexturePacking *out);

// Writes the rectangle [x1, x2) x [y1, y2) of the image into a locked level
// (levelWidth x levelHeight texels, rows pitch bytes apart) at (dstX, dstY),
// clipped to the image and to the level. With src.mask set, the mask form
// (alpha from the mask's green byte). False, writing nothing, for a format or
// form that cannot be written.
bool writeTextureRect(const kdraw::PixelSource &src, uint32_t format, uint8_t *bits, int pitch,
                      int levelWidth, int levelHeight, int x1, int y1, int x2, int y2, int dstX,
                      int dstY);

}  // namespace kd3d
