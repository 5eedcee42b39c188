/*
 * Replaces entries in the method tables of Direct3D objects, so that calls reach recording and
 * scripted functions before the real ones. make() creates and patches the Direct3D object; its
 * patched CreateDevice then patches each new device through patchDevice(), which finishes with the
 * version's own extraDevicePatch. The replacements read the profile and script, write the record,
 * and forward through the original table kept in a Patch. All of this is static, because a table
 * entry is a plain function that receives only the object and the call's arguments.
 */
#pragma once
// The proxy body, included by one .cpp per version after its Direct3D header
// and a V type naming the version's interfaces.
#include <cstring>

#include "d3d_proxy.h"
#include "KWindowD3D.h"

namespace d3dproxy {
namespace impl {

// The table slot of a virtual member (the C++ ABI mingw uses keeps 1 + the
// byte offset in the member pointer).
template <class PMF>
int slotOf(PMF pmf) {
  // With 8-byte pointers, a virtual method at byte offset 24 is stored as 25, and (25 - 1) / 8
  // gives slot 3. A non-virtual method holds a code address here instead, so the result would be
  // meaningless.
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(PMF) == sizeof(Raw), "member pointer layout");
  std::memcpy(&raw, &pmf, sizeof raw);
  return (int)((raw.ptr - 1) / sizeof(void *));
}

// Wine's objects implement the extended interfaces too: the copies keep the
// entries of those as well.
constexpr int kSpareSlots = 16;

// A copy of an object's table with some entries replaced; the object is made
// to use the copy. The original table is kept for the forwarding calls.
struct Patch {
  // The original table belongs to the object's implementation and is only read; table is the heap
  // copy that set() writes to.
  void **original = nullptr;
  void **table = nullptr;
  int count = 0;
  void apply(void *object, int slots) {
    void **current = *static_cast<void ***>(object);
    // The object already uses the copy. Going on would record the copy as the original, and the
    // replacements would then forward to themselves without end.
    if (current == table)
      return;
    // Objects with the same original table share one copy, so an entry set for one of them holds
    // for the others too. A different original gets a fresh copy without replacements, which is
    // why callers repeat their set() calls after every apply().
    if (!original || current != original) {
      original = current;
      delete[] table;
      count = slots;
      table = new void *[slots];
      std::memcpy(table, original, sizeof(void *) * slots);
    }
    *static_cast<void ***>(object) = table;
  }
  // The cast is unchecked: F must match the method exactly, with WINAPI and the object as first
  // parameter, or the arguments arrive wrongly.
  template <class F>
  F forward(int slot) const {
    return reinterpret_cast<F>(original[slot]);
  }
  // Needs an earlier apply() whose slot count reaches past this slot. Setting the same entry again
  // is harmless, as the original lives in the other table.
  void set(int slot, void *f) { table[slot] = f; }
};

// V supplies the interface types and the device's table size. Each V gets its own patches, state
// and held texture.
template <class V>
struct Proxy {
  typedef typename V::Direct3D D3D;
  typedef typename V::Device Device;
  typedef typename V::Caps Caps;
  typedef typename V::Identifier Identifier;

  static Patch d3dPatch, devicePatch;
  static State state;
  static bool refused(D3DFORMAT f) {
    for (uint32_t r : state.profile.refusedFormats)
      if (r == (uint32_t)f)
        return true;
    return false;
  }

