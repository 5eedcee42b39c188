// The CgBI rewrite: the input becomes the raw deflate image data of a CgBI
// file whose header comes from its first bytes (size, alpha, interlace, how
// many image-data chunks, and now and then a CgBI chunk of a wrong length).
// A file that decodes has the header's size and alpha.
#include <vector>

#include <zlib.h>

#include "KImage.h"
#include "fuzz_util.h"

namespace {

void addChunk(std::vector<uint8_t> &file, const char *type, const uint8_t *body, uint32_t length) {
  const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                           uint8_t(length), uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]),
                           uint8_t(type[3])};
  file.insert(file.end(), head, head + 8);
  file.insert(file.end(), body, body + length);
  uLong crc = crc32(0, head + 4, 4);
  crc = crc32(crc, body, length);
  for (int i = 3; i >= 0; i--)
    file.push_back(uint8_t(crc >> (8 * i)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3 || size > 1 << 18)
    return 0;
  const uint32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  const uint8_t flags = data[2];
  const bool alpha = flags & 1, interlace = flags & 2;
  const uint32_t parts = 1 + ((flags >> 2) & 3);
  const uint32_t cgbiLength = (flags & 0x70) == 0x70 ? 5 : 4;
  std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
  const uint8_t cgbi[5] = {0x50, 0x00, 0x20, 0x06, 0};
  addChunk(file, "CgBI", cgbi, cgbiLength);
  const uint8_t ihdr[13] = {0, 0, 0, uint8_t(width), 0, 0, 0, uint8_t(height), 8,
                            uint8_t(alpha ? 6 : 2), 0, 0, uint8_t(interlace ? 1 : 0)};
  addChunk(file, "IHDR", ihdr, 13);
  const uint8_t *idat = data + 3;
  const uint32_t idatSize = uint32_t(size - 3);
  const uint32_t step = (idatSize + parts - 1) / parts;
  for (uint32_t at = 0; at < idatSize; at += step)
    addChunk(file, "IDAT", idat + at, idatSize - at < step ? idatSize - at : step);
  addChunk(file, "IEND", nullptr, 0);

  KImage image;
  if (!image.decode(KImage::PNG, file.data(), uint32_t(file.size())))
    return 0;
  FUZZ_CHECK(uint32_t(image.getWidth()) == width && uint32_t(image.getHeight()) == height);
  FUZZ_CHECK(image.getPixels());
  FUZZ_CHECK(image.hasAlpha() == alpha);
  return 0;
}
