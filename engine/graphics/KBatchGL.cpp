/*
 * Keeps a batch's vertices in an OpenGL buffer object, whose name is stored in the vertexBuffer
 * pointer. Filling goes through ordinary memory: lock hands out a block, unlock uploads it whole
 * and frees it, and draw does nothing while the block is still out. lock gives no memory until
 * createBuffer has made a buffer.
 */
#include "KBatchGL.h"

#include <cstring>
#include <new>

#include "KGraphicGL.h"
#include "KWindowGL.h"

KObjectList<KBatch> KBatchGL::instanceList;

namespace {
// Vertex colours are read as B, G, R, A bytes, which needs the BGRA size of
// glColorPointer.
bool colorsAsBgra() {
  // Asked once, at the first draw of a kind with colours; -1 means not asked yet. Without either
  // extension draw leaves the colour array off.
  static int known = -1;
  if (known < 0) {
    const char *ext = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    known = ext && (std::strstr(ext, "GL_ARB_vertex_array_bgra") ||
                    std::strstr(ext, "GL_EXT_vertex_array_bgra"));
  }
  return known == 1;
}

// While a buffer is bound, OpenGL takes the pointer arguments as byte offsets into it.
const char *offset(int32_t bytes) { return reinterpret_cast<const char *>(uintptr_t(bytes)); }
}  // namespace

KBatchGL::KBatchGL(uint32_t batchKind, int32_t count) : KBatch(&instanceList, batchKind, count) {}

// Done here because the base destructor can no longer reach this class's override.
KBatchGL::~KBatchGL() { releaseBuffer(); }

bool KBatchGL::createBuffer() {
  if (vertexCount == 0)
    return created();
  releaseBuffer();
  uint32_t bytes = 0;
  if (!bufferBytes(&bytes) || !glGenBuffersARB || !glBindBufferARB || !glBufferDataARB)
    return false;
  while (glGetError() != GL_NO_ERROR) {
    // Earlier errors are not this buffer's.
  }
  GLuint name = 0;
  glGenBuffersARB(1, &name);
  if (!name)
    return false;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(bytes), nullptr,
                  batchKindInfo(kind)->dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
  const bool made = glGetError() == GL_NO_ERROR;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // Stored before the result is tested, so that releaseBuffer can delete the name after a failed
  // allocation.
  vertexBuffer = reinterpret_cast<void *>(uintptr_t(name));
  if (!made) {
    releaseBuffer();
    return false;
  }
  return created();
}

void *KBatchGL::lock() {
  uint32_t bytes = 0;
  if (!vertexBuffer || !bufferBytes(&bytes))
    return nullptr;
  // A second lock before unlock returns the same block, with what was already written.
  if (!lockedData)
    lockedData = new (std::nothrow) uint8_t[bytes]();
  return lockedData;
}

void KBatchGL::unlock() {
  if (!lockedData)
    return;
  uint32_t bytes = 0;
  if (vertexBuffer && bufferBytes(&bytes)) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, bufferName());
    // Replaces the whole store, so vertices not written since lock arrive as zeros.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(bytes), lockedData,
                    batchKindInfo(kind)->dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  }
  delete[] static_cast<uint8_t *>(lockedData);
  lockedData = nullptr;
}

void KBatchGL::releaseBuffer() {
  if (lockedData)
    unlock();
  if (vertexBuffer && glDeleteBuffersARB) {
    GLuint name = bufferName();
    glDeleteBuffersARB(1, &name);
  }
  vertexBuffer = nullptr;
}

void KBatchGL::draw(uint32_t mode, int32_t first, int32_t count) {
  const BatchKindInfo *info = batchKindInfo(kind);
  // Comparing count with vertexCount - first avoids overflow in first + count: of 100 vertices,
  // first 90 allows at most 10.
  if (!info || !vertexBuffer || lockedData || first < 0 || count <= 0 || first > vertexCount ||
      count > vertexCount - first)
    return;
  const GLsizei stride = GLsizei(info->vertexSize);
  KGraphicGL::resetDrawingState();
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, bufferName());
  const bool screen = kind == K_BATCH_DYNTL;
  // Screen vertices pass only x and y; the stride steps over z and rhw.
  glVertexPointer(screen ? 2 : 3, GL_FLOAT, stride, offset(0));
  if (info->colorOffset >= 0 && colorsAsBgra()) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, offset(info->colorOffset));
  }
  if (info->normalOffset >= 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, offset(info->normalOffset));
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, offset(info->texCoordOffset));
  if (screen) {
    // Game-screen pixels, y down, as the blits draw them.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The scale acts on a vertex first, giving yFlipHeight - y: with a height of 480, y 10 becomes
    // 470.
    glTranslatef(0, KGraphicGL::yFlipHeight, 0);
    glScalef(1, -1, 1);
  }
  glDrawArrays(GLenum(mode), first, count);
  if (screen)
    glPopMatrix();
  glDisableClientState(GL_NORMAL_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  KGraphicGL::resetDrawingState();
}

void KBatchGL::releaseAll() { KBatch::releaseAll(instanceList); }
