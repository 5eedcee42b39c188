/*
 * Turns image pixels into Direct3D texture data: it picks a format, counts mip levels and packs
 * rectangles into locked memory. texturePacking is the central table, giving each format its
 * keying, texel size and row packers for plain and masked images. writeTextureRect looks up that
 * row, takes the packer that suits the source and leaves the copying to kdraw::writeRows. The
 * packers keep no state between calls.
 */
#include "KD3DTextureFormats.h"

#include <cstring>

namespace kd3d {

namespace {

// Image pixels hold R, G, B, A in memory: A<<24 | B<<16 | G<<8 | R.
inline uint32_t R(uint32_t p) { return p & 0xFFu; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFFu; }
inline uint32_t B(uint32_t p) { return (p >> 16) & 0xFFu; }
inline uint32_t A(uint32_t p) { return p >> 24; }

// Writing single bytes, low one first, gives the same memory layout on any processor and needs no
// alignment of out.
inline void put16(uint8_t *out, uint32_t v) {
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t *out, uint32_t v) {
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
  out[3] = uint8_t(v >> 24);
}

// Red and blue swap places: R 11, G 22, B 33, A FF (hex) becomes FF112233, stored as 33 22 11 FF.
void packARGB8(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 4)
    put32(out, A(px[i]) << 24 | R(px[i]) << 16 | G(px[i]) << 8 | B(px[i]));
}
void packRGB8(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 3) {
    out[0] = uint8_t(B(px[i]));
    out[1] = uint8_t(G(px[i]));
    out[2] = uint8_t(R(px[i]));
  }
}
// Low bits are cut off, not rounded: R 255, G 128, B 8 give 31, 32 and 1, packed as 0xFC01.
void packR5G6B5(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 2)
    put16(out, (R(px[i]) >> 3) << 11 | (G(px[i]) >> 2) << 5 | B(px[i]) >> 3);
}
void packX1R5G5B5(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 2)
    put16(out, (R(px[i]) >> 3) << 10 | (G(px[i]) >> 3) << 5 | B(px[i]) >> 3);
}
// Alpha keeps its top bit only, so 128 and above is opaque and 127 and below transparent.
void packA1R5G5B5(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 2)
    put16(out, (A(px[i]) >> 7) << 15 | (R(px[i]) >> 3) << 10 | (G(px[i]) >> 3) << 5 |
                   B(px[i]) >> 3);
}
void packA4R4G4B4(const uint32_t *px, int n, uint8_t *out) {
  for (int i = 0; i < n; i++, out += 2)
    put16(out, (A(px[i]) >> 4) << 12 | (R(px[i]) >> 4) << 8 | (G(px[i]) >> 4) << 4 |
                   B(px[i]) >> 4);
}

}  // namespace

bool texturePacking(uint32_t format, TexturePacking *out) {
  using kdraw::Keying;
  switch (format) {
  case FMT_A8R8G8B8:
    *out = {Keying::KeyAndBleed, packARGB8, packARGB8, 4};
    return true;
  case FMT_X8R8G8B8:
    *out = {Keying::KeyClearsAlpha, packARGB8, packARGB8, 4};
    return true;
  case FMT_R8G8B8:
    *out = {Keying::None, packRGB8, packRGB8, 3};
    return true;
  case FMT_R5G6B5:
    // No bit to carry a mask's alpha in.
    *out = {Keying::None, packR5G6B5, nullptr, 2};
    return true;
  case FMT_X1R5G5B5:
    // The mask form uses the unused top bit for the mask.
    *out = {Keying::None, packX1R5G5B5, packA1R5G5B5, 2};
    return true;
  case FMT_A1R5G5B5:
    *out = {Keying::KeyAndBleed, packA1R5G5B5, packA1R5G5B5, 2};
    return true;
  case FMT_A4R4G4B4:
    *out = {Keying::KeyAndBleed, packA4R4G4B4, packA4R4G4B4, 2};
    return true;
  default:
    return false;
  }
}

int textureBytesPerPixel(uint32_t format) {
  TexturePacking p;
  return texturePacking(format, &p) ? p.bytesPerPixel : 0;
}

uint32_t chooseTextureFormat(const uint8_t supported[7], bool hiQuality, bool hasAlpha,
                             bool preferOneBitAlpha) {
  // Ask only for formats in the probe table; textureFormatIndex returns -1 for others, which is no
  // valid index.
  auto has = [supported](uint32_t f) { return supported[textureFormatIndex(f)] != 0; };
  if (hiQuality && hasAlpha && has(FMT_A8R8G8B8))
    return FMT_A8R8G8B8;
  if (hiQuality && !hasAlpha) {
    if (has(FMT_R8G8B8))
      return FMT_R8G8B8;
    if (has(FMT_X8R8G8B8))
      return FMT_X8R8G8B8;
  }
  // High-quality pictures with alpha also land here when A8R8G8B8 is unsupported. A1R5G5B5 needs
  // both support and the caller's preference.
  if (hasAlpha)
    return has(FMT_A1R5G5B5) && preferOneBitAlpha ? FMT_A1R5G5B5 : FMT_A4R4G4B4;
  return has(FMT_R5G6B5) ? FMT_R5G6B5 : FMT_X1R5G5B5;
}

int mipLevelCount(int pageWidth) {
  int levels = 1;
  // A width of 256 passes 256 and 128 and stops at 64, giving 3 levels; 64 or less gives 1.
  for (int w = pageWidth; w > 64; w /= 2)
    levels++;
  return levels;
}

bool writeTextureRect(const kdraw::PixelSource &src, uint32_t format, uint8_t *bits, int pitch,
                      int levelWidth, int levelHeight, int x1, int y1, int x2, int y2, int dstX,
                      int dstY) {
  TexturePacking p;
  if (!texturePacking(format, &p))
    return false;
  // R5G6B5 has no masked packer, so a masked source in that format is refused before anything is
  // written.
  kdraw::RowPacker pack = src.mask ? p.masked : p.plain;
  if (!pack)
    return false;
  // With a mask, every format takes the key, the mask's alpha and bleeding.
  const kdraw::Keying keying = src.mask ? kdraw::Keying::KeyAndBleed : p.keying;
  kdraw::writeRows(src, keying, pack, p.bytesPerPixel, bits, pitch, levelWidth, levelHeight, x1,
                   y1, x2, y2, dstX, dstY);
  return true;
}

}  // namespace kd3d
