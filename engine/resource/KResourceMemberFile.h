#pragma once
#include <cstdint>

#include "KResource.h"

// An open archive member of a known size. Its position is 32-bit and wraps,
// and may lie before the start or past the end; each archive decides what a
// read there delivers.
class KResourceMemberFile : public KResourceFile {
public:
  explicit KResourceMemberFile(uint32_t length) : size(length), position(0) {}

  KResourceResult seek(int whence, int offset) override {
    int64_t base = 0;
    if (whence == K_RES_SEEK_CUR)
      base = position;
    else if (whence == K_RES_SEEK_END)
      base = size;
    position = wrapAdd(base, offset);
    return K_RES_OK;
  }

  KResourceResult tell(uint32_t *out) override {
    *out = static_cast<uint32_t>(position);
    return K_RES_OK;
  }

  static int32_t wrapAdd(int64_t base, int64_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(base + offset)));
  }

  uint32_t size;
  int32_t position;
};
