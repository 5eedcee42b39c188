#include "KImageHandlerTga.h"

bool KImageHandlerTga::decode(const uint8_t *data, uint32_t size, KImage *image) { return false; }

bool KImageHandlerTga::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  return false;
}
