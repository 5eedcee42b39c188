// The version dispatch of the proxies' test interface.
#include "d3d_proxy.h"

namespace d3dproxy {
// Each pair is defined by d3d_proxy_version.h, which pastes the version onto the name, so a
// function added there needs both declarations here.
State &state9();
State &state8();
void install9(bool on);
void install8(bool on);
bool holdDefaultPoolBuffer9(void *device);
bool holdDefaultPoolBuffer8(void *device);
void releaseHeld9();
void releaseHeld8();
bool lightEnabled9(void *device, int index);
bool lightEnabled8(void *device, int index);
bool lightAttenuation9(void *device, int index, float out[3]);
bool lightAttenuation8(void *device, int index, float out[3]);
bool hasDepthBuffer9(void *device);
bool hasDepthBuffer8(void *device);

// Any version but 9 goes to the Direct3D 8 side; no other number is rejected.
State &state(int version) { return version == 9 ? state9() : state8(); }
void install(int version, bool on) { version == 9 ? install9(on) : install8(on); }
bool holdDefaultPoolBuffer(int version, void *device) {
  return version == 9 ? holdDefaultPoolBuffer9(device) : holdDefaultPoolBuffer8(device);
}
void releaseHeld(int version) { version == 9 ? releaseHeld9() : releaseHeld8(); }
// The device travels as an untyped pointer and is cast on the other side without a check, so the
// version must be that of the window which made it.
bool lightEnabled(int version, void *device, int index) {
  return version == 9 ? lightEnabled9(device, index) : lightEnabled8(device, index);
}
bool lightAttenuation(int version, void *device, int index, float out[3]) {
  return version == 9 ? lightAttenuation9(device, index, out) : lightAttenuation8(device, index, out);
}
bool hasDepthBuffer(int version, void *device) {
  return version == 9 ? hasDepthBuffer9(device) : hasDepthBuffer8(device);
}
}  // namespace d3dproxy
