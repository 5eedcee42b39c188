#pragma once
// The body of the batch and pixel-shader modules. Included by exactly one
// .cpp per back end, after that back end's KDirect3D9.h or KDirect3D8.h.
#include "KD3DResources.h"
#include "KLog.h"
#include "KWindowD3D.h"

template <class T> KObjectList<KBatchD3DT<T>> KBatchD3DT<T>::instanceList;
template <class T> KWindowD3DT<T> *KBatchD3DT<T>::currentWindow = nullptr;
template <class T> typename T::Device *KBatchD3DT<T>::currentDevice = nullptr;
template <class T> KRawMatrix KBatchD3DT<T>::matrix;
template <class T> KObjectList<KPixelShaderD3DT<T>> KPixelShaderD3DT<T>::instanceList;
template <class T> KWindowD3DT<T> *KPixelShaderD3DT<T>::currentWindow = nullptr;

// --- batches

template <class T>
KBatchD3DT<T>::KBatchD3DT(int32_t count, uint32_t batchKind)
    : vertexCount(count), kind(batchKind), vertexBuffer(nullptr), lockedData(nullptr),
      frameFlag(0), frameCounter(0), lost(0) {
  instanceList.append(this);
}

template <class T>
KBatchD3DT<T>::~KBatchD3DT() {
  releaseBuffer();
  instanceList.remove(this);
}

template <class T>
bool KBatchD3DT<T>::createBuffer() {
  if (vertexCount == 0)
    return true;
  releaseBuffer();
  KBatchLayout layout;
  uint32_t bytes;
  if (!batchLayout(kind, &layout) || !batchBytes(vertexCount, kind, &bytes) || !currentDevice)
    return false;
  HRESULT hr = KD3DOps<T>::createVertexBuffer(currentDevice, bytes, layout.usage, layout.fvf,
                                              &vertexBuffer);
  if (FAILED(hr) || !vertexBuffer) {
    vertexBuffer = nullptr;
    KLog::log("%sCreateVertexBuffer returned 0x%X for %d %s vertices, error", KD3DOps<T>::prefix,
              (unsigned)hr, (int)vertexCount, layout.name);
    return false;
  }
  // A buffer made again after a release holds nothing yet, but it is no
  // longer lost.
  lost = 0;
  return true;
}

template <class T>
void KBatchD3DT<T>::releaseBuffer() {
  if (lockedData) {
    vertexBuffer->Unlock();
    lockedData = nullptr;
  }
  if (vertexBuffer) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
}

template <class T>
void *KBatchD3DT<T>::lock() {
  if (!vertexBuffer)
    return nullptr;
  if (!lockedData && FAILED(KD3DOps<T>::lockVertexBuffer(vertexBuffer, &lockedData)))
    lockedData = nullptr;
  return lockedData;
}

template <class T>
void KBatchD3DT<T>::unlock() {
  if (lockedData) {
    vertexBuffer->Unlock();
    lockedData = nullptr;
  }
}

template <class T>
bool KBatchD3DT<T>::draw(uint32_t primitiveType, uint32_t primitiveCount) {
  KBatchLayout layout;
  if (!vertexBuffer || !currentDevice || !currentWindow || !batchLayout(kind, &layout))
    return false;
  if (currentWindow->deviceLost || currentDevice->TestCooperativeLevel() != D3D_OK)
    return false;
  unlock();
  KD3DOps<T>::setStreamSource(currentDevice, vertexBuffer, layout.vertexSize);
  KD3DOps<T>::setVertexFormat(currentDevice, layout.fvf);
  return SUCCEEDED(currentDevice->DrawPrimitive((D3DPRIMITIVETYPE)primitiveType, 0,
                                                primitiveCount));
}

template <class T>
void KBatchD3DT<T>::attachWindow(Window *window) {
  currentWindow = window;
  currentDevice = window ? window->device : nullptr;
  matrixIdentity(matrix.m);
}

template <class T>
void KBatchD3DT<T>::releaseAll(bool) {
  KBatchD3DT *b;
  if (!instanceList.getFirst(&b))
    return;
  do {
    b->lost = 1;
    b->releaseBuffer();
  } while (KObjectList<KBatchD3DT>::getNext(&b));
}

template <class T>
void KBatchD3DT<T>::restoreAll() {
  KBatchD3DT *b;
  if (!instanceList.getFirst(&b))
    return;
  do
    b->createBuffer();
  while (KObjectList<KBatchD3DT>::getNext(&b));
}

template <class T>
void KBatchD3DT<T>::resetAllForFrame() {
  KBatchD3DT *b;
  if (!instanceList.getFirst(&b))
    return;
  do {
    b->frameCounter = 0;
    b->frameFlag = 0;
  } while (KObjectList<KBatchD3DT>::getNext(&b));
}

// --- pixel shaders

template <class T>
KPixelShaderD3DT<T>::KPixelShaderD3DT(const unsigned long *shaderCode)
    : handle(), code(shaderCode) {
  instanceList.append(this);
}

template <class T>
KPixelShaderD3DT<T>::~KPixelShaderD3DT() {
  release();
  instanceList.remove(this);
}

template <class T>
bool KPixelShaderD3DT<T>::create() {
  if (!code)
    return false;
  release();
  typename T::Device *device = currentWindow ? currentWindow->device : nullptr;
  if (!device)
    return false;
  HRESULT hr = device->CreatePixelShader(reinterpret_cast<const DWORD *>(code), &handle);
  if (FAILED(hr)) {
    handle = Handle();
    KLog::log("%sCreatePixelShader returned 0x%X, ERROR", KD3DOps<T>::prefix, (unsigned)hr);
    return false;
  }
  return true;
}

template <class T>
void KPixelShaderD3DT<T>::release() {
  if (!handle)
    return;
  typename T::Device *device = currentWindow ? currentWindow->device : nullptr;
  if (device)
    KD3DOps<T>::releaseShader(device, handle);
  handle = Handle();
}

template <class T>
void KPixelShaderD3DT<T>::bind() {
  typename T::Device *device = currentWindow ? currentWindow->device : nullptr;
  if (handle && device)
    KD3DOps<T>::setPixelShader(device, handle);
}

template <class T>
void KPixelShaderD3DT<T>::unbind() {
  typename T::Device *device = currentWindow ? currentWindow->device : nullptr;
  if (device)
    KD3DOps<T>::setPixelShader(device, Handle());
}

template <class T>
void KPixelShaderD3DT<T>::setConstant(int index, const float v[4]) {
  typename T::Device *device = currentWindow ? currentWindow->device : nullptr;
  if (device)
    KD3DOps<T>::setShaderConstant(device, index, v);
}

template <class T>
void KPixelShaderD3DT<T>::attachWindow(Window *window) {
  currentWindow = window;
}

template <class T>
void KPixelShaderD3DT<T>::releaseAll(bool) {
  KPixelShaderD3DT *s;
  if (!instanceList.getFirst(&s))
    return;
  do
    s->release();
  while (KObjectList<KPixelShaderD3DT>::getNext(&s));
}

template <class T>
void KPixelShaderD3DT<T>::restoreAll() {
  KPixelShaderD3DT *s;
  if (!instanceList.getFirst(&s))
    return;
  do
    s->create();
  while (KObjectList<KPixelShaderD3DT>::getNext(&s));
}