  // --- the Direct3D object
  static HRESULT WINAPI checkDeviceFormat(D3D *self, UINT adapter, D3DDEVTYPE type,
                                          D3DFORMAT adapterFormat, DWORD usage,
                                          D3DRESOURCETYPE resource, D3DFORMAT format) {
    if (refused(format))
      return D3DERR_NOTAVAILABLE;
    typedef HRESULT(WINAPI * F)(D3D *, UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                D3DFORMAT);
    return d3dPatch.forward<F>(slotOf(&D3D::CheckDeviceFormat))(self, adapter, type,
                                                                 adapterFormat, usage, resource,
                                                                 format);
  }
  static HRESULT WINAPI checkDepthStencilMatch(D3D *self, UINT adapter, D3DDEVTYPE type,
                                               D3DFORMAT a, D3DFORMAT r, D3DFORMAT depth) {
    // Only the depth format is looked up; a refused adapter or render-target format does not fail
    // the match here.
    if (refused(depth))
      return D3DERR_NOTAVAILABLE;
    typedef HRESULT(WINAPI * F)(D3D *, UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT);
    return d3dPatch.forward<F>(slotOf(&D3D::CheckDepthStencilMatch))(self, adapter, type, a, r,
                                                                      depth);
  }
  static HRESULT WINAPI getAdapterIdentifier(D3D *self, UINT adapter, DWORD flags,
                                             Identifier *id) {
    typedef HRESULT(WINAPI * F)(D3D *, UINT, DWORD, Identifier *);
    HRESULT hr = d3dPatch.forward<F>(slotOf(&D3D::GetAdapterIdentifier))(self, adapter, flags, id);
    if (SUCCEEDED(hr) && state.profile.description) {
      std::strncpy(id->Description, state.profile.description, sizeof id->Description - 1);
      // strncpy writes no terminator when the description fills the space it is given, so the last
      // byte is set by hand.
      id->Description[sizeof id->Description - 1] = 0;
    }
    return hr;
  }
  // Applied to the answers of both the Direct3D object and the device, so the two report the same
  // limits.
  static void adjustCaps(Caps *caps) {
    if (state.profile.squareOnly)
      caps->TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    if (state.profile.maxTexture)
      caps->MaxTextureWidth = caps->MaxTextureHeight = state.profile.maxTexture;
    if (state.profile.noHardwareVertexProcessing)
      caps->VertexProcessingCaps = 0;
  }
  static HRESULT WINAPI getD3DCaps(D3D *self, UINT adapter, D3DDEVTYPE type, Caps *caps) {
    typedef HRESULT(WINAPI * F)(D3D *, UINT, D3DDEVTYPE, Caps *);
    HRESULT hr = d3dPatch.forward<F>(slotOf(&D3D::GetDeviceCaps))(self, adapter, type, caps);
    if (SUCCEEDED(hr))
      adjustCaps(caps);
    return hr;
  }
  static HRESULT WINAPI createDevice(D3D *self, UINT adapter, D3DDEVTYPE type, HWND focus,
                                     DWORD flags, D3DPRESENT_PARAMETERS *pp, Device **out) {
    // Counted before the scripted failures, so refused attempts appear in the record with their
    // flags as well.
    state.record.createDevice++;
    state.record.createFlags.push_back((uint32_t)flags);
    // failHardwareCreateDevice refuses only calls that carry the hardware flag, so a retry with
    // software processing still reaches the real object.
    if (state.profile.failCreateDevice ||
        (state.profile.failHardwareCreateDevice && (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING)))
      return D3DERR_NOTAVAILABLE;
    typedef HRESULT(WINAPI * F)(D3D *, UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS *,
                                Device **);
    HRESULT hr =
        d3dPatch.forward<F>(slotOf(&D3D::CreateDevice))(self, adapter, type, focus, flags, pp, out);
    // Patched before the caller sees the pointer, so even its first call on the device is
    // recorded.
    if (SUCCEEDED(hr) && *out)
      patchDevice(*out);
    return hr;
  }

  // --- the device
  static HRESULT WINAPI testCooperativeLevel(Device *self) {
    state.record.testCooperativeLevel++;
    // After loseDevice(2), two calls answer DEVICELOST and the third and later ones
    // DEVICENOTRESET, until a Reset that works clears notReset. Only then is the real device asked
    // again.
    if (state.script.lostAnswers > 0) {
      state.script.lostAnswers--;
      return D3DERR_DEVICELOST;
    }
    if (state.script.notReset)
      return D3DERR_DEVICENOTRESET;
    typedef HRESULT(WINAPI * F)(Device *);
    return devicePatch.forward<F>(slotOf(&Device::TestCooperativeLevel))(self);
  }
  static HRESULT WINAPI reset(Device *self, D3DPRESENT_PARAMETERS *pp) {
    state.record.resets++;
    // A scripted failure never reaches the real device. With 2, two calls fail and the third is
    // forwarded; -1 is not counted down, so it never gets to 0 and every call fails.
    if (state.script.resetFailures != 0) {
      if (state.script.resetFailures > 0)
        state.script.resetFailures--;
      state.record.failedResets++;
      state.record.unreset = true;
      return D3DERR_DEVICELOST;
    }
    typedef HRESULT(WINAPI * F)(Device *, D3DPRESENT_PARAMETERS *);
    HRESULT hr = devicePatch.forward<F>(slotOf(&Device::Reset))(self, pp);
    if (SUCCEEDED(hr))
      state.script.notReset = false;
    else
      state.record.failedResets++;
    // Opens or closes the period in which setTexture and setRenderTarget count their calls as made
    // on an unreset device.
    state.record.unreset = FAILED(hr);
    return hr;
  }
  static HRESULT WINAPI setTexture(Device *self, DWORD stage, typename V::BaseTexture *texture) {
    if (state.record.unreset)
      state.record.unresetStateCalls++;
    typedef HRESULT(WINAPI * F)(Device *, DWORD, typename V::BaseTexture *);
    return devicePatch.forward<F>(slotOf(&Device::SetTexture))(self, stage, texture);
  }
  static HRESULT WINAPI present(Device *self, const RECT *a, const RECT *b, HWND w,
                                const RGNDATA *r) {
    state.record.presents++;
    typedef HRESULT(WINAPI * F)(Device *, const RECT *, const RECT *, HWND, const RGNDATA *);
    return devicePatch.forward<F>(slotOf(&Device::Present))(self, a, b, w, r);
  }
  static HRESULT WINAPI beginScene(Device *self) {
    state.record.beginScenes++;
    typedef HRESULT(WINAPI * F)(Device *);
    return devicePatch.forward<F>(slotOf(&Device::BeginScene))(self);
  }
  static HRESULT WINAPI endScene(Device *self) {
    state.record.endScenes++;
    typedef HRESULT(WINAPI * F)(Device *);
    return devicePatch.forward<F>(slotOf(&Device::EndScene))(self);
  }
  static HRESULT WINAPI getDeviceCaps(Device *self, Caps *caps) {
    typedef HRESULT(WINAPI * F)(Device *, Caps *);
    HRESULT hr = devicePatch.forward<F>(slotOf(&Device::GetDeviceCaps))(self, caps);
    if (SUCCEEDED(hr))
      adjustCaps(caps);
    return hr;
  }

