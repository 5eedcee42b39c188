#pragma once
#include <cstdint>

#include "KImageHandler.h"

// Windows bitmaps, read and written by the engine itself. Reads the OS/2 core
// header and Windows headers of 40 bytes or more: 1-, 4-, 8-, 16-, 24- and
// 32-bit pixels, uncompressed, RLE8, RLE4 or bit fields, bottom-up or top-down.
// Writes uncompressed 24-bit, or 32-bit with alpha, bottom-up.
class KImageHandlerBmp : public KImageHandler {
public:
  bool decode(const uint8_t *data, uint32_t size, KImage *image) override;
  bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image, uint32_t quality) override;
};
