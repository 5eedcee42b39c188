#pragma once
#include <cstdint>

#include "KImageHandler.h"

// Truevision TGA, read and written by the engine itself. Reads colour-mapped
// 8-bit images (24-bit map), 15/16-, 24- and 32-bit true colour, uncompressed
// or run-length encoded, from any origin corner. Writes uncompressed 24-bit,
// or 32-bit with alpha, bottom-up.
class KImageHandlerTga : public KImageHandler {
public:
  bool decode(const uint8_t *data, uint32_t size, KImage *image) override;
  bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image, uint32_t quality) override;
};
