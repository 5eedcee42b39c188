/*
 * Supplies the Direct3D 9 half of templates written over a traits type: type aliases, names,
 * constants and thin static wrappers around device calls. The wrappers keep no device; it comes in
 * as an argument and is used unchecked, so it must not be null. The state held here is the
 * presentation parameters and the desktop format, one shared copy of each handed out by reference.
 * Reading the back buffer takes two steps: lockForRead, then unlockRead only if the first returned
 * true.
 */
#pragma once
// The Direct3D 9 side of the shared Direct3D body: the library, the records
// and the few calls that differ from Direct3D 8. Only the Direct3D 9 .cpp
// files include this (it pulls in <d3d9.h>).
#include <windows.h>
#include <d3d9.h>

#include "KD3DTraits.h"
#include "KLog.h"
#include "KMatrix.h"

// Shared code reaches these members as KD3DOps<T>::name, so names and argument lists have to keep
// fitting those calls.
template <>
struct KD3DOps<D3D9Traits> {
  typedef D3DCAPS9 Caps;
  typedef D3DADAPTER_IDENTIFIER9 Identifier;
  typedef D3DVIEWPORT9 Viewport;
  typedef D3DMATERIAL9 Material;
  typedef D3DLIGHT9 Light;

  static constexpr const char *prefix = "D3D9: ";
  static constexpr const wchar_t *library = L"d3d9.dll";
  static constexpr const char *libraryName = "d3d9.dll";
  static constexpr const char *entryName = "Direct3DCreate9";
  static constexpr const char *interfaceName = "Direct3D9";
  static constexpr unsigned sdkVersion = 32;
  static constexpr bool direct3D8 = false;
  // Usage asked of a fullscreen back-buffer candidate.
  static constexpr DWORD backBufferUsage = 0;
  static const KMatrixFamily &matrices() { return kMatrixFamily9; }

  // A function-local static starts zeroed, and the returned reference lets a change made by one
  // caller be seen by the others.
  static D3DPRESENT_PARAMETERS &presentParams() {
    static D3DPRESENT_PARAMETERS params;
    return params;
  }
  static D3DFORMAT &desktopFormat() {
    static D3DFORMAT format;
    return format;
  }
  // Only fills the record; the device takes the values when the record is next passed to
  // CreateDevice or Reset.
  static void setPresentation(D3DPRESENT_PARAMETERS &p, DWORD swapEffect, DWORD interval) {
    p.SwapEffect = (D3DSWAPEFFECT)swapEffect;
    p.PresentationInterval = interval;
  }
  static void logCreateDeviceFailure(HRESULT hr, D3DFORMAT) {
    KLog::log("D3D9: CreateDevice returned 0x%08X, ERROR", (unsigned)hr);
  }

