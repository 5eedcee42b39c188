/*
 * Looks up a batch kind's row in a three-row table and sizes vertex buffers from its vertex size.
 */
#include "KD3DResources.h"

namespace {
const KBatchLayout kLayouts[3] = {
    {"DYNTL", 0x144, 28, 0x208},
    {"DYNL", 0x142, 24, 0x208},
    {"STAT3D", 0x112, 32, 0x8},
};
}  // namespace

bool batchLayout(uint32_t kind, KBatchLayout *out) {
  if (kind > 2)
    return false;
  *out = kLayouts[kind];
  return true;
}

bool batchBytes(int32_t vertexCount, uint32_t kind, uint32_t *bytes) {
  KBatchLayout layout;
  if (vertexCount < 0 || !batchLayout(kind, &layout))
    return false;
  // Widened first: 200000000 vertices of 28 bytes make 5600000000, which 32 bits would wrap.
  const uint64_t total = (uint64_t)vertexCount * layout.vertexSize;
  if (total > 0xFFFFFFFFu)
    return false;
  *bytes = (uint32_t)total;
  return true;
}
