#pragma once
// The Direct3D windows' two other device-resource modules: vertex batches
// (KBatchD3D9, KBatchD3D) and pixel shaders (KPixelShaderD3D9,
// KPixelShaderD3D), one body each over the traits type, on the engine's batch
// and shader bases. Each back end keeps its objects in a list of its own, so
// the window can release every device resource before a reset and make it
// again afterwards.
#include <cstdint>

#include "KBatch.h"
#include "KD3DTraits.h"
#include "KMatrix.h"
#include "KPixelShader.h"

template <class T>
class KWindowD3DT;

template <class T>
class KBatchD3DT : public KBatch {
public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::Device Device;
  typedef typename T::VertexBuffer VertexBuffer;

  // Listed while it lives; the buffer is made by createBuffer.
  KBatchD3DT(uint32_t kind, int32_t vertexCount);
  ~KBatchD3DT() override;

  // (Re)creates the vertex buffer in the default pool; true without one for
  // 0 vertices. Counts whose size is negative or does not fit are refused.
  bool createBuffer() override;
  void *lock() override;
  void unlock() override;
  void releaseBuffer() override;
  // Draws primitiveCount primitives of a D3DPRIMITIVETYPE from the buffer;
  // false without a buffer or a usable device.
  bool draw(uint32_t primitiveType, uint32_t primitiveCount);
  VertexBuffer *buffer() const { return static_cast<VertexBuffer *>(vertexBuffer); }

  static void attachWindow(Window *window);
  static void releaseAll(bool final);
  static void restoreAll();
  static void resetAllForFrame();

  static KObjectList<KBatch> instanceList;
  static Window *currentWindow;
  static Device *currentDevice;
  static KRawMatrix matrix;
};

template <class T>
class KPixelShaderD3DT : public KPixelShader {
public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::ShaderHandle Handle;

  // A shader of compiled tokens (kept, not copied), listed while it lives.
  explicit KPixelShaderD3DT(const void *code);
  ~KPixelShaderD3DT() override;

  bool create() override;
  void release() override;
  void bind() override;
  // Direct3D 9 sets the register; Direct3D 8 shaders take no constants.
  void setConstant(int index, const float v[4]) override;
  Handle deviceHandle() const { return (Handle)handle; }

  static void unbind();
  // Direct3D 9: the device's constant register, whether a shader is set or not.
  static void setDeviceConstant(int index, const float v[4]);
  static void attachWindow(Window *window);
  static void releaseAll(bool final);
  static void restoreAll();

  static KObjectList<KPixelShader> instanceList;
  static Window *currentWindow;
};

typedef KBatchD3DT<D3D9Traits> KBatchD3D9;
typedef KBatchD3DT<D3D8Traits> KBatchD3D;
typedef KPixelShaderD3DT<D3D9Traits> KPixelShaderD3D9;
typedef KPixelShaderD3DT<D3D8Traits> KPixelShaderD3D;