  static void patchDevice(Device *device) {
    // Must come before the set() calls, since it may replace the table they write to.
    devicePatch.apply(device, V::deviceSlots() + kSpareSlots);
    devicePatch.set(slotOf(&Device::TestCooperativeLevel),
                    reinterpret_cast<void *>(&testCooperativeLevel));
    devicePatch.set(slotOf(&Device::Reset), reinterpret_cast<void *>(&reset));
    devicePatch.set(slotOf(&Device::Present), reinterpret_cast<void *>(&present));
    devicePatch.set(slotOf(&Device::SetTexture), reinterpret_cast<void *>(&setTexture));
    devicePatch.set(slotOf(&Device::GetDeviceCaps), reinterpret_cast<void *>(&getDeviceCaps));
    devicePatch.set(slotOf(&Device::BeginScene), reinterpret_cast<void *>(&beginScene));
    devicePatch.set(slotOf(&Device::EndScene), reinterpret_cast<void *>(&endScene));
    // Runs last because it adds its entries to the table prepared above. It is null until
    // install() has been called for this version.
    if (extraDevicePatch)
      extraDevicePatch(device);
  }
  // What a version patches on its devices besides the calls above.
  static void (*extraDevicePatch)(void *device);
  // The entry address is called as a creation function taking the SDK number. A null result is
  // passed on unpatched.
  static D3D *make(void *entry, unsigned sdk) {
    typedef D3D *(WINAPI * Create)(UINT);
    D3D *d3d = reinterpret_cast<Create>(entry)(sdk);
    if (!d3d)
      return nullptr;
    // CreateDevice is the interface's last method, so its slot plus one is the number of entries:
    // 16 + 1 = 17 for Direct3D 9.
    d3dPatch.apply(d3d, slotOf(&D3D::CreateDevice) + 1 + kSpareSlots);
    d3dPatch.set(slotOf(&D3D::CheckDeviceFormat), reinterpret_cast<void *>(&checkDeviceFormat));
    d3dPatch.set(slotOf(&D3D::CheckDepthStencilMatch),
                 reinterpret_cast<void *>(&checkDepthStencilMatch));
    d3dPatch.set(slotOf(&D3D::GetAdapterIdentifier),
                 reinterpret_cast<void *>(&getAdapterIdentifier));
    d3dPatch.set(slotOf(&D3D::GetDeviceCaps), reinterpret_cast<void *>(&getD3DCaps));
    d3dPatch.set(slotOf(&D3D::CreateDevice), reinterpret_cast<void *>(&createDevice));
    return d3d;
  }

  // The one texture holdDefaultPoolBuffer keeps a reference to; null when nothing is held.
  static typename V::Held *held;
};

// Static members of a template may be defined in a header without clashing when several files
// include it.
template <class V> Patch Proxy<V>::d3dPatch;
template <class V> Patch Proxy<V>::devicePatch;
template <class V> State Proxy<V>::state;
template <class V> void (*Proxy<V>::extraDevicePatch)(void *) = nullptr;
template <class V> typename V::Held *Proxy<V>::held = nullptr;

}  // namespace impl
}  // namespace d3dproxy
