#pragma once
// Vertex batches: device vertex buffers of three fixed layouts. Each back end
// derives its own class with its own instance list, so that the window can
// release every buffer with the device and make them again after a reset;
// the list walks, the layout table and the buffer-size rule are written once
// here.
#include <cstdint>

#include "KObjectBase.h"

// The vertex layout of a batch.
enum BatchKind : uint32_t {
  K_BATCH_DYNTL = 0,   // x, y, z, rhw (pre-transformed), colour, u, v
  K_BATCH_DYNL = 1,    // x, y, z, colour, u, v
  K_BATCH_STAT3D = 2,  // x, y, z, normal x, y, z, u, v
};

// What a kind means. The vertex format and usage are Direct3D's numbers; a
// colour is one 32-bit A<<24 | R<<16 | G<<8 | B value.
struct BatchKindInfo {
  const char *name;  // as the log prints it
  uint32_t vertexFormat;
  uint32_t vertexSize;  // bytes
  uint32_t usage;
  bool dynamic;
  // Position floats, then byte offsets inside a vertex (-1: not in the layout).
  int32_t positionFloats, colorOffset, normalOffset, texCoordOffset;
};

// The kind's entry; null for any other value.
const BatchKindInfo *batchKindInfo(uint32_t kind);

class KBatch : public KObjectListable {
public:
  // Links the batch into list (the back end's instance list). No buffer is
  // made until createBuffer.
  KBatch(KObjectList<KBatch> *list, uint32_t kind, int32_t vertexCount);
  // Unlinks; a back end's destructor releases its buffer first.
  virtual ~KBatch();

  KBatch(const KBatch &) = delete;
  KBatch &operator=(const KBatch &) = delete;

  // (Re)makes the device buffer; true without one when vertexCount is 0.
  // A batch made again, by its owner or by a restore, is no longer lost.
  virtual bool createBuffer() = 0;
  // Vertex memory to fill (vertexCount x the kind's size bytes); null when
  // there is no buffer.
  virtual void *lock() = 0;
  virtual void unlock() = 0;
  // Unlocks when locked, then frees the device buffer.
  virtual void releaseBuffer() = 0;

  // The bytes the buffer takes. False for an unknown kind, a negative vertex
  // count, or a size that does not fit in 32 bits.
  bool bufferBytes(uint32_t *bytes) const;

  int32_t vertexCount;
  uint32_t kind;
  void *vertexBuffer;  // the device buffer; null when released
  void *lockedData;    // null when not locked
  uint8_t frameFlag;
  uint32_t frameCounter;
  uint8_t lost;  // the buffer was released with the device and not made again
  KObjectList<KBatch> *const list;

  // ----------------------------------------------------- the back ends' walks
  // First to last: lost = 1 and the buffer released (device loss, cleanup).
  static void releaseAll(KObjectList<KBatch> &list);
  // First to last: the buffer made again (createBuffer clears lost where
  // that worked).
  static void restoreAll(KObjectList<KBatch> &list);
  // First to last: the per-frame state cleared.
  static void resetAllForFrame(KObjectList<KBatch> &list);

protected:
  // The end of a createBuffer that worked: the batch has what it needs
  // again. Answers true.
  bool created() {
    lost = 0;
    return true;
  }
};
