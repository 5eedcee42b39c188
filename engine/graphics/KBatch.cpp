/*
 * Describes the three vertex layouts and walks a back end's instance list, which a batch joins on
 * construction and leaves on destruction, so that releaseAll and restoreAll reach the batches
 * alive at that moment.
 */
#include "KBatch.h"

namespace {
// Indexed directly by BatchKind, so the rows must keep the enum's order.
const BatchKindInfo kKinds[] = {
    {"DYNTL", 0x144, 28, 0x208, true, 4, 16, -1, 20},
    {"DYNL", 0x142, 24, 0x208, true, 3, 12, -1, 16},
    {"STAT3D", 0x112, 32, 8, false, 3, -1, 12, 24},
};
}  // namespace

const BatchKindInfo *batchKindInfo(uint32_t kind) {
  return kind < sizeof(kKinds) / sizeof(kKinds[0]) ? &kKinds[kind] : nullptr;
}

KBatch::KBatch(KObjectList<KBatch> *instanceList, uint32_t batchKind, int32_t count)
    : vertexCount(count), kind(batchKind), vertexBuffer(nullptr), lockedData(nullptr),
      frameFlag(0), frameCounter(0), lost(0), list(instanceList) {
  if (list)
    list->append(this);
}

KBatch::~KBatch() {
  if (list)
    list->remove(this);
}

bool KBatch::bufferBytes(uint32_t *bytes) const {
  const BatchKindInfo *info = batchKindInfo(kind);
  if (!info || vertexCount < 0)
    return false;
  // Widened to 64 bits so the product cannot wrap: 200,000,000 DYNTL vertices of 28 bytes need
  // 5,600,000,000, which exceeds 32 bits and is refused.
  const uint64_t n = uint64_t(uint32_t(vertexCount)) * info->vertexSize;
  if (n > 0xFFFFFFFFu)
    return false;
  *bytes = uint32_t(n);
  return true;
}

void KBatch::releaseAll(KObjectList<KBatch> &batches) {
  batches.forEach([](KBatch *b) {
    b->lost = 1;
    b->releaseBuffer();
  });
}

void KBatch::restoreAll(KObjectList<KBatch> &batches) {
  batches.forEach([](KBatch *b) { b->createBuffer(); });
}

void KBatch::resetAllForFrame(KObjectList<KBatch> &batches) {
  batches.forEach([](KBatch *b) {
    b->frameCounter = 0;
    b->frameFlag = 0;
  });
}
