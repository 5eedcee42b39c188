#pragma once
#include <cstdint>

#include "KImage.h"
#include "KObjectBase.h"

// One image codec. Usually reached through KImage::decode and KImage::encode;
// to use one directly:
//
//   KImageHandlerPng png;
//   KImage image;
//   bool ok = png.decode(data, size, &image);
//
// A handler keeps no state between calls.
class KImageHandler : public KObjectBase {
public:
  virtual ~KImageHandler() {}
  // Decodes a whole file held in memory; on success the image receives the new
  // pixels through KImage::setPixels (its alpha flag true only for sources with
  // an alpha channel). On failure the image is left as it was.
  virtual bool decode(const uint8_t *data, uint32_t size, KImage *image) = 0;
  // Encodes into a new array that the caller releases with delete[]; quality is
  // used by JPEG only. An image without pixels is refused.
  virtual bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                      uint32_t quality) = 0;
};
