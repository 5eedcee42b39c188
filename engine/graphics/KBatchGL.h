#pragma once
// OpenGL vertex batches: vertex buffer objects holding vertices of one of the
// batch kinds.
#include <cstdint>

#include "KBatch.h"

class KBatchGL : public KBatch {
public:
  KBatchGL(uint32_t kind, int32_t vertexCount);
  ~KBatchGL() override;

  // Needs the window's vertex buffers; false for a kind or count whose size
  // is refused.
  bool createBuffer() override;
  // Fresh memory for all the vertices (the earlier contents are not kept);
  // unlock sends it to the buffer.
  void *lock() override;
  void unlock() override;
  void releaseBuffer() override;

  // Draws count vertices from first with the primitive mode (GL_TRIANGLES,
  // GL_TRIANGLE_STRIP, ...). "DYNTL" vertices are game-screen pixels and go
  // through the 2D view; the others through the 3D transforms. The colour is
  // A<<24 | R<<16 | G<<8 | B; a range outside the batch draws nothing.
  void draw(uint32_t mode, int32_t first, int32_t count);

  // Every batch's buffer released (the window goes away).
  static void releaseAll();

  static KObjectList<KBatch> instanceList;

private:
  uint32_t bufferName() const { return uint32_t(reinterpret_cast<uintptr_t>(vertexBuffer)); }
};
