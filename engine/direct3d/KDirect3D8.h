#pragma once
// The Direct3D 8 side of the shared Direct3D body: the library, the records
// and the few calls that differ from Direct3D 9. Only the Direct3D 8 .cpp
// files include this (it pulls in <d3d8.h>).
#include <windows.h>
#include <d3d8.h>

#include "KD3DTraits.h"
#include "KLog.h"
#include "KMatrix.h"

template <>
struct KD3DOps<D3D8Traits> {
  typedef D3DCAPS8 Caps;
  typedef D3DADAPTER_IDENTIFIER8 Identifier;
  typedef D3DVIEWPORT8 Viewport;
  typedef D3DMATERIAL8 Material;
  typedef D3DLIGHT8 Light;

  static constexpr const char *prefix = "D3D8: ";
  static constexpr const wchar_t *library = L"d3d8.dll";
  static constexpr const char *libraryName = "d3d8.dll";
  static constexpr const char *entryName = "Direct3DCreate8";
  static constexpr const char *interfaceName = "Direct3D8";
  static constexpr unsigned sdkVersion = 220;
  static constexpr bool direct3D8 = true;
  static constexpr DWORD backBufferUsage = D3DUSAGE_RENDERTARGET;
  static const KMatrixFamily &matrices() { return kMatrixFamily8; }

  static D3DPRESENT_PARAMETERS &presentParams() {
    static D3DPRESENT_PARAMETERS params;
    return params;
  }
  static D3DFORMAT &desktopFormat() {
    static D3DFORMAT format;
    return format;
  }
  static void setPresentation(D3DPRESENT_PARAMETERS &p, DWORD swapEffect, DWORD interval) {
    p.SwapEffect = (D3DSWAPEFFECT)swapEffect;
    p.FullScreen_PresentationInterval = interval;
    // Read in place by the GPU wait and by getBackBufferAsImage.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  }
  static void logCreateDeviceFailure(HRESULT hr, D3DFORMAT format) {
    KLog::log("D3D8: CreateDevice returned 0x%08X for pixel format %d, ERROR", (unsigned)hr,
              (int)format);
  }

  static HRESULT getBackBuffer(IDirect3DDevice8 *d, IDirect3DSurface8 **out) {
    return d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, out);
  }
  static void setRenderTarget(IDirect3DDevice8 *d, IDirect3DSurface8 *target,
                              IDirect3DSurface8 *depth) {
    d->SetRenderTarget(target, depth);
  }
  // Textures, depth surfaces and the stage states of the pictures.
  static HRESULT createTexture(IDirect3DDevice8 *d, int w, int h, int levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8 **out) {
    return d->CreateTexture(UINT(w), UINT(h), UINT(levels), usage, format, pool, out);
  }
  static HRESULT createDepthSurface(IDirect3DDevice8 *d, int w, int h, D3DFORMAT format,
                                    IDirect3DSurface8 **out) {
    return d->CreateDepthStencilSurface(UINT(w), UINT(h), format, D3DMULTISAMPLE_NONE, out);
  }
  static void setStageFilter(IDirect3DDevice8 *d, DWORD stage, DWORD filter, bool mip) {
    d->SetTextureStageState(stage, D3DTSS_MAGFILTER, filter);
    d->SetTextureStageState(stage, D3DTSS_MINFILTER, filter);
    if (mip)
      d->SetTextureStageState(stage, D3DTSS_MIPFILTER, filter);
  }
  static void setStageAddress(IDirect3DDevice8 *d, DWORD stage, DWORD mode) {
    d->SetTextureStageState(stage, D3DTSS_ADDRESSU, mode);
    d->SetTextureStageState(stage, D3DTSS_ADDRESSV, mode);
  }
  static void setVertexFormat(IDirect3DDevice8 *d, DWORD fvf) { d->SetVertexShader(fvf); }
  static void setPixelShader(IDirect3DDevice8 *d, DWORD shader) { d->SetPixelShader(shader); }

  // Keeps the processor at most one frame ahead: a read-only lock of a
  // corner of the lockable back buffer blocks until the GPU is done.
  static bool waitsForGpu(bool fullScreen, int32_t, HRESULT presentResult) {
    return presentResult == D3D_OK && fullScreen;
  }
  static void waitForGpu(IDirect3DDevice8 *d) {
    IDirect3DSurface8 *surface = nullptr;
    if (FAILED(getBackBuffer(d, &surface)) || !surface)
      return;
    D3DLOCKED_RECT locked;
    RECT corner = {0, 0, 32, 32};
    const DWORD flags = D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE;
    if (SUCCEEDED(surface->LockRect(&locked, &corner, flags)) ||
        SUCCEEDED(surface->LockRect(&locked, nullptr, flags)))
      surface->UnlockRect();
    surface->Release();
  }

  // The lockable back buffer is read in place.
  struct ReadLock {};
  static bool lockForRead(IDirect3DDevice8 *, IDirect3DSurface8 *backBuffer,
                          const D3DSURFACE_DESC &, D3DLOCKED_RECT *locked, ReadLock *) {
    HRESULT hr = backBuffer->LockRect(locked, nullptr, D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE);
    if (FAILED(hr)) {
      KLog::log("D3D8: LockRect returned 0x%X for getBackBufferAsImage, ERROR", (unsigned)hr);
      return false;
    }
    return true;
  }
  static void unlockRead(IDirect3DSurface8 *backBuffer, ReadLock *) { backBuffer->UnlockRect(); }
  // Vertex buffers and pixel shaders.
  static HRESULT createVertexBuffer(IDirect3DDevice8 *d, UINT bytes, DWORD usage, DWORD fvf,
                                    IDirect3DVertexBuffer8 **out) {
    return d->CreateVertexBuffer(bytes, usage, fvf, D3DPOOL_DEFAULT, out);
  }
  static HRESULT lockVertexBuffer(IDirect3DVertexBuffer8 *vb, void **data) {
    BYTE *bytes = nullptr;
    HRESULT hr = vb->Lock(0, 0, &bytes, 0);
    *data = bytes;
    return hr;
  }
  static void setStreamSource(IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *vb, UINT stride) {
    d->SetStreamSource(0, vb, stride);
  }
  static void releaseShader(IDirect3DDevice8 *d, DWORD handle) { d->DeletePixelShader(handle); }
  // Direct3D 8 shaders take no constants from the window.
  static void setShaderConstant(IDirect3DDevice8 *, int, const float *) {}
};
