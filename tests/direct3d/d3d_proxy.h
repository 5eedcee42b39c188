#pragma once
// Recording proxies over Wine's real Direct3D 9 and 8 objects. The window
// makes its Direct3D object through its createDirect3D seam; install() puts
// a maker there that patches the real object's (and later its device's)
// table of calls: every call goes to the real object except the few a test
// steers. The device answers TestCooperativeLevel and Reset from a script
// (device loss that Wine never produces for a windowed device), and the
// adapter from a profile (capabilities and formats this machine does not
// have). Header-agnostic: the tests use it without a Direct3D header.
#include <cstdint>
#include <utility>
#include <vector>

namespace d3dproxy {

struct Profile {
  bool squareOnly = false;             // TextureCaps gets SQUAREONLY
  uint32_t maxTexture = 0;             // MaxTextureWidth/Height; 0 keeps the adapter's
  bool noHardwareVertexProcessing = false;  // VertexProcessingCaps 0
  bool failHardwareCreateDevice = false;    // CreateDevice with hardware processing fails
  bool failCreateDevice = false;            // every CreateDevice fails
  std::vector<uint32_t> refusedFormats;     // CheckDeviceFormat refuses these, any use
  const char *description = nullptr;        // the adapter identifier's description
  // Render targets asked for in the first format of a pair are made in the
  // second: an adapter with target formats this machine lacks (Wine has no
  // 16-bit targets with alpha). The level then describes the stand-in.
  std::vector<std::pair<uint32_t, uint32_t>> targetStandIns;
};

struct Script {
  int lostAnswers = 0;     // TestCooperativeLevel answers DEVICELOST this many times,
  bool notReset = false;   // then DEVICENOTRESET until a Reset works
  int resetFailures = 0;   // Reset fails this many more times; -1: every time
  bool gpuNeverDone = false;  // Direct3D 9 event queries answer S_FALSE for ever
  int targetOutOfMemory = 0;  // render-target CreateTexture answers OUTOFVIDEOMEMORY this often
  bool targetSurfaceFails = false;  // GetSurfaceLevel of render-target textures fails
  std::vector<uint32_t> refusedDepthSurfaces;  // CreateDepthStencilSurface refuses these formats
};

struct Record {
  int createDevice = 0;
  std::vector<uint32_t> createFlags;  // behaviour flags of each CreateDevice
  int testCooperativeLevel = 0;
  int resets = 0;          // Reset calls
  int failedResets = 0;    // of which answered with a failure
  int presents = 0;
  int queryPolls = 0;      // GetData calls on the event queries
  int targetCreates = 0;   // CreateTexture calls for render targets
  std::vector<uint32_t> targetFormats;  // the format each of them asked for
  int worldTransforms = 0;  // SetTransform calls for the world matrix
  // TestCooperativeLevel calls made before the first out-of-video-memory
  // answer (-1 until one is given): what a device wait after it would move.
  int asksBeforeFull = -1;
  std::vector<uint32_t> depthSurfaceFormats;  // each CreateDepthStencilSurface's format
  int beginScenes = 0, endScenes = 0;
  int targetSwitches = 0;  // SetRenderTarget calls
  // Between a failed Reset and one that works the device is to take no call
  // but TestCooperativeLevel, Reset and the Releases: texture-stage and
  // render-target changes made in that time.
  bool unreset = false;
  int unresetStateCalls = 0;
};

struct State {
  Profile profile;
  Script script;
  Record record;
  void loseDevice(int lostAnswers) {
    script.lostAnswers = lostAnswers;
    script.notReset = true;
  }
  void clear() { *this = State(); }
};

// Version 9 or 8 of everything below.
State &state(int version);
// Makes the window's Direct3D object through the proxy (true) or directly.
void install(int version, bool on);
// A render-target texture of the default pool that the engine does not know
// about (blocks Reset while held); release with releaseHeld.
bool holdDefaultPoolBuffer(int version, void *device);
void releaseHeld(int version);
// Whether light index is enabled on the device.
bool lightEnabled(int version, void *device, int index);
// The constant, linear and quadratic attenuation of light index as the device
// holds it; false when the device has no such light.
bool lightAttenuation(int version, void *device, int index, float out[3]);
// Whether the device has a depth-stencil surface (its automatic depth buffer).
bool hasDepthBuffer(int version, void *device);

}  // namespace d3dproxy
