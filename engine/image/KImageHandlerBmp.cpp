#include "KImageHandlerBmp.h"

bool KImageHandlerBmp::decode(const uint8_t *data, uint32_t size, KImage *image) { return false; }

bool KImageHandlerBmp::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  return false;
}
