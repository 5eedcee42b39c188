#pragma once
// The Direct3D windows' two other device-resource modules: vertex batches
// (KBatchD3D9, KBatchD3D) and pixel shaders (KPixelShaderD3D9,
// KPixelShaderD3D), one body each over the traits type. Each class keeps its
// objects in a list of its own, so the window can release every device
// resource before a reset and make it again afterwards.
#include <cstdint>

#include "KD3DTraits.h"
#include "KMatrix.h"
#include "KObjectBase.h"

template <class T>
class KWindowD3DT;

// The vertex layouts of a batch.
enum BatchKind : uint32_t {
  K_BATCH_DYNTL = 0,   // pre-transformed x, y, z, rhw; colour; u, v (28 bytes)
  K_BATCH_DYNL = 1,    // x, y, z; colour; u, v (24 bytes)
  K_BATCH_STAT3D = 2,  // x, y, z; normal; u, v (32 bytes)
};

struct KBatchLayout {
  const char *name;
  uint32_t fvf;
  uint32_t vertexSize;
  uint32_t usage;
};
// The layout of a kind; false for a kind outside 0 to 2.
bool batchLayout(uint32_t kind, KBatchLayout *out);
// Bytes of vertexCount vertices of a kind; false when the count is negative,
// the kind unknown or the size does not fit 32 bits.
bool batchBytes(int32_t vertexCount, uint32_t kind, uint32_t *bytes);

template <class T>
class KBatchD3DT : public KObjectListable {
public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::Device Device;

  // A batch of vertexCount vertices of the given kind, listed while it lives.
  // The buffer is made by createBuffer.
  KBatchD3DT(int32_t vertexCount, uint32_t kind);
  ~KBatchD3DT();
  KBatchD3DT(const KBatchD3DT &) = delete;
  KBatchD3DT &operator=(const KBatchD3DT &) = delete;

  // (Re)creates the vertex buffer in the default pool; true without one for
  // 0 vertices.
  bool createBuffer();
  // Unlocks if locked, releases the buffer.
  void releaseBuffer();
  // Locks the whole buffer for writing (null when there is none).
  void *lock();
  void unlock();
  // Draws primitiveCount primitives of a type from the buffer; false when it
  // has no buffer or the device is not usable.
  bool draw(uint32_t primitiveType, uint32_t primitiveCount);

  int32_t vertexCount;
  uint32_t kind;
  typename T::VertexBuffer *vertexBuffer;
  void *lockedData;
  uint8_t frameFlag;
  uint32_t frameCounter;
  uint8_t lost;

  static void attachWindow(Window *window);
  static void releaseAll(bool final);
  static void restoreAll();
  static void resetAllForFrame();

  static KObjectList<KBatchD3DT> instanceList;
  static Window *currentWindow;
  static Device *currentDevice;
  static KRawMatrix matrix;
};

template <class T>
class KPixelShaderD3DT : public KObjectListable {
public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::ShaderHandle Handle;

  // A shader of compiled tokens (kept, not copied), listed while it lives.
  explicit KPixelShaderD3DT(const unsigned long *code);
  ~KPixelShaderD3DT();
  KPixelShaderD3DT(const KPixelShaderD3DT &) = delete;
  KPixelShaderD3DT &operator=(const KPixelShaderD3DT &) = delete;

  bool create();
  void release();
  void bind();
  static void unbind();
  // Direct3D 9 only; the Direct3D 8 shaders take no constants.
  static void setConstant(int index, const float v[4]);

  Handle handle;
  const unsigned long *code;

  static void attachWindow(Window *window);
  static void releaseAll(bool final);
  static void restoreAll();

  static KObjectList<KPixelShaderD3DT> instanceList;
  static Window *currentWindow;
};

typedef KBatchD3DT<D3D9Traits> KBatchD3D9;
typedef KBatchD3DT<D3D8Traits> KBatchD3D;
typedef KPixelShaderD3DT<D3D9Traits> KPixelShaderD3D9;
typedef KPixelShaderD3DT<D3D8Traits> KPixelShaderD3D;
