// The Direct3D 8 proxies.
#include <windows.h>
#include <d3d8.h>

#include "d3d_proxy_impl.h"

namespace d3dproxy {
namespace {
struct V8 {
  typedef IDirect3D8 Direct3D;
  typedef IDirect3DDevice8 Device;
  typedef D3DCAPS8 Caps;
  typedef D3DADAPTER_IDENTIFIER8 Identifier;
  typedef IDirect3DTexture8 Held;
  static int deviceSlots() { return impl::slotOf(&IDirect3DDevice8::DeletePatch) + 1; }
};
typedef impl::Proxy<V8> P;
}  // namespace

State &state8() { return P::state; }

void install8(bool on) {
  KWindowD3DT<D3D8Traits>::createDirect3D =
      on ? &P::make : [](void *entry, unsigned sdk) {
        typedef IDirect3D8 *(WINAPI * Create)(UINT);
        return reinterpret_cast<Create>(entry)(sdk);
      };
}

bool holdDefaultPoolBuffer8(void *device) {
  IDirect3DDevice8 *d = static_cast<IDirect3DDevice8 *>(device);
  return d && SUCCEEDED(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &P::held)) && P::held;
}

void releaseHeld8() {
  if (P::held) {
    P::held->Release();
    P::held = nullptr;
  }
}

bool lightEnabled8(void *device, int index) {
  BOOL on = FALSE;
  static_cast<IDirect3DDevice8 *>(device)->GetLightEnable((DWORD)index, &on);
  return on != FALSE;
}

}  // namespace d3dproxy
