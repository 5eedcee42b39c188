/*
 * Makes the renderer's format and presentation choices from plain values, without touching a
 * device, and converts back-buffer pixels to 32-bit colour. Where device support matters, the
 * caller passes an accepts callback along with its context. Candidates are tried in table order
 * and the first accepted one wins, so reordering a table changes the preference.
 */
#include "KD3DFormats.h"

#include <cstring>

namespace kd3d {

const char *const textureFormatNames[kTextureFormatCount] = {
    "X1R5G5B5", "R5G6B5", "A1R5G5B5", "A4R4G4B4", "R8G8B8", "X8R8G8B8", "A8R8G8B8"};
// Shares its index with textureFormatNames, so both tables must change together.
const uint32_t textureFormatCodes[kTextureFormatCount] = {
    FMT_X1R5G5B5, FMT_R5G6B5, FMT_A1R5G5B5, FMT_A4R4G4B4, FMT_R8G8B8, FMT_X8R8G8B8, FMT_A8R8G8B8};

int textureFormatIndex(uint32_t format) {
  for (int i = 0; i < kTextureFormatCount; i++)
    if (textureFormatCodes[i] == format)
      return i;
  return -1;
}

const DepthFormat depthFormats[kDepthFormatCount] = {
    {FMT_D16, 16}, {FMT_D15S1, 15}, {FMT_D24X8, 24}, {FMT_D32, 32}, {FMT_D24S8, 24}, {FMT_D24X4S4, 24}};

uint32_t chooseBackBufferFormat(int requestedDepth, uint32_t desktopFormat, FormatCheck accepts,
                                void *context) {
  static const uint32_t deep[] = {FMT_X8R8G8B8, FMT_R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5};
  static const uint32_t shallow[] = {FMT_R5G6B5, FMT_X1R5G5B5};
  // Any other requested depth, zero included, uses the 16-bit list.
  const bool wantsDeep = requestedDepth == 24 || requestedDepth == 32;
  const uint32_t *list = wantsDeep ? deep : shallow;
  const int count = wantsDeep ? 4 : 2;
  for (int i = 0; i < count; i++)
    if (accepts(list[i], context))
      return list[i];
  // The fallback is returned without asking accepts.
  return desktopFormat;
}

DepthFormat chooseDepthFormat(FormatCheck accepts, void *context) {
  for (const DepthFormat &d : depthFormats)
    if (accepts(d.format, context))
      return d;
  // A zero format tells the caller that no candidate was accepted.
  return DepthFormat{0, 0};
}

int colorDepthOf(uint32_t backBufferFormat) {
  return backBufferFormat == FMT_R8G8B8 || backBufferFormat == FMT_X8R8G8B8 ? 32 : 16;
}

PresentChoice presentChoice(bool direct3D8, bool fullScreen, int32_t maxFrameRate) {
  const uint32_t interval = maxFrameRate < 0 ? INTERVAL_IMMEDIATE : INTERVAL_ONE;
  if (!direct3D8)
    return PresentChoice{SWAP_DISCARD, interval};
  // On Direct3D 8 a window gets the default interval whatever the rate. Full screen at rate 60
  // gives SWAP_COPY with INTERVAL_ONE; at -1 it gives SWAP_DISCARD with INTERVAL_IMMEDIATE.
  return PresentChoice{fullScreen && maxFrameRate >= 0 ? SWAP_COPY : SWAP_DISCARD,
                       fullScreen ? interval : INTERVAL_DEFAULT};
}

bool frameRateSignChanged(int32_t oldRate, int32_t newRate) {
  // presentChoice looks only at the sign of the rate, and zero counts as not negative: 60 to 0 is
  // no change, 60 to -1 is one.
  return (newRate < 0) != (oldRate < 0);
}

uint32_t vertexProcessingFor(uint32_t vertexProcessingCaps, const char *adapterName) {
  // This adapter gets software processing even when its caps report hardware support.
  if (adapterName && std::strstr(adapterName, "Mobile Intel(R) 965"))
    return VERTEXPROCESSING_SOFTWARE;
  return vertexProcessingCaps ? VERTEXPROCESSING_HARDWARE : VERTEXPROCESSING_SOFTWARE;
}

uint32_t bytesToMegabytesRoundedUp(uint32_t bytes) {
  // The sum is widened to 64 bits so that sizes near 4 GB don't wrap; 1048577 bytes give 2.
  return (uint32_t)(((uint64_t)bytes + 1048575u) / 1048576u);
}

int backBufferBytesPerPixel(uint32_t format) {
  switch (format) {
  case FMT_X8R8G8B8:
  case FMT_A8R8G8B8:
    return 4;
  case FMT_R8G8B8:
    return 3;
  case FMT_R5G6B5:
  case FMT_X1R5G5B5:
  case FMT_A1R5G5B5:
    return 2;
  default:
    return 0;
  }
}

namespace {
inline uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  // Red goes in the lowest byte and alpha is forced to opaque.
  return r | (g << 8) | (b << 16) | 0xFF000000u;
}
}  // namespace

bool unpackBackBuffer(uint32_t format, const uint8_t *bits, int32_t pitch, int32_t surfaceWidth,
                      int32_t surfaceHeight, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint32_t *out) {
  const int bpp = backBufferBytesPerPixel(format);
  if (!bpp || !bits || !out || w <= 0 || h <= 0 || x < 0 || y < 0)
    return false;
  // Widened so that x + w can't overflow. A rectangle reaching past the surface is refused whole,
  // not clipped, and out stays unwritten.
  if ((int64_t)x + w > surfaceWidth || (int64_t)y + h > surfaceHeight)
    return false;
  for (int32_t row = 0; row < h; row++) {
    // Source rows are pitch bytes apart, while out is packed with w pixels to a row.
    const uint8_t *p = bits + (int64_t)(y + row) * pitch + (int64_t)x * bpp;
    uint32_t *dst = out + (size_t)row * (size_t)w;
    for (int32_t col = 0; col < w; col++, p += bpp) {
      uint32_t v;
      switch (format) {
      case FMT_R8G8B8:
        dst[col] = rgb(p[2], p[1], p[0]);
        break;
      case FMT_R5G6B5:
        v = (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        // Each field moves to the top of its byte and the low bits stay zero, so full red 0xF800
        // becomes 248, not 255.
        dst[col] = rgb((v & 0xF800) >> 8, (v & 0x07E0) >> 3, (v & 0x001F) << 3);
        break;
      case FMT_X1R5G5B5:
      case FMT_A1R5G5B5:
        v = (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        // The top bit is masked away, so A1R5G5B5 loses its alpha and comes out opaque.
        dst[col] = rgb((v & 0x7C00) >> 7, (v & 0x03E0) >> 2, (v & 0x001F) << 3);
        break;
      default:  // the two 32-bit formats: B, G, R, X in memory
        dst[col] = rgb(p[2], p[1], p[0]);
        break;
      }
    }
  }
  return true;
}

}  // namespace kd3d
