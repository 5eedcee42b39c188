#pragma once
#include <cstdint>

#include "KObjectBase.h"

// Decoding a picture file held in memory:
//
//   KImage image;
//   int format = KImage::getFormatFromFileName("tiles.png");  // -1 when unknown
//   if (image.decode(format, data, size)) {
//     // image.getWidth() x image.getHeight() pixels at image.getPixels(),
//     // row 0 at the top, each pixel's bytes R, G, B, A in memory.
//   }
//
// A failed decode answers false and leaves the image as it was. Encoding hands
// back a new array that the caller releases with delete[]:
//
//   uint8_t *file; uint32_t fileSize;
//   if (image.encode(KImage::PNG, &file, &fileSize, 94)) { ...; delete[] file; }

// Picture file formats, chosen by a file name's extension.
typedef int ImageFormat;

// The engine's in-memory picture: 32-bit RGBA pixels with their size and a flag
// saying whether the alpha bytes mean anything.
class KImage : public KObjectBase {
public:
  enum : int { UNKNOWN = -1, BMP = 0, JPEG = 1, TGA = 2, PNG = 3 };

  // Largest picture the codecs and resample accept, in pixels (1 GiB of
  // pixels; the fuzzing build sets a smaller TOBREL_IMAGE_MAX_PIXELS).
  // Anything bigger is refused before it is allocated.
#ifdef TOBREL_IMAGE_MAX_PIXELS
  static constexpr uint64_t maxPixels = TOBREL_IMAGE_MAX_PIXELS;
#else
  static constexpr uint64_t maxPixels = uint64_t(1) << 28;
#endif

  KImage();
  ~KImage();
  // The image owns its pixel array; copies would free it twice.
  KImage(const KImage &) = delete;
  KImage &operator=(const KImage &) = delete;

  // Releases the pixels; width, height and the alpha flag stay.
  void freePixels();

  // ".bmp" 0, ".jpg" 1, ".tga" 2, ".png" 3, compared without case on the text
  // from the last '.' of the name (at most its first 259 characters) on; -1
  // for anything else.
  static ImageFormat getFormatFromFileName(const char *fileName);

  // Decodes a whole file held in memory with the codec of the format; false for
  // an unknown format or a failed decode (the image then keeps what it had).
  bool decode(int format, const uint8_t *data, uint32_t size);
  // Encodes into a new array (*outData, *outSize) that the caller releases with
  // delete[]; quality matters to JPEG only.
  bool encode(int format, uint8_t **outData, uint32_t *outSize, uint32_t quality) const;

  // Resizes to newWidth x newHeight, each output pixel the mean of four source
  // pixels half a source pixel around its point (nearest pixel at the edges).
  // Does nothing for an empty image, a size below 1, the same size, or a
  // result too large to allocate.
  void resample(int newWidth, int newHeight);

  int32_t getWidth() const { return width; }
  int32_t getHeight() const { return height; }
  bool hasAlpha() const { return alphaChannel != 0; }
  uint32_t *getPixels() const { return pixels; }

  // Stores the four values and takes ownership of the array (allocated with
  // new[]). An array held before is NOT released: release it first, or detach
  // it with setPixels(0, 0, false, nullptr) before taking it over.
  void setPixels(int32_t newWidth, int32_t newHeight, bool newHasAlpha, uint32_t *newPixels);

  // A new array of width x height pixels, or null when the size is below 1,
  // above maxPixels, or the memory is not there. Never throws.
  static uint32_t *allocPixels(int64_t width, int64_t height);

private:
  int32_t width;
  int32_t height;
  uint8_t alphaChannel;
  uint32_t *pixels;
};
