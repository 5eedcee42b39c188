// libFuzzer target for one image decoder (FUZZ_FORMAT). Whatever decodes must
// also survive a resample, and for the lossless formats it must come back
// unchanged through an encode and a second decode.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > UINT32_MAX)
    return 0;
  KImage image;
  if (!image.decode(FUZZ_FORMAT, data, uint32_t(size)))
    return 0;
  const int w = image.getWidth(), h = image.getHeight();
  if (w <= 0 || h <= 0 || !image.getPixels())
    abort();
  if (uint64_t(w) * h > 65536)
    return 0; // keep the executions fast
  if (FUZZ_FORMAT == KImage::BMP && (w > 65535 || h > 65535))
    return 0; // the writer's header holds 16-bit sizes

  uint8_t *file = nullptr;
  uint32_t fileSize = 0;
  if (!image.encode(FUZZ_FORMAT, &file, &fileSize, 94))
    abort();
  KImage back;
  const bool decoded = back.decode(FUZZ_FORMAT, file, fileSize);
  delete[] file;
  if (!decoded || back.getWidth() != w || back.getHeight() != h)
    abort();
  if (FUZZ_FORMAT != KImage::JPEG) {
    // Encoding without alpha drops it: compare colour bytes, and alpha only
    // when it was kept.
    const uint8_t *a = reinterpret_cast<const uint8_t *>(image.getPixels());
    const uint8_t *b = reinterpret_cast<const uint8_t *>(back.getPixels());
    if (back.hasAlpha() != image.hasAlpha())
      abort();
    for (size_t i = 0; i < size_t(w) * h * 4; i++)
      if (a[i] != b[i] && (image.hasAlpha() || i % 4 != 3 || b[i] != 255))
        abort();
  }
  image.resample(w / 2 + 1, h * 2);
  return 0;
}
