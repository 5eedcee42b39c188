#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "KImageHandler.h"

// JPEG through libjpeg with the engine's own memory source and destination.
// Greyscale and colour files decode to opaque RGBA; images encode as RGB at the
// caller's quality (screenshots pass 94). Every library error, while decoding
// or encoding, makes the call answer false.
class KImageHandlerJpg : public KImageHandler {
public:
  bool decode(const uint8_t *data, uint32_t size, KImage *image) override;
  bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image, uint32_t quality) override;
};

// Reads the decompressor's input from (data, size), which is never written.
// Past its end the source serves an end-of-image marker, with the library's
// "Premature end of JPEG file" warning.
void jpeg_memory_src(j_decompress_ptr cinfo, const uint8_t *data, uint32_t size);
// Writes the compressor's output into (buffer, size); a full buffer is a
// library error (JERR_BUFFER_SIZE).
void jpeg_memory_dest(j_compress_ptr cinfo, uint8_t *buffer, uint32_t size);
