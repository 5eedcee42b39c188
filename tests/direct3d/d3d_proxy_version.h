// The proxies of one Direct3D version: included by d3d_proxy9.cpp and
// d3d_proxy8.cpp after their Direct3D header, with V_NUM (9 or 8), V_LAST (the
// device's last method) and V_SHARED (the extra argument Direct3D 9 creation
// calls take) defined.
#include "d3d_proxy_impl.h"

// Two steps are needed because ## pastes its operands unexpanded. Through V_CAT, V_NUM becomes 9
// first and V_NAME(IDirect3D) gives IDirect3D9; pasted directly it would give IDirect3DV_NUM.
#define V_CAT2(a, b) a##b
#define V_CAT(a, b) V_CAT2(a, b)
#define V_NAME(base) V_CAT(base, V_NUM)

namespace d3dproxy {
namespace {
// Gives impl::Proxy the names that differ between the headers. Being in an unnamed namespace, it
// is a separate type in each including file, so each version has its own P with its own state,
// patches and held texture.
struct Version {
  typedef V_NAME(IDirect3D) Direct3D;
  typedef V_NAME(IDirect3DDevice) Device;
  typedef V_NAME(D3DCAPS) Caps;
  typedef V_NAME(D3DADAPTER_IDENTIFIER) Identifier;
  typedef V_NAME(IDirect3DTexture) Held;
  typedef V_NAME(IDirect3DBaseTexture) BaseTexture;
  // Slots count from 0, so the last method's slot plus one is the length of the device's table.
  static int deviceSlots() { return impl::slotOf(&Device::V_LAST) + 1; }
};
typedef impl::Proxy<Version> P;

#if V_NUM == 9
// Event queries whose GPU is never done, when the script says so.
impl::Patch queryPatch;
// Takes the place of GetData. The poll is counted before the script is asked, so answered and
// unanswered polls both show in the record. S_FALSE is the answer for a result that is not ready
// yet.
HRESULT WINAPI neverDone(IDirect3DQuery9 *self, void *data, DWORD size, DWORD flags) {
  P::state.record.queryPolls++;
  if (P::state.script.gpuNeverDone)
    return S_FALSE;
  typedef HRESULT(WINAPI * F)(IDirect3DQuery9 *, void *, DWORD, DWORD);
  // A COM method in the table is called as a plain function with the object as first argument,
  // hence the typedef with self in front.
  return queryPatch.forward<F>(impl::slotOf(&IDirect3DQuery9::GetData))(self, data, size, flags);
}
HRESULT WINAPI createQuery(IDirect3DDevice9 *self, D3DQUERYTYPE type, IDirect3DQuery9 **out) {
  typedef HRESULT(WINAPI * F)(IDirect3DDevice9 *, D3DQUERYTYPE, IDirect3DQuery9 **);
  HRESULT hr = P::devicePatch.forward<F>(impl::slotOf(&IDirect3DDevice9::CreateQuery))(self, type,
                                                                                     out);
  // The query is made by the real device first, and only one that exists can be patched. The type
  // is not looked at, so this is not limited to event queries.
  if (SUCCEEDED(hr) && out && *out) {
    const int getData = impl::slotOf(&IDirect3DQuery9::GetData);
    // GetData is slot 7, after the three IUnknown methods and four others, so 8 slots reach it.
    queryPatch.apply(*out, getData + 1);
    queryPatch.set(getData, reinterpret_cast<void *>(&neverDone));
  }
  return hr;
}
#endif
// Render-target textures from a script: out of video memory a number of
// times, then real ones, whose level surface may be refused.
impl::Patch texturePatch;
HRESULT WINAPI refusedSurfaceLevel(V_NAME(IDirect3DTexture) *, UINT, V_NAME(IDirect3DSurface) **out) {
  // The caller's pointer is cleared so that no stale surface can be mistaken for a result.
  if (out)
    *out = nullptr;
  return D3DERR_INVALIDCALL;
}
HRESULT WINAPI createTexture(Version::Device *self, UINT w, UINT h, UINT levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool,
                             V_NAME(IDirect3DTexture) **out V_SHARED_PARAM) {
  if (usage & D3DUSAGE_RENDERTARGET) {
    P::state.record.targetCreates++;
    P::state.record.targetFormats.push_back(uint32_t(format));
    for (const auto &standIn : P::state.profile.targetStandIns)
      if (standIn.first == uint32_t(format)) {
        // The first matching pair wins and its result is not looked up again: with pairs A to B
        // and B to C, asking for A makes B.
        format = D3DFORMAT(standIn.second);
        break;
      }
    if (P::state.script.targetOutOfMemory > 0) {
      // Each refusal uses up one answer: with 2 set, two calls fail and the third reaches the
      // device. Only the first stores the count of TestCooperativeLevel calls, since the field is
      // no longer negative afterwards.
      P::state.script.targetOutOfMemory--;
      if (P::state.record.asksBeforeFull < 0)
        P::state.record.asksBeforeFull = P::state.record.testCooperativeLevel;
      if (out)
        *out = nullptr;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  }
  typedef HRESULT(WINAPI * F)(Version::Device *, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                              V_NAME(IDirect3DTexture) ** V_SHARED_TYPE);
  HRESULT hr = P::devicePatch.forward<F>(impl::slotOf(&Version::Device::CreateTexture))(
      self, w, h, levels, usage, format, pool, out V_SHARED_ARG);
  // Whether the surface is refused is decided here, when the texture is made; refusedSurfaceLevel
  // itself does not ask the script.
  if (SUCCEEDED(hr) && out && *out && (usage & D3DUSAGE_RENDERTARGET) &&
      P::state.script.targetSurfaceFails) {
    const int slot = impl::slotOf(&V_NAME(IDirect3DTexture)::GetSurfaceLevel);
    texturePatch.apply(*out, slot + 1 + impl::kSpareSlots);
    texturePatch.set(slot, reinterpret_cast<void *>(&refusedSurfaceLevel));
  }
  return hr;
}
// World transforms counted, to see the drawing module's lazy identity.
HRESULT WINAPI setTransform(Version::Device *self, D3DTRANSFORMSTATETYPE state,
                            const D3DMATRIX *m) {
  if (state == D3DTS_WORLD)
    P::state.record.worldTransforms++;
  typedef HRESULT(WINAPI * F)(Version::Device *, D3DTRANSFORMSTATETYPE, const D3DMATRIX *);
  return P::devicePatch.forward<F>(impl::slotOf(&Version::Device::SetTransform))(self, state, m);
}
// Depth surfaces refused by format, and every format asked for recorded.
bool depthRefused(D3DFORMAT format) {
  P::state.record.depthSurfaceFormats.push_back(uint32_t(format));
  for (uint32_t f : P::state.script.refusedDepthSurfaces)
    if (f == uint32_t(format))
      return true;
  return false;
}
#if V_NUM == 9
HRESULT WINAPI createDepthSurface(IDirect3DDevice9 *self, UINT w, UINT h, D3DFORMAT format,
                                  D3DMULTISAMPLE_TYPE ms, DWORD quality, BOOL discard,
                                  IDirect3DSurface9 **out, HANDLE *shared) {
  if (depthRefused(format)) {
    if (out)
      *out = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  typedef HRESULT(WINAPI * F)(IDirect3DDevice9 *, UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                              DWORD, BOOL, IDirect3DSurface9 **, HANDLE *);
  return P::devicePatch.forward<F>(impl::slotOf(&IDirect3DDevice9::CreateDepthStencilSurface))(
      self, w, h, format, ms, quality, discard, out, shared);
}
// Counts the switch whether or not the device accepts it, and still forwards a call made while the
// device waits for a Reset, so the test sees the violation only in the record.
HRESULT WINAPI setRenderTarget(IDirect3DDevice9 *self, DWORD index, IDirect3DSurface9 *target) {
  P::state.record.targetSwitches++;
  if (P::state.record.unreset)
    P::state.record.unresetStateCalls++;
  typedef HRESULT(WINAPI * F)(IDirect3DDevice9 *, DWORD, IDirect3DSurface9 *);
  return P::devicePatch.forward<F>(impl::slotOf(&IDirect3DDevice9::SetRenderTarget))(self, index,
                                                                                     target);
}
#else
HRESULT WINAPI createDepthSurface(IDirect3DDevice8 *self, UINT w, UINT h, D3DFORMAT format,
                                  D3DMULTISAMPLE_TYPE ms, IDirect3DSurface8 **out) {
  if (depthRefused(format)) {
    if (out)
      *out = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  typedef HRESULT(WINAPI * F)(IDirect3DDevice8 *, UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                              IDirect3DSurface8 **);
  return P::devicePatch.forward<F>(impl::slotOf(&IDirect3DDevice8::CreateDepthStencilSurface))(
      self, w, h, format, ms, out);
}
// Direct3D 8 sets colour target and depth surface in one call, so a change of the depth surface
// alone also counts as a switch here.
HRESULT WINAPI setRenderTarget(IDirect3DDevice8 *self, IDirect3DSurface8 *target,
                               IDirect3DSurface8 *depth) {
  P::state.record.targetSwitches++;
  if (P::state.record.unreset)
    P::state.record.unresetStateCalls++;
  typedef HRESULT(WINAPI * F)(IDirect3DDevice8 *, IDirect3DSurface8 *, IDirect3DSurface8 *);
  return P::devicePatch.forward<F>(impl::slotOf(&IDirect3DDevice8::SetRenderTarget))(self, target,
                                                                                     depth);
}
#endif
// Puts the replacements into the device's table. The parameter is unused but needed to fit
// P::extraDevicePatch.
void patchTextureCreation(void *device) {
  P::devicePatch.set(impl::slotOf(&Version::Device::CreateDepthStencilSurface),
                     reinterpret_cast<void *>(&createDepthSurface));
  P::devicePatch.set(impl::slotOf(&Version::Device::SetRenderTarget),
                     reinterpret_cast<void *>(&setRenderTarget));
  P::devicePatch.set(impl::slotOf(&Version::Device::CreateTexture),
                     reinterpret_cast<void *>(&createTexture));
  P::devicePatch.set(impl::slotOf(&Version::Device::SetTransform),
                     reinterpret_cast<void *>(&setTransform));
  (void)device;
}

// The inner macro expands first, so for version 9 this names D3D9Traits.
typedef KWindowD3DT<V_CAT(V_NAME(D3D), Traits)> Window;

// Calls the library's creation function without patching. The entry must be that of the same
// version, and the cast must keep WINAPI, because a wrong calling convention would upset the stack
// on 32-bit x86.
Version::Direct3D *makeDirectly(void *entry, unsigned sdk) {
  typedef Version::Direct3D *(WINAPI * Create)(UINT);
  return reinterpret_cast<Create>(entry)(sdk);
}
}  // namespace

State &V_NAME(state)() { return P::state; }

// Sets static hooks, so it must run before the window makes its Direct3D object; one already made
// is not touched. Only the maker depends on the flag.
void V_NAME(install)(bool on) {
  Window::createDirect3D = on ? &P::make : &makeDirectly;
#if V_NUM == 9
  // Direct3D 9 also needs CreateQuery replaced, which the Direct3D 8 device does not have.
  P::extraDevicePatch = [](void *device) {
    P::devicePatch.set(impl::slotOf(&IDirect3DDevice9::CreateQuery),
                       reinterpret_cast<void *>(&createQuery));
    patchTextureCreation(device);
  };
#else
  P::extraDevicePatch = &patchTextureCreation;
#endif
}

// On a proxied device this call passes through createTexture above, so it adds to the target
// counts and can meet a scripted out-of-memory answer. One pointer is kept, so release it before
// holding again.
bool V_NAME(holdDefaultPoolBuffer)(void *device) {
  Version::Device *d = static_cast<Version::Device *>(device);
  return d &&
         SUCCEEDED(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &P::held V_SHARED)) &&
         P::held;
}

void V_NAME(releaseHeld)() {
  if (P::held) {
    P::held->Release();
    // Cleared so that a second call does nothing.
    P::held = nullptr;
  }
}

bool V_NAME(lightEnabled)(void *device, int index) {
  // Starts as FALSE because the call's result is not checked: a light the device does not know
  // reads as disabled.
  BOOL on = FALSE;
  static_cast<Version::Device *>(device)->GetLightEnable((DWORD)index, &on);
  return on != FALSE;
}

bool V_NAME(lightAttenuation)(void *device, int index, float out[3]) {
  V_NAME(D3DLIGHT) light;
  std::memset(&light, 0, sizeof light);
  // On failure the caller's array is left as it was.
  if (FAILED(static_cast<Version::Device *>(device)->GetLight((DWORD)index, &light)))
    return false;
  out[0] = light.Attenuation0;
  out[1] = light.Attenuation1;
  out[2] = light.Attenuation2;
  return true;
}

bool V_NAME(hasDepthBuffer)(void *device) {
  V_NAME(IDirect3DSurface) *depth = nullptr;
  const bool has =
      SUCCEEDED(static_cast<Version::Device *>(device)->GetDepthStencilSurface(&depth)) && depth;
  // GetDepthStencilSurface adds a reference, which must be given back: one left over would make a
  // later Reset fail.
  if (depth)
    depth->Release();
  return has;
}

}  // namespace d3dproxy
