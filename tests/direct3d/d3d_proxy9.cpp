// The Direct3D 9 proxies.
#include <windows.h>
#include <d3d9.h>

#include "d3d_proxy_impl.h"

namespace d3dproxy {
namespace {
struct V9 {
  typedef IDirect3D9 Direct3D;
  typedef IDirect3DDevice9 Device;
  typedef D3DCAPS9 Caps;
  typedef D3DADAPTER_IDENTIFIER9 Identifier;
  typedef IDirect3DTexture9 Held;
  static int deviceSlots() { return impl::slotOf(&IDirect3DDevice9::CreateQuery) + 1; }
};
typedef impl::Proxy<V9> P;
}  // namespace

State &state9() { return P::state; }

void install9(bool on) {
  KWindowD3DT<D3D9Traits>::createDirect3D =
      on ? &P::make : [](void *entry, unsigned sdk) {
        typedef IDirect3D9 *(WINAPI * Create)(UINT);
        return reinterpret_cast<Create>(entry)(sdk);
      };
}

bool holdDefaultPoolBuffer9(void *device) {
  IDirect3DDevice9 *d = static_cast<IDirect3DDevice9 *>(device);
  return d && SUCCEEDED(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &P::held, nullptr)) && P::held;
}

void releaseHeld9() {
  if (P::held) {
    P::held->Release();
    P::held = nullptr;
  }
}

bool lightEnabled9(void *device, int index) {
  BOOL on = FALSE;
  static_cast<IDirect3DDevice9 *>(device)->GetLightEnable((DWORD)index, &on);
  return on != FALSE;
}

}  // namespace d3dproxy
