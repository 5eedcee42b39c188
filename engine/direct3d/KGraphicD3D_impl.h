/*
 * Keeps the drawing state that the pictures of one back end share and carries it through the life
 * of a device. attachWindow takes the window's device, forgets what was cached and fetches the
 * back buffer surfaces that drawing returns to after a render target. Around a Reset,
 * releaseAll(false) gives up those surfaces and frees the targets, attachWindow is what fetches
 * the surfaces again, and restoreAll rebuilds the targets. releaseAll(true) empties the pictures
 * in instanceList instead.
 */
#pragma once
// The body of the Direct3D drawing module. Included by exactly one .cpp per
// back end, after that back end's KDirect3D9.h or KDirect3D8.h.
#include <cstring>

#include "KGraphicD3D.h"
#include "KLog.h"
#include "KWindowD3D.h"

template <class T> KObjectList<KGraphicD3DT<T>> KGraphicD3DT<T>::instanceList;
template <class T> KWindowD3DT<T> *KGraphicD3DT<T>::currentWindow = nullptr;
template <class T> typename T::Device *KGraphicD3DT<T>::currentDevice = nullptr;
template <class T> typename T::Surface *KGraphicD3DT<T>::backBufferSurface = nullptr;
template <class T> typename T::Surface *KGraphicD3DT<T>::backBufferDepthSurface = nullptr;
template <class T> kdraw::RenderTargets<KGraphicD3DT<T>> KGraphicD3DT<T>::renderTargetStack;
// Has no value yet; attachWindow fills it before neutralDeviceState first sends it to the device.
template <class T> KRawMatrix KGraphicD3DT<T>::identityWorld;
template <class T> typename T::Texture *KGraphicD3DT<T>::cachedTexture = nullptr;
template <class T> float KGraphicD3DT<T>::cachedDivisorX = 1.0f;
template <class T> float KGraphicD3DT<T>::cachedDivisorY = 1.0f;
template <class T> uint32_t KGraphicD3DT<T>::cachedFilter = 0xFFFFFFFFu;
template <class T> uint32_t KGraphicD3DT<T>::cachedBlendSrc = 0xFFFFFFFFu;
template <class T> uint32_t KGraphicD3DT<T>::cachedBlendDst = 0xFFFFFFFFu;
template <class T> uint32_t KGraphicD3DT<T>::cachedAddress = 0xFFFFFFFFu;
template <class T> bool KGraphicD3DT<T>::blendEnabled = false;
template <class T> bool KGraphicD3DT<T>::worldDirty = false;
template <class T> bool KGraphicD3DT<T>::flushing = false;

namespace kd3dmodule {
// Releases a COM pointer and clears it.
template <class P>
inline void releaseAndClear(P *&p) {
  // The pointer comes in by reference, so the caller's own variable ends up null and a second call
  // does nothing.
  if (p) {
    p->Release();
    p = nullptr;
  }
}
}  // namespace kd3dmodule

template <class T>
void KGraphicD3DT<T>::resetCache() {
  // Changes the record alone, not the device, so attachWindow and resetDrawingState follow it with
  // neutralDeviceState.
  cachedTexture = nullptr;
  cachedDivisorX = cachedDivisorY = 1.0f;
  cachedFilter = cachedBlendSrc = cachedBlendDst = cachedAddress = 0xFFFFFFFFu;
  blendEnabled = false;
  worldDirty = false;
}

template <class T>
void KGraphicD3DT<T>::neutralDeviceState() {
  if (!currentDevice)
    return;
  // These three calls bring the device in line with what resetCache records: no texture on stage
  // 0, blending off and a world matrix that is not dirty.
  currentDevice->SetTexture(0, nullptr);
  currentDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  currentDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX *>(identityWorld.m));
}

template <class T>
void KGraphicD3DT<T>::attachWindow(Window *window) {
  currentWindow = window;
  currentDevice = window ? window->device : nullptr;
  resetCache();
  renderTargetStack.clear();
  matrixIdentity(identityWorld.m);
  neutralDeviceState();
  // Getting these surfaces adds a reference to each, so the ones from an earlier attach go first.
  // Overwriting the pointers would leak them, and a held back buffer makes Reset fail.
  kd3dmodule::releaseAndClear(backBufferDepthSurface);
  kd3dmodule::releaseAndClear(backBufferSurface);
  if (!currentDevice)
    return;
  HRESULT hr = KD3DOps<T>::getBackBuffer(currentDevice, &backBufferSurface);
  if (FAILED(hr)) {
    backBufferSurface = nullptr;
    KLog::log("%sGetBackBuffer returned 0x%X, ERROR", KD3DOps<T>::prefix, (unsigned)hr);
  }
  // Without a depth buffer the pointer stays null, and null is then the depth surface set with the
  // back buffer.
  if (window->depthBuffer) {
    hr = currentDevice->GetDepthStencilSurface(&backBufferDepthSurface);
    if (FAILED(hr)) {
      backBufferDepthSurface = nullptr;
      KLog::log("%sGetStencilDepthBuffer returned 0x%X, ERROR", KD3DOps<T>::prefix,
                (unsigned)hr);
    }
  }
}

template <class T>
void KGraphicD3DT<T>::releaseAll(bool final) {
  // Nothing may still reference a default-pool resource when Reset runs:
  // leave any begun target for the back buffer, empty both texture stages and
  // forget the cached state before the targets are freed.
  renderTargetStack.clear();
  if (currentDevice) {
    if (backBufferSurface)
      KD3DOps<T>::setRenderTarget(currentDevice, backBufferSurface, backBufferDepthSurface);
    currentDevice->SetTexture(0, nullptr);
    currentDevice->SetTexture(1, nullptr);
  }
  // clear() was given no hooks, so the sizes that setDrawingSurface changed for a begun target are
  // put back here.
  if (currentWindow && currentWindow->renderingToTarget) {
    currentWindow->renderingToTarget = false;
    currentWindow->currentWidth = currentWindow->currentSurfaceWidth = currentWindow->gameWidth;
    currentWindow->currentHeight = currentWindow->currentSurfaceHeight =
        currentWindow->gameHeight;
  }
  resetCache();
  kd3dmodule::releaseAndClear(backBufferDepthSurface);
  kd3dmodule::releaseAndClear(backBufferSurface);
  // Managed textures survive a Reset, so only the targets are freed. They keep isRenderTarget and
  // their size, by which restoreAll finds and rebuilds them.
  if (!final) {
    releaseTargets();
    return;
  }
  KGraphicD3DT *g;
  if (!instanceList.getFirst(&g))
    return;
  // resetCache has left cachedTexture null, so releasePage makes no SetTexture call for these
  // pictures.
  do {
    g->freeGraphic();
  } while (KObjectList<KGraphicD3DT>::getNext(&g));
}

template <class T>
void KGraphicD3DT<T>::releaseTargets() {
  KGraphicD3DT *g;
  if (!instanceList.getFirst(&g))
    return;
  do {
    if (g->isRenderTarget)
      g->freeGraphic();
  } while (KObjectList<KGraphicD3DT>::getNext(&g));
}

template <class T>
void KGraphicD3DT<T>::restoreAll() {
  KGraphicD3DT *g;
  if (!instanceList.getFirst(&g))
    return;
  do {
    if (g->isRenderTarget)
      g->restore();
  } while (KObjectList<KGraphicD3DT>::getNext(&g));
}

#include "KGraphicD3D_picture_impl.h"
#include "KGraphicD3D_draw_impl.h"
#include "KGraphicD3D_target_impl.h"
