/*
 * Holds a picture's pixels and passes the reading and writing of file formats to a handler made
 * for each call. The format number from getFormatFromFileName picks the handler; UNKNOWN picks
 * none, so decode and encode answer false. The image owns one pixel array, which freePixels and
 * the destructor delete and resample replaces.
 */
#include "KImage.h"

#include <cctype>
#include <cstring>
#include <new>

#include "KImageHandler.h"
#include "KImageHandlerBmp.h"
#include "KImageHandlerJpg.h"
#include "KImageHandlerPng.h"
#include "KImageHandlerTga.h"

KImage::KImage() : width(0), height(0), alphaChannel(0), pixels(nullptr) {}

KImage::~KImage() { freePixels(); }

void KImage::freePixels() {
  delete[] pixels;
  pixels = nullptr;
}

void KImage::setPixels(int32_t newWidth, int32_t newHeight, bool newHasAlpha, uint32_t *newPixels) {
  width = newWidth;
  height = newHeight;
  alphaChannel = newHasAlpha ? 1 : 0;
  pixels = newPixels;
}

uint32_t *KImage::allocPixels(int64_t w, int64_t h) {
  // Bounding each side first keeps the 64-bit product from wrapping: at the default limit of 2^28
  // per side it is at most 2^56.
  if (w <= 0 || h <= 0 || w > int64_t(maxPixels) || h > int64_t(maxPixels))
    return nullptr;
  uint64_t count = uint64_t(w) * uint64_t(h);
  if (count > maxPixels || count > SIZE_MAX / sizeof(uint32_t))
    return nullptr;
  return new (std::nothrow) uint32_t[size_t(count)];
}

ImageFormat KImage::getFormatFromFileName(const char *fileName) {
  if (!fileName)
    return UNKNOWN;
  char name[260];
  size_t n = 0;
  // Leaves room for the terminator; in a name cut here, an extension past the 259th character is
  // not seen.
  while (n < sizeof(name) - 1 && fileName[n]) {
    name[n] = char(tolower(static_cast<unsigned char>(fileName[n])));
    n++;
  }
  name[n] = 0;
  const char *ext = strrchr(name, '.');
  if (!ext)
    return UNKNOWN;
  if (!strcmp(ext, ".bmp"))
    return BMP;
  if (!strcmp(ext, ".tga"))
    return TGA;
  if (!strcmp(ext, ".png"))
    return PNG;
  if (!strcmp(ext, ".jpg"))
    return JPEG;
  return UNKNOWN;
}

namespace {
KImageHandler *createHandler(int format) {
  switch (format) {
  case KImage::BMP:
    return new KImageHandlerBmp();
  case KImage::JPEG:
    return new KImageHandlerJpg();
  case KImage::TGA:
    return new KImageHandlerTga();
  case KImage::PNG:
    return new KImageHandlerPng();
  default:
    return nullptr;
  }
}
} // namespace

bool KImage::decode(int format, const uint8_t *data, uint32_t size) {
  KImageHandler *handler = createHandler(format);
  if (!handler)
    return false;
  bool ok = handler->decode(data, size, this);
  delete handler;
  return ok;
}

bool KImage::encode(int format, uint8_t **outData, uint32_t *outSize, uint32_t quality) const {
  KImageHandler *handler = createHandler(format);
  if (!handler)
    return false;
  bool ok = handler->encode(outData, outSize, this, quality);
  delete handler;
  return ok;
}

void KImage::resample(int newWidth, int newHeight) {
  if (width <= 0 || height <= 0 || !pixels)
    return;
  if (newWidth <= 0 || newHeight <= 0)
    return;
  if (newWidth == width && newHeight == height)
    return;
  uint32_t *out = allocPixels(newWidth, newHeight);
  if (!out)
    return;

  // 16.16 fixed point; 64-bit so that large sources cannot overflow.
  const int64_t stepX = (int64_t(width) << 16) / newWidth;
  const int64_t stepY = (int64_t(height) << 16) / newHeight;
  // floor(v / 65536) for negative v too.
  auto whole = [](int64_t v) -> int64_t { return v >= 0 ? v >> 16 : -((-v + 65535) >> 16); };

  const uint8_t *src = reinterpret_cast<const uint8_t *>(pixels);
  uint8_t *dst = reinterpret_cast<uint8_t *>(out);
  int64_t fy = 0;
  for (int y = 0; y < newHeight; y++, fy += stepY) {
    // The points half a source pixel either side on this axis. Halving a side of 4 gives a step of
    // 131072: output 1 sits at source 2 and takes 1 and 2, while output 0 takes -1 and 0, and the
    // -1 falls back to the centre.
    const int64_t cy = whole(fy), y0 = whole(fy - 32768), y1 = whole(fy + 32768);
    int64_t fx = 0;
    for (int x = 0; x < newWidth; x++, fx += stepX) {
      const int64_t cx = whole(fx), x0 = whole(fx - 32768), x1 = whole(fx + 32768);
      auto at = [&](int64_t px, int64_t py) { return src + (size_t(py) * size_t(width) + size_t(px)) * 4; };
      const uint8_t *centre = at(cx, cy);
      const uint8_t *a = (x0 < 0 || y0 < 0) ? centre : at(x0, y0);
      const uint8_t *b = (x1 >= width || y0 < 0) ? centre : at(x1, y0);
      const uint8_t *c = (x0 < 0 || y1 >= height) ? centre : at(x0, y1);
      const uint8_t *d = (x1 >= width || y1 >= height) ? centre : at(x1, y1);
      // Four bytes add up to at most 1020, so the shift gives a mean that fits a byte, rounded
      // down; alpha is averaged like the colours.
      for (int k = 0; k < 4; k++)
        *dst++ = uint8_t((a[k] + b[k] + c[k] + d[k]) >> 2);
    }
  }
  // src points into the old array, so it can go only after the last row is written.
  delete[] pixels;
  pixels = out;
  width = newWidth;
  height = newHeight;
}
