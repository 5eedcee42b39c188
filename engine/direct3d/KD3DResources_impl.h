/*
 * Gives vertex batches and pixel shaders their device side, once per Direct3D version, with the
 * calls that differ going through KD3DOps<T>. A window has to be attached first, since creating,
 * drawing and binding all need its device. Constructors hand the base class the list of their own
 * back end, and releaseAll and restoreAll pass that list on around a device reset. Batches use the
 * device pointer stored at attach time, while shaders read it from the window at each call.
 */
#pragma once
// The body of the batch and pixel-shader modules. Included by exactly one
// .cpp per back end, after that back end's KDirect3D9.h or KDirect3D8.h.
#include "KD3DResources.h"
#include "KLog.h"
#include "KWindowD3D.h"

template <class T> KObjectList<KBatch> KBatchD3DT<T>::instanceList;
template <class T> KWindowD3DT<T> *KBatchD3DT<T>::currentWindow = nullptr;
template <class T> typename T::Device *KBatchD3DT<T>::currentDevice = nullptr;
template <class T> KRawMatrix KBatchD3DT<T>::matrix;
template <class T> KObjectList<KPixelShader> KPixelShaderD3DT<T>::instanceList;
template <class T> KWindowD3DT<T> *KPixelShaderD3DT<T>::currentWindow = nullptr;

// --- batches

template <class T>
KBatchD3DT<T>::KBatchD3DT(uint32_t batchKind, int32_t count)
    : KBatch(&instanceList, batchKind, count) {}

template <class T>
KBatchD3DT<T>::~KBatchD3DT() {
  // Has to happen in this destructor: once the base destructor runs, a virtual call no longer
  // reaches this override.
  releaseBuffer();
}

template <class T>
bool KBatchD3DT<T>::createBuffer() {
  // Answered before the release and the device check, so an empty batch needs no window.
  if (vertexCount == 0)
    return created();
  // The old buffer goes first, so a failure further down leaves the batch with none. The new
  // buffer's contents are undefined until it is locked and filled.
  releaseBuffer();
  const BatchKindInfo *info = batchKindInfo(kind);
  uint32_t bytes;
  if (!info || !bufferBytes(&bytes) || !currentDevice)
    return false;
  VertexBuffer *made = nullptr;
  HRESULT hr = KD3DOps<T>::createVertexBuffer(currentDevice, bytes, info->usage,
                                              info->vertexFormat, &made);
  if (FAILED(hr) || !made) {
    KLog::log("%sCreateVertexBuffer returned 0x%X for %d %s vertices, error", KD3DOps<T>::prefix,
              (unsigned)hr, (int)vertexCount, info->name);
    return false;
  }
  vertexBuffer = made;
  return created();
}

template <class T>
void KBatchD3DT<T>::releaseBuffer() {
  // Unlock comes before Release, and the pointer is cleared because its memory goes with the
  // buffer.
  if (lockedData) {
    buffer()->Unlock();
    lockedData = nullptr;
  }
  if (vertexBuffer) {
    buffer()->Release();
    vertexBuffer = nullptr;
  }
}

template <class T>
void *KBatchD3DT<T>::lock() {
  if (!vertexBuffer)
    return nullptr;
  // A second lock without an unlock answers the same pointer, so locks do not nest and one unlock
  // ends them.
  if (!lockedData && FAILED(KD3DOps<T>::lockVertexBuffer(buffer(), &lockedData)))
    lockedData = nullptr;
  return lockedData;
}

template <class T>
void KBatchD3DT<T>::unlock() {
  if (lockedData) {
    buffer()->Unlock();
    lockedData = nullptr;
  }
}

template <class T>
bool KBatchD3DT<T>::draw(uint32_t primitiveType, uint32_t primitiveCount) {
  const BatchKindInfo *info = batchKindInfo(kind);
  if (!vertexBuffer || !currentDevice || !currentWindow || !info)
    return false;
  // Any answer but D3D_OK skips the draw, including the state where the device is back but not yet
  // reset.
  if (currentWindow->deviceLost || currentDevice->TestCooperativeLevel() != D3D_OK)
    return false;
  // Direct3D does not draw from a locked buffer; a pointer taken from lock() is dead after this.
  unlock();
  KD3DOps<T>::setStreamSource(currentDevice, buffer(), info->vertexSize);
  KD3DOps<T>::setVertexFormat(currentDevice, info->vertexFormat);
  // The count is in primitives and must fit the buffer: 6 vertices make 2 triangles as a list, 4
  // as a strip.
  return SUCCEEDED(
      currentDevice->DrawPrimitive((D3DPRIMITIVETYPE)primitiveType, 0, primitiveCount));
}

