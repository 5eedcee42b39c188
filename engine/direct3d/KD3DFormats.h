#pragma once
// The Direct3D back ends' decisions on plain integer format codes, with no
// Direct3D header: the back-buffer and depth searches, the texture formats
// probed at creation, the presentation columns, the vertex-processing choice,
// the memory figures and the back-buffer readers. Direct3D 9 and 8 use the
// same numbers for all of these.
#include <cstdint>

namespace kd3d {

enum : uint32_t {
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_D32 = 71,
  FMT_D15S1 = 73,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D24X4S4 = 79,
  FMT_D16 = 80,
};

enum : uint32_t {
  SWAP_DISCARD = 1,
  SWAP_COPY = 3,
  INTERVAL_DEFAULT = 0,
  INTERVAL_ONE = 1,
  INTERVAL_IMMEDIATE = 0x80000000u,
  VERTEXPROCESSING_SOFTWARE = 0x20,
  VERTEXPROCESSING_HARDWARE = 0x40,
  CAPS_SQUAREONLY = 0x20,
};

// The texture formats probed at creation, in probe order; index i of a
// window's textureFormats and renderTargetFormats is row i.
constexpr int kTextureFormatCount = 7;
extern const char *const textureFormatNames[kTextureFormatCount];
extern const uint32_t textureFormatCodes[kTextureFormatCount];
// Index of a format code in that table, -1 when absent.
int textureFormatIndex(uint32_t format);

// Depth-stencil candidates in search order, with the depth bits reported.
struct DepthFormat {
  uint32_t format;
  int bits;
};
constexpr int kDepthFormatCount = 6;
extern const DepthFormat depthFormats[kDepthFormatCount];

// Asks the adapter whether it accepts a format (the caller knows for what).
typedef bool (*FormatCheck)(uint32_t format, void *context);

// The fullscreen back-buffer format: for a requested depth of 24 or 32,
// X8R8G8B8, R8G8B8, R5G6B5, then X1R5G5B5; for any other depth R5G6B5, then
// X1R5G5B5; the first the adapter accepts. When it accepts none, the desktop's
// own format, which the adapter is showing already.
uint32_t chooseBackBufferFormat(int requestedDepth, uint32_t desktopFormat, FormatCheck accepts,
                                void *context);
// The first depth candidate the adapter accepts (format 0, bits 0 when none).
DepthFormat chooseDepthFormat(FormatCheck accepts, void *context);

// 32 for the 24- and 32-bit back buffers, else 16.
int colorDepthOf(uint32_t backBufferFormat);

// Swap effect and presentation interval. Direct3D 9: DISCARD, and IMMEDIATE
// below 0 fps, else ONE. Direct3D 8: COPY in fullscreen at 0 fps or more, else
// DISCARD; its fullscreen interval DEFAULT when windowed, else as Direct3D 9.
struct PresentChoice {
  uint32_t swapEffect;
  uint32_t interval;
};
PresentChoice presentChoice(bool direct3D8, bool fullScreen, int32_t maxFrameRate);
// Whether a new frame rate moves between "below 0" and "0 or more", which
// changes the presentation and needs a device reset.
bool frameRateSignChanged(int32_t oldRate, int32_t newRate);

// Behaviour flags of CreateDevice: hardware vertex processing when the adapter
// reports any, except on the adapters known to fail with it.
uint32_t vertexProcessingFor(uint32_t vertexProcessingCaps, const char *adapterName);

// (bytes + 1048575) / 1048576 without wrapping near 4 GB.
uint32_t bytesToMegabytesRoundedUp(uint32_t bytes);

// Bytes per pixel of the back-buffer formats that can be read, 0 otherwise.
int backBufferBytesPerPixel(uint32_t format);
// Converts the rectangle (x, y, w, h) of a locked back buffer into 32-bit
// pixels whose bytes are R, G, B, A in memory (alpha 255, the low bits of 5-
// and 6-bit channels 0). False for an unreadable format, an empty rectangle
// or one that does not lie inside the surface; nothing is written then.
bool unpackBackBuffer(uint32_t format, const uint8_t *bits, int32_t pitch, int32_t surfaceWidth,
                      int32_t surfaceHeight, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint32_t *out);

}  // namespace kd3d
