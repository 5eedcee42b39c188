#pragma once
#include <cstdint>

#include "KImageHandler.h"

class KImageHandlerJpg : public KImageHandler {
public:
  bool decode(const uint8_t *data, uint32_t size, KImage *image) override;
  bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image, uint32_t quality) override;
};