  // GetBackBuffer adds a reference to the surface, so the caller must Release it, or a later Reset
  // fails.
  static HRESULT getBackBuffer(IDirect3DDevice9 *d, IDirect3DSurface9 **out) {
    return d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, out);
  }
  // A null depth leaves the depth surface already bound in place instead of removing it. Setting
  // the target also makes Direct3D 9 reset the viewport to the whole target, so a custom viewport
  // has to be set afterwards.
  static void setRenderTarget(IDirect3DDevice9 *d, IDirect3DSurface9 *target,
                              IDirect3DSurface9 *depth) {
    d->SetRenderTarget(0, target);
    if (depth)
      d->SetDepthStencilSurface(depth);
  }
  // Textures, depth surfaces and the stage states of the pictures.
  static HRESULT createTexture(IDirect3DDevice9 *d, int w, int h, int levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9 **out) {
    return d->CreateTexture(UINT(w), UINT(h), UINT(levels), usage, format, pool, out, nullptr);
  }
  static HRESULT createDepthSurface(IDirect3DDevice9 *d, int w, int h, D3DFORMAT format,
                                    IDirect3DSurface9 **out) {
    // TRUE allows the depth contents to be discarded when another depth surface is bound, so
    // nothing may count on them surviving a switch.
    return d->CreateDepthStencilSurface(UINT(w), UINT(h), format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                        out, nullptr);
  }
  // Without mip the stage's mip filter keeps its former value; magnification and minification
  // always get the same filter.
  static void setStageFilter(IDirect3DDevice9 *d, DWORD stage, DWORD filter, bool mip) {
    d->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
    if (mip)
      d->SetSamplerState(stage, D3DSAMP_MIPFILTER, filter);
  }
  static void setStageAddress(IDirect3DDevice9 *d, DWORD stage, DWORD mode) {
    d->SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
    d->SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
  }
  static void setVertexFormat(IDirect3DDevice9 *d, DWORD fvf) { d->SetFVF(fvf); }
  static void setPixelShader(IDirect3DDevice9 *d, IDirect3DPixelShader9 *shader) {
    d->SetPixelShader(shader);
  }

  // Keeps the processor at most one frame ahead: an event query spun on
  // until the GPU passed it, for at most about 50 ms.
  static bool waitsForGpu(bool fullScreen, int32_t maxFrameRate, HRESULT) {
    // A rate of 0 or more waits in fullscreen; a negative rate or a window does not.
    return maxFrameRate >= 0 && fullScreen;
  }
  static void waitForGpu(IDirect3DDevice9 *d) {
    IDirect3DQuery9 *query = nullptr;
    if (FAILED(d->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
      return;
    // The event marks the end of the commands issued so far, so it must be issued before polling
    // starts.
    query->Issue(D3DISSUE_END);
    const DWORD start = GetTickCount();
    DWORD data = 0;
    // S_FALSE means the GPU has not reached the event; success or an error such as a lost device
    // ends the loop. The flush flag pushes queued commands out, without which the event might
    // never be reached. The unsigned subtraction stays right when the tick count wraps.
    while (query->GetData(&data, sizeof data, D3DGETDATA_FLUSH) == S_FALSE &&
           GetTickCount() - start < 50) {
    }
    query->Release();
  }

  // The back buffer made readable for getBackBufferAsImage: copied into a
  // system-memory texture, which is locked.
  struct ReadLock {
    IDirect3DTexture9 *texture;
  };
  // On success the texture stays locked and owned by lock until unlockRead. On failure nothing is
  // left to free and lock->texture is null.
  static bool lockForRead(IDirect3DDevice9 *d, IDirect3DSurface9 *backBuffer,
                          const D3DSURFACE_DESC &desc, D3DLOCKED_RECT *locked, ReadLock *lock) {
    lock->texture = nullptr;
    // GetRenderTargetData needs a system-memory destination of the same size and format as its
    // source, hence the values from desc and the single level.
    HRESULT hr = d->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM,
                                  &lock->texture, nullptr);
    if (FAILED(hr) || !lock->texture) {
      KLog::log("D3D9: CreateTexture returned 0x%X for getBackBufferAsImage, ERROR", (unsigned)hr);
      lock->texture = nullptr;
      return false;
    }
    IDirect3DSurface9 *copy = nullptr;
    hr = lock->texture->GetSurfaceLevel(0, &copy);
    if (SUCCEEDED(hr) && copy)
      hr = d->GetRenderTargetData(backBuffer, copy);
    // The texture keeps its own level alive, so this reference can go whether or not the copy
    // worked; the test below only looks at the pointer's value.
    if (copy)
      copy->Release();
    if (FAILED(hr) || !copy) {
      lock->texture->Release();
      lock->texture = nullptr;
      return false;
    }
    hr = lock->texture->LockRect(0, locked, nullptr, 0);
    if (FAILED(hr)) {
      KLog::log("D3D9: LockRect returned 0x%X for getBackBufferAsImage, ERROR", (unsigned)hr);
      lock->texture->Release();
      lock->texture = nullptr;
      return false;
    }
    return true;
  }
  // Uses lock->texture unchecked, so it may run only once after each successful lockForRead.
  static void unlockRead(IDirect3DSurface9 *, ReadLock *lock) {
    lock->texture->UnlockRect(0);
    lock->texture->Release();
    lock->texture = nullptr;
  }
  // Vertex buffers and pixel shaders.
  static HRESULT createVertexBuffer(IDirect3DDevice9 *d, UINT bytes, DWORD usage, DWORD fvf,
                                    IDirect3DVertexBuffer9 **out) {
    // Default-pool buffers do not survive a device reset: they must be released before it and
    // created again after.
    return d->CreateVertexBuffer(bytes, usage, fvf, D3DPOOL_DEFAULT, out, nullptr);
  }
  static HRESULT lockVertexBuffer(IDirect3DVertexBuffer9 *vb, void **data) {
    // Offset and size 0 lock the whole buffer.
    return vb->Lock(0, 0, data, 0);
  }
  static void setStreamSource(IDirect3DDevice9 *d, IDirect3DVertexBuffer9 *vb, UINT stride) {
    d->SetStreamSource(0, vb, 0, stride);
  }
  static void releaseShader(IDirect3DDevice9 *, IDirect3DPixelShader9 *handle) {
    handle->Release();
  }
  // Sets one register of four floats; index counts registers, not floats.
  static void setShaderConstant(IDirect3DDevice9 *d, int index, const float v[4]) {
    d->SetPixelShaderConstantF((UINT)index, v, 1);
  }
};