// Copies the device pointer, so a window that makes a new device must be attached again. The
// shared matrix returns to identity each time.
template <class T>
void KBatchD3DT<T>::attachWindow(Window *window) {
  currentWindow = window;
  currentDevice = window ? window->device : nullptr;
  matrixIdentity(matrix.m);
}

// Default-pool buffers must be gone before the device is reset, or the reset fails.
template <class T>
void KBatchD3DT<T>::releaseAll(bool) {
  KBatch::releaseAll(instanceList);
}

template <class T>
void KBatchD3DT<T>::restoreAll() {
  KBatch::restoreAll(instanceList);
}

template <class T>
void KBatchD3DT<T>::resetAllForFrame() {
  KBatch::resetAllForFrame(instanceList);
}

// --- pixel shaders

namespace kd3dresources {
template <class T>
typename T::Device *deviceOf(KWindowD3DT<T> *window) {
  return window ? window->device : nullptr;
}
}  // namespace kd3dresources

template <class T>
KPixelShaderD3DT<T>::KPixelShaderD3DT(const void *shaderCode)
    : KPixelShader(&instanceList, 0, shaderCode) {}

template <class T>
KPixelShaderD3DT<T>::~KPixelShaderD3DT() {
  release();
}

template <class T>
bool KPixelShaderD3DT<T>::create() {
  if (!code)
    return false;
  release();
  typename T::Device *device = kd3dresources::deviceOf(currentWindow);
  if (!device)
    return false;
  Handle made = Handle();
  HRESULT hr = device->CreatePixelShader(static_cast<const DWORD *>(code), &made);
  if (FAILED(hr)) {
    KLog::log("%sCreatePixelShader returned 0x%X, ERROR", KD3DOps<T>::prefix, (unsigned)hr);
    return false;
  }
  // One integer field serves both back ends, a COM pointer in Direct3D 9 and a DWORD in Direct3D
  // 8; deviceHandle() casts it back.
  handle = (uintptr_t)made;
  return true;
}

template <class T>
void KPixelShaderD3DT<T>::release() {
  if (!hasProgram())
    return;
  // The window must still be attached here, because Direct3D 8 deletes a shader through its
  // device.
  if (typename T::Device *device = kd3dresources::deviceOf(currentWindow))
    KD3DOps<T>::releaseShader(device, deviceHandle());
  handle = noHandle;
}

template <class T>
void KPixelShaderD3DT<T>::bind() {
  typename T::Device *device = kd3dresources::deviceOf(currentWindow);
  // Without a program the previously bound shader stays set; unbind() clears it.
  if (hasProgram() && device)
    KD3DOps<T>::setPixelShader(device, deviceHandle());
}

template <class T>
void KPixelShaderD3DT<T>::setConstant(int index, const float v[4]) {
  // The value goes to the device, not into this object, so it outlasts a change of shader.
  setDeviceConstant(index, v);
}

template <class T>
void KPixelShaderD3DT<T>::unbind() {
  if (typename T::Device *device = kd3dresources::deviceOf(currentWindow))
    KD3DOps<T>::setPixelShader(device, Handle());
}

template <class T>
void KPixelShaderD3DT<T>::setDeviceConstant(int index, const float v[4]) {
  if (typename T::Device *device = kd3dresources::deviceOf(currentWindow))
    KD3DOps<T>::setShaderConstant(device, index, v);
}

template <class T>
void KPixelShaderD3DT<T>::attachWindow(Window *window) {
  currentWindow = window;
}

template <class T>
void KPixelShaderD3DT<T>::releaseAll(bool) {
  KPixelShader::releaseAll(instanceList);
}

template <class T>
void KPixelShaderD3DT<T>::restoreAll() {
  KPixelShader::restoreAll(instanceList);
}
