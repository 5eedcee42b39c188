/*
 * Opens a Direct3D window and device, presents frames, recovers a lost device, changes the display
 * mode and feeds the view, clipping and light state to the device. createGameWindow fills the back
 * end's present parameters, and the Resets of the flip, frame-rate and toggle paths reuse or
 * rewrite them. Two flags tie the methods together: inScene says that a BeginScene awaits its
 * EndScene, and deviceLost turns the viewport and transform helpers into no-ops. Around a Reset
 * the order is fixed: scene ended, module resources released, Reset, deviceLost lowered, states,
 * viewport and view set, modules restored.
 */
#pragma once
// The body of the Direct3D game windows. Included by exactly one .cpp per back
// end, after that back end's KDirect3D9.h or KDirect3D8.h, which supply
// KD3DOps<T> and the Direct3D names of that version.
#include <cstring>
#include <new>

#include "KAffinity.h"
#include "KD3DFormats.h"
#include "KD3DResources.h"
#include "KD3DServices_win32.h"
#include "KD3DView.h"
#include "KDrawGeometry.h"
#include "KGraphicD3D.h"
#include "KImage.h"
#include "KLog.h"
#include "KWindowD3D.h"
#include "KWindowFrame_win32.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KWindowProc_win32.h"
#include "KWindowShared_win32.h"

namespace kd3dwindow {
// D is the window class itself, used here just for its Direct3D type. entryPoint is the address
// createGameWindow got from GetProcAddress, and it must not be null because it is called
// unchecked. The returned interface belongs to the caller, and cleanup releases it.
template <class D>
typename D::Direct3D *createFromEntry(void *entryPoint, unsigned sdkVersion) {
  // WINAPI has to stay in this type: in a 32-bit build a call through a pointer with another
  // calling convention would unbalance the stack.
  typedef typename D::Direct3D *(WINAPI * Create)(UINT);
  return reinterpret_cast<Create>(entryPoint)(sdkVersion);
}
// How long the fullscreen toggle waits for the device.
constexpr DWORD kToggleWaitMs = 2000;
// The TestCooperativeLevel answer that means a Reset may be tried now; other failures mean
// waiting. The literal has its top bit set, so as a signed HRESULT it is negative and FAILED is
// true for it as well. Code that wants to tell the two apart has to compare with this value.
constexpr HRESULT kDeviceNotReset = (HRESULT)0x88760869;
}  // namespace kd3dwindow

// One pointer per back end, shared by its windows. A replacement has to be in place before
// createGameWindow, which calls it once per creation.
template <class T>
typename T::Direct3D *(*KWindowD3DT<T>::createDirect3D)(void *, unsigned) =
    &kd3dwindow::createFromEntry<KWindowD3DT<T>>;
// Focus tests in this code go through this pointer, and flipBackBuffer also hands it to
// waitWhileInactive, so one replacement changes the answer for the flip, the device wait and
// hasFocus together.
template <class T>
HWND(WINAPI *KWindowD3DT<T>::foregroundWindow)() = &GetForegroundWindow;
// Zero-filled until the first setWorldView or setViewMatrix. setClipState rebuilds the view from
// it when clipping changes, so it has to hold the unclipped view.
template <class T>
float KWindowD3DT<T>::viewMatrix[16];

// ------------------------------------------------------------ construction

template <class T>
KWindowD3DT<T>::KWindowD3DT(bool depthBufferWanted) {
  // Every field starts at 0, false or null unless given below.
  std::memset(static_cast<void *>(&depthBuffer), 0,
              reinterpret_cast<char *>(&modulesReleased + 1) -
                  reinterpret_cast<char *>(&depthBuffer));
  // The clear above covers the bytes from depthBuffer to the end of modulesReleased. A field
  // declared outside that span is not cleared, and one with a constructor of its own must not be
  // put inside it. The assignments follow the clear because it would wipe them.
  depthBuffer = depthBufferWanted;
  minTextureSize = 512;
  // In bytes: 4 x 1024 x 1024, which is 4 MB. createGameWindow compares it with videoMemory.
  minVideoMemory = 4194304;
  // Both depths stay at -1 until createGameWindow stores the depth it was asked for; colorDepth is
  // then replaced by the depth of the back buffer format really obtained.
  requestedDepth = -1;
  colorDepth = -1;
  refreshRate = 60;
  aspectScale = 1.0f;
  lastFrameTime = -1;
  brightness = 1.0f;
}

// The hook and the callback go first, so that nothing which consults these fields during the
// teardown can call back into the game.
template <class T>
KWindowD3DT<T>::~KWindowD3DT() {
  messageHook = nullptr;
  eventCallback = nullptr;
  cleanup();
}

// Static, because Windows calls it with a handle and no object. The link to the object is the
// GWLP_USERDATA value that createGameWindow stores and cleanup clears.
template <class T>
LRESULT CALLBACK KWindowD3DT<T>::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  return KWindowShared::gameWindowProc<KWindowD3DT<T>>(hwnd, message, wParam, lParam);
}

// Releases the default-pool resources of the three modules, without which Reset fails.
// shadersFirst selects one of two orders: the flip's reset starts with the pictures, the other
// callers with the shaders. Passing false to releaseAll marks a release that a restore will
// follow, where cleanup passes true.
template <class T>
void KWindowD3DT<T>::releaseModules(bool shadersFirst) {
  // Before every Reset attempt, not once per loss: a default-pool resource
  // made after a failed attempt (a vertex buffer, say) would make every later
  // Reset fail too. What is already released is not released again, so a
  // repeated release only lets go of what was made since; and after a failed
  // Reset the device takes no call but TestCooperativeLevel, Reset and the
  // Releases, so the pictures then leave its state alone.
  const bool again = modulesReleased;
  auto pictures = [again] {
    if (again)
      KGraphicD3DT<T>::releaseTargets();
    else
      KGraphicD3DT<T>::releaseAll(false);
  };
  if (shadersFirst) {
    KPixelShaderD3DT<T>::releaseAll(false);
    KBatchD3DT<T>::releaseAll(false);
    pictures();
  } else {
    pictures();
    KBatchD3DT<T>::releaseAll(false);
    KPixelShaderD3DT<T>::releaseAll(false);
  }
  modulesReleased = true;
}

// The counterpart of releaseModules: the flag lets restoreAll run once per release, while
// attaching the window and rebinding the shader happen on each call. Callers run it after
// deviceLost is lowered and the states, viewport and view are set, so the modules find a device
// that accepts calls.
template <class T>
void KWindowD3DT<T>::restoreModules() {
  if (modulesReleased) {
    KGraphicD3DT<T>::restoreAll();
    KBatchD3DT<T>::restoreAll();
    KPixelShaderD3DT<T>::restoreAll();
    modulesReleased = false;
  }
  KGraphicD3DT<T>::attachWindow(this);
  KBatchD3DT<T>::attachWindow(this);
  KPixelShaderD3DT<T>::attachWindow(this);
  // Shader handles do not survive a reset: bind the window's shader again.
  KPixelShader::rebind(pixelShader);
}

// Takes things down in the reverse of their dependence: module resources, device, Direct3D object,
// library, accelerators, window. Each handle is tested before use and nulled afterwards, so a
// creation that stopped halfway, or a second call, skips what is not there. createGameWindow also
// starts with it, which closes a window opened earlier by the same object.
template <class T>
void KWindowD3DT<T>::cleanup() {
  // A window that never opened leaves the modules to whoever uses them.
  if (device || d3d || windowHandle) {
    KWindowShared::releaseCursorClip();
    KWindowLinks::inputDetach();
    KPixelShaderD3DT<T>::releaseAll(true);
    KBatchD3DT<T>::releaseAll(true);
    KGraphicD3DT<T>::releaseAll(true);
    // Nothing may keep the device that goes away below, nor this window.
    KGraphicD3DT<T>::attachWindow(nullptr);
    KBatchD3DT<T>::attachWindow(nullptr);
    KPixelShaderD3DT<T>::attachWindow(nullptr);
    KWindowLinks::systemSetCurrentWindow(nullptr);
  }
  modulesReleased = false;
  if (device) {
    device->Release();
    device = nullptr;
  }
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
  // After both Release calls, not before: the code of the two interfaces lives in this library,
  // and unloading it first would make Release jump into unmapped memory.
  if (d3dLibrary) {
    FreeLibrary(d3dLibrary);
    d3dLibrary = nullptr;
  }
  if (accelerators) {
    DestroyAcceleratorTable(accelerators);
    accelerators = nullptr;
  }
  inScene = false;
  deviceLost = false;
  // The window may already have been destroyed from outside; then there is nothing to detach or
  // destroy and the stale handle is just dropped below. It goes after the device, which was
  // created on it.
  if (windowHandle && IsWindow(windowHandle)) {
    // Detach first: the messages DestroyWindow sends must not reach this
    // object, or its WM_DESTROY would raise the quit flag of a live game.
    SetWindowLongPtrW(windowHandle, GWLP_USERDATA, 0);
    DestroyWindow(windowHandle);
    windowHandle = nullptr;
    KLog::log("%scleaned up", KD3DOps<T>::prefix);
  }
  windowHandle = nullptr;
}

// Common exit of a failed creation; it returns false so that callers can write return fail(...).
// className is null as long as no class has been registered. Unregistering comes after cleanup
// because Windows refuses to unregister a class that still has a window.
template <class T>
bool KWindowD3DT<T>::fail(const wchar_t *className) {
  cleanup();
  if (className)
    KWindowShared::unregisterWindowClass(className);
  return false;
}

// ---------------------------------------------------------------- creation

template <class T>
uint32_t KWindowD3DT<T>::backBufferWidth() const {
  // The parameters are fetched without naming a window, so they belong to the back end, not to
  // this object. The size is the back buffer's, bars included; the game area inside it is
  // actualWidth x actualHeight.
  return KD3DOps<T>::presentParams().BackBufferWidth;
}
template <class T>
uint32_t KWindowD3DT<T>::backBufferHeight() const {
  return KD3DOps<T>::presentParams().BackBufferHeight;
}
template <class T>
uint32_t KWindowD3DT<T>::backBufferFormat() const {
  return (uint32_t)KD3DOps<T>::presentParams().BackBufferFormat;
}

// Needs d3d and the stored desktop format, and overwrites BackBufferFormat. A candidate is probed
// as display format and as surface format at once, since in fullscreen the display runs in the
// back buffer's format. The probe has no captures so that it can be passed as a plain function;
// the Direct3D object travels through the context pointer.
template <class T>
void KWindowD3DT<T>::chooseBackBufferFormat() {
  D3DPRESENT_PARAMETERS &pp = KD3DOps<T>::presentParams();
  auto accepts = [](uint32_t candidate, void *context) {
    typename T::Direct3D *direct3D = static_cast<typename T::Direct3D *>(context);
    return direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, (D3DFORMAT)candidate,
                                       KD3DOps<T>::backBufferUsage, D3DRTYPE_SURFACE,
                                       (D3DFORMAT)candidate) >= 0;
  };
  pp.BackBufferFormat = (D3DFORMAT)kd3d::chooseBackBufferFormat(
      requestedDepth, (uint32_t)KD3DOps<T>::desktopFormat(), accepts, d3d);
}

// Has to run after BackBufferFormat is final, because the probe copies that format and a depth
// format is accepted for it alone. The automatic depth buffer is switched off first, so when
// nothing fits the parameters ask for none and the result is 0.
template <class T>
int KWindowD3DT<T>::chooseDepthFormat() {
  D3DPRESENT_PARAMETERS &pp = KD3DOps<T>::presentParams();
  pp.EnableAutoDepthStencil = FALSE;
  struct Probe {
    typename T::Direct3D *d3d;
    D3DFORMAT backBuffer;
  } probe = {d3d, pp.BackBufferFormat};
  auto accepts = [](uint32_t candidate, void *context) {
    // Two conditions: the adapter can make a depth surface of this format, and that surface can be
    // used together with a render target in the back buffer's format. The second can fail although
    // the first holds, for instance when a card insists on equal bit depths.
    Probe *p = static_cast<Probe *>(context);
    return p->d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, p->backBuffer, D3DUSAGE_DEPTHSTENCIL,
                                     D3DRTYPE_SURFACE, (D3DFORMAT)candidate) == D3D_OK &&
           p->d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, p->backBuffer, p->backBuffer,
                                          (D3DFORMAT)candidate) == D3D_OK;
  };
  kd3d::DepthFormat chosen = kd3d::chooseDepthFormat(accepts, &probe);
  if (chosen.bits) {
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = (D3DFORMAT)chosen.format;
  }
  return chosen.bits;
}

// Does nothing without a device or while it is lost, so callers lower deviceLost before they rely
// on it. The numbers become unsigned, so a negative position or size would turn into a huge one.
template <class T>
void KWindowD3DT<T>::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!device || deviceLost)
    return;
  typename KD3DOps<T>::Viewport vp;
  vp.X = (DWORD)x;
  vp.Y = (DWORD)y;
  vp.Width = (DWORD)w;
  vp.Height = (DWORD)h;
  vp.MinZ = 0.0f;
  vp.MaxZ = 1.0f;
  device->SetViewport(&vp);
}

// Limits drawing to the game area, leaving the bars around it alone. With actualX 240 and
// actualWidth 1440, for example, columns 240 to 1679 of the back buffer are reachable.
template <class T>
void KWindowD3DT<T>::setGameViewport() {
  setViewport(actualX, actualY, actualWidth, actualHeight);
}

// Two rounds because there is one back buffer besides the visible one: where presenting swaps
// them, a single round would leave old contents in the other. The caller must have ended its
// scene, since scenes do not nest, and must have the full viewport set, since Clear stays inside
// the viewport.
template <class T>
void KWindowD3DT<T>::clearAndPresentTwice(uint32_t colour) {
  for (int i = 0; i < 2; i++) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

// Builds the window in dependent steps: library, Direct3D object, window, present parameters,
// device, capabilities, modules, and last the minimum requirements. A failure after the library is
// loaded goes through fail, which undoes the steps taken so far. Requirements, aspect correction
// and frame limit are read from fields, so they have to be set before this call. The last argument
// is ignored.
template <class T>
bool KWindowD3DT<T>::createGameWindow(int width, int height, int depth, bool windowed,
                                      const char *titleText, uint32_t) {
  typedef KD3DOps<T> Ops;
  const char *P = Ops::prefix;
  const wchar_t *className = getWindowClassName();
  const uint32_t directDrawMemory = KD3DServices::queryVideoMemorySize();
  cleanup();
  KLog::log("%screating %dx%d game window (%s mode)", P, width, height,
            windowed ? "windowed" : "fullscreen");

  d3dLibrary = LoadLibraryW(Ops::library);
  if (!d3dLibrary) {
    KLog::log("%scouldn't open %s, ERROR", P, Ops::libraryName);
    // Plain false is enough here: cleanup has just run and nothing has been made since. From the
    // next step on there is a library to unload, so failures go through fail.
    return false;
  }
  void *entry = reinterpret_cast<void *>(GetProcAddress(d3dLibrary, Ops::entryName));
  if (!entry) {
    KLog::log("%scouldn't map %s, ERROR", P, Ops::entryName);
    return fail(nullptr);
  }
  {
    // The runtime may start its threads here: they take the process's
    // processors, not the main thread's pin.
    KAffinityWiden widen;
    d3d = createDirect3D(entry, Ops::sdkVersion);
  }
  if (!d3d) {
    KLog::log("%sfailed to initialize %s interface, ERROR", P, Ops::interfaceName);
    return fail(nullptr);
  }
  if (!KWindowShared::registerWindowClass(className, &KWindowD3DT<T>::windowProc)) {
    KLog::log("%sRegisterClassEx ERROR", P);
    return fail(nullptr);
  }

  KWindowShared::startLayout(this, width, height, windowed);
  requestedDepth = depth;
  colorDepth = depth;
  deviceLost = false;
  lossLogged = waitLogged = false;

  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  // These start as the game size and applyAspectCorrection may change them through the pointers.
  // From then on w x h is the back buffer size, while width x height stays the size the game draws
  // in.
  int w = width, h = height;
  KWindowShared::applyAspectCorrection(this, P, true, desktopWidth, desktopHeight, &w, &h);
  refreshRate = (int)KWindowShared::currentDisplayMode().dmDisplayFrequency;

  accelerators = KWindowShared::createAccelerators();
  widenTitle(titleText, title);
  windowHandle = KWindowShared::createWindow(
      className, title, fullScreen ? KWindowShared::kFullScreenStyle : KWindowShared::kWindowedStyle,
      fullScreen ? w : actualWidth, fullScreen ? h : actualHeight, desktopWidth, desktopHeight);
  if (!windowHandle) {
    KLog::log("%sCreateWindowEx ERROR", P);
    return fail(className);
  }
  // Stored after the window exists, so messages sent while it is being created arrive in
  // windowProc without an object behind them.
  SetWindowLongPtrW(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  D3DDISPLAYMODE mode;
  std::memset(&mode, 0, sizeof mode);
  d3d->GetAdapterDisplayMode(0, &mode);
  // Kept for later: toggleFullScreen gives the back buffer this format again when it returns to a
  // window, and chooseBackBufferFormat takes it as an input.
  Ops::desktopFormat() = mode.Format;
  D3DPRESENT_PARAMETERS &pp = Ops::presentParams();
  std::memset(&pp, 0, sizeof pp);
  pp.BackBufferWidth = (UINT)w;
  pp.BackBufferHeight = (UINT)h;
  // A windowed back buffer keeps the desktop's format. In fullscreen this is a starting value that
  // chooseBackBufferFormat replaces below, before the depth search reads it.
  pp.BackBufferFormat = mode.Format;
  pp.BackBufferCount = 1;
  pp.Windowed = windowed ? TRUE : FALSE;
  // The swap effect and interval depend on the back end, the mode and the frame limit.
  // toggleFullScreen and setMaxFrameRate therefore compute them again whenever one of the last two
  // changes.
  kd3d::PresentChoice present = kd3d::presentChoice(Ops::direct3D8, fullScreen, maxFrameRate);
  Ops::setPresentation(pp, present.swapEffect, present.interval);

  adapterName[0] = 0;
  typename Ops::Identifier id;
  std::memset(&id, 0, sizeof id);
  if (d3d->GetAdapterIdentifier(0, 0, &id) == D3D_OK) {
    id.Description[sizeof id.Description - 1] = 0;
    id.Driver[sizeof id.Driver - 1] = 0;
    KLog::log("%sdisplay adapter is '%s': vendor 0x%04X, device 0x%04X, subsystem 0x%08X", P,
              id.Description, (unsigned)id.VendorId, (unsigned)id.DeviceId,
              (unsigned)id.SubSysId);
    // strncpy writes no terminator when the description has 255 characters or more, hence the
    // explicit zero in the last of the 256 bytes. The name is also an input of the vertex
    // processing choice below.
    std::strncpy(adapterName, id.Description, 255);
    adapterName[255] = 0;
    KLog::log("%sdisplay driver is '%s'", P, id.Driver);
  }

  if (fullScreen)
    chooseBackBufferFormat();
  depthBits = 0;
  if (depthBuffer) {
    depthBits = chooseDepthFormat();
    if (!depthBits) {
      KLog::log("%scouldn't find suitable depth buffer format for backbuffer format 0x%X, ERROR",
                P, (unsigned)pp.BackBufferFormat);
      return fail(className);
    }
  }

  typename Ops::Caps caps;
  std::memset(&caps, 0, sizeof caps);
  HRESULT hr = d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  if (FAILED(hr)) {
    KLog::log("%sGetDeviceCaps returned 0x%X, ERROR", P, (unsigned)hr);
    return fail(className);
  }
  DWORD behaviour = kd3d::vertexProcessingFor(caps.VertexProcessingCaps, adapterName);

  device = nullptr;
  {
    KAffinityWiden widen;  // the device's worker threads start here
    hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, windowHandle, behaviour, &pp, &device);
    // One retry, and just for a refused hardware choice: software vertex processing asks less of
    // the adapter. If the first attempt was of another kind, its failure is final.
    if (FAILED(hr) && behaviour == kd3d::VERTEXPROCESSING_HARDWARE) {
      device = nullptr;
      behaviour = kd3d::VERTEXPROCESSING_SOFTWARE;
      hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, windowHandle, behaviour, &pp, &device);
    }
  }
  if (FAILED(hr) || !device) {
    device = nullptr;
    Ops::logCreateDeviceFailure(hr, pp.BackBufferFormat);
    return fail(className);
  }

  KLog::log("%sdevice created successfully", P);
  // From here on colorDepth is what the display got, which may differ from the depth asked for;
  // requestedDepth keeps the wish for the next format search.
  colorDepth = kd3d::colorDepthOf((uint32_t)pp.BackBufferFormat);
  if (fullScreen)
    KLog::log("%sswitched to fullscreen mode, %dx%dx%d", P, w, h, colorDepth);
  if (pp.EnableAutoDepthStencil)
    KLog::log("%screated %d bits depth buffer", P, depthBits);

  D3DDEVICE_CREATION_PARAMETERS creation;
  if (device->GetCreationParameters(&creation) == D3D_OK) {
    if (creation.BehaviorFlags & kd3d::VERTEXPROCESSING_HARDWARE)
      KLog::log("%sdisplay adapter uses hardware vertex processing", P);
    if (creation.BehaviorFlags & kd3d::VERTEXPROCESSING_SOFTWARE)
      KLog::log("%sdisplay adapter uses software vertex processing", P);
  }

  // The first query asked the adapter in order to choose the vertex processing; this one asks the
  // device that was really created, and its answers set the texture limits.
  std::memset(&caps, 0, sizeof caps);
  hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) {
    KLog::log("%sGetDeviceCaps returned 0x%X, ERROR", P, (unsigned)hr);
    return fail(className);
  }
  nonSquareTextures = !(caps.TextureCaps & kd3d::CAPS_SQUAREONLY);
  maxTextureWidth = (int32_t)caps.MaxTextureWidth;
  maxTextureHeight = (int32_t)caps.MaxTextureHeight;
  KLog::log("%snon-square textures are %s", P, nonSquareTextures ? "supported" : "NOT supported");
  KLog::log("%sdisplay adapter supports %dx%d textures", P, maxTextureWidth, maxTextureHeight);

  textureMemory = device->GetAvailableTextureMem();
  // A DirectDraw figure of 0 means that there was no answer, and the device's own estimate takes
  // its place. The estimate also stays in textureMemory, which getVideoMemoryKB reports.
  videoMemory = directDrawMemory ? directDrawMemory : textureMemory;
  KLog::log("%s%u bytes (%u MB) of VRAM available", P, videoMemory,
            kd3d::bytesToMegabytesRoundedUp(videoMemory));

  // Entry i answers for textureFormatCodes[i], so the two arrays and that table must keep one
  // order and length. The answers hold for the present back buffer format, against which the
  // adapter is asked.
  for (int i = 0; i < kd3d::kTextureFormatCount; i++) {
    textureFormats[i] =
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, pp.BackBufferFormat, 0, D3DRTYPE_TEXTURE,
                               (D3DFORMAT)kd3d::textureFormatCodes[i]) == D3D_OK;
    KLog::log("%s%s textures are %s", P, kd3d::textureFormatNames[i],
              textureFormats[i] ? "supported" : "NOT supported");
  }
  for (int i = 0; i < kd3d::kTextureFormatCount; i++) {
    renderTargetFormats[i] =
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, pp.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                               D3DRTYPE_TEXTURE, (D3DFORMAT)kd3d::textureFormatCodes[i]) == D3D_OK;
    KLog::log("%s%s render targets are %s", P, kd3d::textureFormatNames[i],
              renderTargetFormats[i] ? "supported" : "NOT supported");
  }

  if (fullScreen)
    SetWindowPos(windowHandle, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOREDRAW);
  ShowWindow(windowHandle, SW_SHOWNORMAL);
  UpdateWindow(windowHandle);
  SetFocus(windowHandle);

  setDefaultRenderStates();
  // Drawing coordinates are in game pixels, whatever the size on screen. These have to be set
  // before setWorldView below, which builds its projection from them.
  currentWidth = currentSurfaceWidth = gameWidth;
  currentHeight = currentSurfaceHeight = gameHeight;
  renderingToTarget = false;
  clearAndPresentTwice(0);

  // Set after the two clears on purpose: the new device's viewport still covered the whole back
  // buffer then, so the bars were blackened too. SetViewport is called directly here because its
  // result decides whether creation fails.
  typename Ops::Viewport vp = {(DWORD)actualX, (DWORD)actualY, (DWORD)actualWidth,
                               (DWORD)actualHeight, 0.0f, 1.0f};
  hr = device->SetViewport(&vp);
  if (FAILED(hr)) {
    KLog::log("%sSetViewport returned 0x%X, ERROR", P, (unsigned)hr);
    return fail(className);
  }
  setWorldView(0, 0, 0, 1.0f, false);

  KWindowShared::releaseCursorClip();
  KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                       actualHeight, aspectCorrected,
                                       KWindowLinks::inputIsSystemCursorHidden());
  if (fullScreen)
    KWindowShared::clipCursorTo(clip);

  KGraphicD3DT<T>::attachWindow(this);
  KBatchD3DT<T>::attachWindow(this);
  KPixelShaderD3DT<T>::attachWindow(this);
  KWindowLinks::inputAttach(this);
  // With a mapped clip the cursor moves in screen pixels over a scaled game area, so the input
  // code needs the offset and scale to turn them into game pixels.
  if (fullScreen && clip.mapped)
    KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale);
  KWindowLinks::systemSetCurrentWindow(this);
  setTouchEmulationClock(&KWindowLinks::getMilliseconds);

  // A limit below 1 counts as unknown and skips the test. With the default minimum of 512, a
  // maximum of 256 in either direction fails, while 2048 x 2048 passes.
  if (maxTextureWidth >= 1 && maxTextureHeight >= 1 &&
      (maxTextureWidth < minTextureSize || maxTextureHeight < minTextureSize)) {
    KLog::log("%sminimum requirement of %dx%d textures not met, ERROR", P, minTextureSize,
              minTextureSize);
    return fail(className);
  }
  // A figure of 0 means unknown and passes. With the default minimum, 4194304 bytes are just
  // enough and 4194303 are refused.
  if (videoMemory != 0 && videoMemory < (uint32_t)minVideoMemory) {
    KLog::log("%sminimum requirement of %d MB of VRAM not met, ERROR", P,
              (int)kd3d::bytesToMegabytesRoundedUp((uint32_t)minVideoMemory));
    return fail(className);
  }
  // Answers by making a real 256 x 256 target instead of trusting the format table. It comes after
  // attachWindow, because until then the picture module does not know this window.
  if (requirementFlags & K_REQUIRE_RENDER_TARGETS) {
    // Probed on this back end's own pictures, whatever renderer was made last.
    if (KGraphic *probe = KGraphicD3DT<T>::newPicture()) {
      bool ok = probe->createRenderTarget(256, 256, true, true, false);
      delete probe;
      KLog::log("%srender targets are %s", P, ok ? "supported" : "NOT supported");
      if (!ok) {
        KLog::log("%sminimum requirement of render targets support not met, ERROR", P);
        return fail(className);
      }
    }
  }

  KLog::log("%sgame window successfully created, actual size is %dx%d", P, actualWidth,
            actualHeight);
  // Done last, so that the time spent opening the window is not counted as the first frame.
  resetFrameTiming();
  processEvents();
  // The scene opened here stays open for the game's first drawing; flipBackBuffer ends it and
  // opens the next one.
  inScene = device && device->BeginScene() == D3D_OK;
  return true;
}

// Needed after creation and after each successful Reset, because Reset puts the device's states
// back to Direct3D's defaults. It leaves 2D drawing without depth test, culling or lighting, and
// with no pixel shader bound.
template <class T>
void KWindowD3DT<T>::setDefaultRenderStates() {
  if (!device)
    return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Stage 0 multiplies the texture's alpha by the current one, which at the first stage is the
  // vertex colour's: 0.5 in the texture and 0.5 in the vertex give 0.25. Stage 1 is disabled,
  // which ends the chain there.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  KD3DOps<T>::setPixelShader(device, typename T::ShaderHandle());
  // flipBackBuffer uses this as the frame rate of an unlimited window, so it is read again here,
  // where creation and mode changes pass through.
  if (KD3DOps<T>::direct3D8)
    desktopRefreshRate = (int32_t)KWindowShared::currentDisplayMode().dmDisplayFrequency;
}

// ------------------------------------------------------ frame and device loss

template <class T>
bool KWindowD3DT<T>::deviceUsable() {
  return device && device->TestCooperativeLevel() == D3D_OK;
}

// Makes one Reset attempt with the present parameters as they stand and, if it works, rebuilds the
// state that Reset threw away. The caller must have ended the scene, and on true has to open a new
// one itself. On false deviceLost is up and the resources stay released, which the next flip picks
// up. flip also selects the release order and the first log line.
template <class T>
bool KWindowD3DT<T>::resetDevice(const char *caller, uint32_t clearColour, bool flip) {
  const char *P = KD3DOps<T>::prefix;
  if (flip && !lossLogged)
    KLog::log("%sdevice lost, resetting", P);
  releaseModules(!flip);
  HRESULT hr = device->Reset(&KD3DOps<T>::presentParams());
  if (FAILED(hr)) {
    // Still lost: the restore waits for a Reset that works (the next flip
    // tries again). Logged once per loss.
    if (!lossLogged)
      KLog::log("%sReset returned 0x%X for %s, ERROR", P, (unsigned)hr, caller);
    lossLogged = true;
    deviceLost = true;
    return false;
  }
  // Lowered before the calls below, since setViewport and the transforms of setWorldView do
  // nothing while it is up.
  deviceLost = false;
  lossLogged = false;
  waitLogged = false;
  setDefaultRenderStates();
  // The whole back buffer first, so that the clears reach the bars; the game area is set once they
  // are done.
  setViewport(0, 0, (int32_t)backBufferWidth(), (int32_t)backBufferHeight());
  clearAndPresentTwice(clearColour);
  setGameViewport();
  setWorldView(0, 0, 0, 1.0f, false);
  restoreModules();
  return true;
}

// Applies to Direct3D 8 in fullscreen when another window has come to the front: it gives up the
// device's resources and minimises. deviceLost stays up even if the Reset works, which stops the
// rest of this flip from opening a scene and sends a later one into its restore branch. After a
// quit request the flag is all that changes.
template <class T>
void KWindowD3DT<T>::loseFocusIfInBackground() {
  if (!KD3DOps<T>::direct3D8 || !fullScreen || !IsWindow(windowHandle) ||
      foregroundWindow() == windowHandle)
    return;
  deviceLost = true;
  if (isQuitRequested())
    return;
  releaseModules(true);
  // A Reset that works leaves the device ready: the restore then runs at the
  // first flip back in front, when TestCooperativeLevel answers success.
  device->Reset(&KD3DOps<T>::presentParams());
  // FlashWindowEx is looked up at run time, so a system without it just skips the step.
  // FreeLibrary gives back the reference LoadLibraryW added; it does not unload user32 from a
  // process that uses it anyway.
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    typedef BOOL(WINAPI * Flash)(PFLASHWINFO);
    if (Flash flash = reinterpret_cast<Flash>(
            reinterpret_cast<void *>(GetProcAddress(user32, "FlashWindowEx")))) {
      FLASHWINFO info;
      info.cbSize = 20;
      info.hwnd = windowHandle;
      info.dwFlags = FLASHW_STOP;
      info.uCount = 0;
      info.dwTimeout = 0;
      flash(&info);
    }
    FreeLibrary(user32);
  }
  ShowWindow(windowHandle, SW_MINIMIZE);
}

// Finishes the frame and prepares the next: overlays, end of scene, device check, present,
// messages, timing, new scene. It is also the place where a lost device is recovered, so a game
// that keeps flipping gets its device back without further calls. On return a scene is open if the
// device was usable and accepted BeginScene.
template <class T>
void KWindowD3DT<T>::flipBackBuffer(bool waitWhileInactive) {
  if (!device) {
    processEvents();
    return;
  }
  typedef KD3DOps<T> Ops;
  // 1.-5. Clipping off, cursor, neutral view, letterbox bars, brightness; a
  // lost device draws nothing.
  if (!deviceLost)
    KWindowShared::drawFrameOverlays(
      this,
      [](float x1, float y1, float x2, float y2, float a) {
        KGraphicD3DT<T>::fillScreenRect(x1, y1, x2, y2, 0, 0, 0, a);
      },
      [this]() {
        // The scene is closed around the viewport change and reopened if it was open. inScene
        // takes the result of BeginScene, so after a refusal no later code ends a scene that does
        // not exist.
        if (inScene)
          device->EndScene();
        setViewport(0, 0, (int32_t)backBufferWidth(), (int32_t)backBufferHeight());
        if (inScene)
          inScene = device->BeginScene() == D3D_OK;
        float projection[16], view[16], world[16];
        // Transforms for the whole back buffer, so that the bars outside the game area can be
        // drawn. They go to the device directly, which leaves viewMatrix as it was.
        kd3d::backBufferTransforms(Ops::matrices(), backBufferWidth(), backBufferHeight(),
                                   projection, view);
        Ops::matrices().identity(world);
        applyTransforms(projection, view, world);
      },
      [this]() {
        if (inScene)
          device->EndScene();
        setGameViewport();
        if (inScene)
          inScene = device->BeginScene() == D3D_OK;
        setWorldView(0, 0, 0, 1.0f, false);
      });

  // 6.-7. End the scene and the frame.
  if (inScene) {
    device->EndScene();
    inScene = false;
  }
  if (!deviceLost)
    KGraphicD3DT<T>::endFrame();
  KBatchD3DT<T>::resetAllForFrame();

  // 8. The device check. A device that answers success while the flag is up
  // (a focus-loss Reset that worked, a transient failure seen by a draw) is
  // restored here: nothing would ever be presented again otherwise.
  HRESULT hr = device->TestCooperativeLevel();
  if (FAILED(hr)) {
    deviceLost = true;
    // A Reset can be tried in this state alone. With any other failure the device is still out of
    // reach, so the flag stays up and the next flip asks again.
    if (hr == kd3dwindow::kDeviceNotReset)
      resetDevice("flipBackBuffer", 0xFF000000u, true);
  } else if (deviceLost) {
    // No Reset happens here, so there is no clearing either; the states are set again because an
    // earlier Reset may have wiped them. The flag goes down first, or the viewport and view calls
    // would do nothing.
    deviceLost = false;
    lossLogged = false;
    waitLogged = false;
    setDefaultRenderStates();
    setGameViewport();
    setWorldView(0, 0, 0, 1.0f, false);
    restoreModules();
  }

  // 9.-10. Present, and in fullscreen wait for the GPU.
  HRESULT presented = E_FAIL;
  if (!deviceLost) {
    presented = device->Present(nullptr, nullptr, nullptr, nullptr);
    if (Ops::waitsForGpu(fullScreen, maxFrameRate, presented))
      Ops::waitForGpu(device);
  }

  // 11.-13. Pump, the Direct3D 8 focus loss, the wait while inactive.
  processEvents();
  loseFocusIfInBackground();
  KWindowShared::waitWhileInactive(this, waitWhileInactive, foregroundWindow);

  // 14. Only on a usable device: cursor, limiter, durations, the next scene.
  if (!deviceLost && device->TestCooperativeLevel() == D3D_OK) {
    KWindowShared::confineCursorForFrame(this);
    // An unlimited Direct3D 8 window is paced by the desktop: limit 0 with a 60 Hz desktop gives
    // 60. In fullscreen the 0 is passed on, and a limit of 30 stays 30 in either mode.
    int32_t rate = maxFrameRate;
    if (Ops::direct3D8 && maxFrameRate == 0 && !fullScreen)
      rate = desktopRefreshRate;
    KWindowShared::finishFrameTiming(this, rate);
    setGameViewport();
    if (device->BeginScene() == D3D_OK) {
      inScene = true;
      // The return to fullscreen that suspendFullScreen left for later. It runs with the new scene
      // open, which toggleFullScreen closes and reopens itself. The flag is lowered whatever the
      // outcome, so this is one attempt.
      if (pendingFullScreen) {
        toggleFullScreen(true);
        pendingFullScreen = false;
      }
    }
  } else {
    // A lost device answers at once: keep the loop from spinning.
    Sleep(10);
  }
}

// Each turn is a complete flip, which pumps messages and tries the recovery, so the wait needs no
// Reset code of its own.
template <class T>
bool KWindowD3DT<T>::waitWhileDeviceLost() {
  // Only time in front counts towards the bound: behind another window the
  // flip blocks until the user comes back, however long that takes.
  DWORD start = GetTickCount();
  // Both tests are needed: a device can answer success while the flag is still up, and then a flip
  // has to run its restore before drawing may go on.
  while (deviceLost || !deviceUsable()) {
    // The unsigned difference stays right when the tick counter wraps: start 0xFFFFFFF0 and now
    // 0x10 give 0x20, which is 32 ms.
    if (!device || quitRequested || !IsWindow(windowHandle) || IsIconic(windowHandle) ||
        GetTickCount() - start > deviceWaitMs)
      return false;
    if (!waitLogged)
      KLog::log("%sdevice lost, waiting for reset", KD3DOps<T>::prefix);
    waitLogged = true;
    // Read before the flip, because a flip begun in the background may return with the window in
    // front; its blocked time would then count against the limit.
    const bool inFront = foregroundWindow() == windowHandle;
    flipBackBuffer(true);
    if (!inFront)
      start = GetTickCount();
  }
  return true;
}

// The new limit is stored in any case. A Reset follows just when frameRateSignChanged reports a
// change that matters, because swap effect and interval are fixed at Reset; other changes reach
// the limiter at the next flip. If the Reset fails, deviceLost stays up and the flips retry with
// the new parameters.
template <class T>
void KWindowD3DT<T>::setMaxFrameRate(int fps) {
  const int32_t old = maxFrameRate;
  maxFrameRate = fps;
  if (!device || !kd3d::frameRateSignChanged(old, fps))
    return;
  D3DPRESENT_PARAMETERS &pp = KD3DOps<T>::presentParams();
  kd3d::PresentChoice present = kd3d::presentChoice(KD3DOps<T>::direct3D8, fullScreen, fps);
  KD3DOps<T>::setPresentation(pp, present.swapEffect, present.interval);
  deviceLost = true;
  if (inScene) {
    device->EndScene();
    inScene = false;
  }
  if (resetDevice("setMaxFrameRate", 0x00000000u, false))
    inScene = device->BeginScene() == D3D_OK;
}

template <class T>
void KWindowD3DT<T>::processEvents() {
  KWindowShared::processEvents(windowHandle, accelerators);
}

// The -1 marks that there is no previous frame to measure from. Creation and mode changes call
// this so that their own duration does not enter the average.
template <class T>
void KWindowD3DT<T>::resetFrameTiming() {
  lastFrameTime = -1;
  averageFrameTime = 0.0;
  frameTimeCount = 0;
  for (double &t : frameTimes)
    t = 0.0;
}

template <class T>
double KWindowD3DT<T>::getAverageFrameTime() {
  return averageFrameTimeOrDefault(averageFrameTime);
}

// ------------------------------------------------------------- display modes

template <class T>
bool KWindowD3DT<T>::toggleFullScreen(bool full) {
  // Returns true when the requested mode is in force. A refusal returns false, with the old mode
  // back on the device where that was possible. The method has three phases: work out new
  // parameters without touching the device, release and Reset within time limits, then shape the
  // window and rebuild the state for the mode that resulted.
  if (full == fullScreen)
    return true;
  if (!device)
    return false;
  typedef KD3DOps<T> Ops;
  const char *P = Ops::prefix;
  D3DPRESENT_PARAMETERS &pp = Ops::presentParams();

  // What a refused change puts back.
  const D3DPRESENT_PARAMETERS oldParams = pp;
  const int32_t oldActual[4] = {actualX, actualY, actualWidth, actualHeight};
  const bool oldCorrected = aspectCorrected, oldWidescreen = widescreen;
  const float oldScale = aspectScale;
  const int32_t oldColorDepth = colorDepth, oldRefreshRate = refreshRate;
  const int32_t oldDepthBits = depthBits;
  // The parameters the device ran with, its depth buffer included: no search
  // is run again on them (one that found nothing would drop the depth buffer
  // at the next Reset).
  auto putBack = [&]() {
    // fullScreen can be derived instead of saved: the early return above guarantees that the old
    // value was the opposite of full.
    pp = oldParams;
    depthBits = oldDepthBits;
    fullScreen = !full;
    actualX = oldActual[0];
    actualY = oldActual[1];
    actualWidth = oldActual[2];
    actualHeight = oldActual[3];
    aspectCorrected = oldCorrected;
    widescreen = oldWidescreen;
    aspectScale = oldScale;
    colorDepth = oldColorDepth;
    refreshRate = oldRefreshRate;
  };

  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  // Set before the present parameters are computed, as presentChoice is given this field. putBack
  // reverses it on a refusal.
  fullScreen = full;
  // Remembered as the input code reports it and put back at the end, once the new mouse mapping is
  // in place.
  const int cursorX = KWindowLinks::inputGetCursorX();
  const int cursorY = KWindowLinks::inputGetCursorY();
  KWindowShared::releaseCursorClip();

  int w = gameWidth, h = gameHeight;
  if (full) {
    KWindowShared::applyAspectCorrection(this, P, true, desktopWidth, desktopHeight, &w, &h);
    refreshRate = (int)KWindowShared::currentDisplayMode().dmDisplayFrequency;
  }
  pp.BackBufferWidth = (UINT)w;
  pp.BackBufferHeight = (UINT)h;
  pp.Windowed = full ? FALSE : TRUE;
  kd3d::PresentChoice present = kd3d::presentChoice(Ops::direct3D8, fullScreen, maxFrameRate);
  Ops::setPresentation(pp, present.swapEffect, present.interval);
  // The back buffer format has to be settled before the depth search below, which probes against
  // it.
  if (full)
    chooseBackBufferFormat();
  else
    pp.BackBufferFormat = Ops::desktopFormat();
  if (depthBuffer) {
    depthBits = chooseDepthFormat();
    if (!depthBits) {
      KLog::log("%scouldn't find suitable depth buffer format for backbuffer format 0x%X, ERROR",
                P, (unsigned)pp.BackBufferFormat);
      putBack();
      return false;
    }
  }
  // A size the display does not offer is refused at every Reset, however long
  // it is retried: give up before the device is touched.
  if (full && !KWindowShared::displayOffersSize(w, h)) {
    KLog::log("%sthe display does not offer %dx%d, continuing in windowed mode", P, w, h);
    putBack();
    return false;
  }

  // Raised before the release, so that viewport and transform calls made until the new mode stands
  // leave the device alone.
  deviceLost = true;
  if (inScene) {
    device->EndScene();
    inScene = false;
  }
  releaseModules(true);

  // Both waits are bounded: a Reset the adapter refuses for good (a mode the
  // display cannot take) must not hang the game.
  DWORD start = GetTickCount();
  HRESULT hr = device->TestCooperativeLevel();
  bool logged = false;
  // Ends when the device answers success, when it reports that it can be reset, or after 2000 ms.
  // In each case the Reset below is tried next. Messages are pumped meanwhile, because Windows may
  // need the window to answer before it hands the device back.
  while (FAILED(hr) && hr != kd3dwindow::kDeviceNotReset &&
         GetTickCount() - start < kd3dwindow::kToggleWaitMs) {
    if (!logged)
      KLog::log("%swaiting for device in toggleFullScreen, TestCooperativeLevel returned 0x%X", P,
                (unsigned)hr);
    logged = true;
    processEvents();
    Sleep(3);
    hr = device->TestCooperativeLevel();
  }

  colorDepth = kd3d::colorDepthOf((uint32_t)pp.BackBufferFormat);
  KLog::log("%stoggling display mode to %s, depth %d", P, full ? "fullscreen" : "windowed",
            colorDepth);
  // The second wait gets a clock of its own, so the two together can last about four seconds.
  start = GetTickCount();
  logged = false;
  hr = device->Reset(&pp);
  while (FAILED(hr) && GetTickCount() - start < kd3dwindow::kToggleWaitMs) {
    if (!logged)
      KLog::log("%swaiting for device in toggleFullScreen, Reset returned 0x%X", P, (unsigned)hr);
    logged = true;
    processEvents();
    Sleep(3);
    hr = device->Reset(&pp);
  }
  const bool changed = SUCCEEDED(hr);
  if (!changed) {
    // The old mode back on the device; if even that fails the device stays
    // lost and the next flips retry it.
    putBack();
    // On this exit deviceLost is up and the modules are still released. flipBackBuffer then finds
    // the old parameters in place and tries them again.
    if (FAILED(device->Reset(&pp))) {
      KWindowLinks::inputSetMousePosition(cursorX, cursorY);
      return false;
    }
  }

  // Read from the field, not from full, because putBack may have returned to the old mode. From
  // here on the code serves the mode really in force.
  const bool nowFull = fullScreen;
  if (!nowFull) {
    KWindowShared::plainLayout(this);
    SetWindowLongW(windowHandle, GWL_STYLE, (LONG)(WS_VISIBLE | KWindowShared::kWindowedStyle));
    RECT f = KWindowShared::frameFor(WS_VISIBLE | KWindowShared::kWindowedStyle, gameWidth,
                                     gameHeight);
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    // Read again, since leaving fullscreen may have changed the screen size measured at the start.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Centres the outer frame, not the client area. An 806 x 629 frame on a 1920 x 1080 screen
    // goes to (557, 225). SWP_FRAMECHANGED makes Windows apply the style set above.
    SetWindowPos(windowHandle, HWND_NOTOPMOST, (screenWidth - fw) / 2, (screenHeight - fh) / 2,
                 fw, fh, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(windowHandle);
    ShowWindow(windowHandle, SW_SHOWNORMAL);
    UpdateWindow(windowHandle);
    SetFocus(windowHandle);
  } else {
    if (changed)
      KLog::log("%stoggled to fullscreen mode, %dx%d", P, (int)pp.BackBufferWidth,
                (int)pp.BackBufferHeight);
    SetWindowLongW(windowHandle, GWL_STYLE, (LONG)KWindowShared::kFullScreenStyle);
    // The size comes from the parameters because w and h belong to the requested mode and are
    // wrong here after a failed switch to a window.
    SetWindowPos(windowHandle, HWND_TOP, 0, 0, (int)pp.BackBufferWidth, (int)pp.BackBufferHeight,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }

  currentWidth = currentSurfaceWidth = gameWidth;
  currentHeight = currentSurfaceHeight = gameHeight;
  renderingToTarget = false;
  deviceLost = false;
  lossLogged = waitLogged = false;
  setDefaultRenderStates();
  setViewport(0, 0, (int32_t)backBufferWidth(), (int32_t)backBufferHeight());
  clearAndPresentTwice(0);
  setGameViewport();
  setWorldView(0, 0, 0, 1.0f, false);
  restoreModules();

  if (!(fullScreen && aspectCorrected))
    KWindowLinks::inputSetMouseTransform(actualX, actualY,
                                         (float)gameHeight / (float)actualHeight);
  KWindowLinks::inputSetMousePosition(cursorX, cursorY);
  KWindowShared::cursorBackInside(this);
  resetFrameTiming();
  processEvents();
  inScene = device->BeginScene() == D3D_OK;
  return changed;
}

template <class T>
void KWindowD3DT<T>::suspendFullScreen() {
  // Leaves fullscreen for the moment: pendingFullScreen makes flipBackBuffer switch back once it
  // has opened a scene. In windowed mode nothing is done and no return is scheduled.
  if (!fullScreen)
    return;
  toggleFullScreen(false);
  pendingFullScreen = true;
}

template <class T>
void KWindowD3DT<T>::setTitle(const char *text) {
  // Without a window the text is dropped, not kept for later; createGameWindow takes the title as
  // an argument.
  if (!windowHandle)
    return;
  widenTitle(text, title);
  SetWindowTextW(windowHandle, title);
}

template <class T>
void KWindowD3DT<T>::minimize() {
  if (windowHandle)
    ShowWindow(windowHandle, SW_MINIMIZE);
}

template <class T>
void KWindowD3DT<T>::restore() {
  if (windowHandle)
    ShowWindow(windowHandle, SW_SHOWNORMAL);
}

template <class T>
bool KWindowD3DT<T>::fitsDesktop(int width, int height) {
  return KWindowShared::fitsDesktop(width, height);
}
template <class T>
int KWindowD3DT<T>::getDesktopWidth() {
  return GetSystemMetrics(SM_CXSCREEN);
}
template <class T>
int KWindowD3DT<T>::getDesktopHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}
template <class T>
int KWindowD3DT<T>::getRefreshRate() {
  // In fullscreen this is the rate noted when the mode was set up, while a window asks for the
  // desktop's current one, which the user can change at any time.
  if (fullScreen)
    return refreshRate;
  return (int)KWindowShared::currentDisplayMode().dmDisplayFrequency;
}
template <class T>
int KWindowD3DT<T>::getColorDepth() {
  return colorDepth;
}
template <class T>
int KWindowD3DT<T>::getVideoMemoryKB() {
  return (int)bytesToKilobytesRoundedUp(textureMemory);
}
template <class T>
int KWindowD3DT<T>::getAvailableTextureMemoryKB() {
  // Asks the device at the time of the call, so the figure moves as textures come and go, unlike
  // the one kept from creation in getVideoMemoryKB.
  return device ? (int)bytesToKilobytesRoundedUp(device->GetAvailableTextureMem()) : 0;
}
template <class T>
void KWindowD3DT<T>::getDisplayAdapterName(char *buffer, int size) {
  copyAdapterName(adapterName, buffer, size);
}
template <class T>
bool KWindowD3DT<T>::getMaxTextureSize(int *width, int *height) {
  if (width)
    *width = maxTextureWidth;
  if (height)
    *height = maxTextureHeight;
  return true;
}
template <class T>
bool KWindowD3DT<T>::supportsNonSquareTextures() {
  return nonSquareTextures;
}

// ------------------------------------------------------------------ view

template <class T>
void KWindowD3DT<T>::applyTransforms(const float *projection, const float *view,
                                     const float *world) {
  // A null matrix leaves that transform as it is, which lets callers replace the view alone. The
  // floats can be passed on unconverted because D3DMATRIX has the same row-by-row layout.
  if (!device || deviceLost)
    return;
  if (projection)
    device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX *>(projection));
  if (view)
    device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX *>(view));
  if (world)
    device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX *>(world));
}

template <class T>
void KWindowD3DT<T>::setClearColor(float r, float g, float b, float a) {
  clearColor = kdraw::packDeviceColor(r, g, b, a);
}

template <class T>
void KWindowD3DT<T>::setWorldView(float dx, float dy, float angle, float zoom, bool clear) {
  // Clipping goes first, because it narrows the viewport and the projection; the transforms
  // computed below assume the full area. viewMatrix is updated even while the device is lost,
  // though nothing is sent then.
  if (clippingEnabled)
    setClipState(false, 0, 0, 0, 0);
  const kd3d::ViewSurface s = {gameWidth, gameHeight, currentWidth, currentHeight};
  float projection[16], view[16], world[16];
  kd3d::worldViewTransforms(KD3DOps<T>::matrices(), s, dx, dy, angle, zoom, viewMatrix,
                            projection, view);
  KD3DOps<T>::matrices().identity(world);
  applyTransforms(projection, view, world);
  // Clears with the packed clear colour and stays inside the viewport, so on the back buffer the
  // bars keep their contents.
  if (clear && device && !deviceLost)
    device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
}

template <class T>
void KWindowD3DT<T>::resetWorldView() {
  setWorldView(0, 0, 0, 1.0f, false);
}

template <class T>
void KWindowD3DT<T>::setViewMatrix(const float m[16]) {
  const kd3d::ViewSurface s = {gameWidth, gameHeight, currentWidth, currentHeight};
  float view[16];
  // The projection is not sent, so the view has to suit the one in force. While a clip rectangle
  // is active that projection covers the rectangle alone, hence clipRect goes into the
  // calculation. An empty clip keeps its projection that discards everything.
  kd3d::viewMatrixTransforms(KD3DOps<T>::matrices(), s, m, clippingEnabled && !clipEmpty,
                             clipRect, viewMatrix, view);
  applyTransforms(nullptr, view, nullptr);
}

template <class T>
void KWindowD3DT<T>::setClipState(bool enable, float x1, float y1, float x2, float y2) {
  // Clips by shrinking the viewport to the rectangle and narrowing the projection to match, so
  // pictures keep their place and size. Unlike setClipping it does not refuse on a lost device:
  // setWorldView relies on it to take the flags down in that state too.
  const kd3d::ViewSurface s = {gameWidth, gameHeight, currentWidth, currentHeight};
  float projection[16], view[16];
  auto viewportTo = [this](int32_t x, int32_t y, int32_t w, int32_t h) {
    if (inScene && device)
      device->EndScene();
    setViewport(x, y, w, h);
    if (inScene && device)
      inScene = device->BeginScene() == D3D_OK;
  };
  if (!enable) {
    if (clippingEnabled) {
      // A render target is drawn from its corner (0, 0) at its own size, while on the back buffer
      // the game area starts at actualX, actualY.
      if (renderingToTarget)
        viewportTo(0, 0, currentWidth, currentHeight);
      else
        viewportTo(actualX, actualY, actualWidth, actualHeight);
      kd3d::surfaceTransforms(KD3DOps<T>::matrices(), s, viewMatrix, projection, view);
      applyTransforms(projection, view, nullptr);
    }
    clippingEnabled = false;
    clipEmpty = false;
    return;
  }
  const kdraw::ClipSurface surface = {currentWidth, currentHeight, actualX,          actualY,
                                      actualWidth,  actualHeight,  renderingToTarget};
  const kdraw::ClipViewport v = kdraw::clipViewport(surface, x1, y1, x2, y2);
  // The rectangle kept is the one clipViewport returned, not the arguments, because setViewMatrix
  // has to work with the edges the projection really uses.
  clipRect[0] = v.x1;
  clipRect[1] = v.y1;
  clipRect[2] = v.x2;
  clipRect[3] = v.y2;
  clipEmpty = v.empty;
  if (v.empty) {
    // Nothing of the rectangle is left: a valid viewport and a projection
    // that places everything outside the depth range clip everything.
    if (renderingToTarget)
      viewportTo(0, 0, 1, 1);
    else
      viewportTo(actualX, actualY, 1, 1);
    kd3d::emptyClipProjection(projection);
    applyTransforms(projection, nullptr, nullptr);
  } else {
    viewportTo(v.x, v.y, v.width, v.height);
    kd3d::clipTransforms(KD3DOps<T>::matrices(), s, viewMatrix, v.x1, v.y1, v.x2, v.y2,
                         projection, view);
    applyTransforms(projection, view, nullptr);
  }
  // Set for an empty rectangle as well, so that switching clipping off later restores the viewport
  // and projection.
  clippingEnabled = true;
}

template <class T>
void KWindowD3DT<T>::setClipping(bool enable, float x1, float y1, float x2, float y2) {
  // Dropped, not remembered: the flags would otherwise describe a viewport that the lost device
  // never received.
  if (deviceLost)
    return;
  setClipState(enable, x1, y1, x2, y2);
}

// ------------------------------------------------------------- 3D state

template <class T>
void KWindowD3DT<T>::beginRender3D(bool clearDepth, bool writeDepth, int cullMode) {
  if (!device)
    return;
  // Any value other than the two named modes turns culling off. The states set here last until
  // endRender3D.
  const DWORD cull = cullMode == K_CULL_CW ? D3DCULL_CW : cullMode == K_CULL_CCW ? D3DCULL_CCW
                                                                                 : D3DCULL_NONE;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, writeDepth ? TRUE : FALSE);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  // Fills the depth buffer with 1.0, the far end, so that the first surface drawn at a pixel
  // passes the test. It needs a window made with a depth buffer.
  if (clearDepth)
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

template <class T>
void KWindowD3DT<T>::setMatrix3D(int slot, const float m[16]) {
  if (!device)
    return;
  // The projection is adapted by projection3D before it is sent, while view and world go as they
  // are. viewMatrix is left alone, so a later setWorldView brings the 2D view back. An unknown
  // slot is ignored.
  float projection[16];
  switch (slot) {
  case K_MATRIX_PROJECTION:
    kd3d::projection3D(m, projection);
    applyTransforms(projection, nullptr, nullptr);
    break;
  case K_MATRIX_VIEW:
    applyTransforms(nullptr, m, nullptr);
    break;
  case K_MATRIX_WORLD:
    applyTransforms(nullptr, nullptr, m);
    break;
  default:
    break;
  }
}

namespace kd3dwindow {
template <class Material>
void whiteMaterial(Material *mat, float r, float g, float b, float a) {
  // Emissive and power stay 0, so the material gives off no light of its own. The given colour is
  // the diffuse part; white ambient and specular let the lights' colours through unchanged.
  std::memset(mat, 0, sizeof *mat);
  mat->Diffuse.r = r;
  mat->Diffuse.g = g;
  mat->Diffuse.b = b;
  mat->Diffuse.a = a;
  mat->Ambient.r = mat->Ambient.g = mat->Ambient.b = mat->Ambient.a = 1.0f;
  mat->Specular.r = mat->Specular.g = mat->Specular.b = mat->Specular.a = 1.0f;
}
}  // namespace kd3dwindow

template <class T>
void KWindowD3DT<T>::setAmbientLight(float r, float g, float b, float a) {
  if (!device)
    return;
  // Switches lighting on and puts a white material in place. A colour from setMaterialColor is
  // lost by this, so it has to be set after the ambient light.
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, kdraw::packDeviceColor(r, g, b, a));
  typename KD3DOps<T>::Material mat;
  kd3dwindow::whiteMaterial(&mat, 1, 1, 1, 1);
  device->SetMaterial(&mat);
}

template <class T>
void KWindowD3DT<T>::setLight(int index, const KLight *light) {
  // Eight lights, 0 to 7; other indices are ignored. A null light switches that one off but leaves
  // lighting itself on, so the ambient light still counts.
  if (!device || index < 0 || index > 7)
    return;
  if (!light) {
    device->LightEnable((DWORD)index, FALSE);
    return;
  }
  typename KD3DOps<T>::Light l;
  std::memset(&l, 0, sizeof l);
  l.Type = light->type == K_LIGHT_DIRECTIONAL ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
  l.Diffuse.r = light->diffuse[0];
  l.Diffuse.g = light->diffuse[1];
  l.Diffuse.b = light->diffuse[2];
  l.Diffuse.a = light->diffuse[3];
  l.Specular.r = l.Specular.g = l.Specular.b = l.Specular.a = 1.0f;
  l.Position.x = light->position[0];
  l.Position.y = light->position[1];
  l.Position.z = light->position[2];
  // The engine's direction points towards the light; Direct3D wants the
  // direction the light travels.
  l.Direction.x = -light->direction[0];
  l.Direction.y = -light->direction[1];
  l.Direction.z = -light->direction[2];
  // The square of this number is about 3.4e38, the top of the float range, so in practice distance
  // does not cut the light off and dimming is left to the attenuation.
  l.Range = 1.8446743e19f;
  l.Falloff = 1.0f;
  // Direct3D divides by a0 + a1 d + a2 d x d for a point light at distance d. Factors of 1, 0.5
  // and 0 leave half the light at distance 2; three zeros give no usable divisor.
  l.Attenuation0 = light->attenuation[0];
  l.Attenuation1 = light->attenuation[1];
  l.Attenuation2 = light->attenuation[2];
  device->SetLight((DWORD)index, &l);
  device->LightEnable((DWORD)index, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

template <class T>
void KWindowD3DT<T>::setMaterialColor(float r, float g, float b, float a) {
  // The colour shows once lighting is on, which setAmbientLight and setLight do and this method
  // does not.
  if (!device)
    return;
  typename KD3DOps<T>::Material mat;
  kd3dwindow::whiteMaterial(&mat, r, g, b, a);
  device->SetMaterial(&mat);
}

template <class T>
void KWindowD3DT<T>::endRender3D() {
  if (!device)
    return;
  // Undoes beginRender3D and turns lighting off. Individual lights stay enabled and would shine
  // again with the next setAmbientLight or setLight. The 3D transforms also stay, so 2D drawing
  // needs a setWorldView first.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  typename KD3DOps<T>::Material mat;
  kd3dwindow::whiteMaterial(&mat, 1, 1, 1, 1);
  device->SetMaterial(&mat);
}

// --------------------------------------------------------- back buffer grabs

template <class T>
bool KWindowD3DT<T>::getBackBufferAsImage(int width, int height, KImage *image) {
  typedef KD3DOps<T> Ops;
  const char *P = Ops::prefix;
  // Reads the surface under a lock, unpacks the game area into a new pixel array, and hands that
  // to the image, which is then resampled from the on-screen size to the requested one.
  if (!device || !image)
    return false;
  typename T::Surface *backBuffer = nullptr;
  // Takes a reference on the back buffer. Each exit below has to release it, because a reference
  // still held would make later Resets fail.
  HRESULT hr = Ops::getBackBuffer(device, &backBuffer);
  if (FAILED(hr) || !backBuffer) {
    KLog::log("%sGetBackBuffer returned 0x%X for getBackBufferAsImage, ERROR", P, (unsigned)hr);
    return false;
  }
  D3DSURFACE_DESC desc;
  hr = backBuffer->GetDesc(&desc);
  if (FAILED(hr)) {
    KLog::log("%sGetDesc returned 0x%X for getBackBufferAsImage, ERROR", P, (unsigned)hr);
    backBuffer->Release();
    return false;
  }
  D3DLOCKED_RECT locked;
  typename Ops::ReadLock lock;
  if (!Ops::lockForRead(device, backBuffer, desc, &locked, &lock)) {
    backBuffer->Release();
    return false;
  }
  bool ok = false;
  uint32_t *pixels = nullptr;
  // A chain in which each step runs only if the one before succeeded, so ok becomes true at the
  // very end. All outcomes meet at the unlock and release below, which is why no branch returns on
  // its own.
  if (!kd3d::backBufferBytesPerPixel((uint32_t)desc.Format)) {
    KLog::log("%sunsupported backbuffer format 0x%X in getBackBufferAsImage, ERROR", P,
              (unsigned)desc.Format);
  } else if (!(pixels = KImage::allocPixels(actualWidth, actualHeight))) {
  } else if (!kd3d::unpackBackBuffer((uint32_t)desc.Format,
                                     static_cast<const uint8_t *>(locked.pBits), locked.Pitch,
                                     (int32_t)desc.Width, (int32_t)desc.Height, actualX, actualY,
                                     actualWidth, actualHeight, pixels)) {
    // The game area must lie inside the surface that was read.
    KLog::log("%sgame area %dx%d at (%d, %d) lies outside the %ux%u back buffer in "
              "getBackBufferAsImage, ERROR",
              P, actualWidth, actualHeight, actualX, actualY, (unsigned)desc.Width,
              (unsigned)desc.Height);
  } else {
    ok = true;
  }
  Ops::unlockRead(backBuffer, &lock);
  backBuffer->Release();
  if (!ok) {
    // pixels is still null when the format was refused or the allocation failed, and deleting null
    // does nothing. On success the array goes to the image and is not freed here.
    delete[] pixels;
    return false;
  }
  image->setPixels(actualWidth, actualHeight, false, pixels);
  image->resample(width, height);
  return true;
}

template <class T>
bool KWindowD3DT<T>::saveBackBuffer(const char *fileName, int format, int width, int height) {
  // Each zero is replaced on its own: 0 x 300 in an 800 x 600 game saves 800 x 300, so the
  // proportions are kept just when both or neither are given.
  if (width == 0)
    width = gameWidth;
  if (height == 0)
    height = gameHeight;
  if (!fileName)
    return false;
  KImage image;
  if (!getBackBufferAsImage(width, height, &image))
    return false;
  return KWindowShared::encodeAndWriteImage(image, fileName, format, KD3DOps<T>::prefix);
}

// --------------------------------------------------------------- shaders

template <class T>
void KWindowD3DT<T>::setPixelShader(KPixelShader *shader) {
  // The field also serves restoreModules, which binds the selected shader again after a Reset.
  KPixelShader::select(pixelShader, shader, &KPixelShaderD3DT<T>::unbind);
}

template <class T>
void KWindowD3DT<T>::setPixelShaderConstant(int index, const float v[4]) {
  // Under Direct3D 8 no device routine is passed, so this call gives sendConstant no way to reach
  // the device there.
  KPixelShader::sendConstant(pixelShader, index, v,
                             KD3DOps<T>::direct3D8 ? nullptr
                                                   : &KPixelShaderD3DT<T>::setDeviceConstant);
}

// ------------------------------------------------------- plain field accesses

template <class T>
void KWindowD3DT<T>::setAspectCorrection(bool enable) {
  // Stored only; the layout of an open window is not recomputed here.
  aspectCorrectionAllowed = enable;
}
template <class T>
void KWindowD3DT<T>::setMinimumRequirements(int minTexture, int minVideo, uint32_t flags) {
  // Checked while createGameWindow runs, so a later call does not affect an open window. The
  // texture minimum is in pixels per side, the memory minimum in bytes.
  minTextureSize = minTexture;
  minVideoMemory = minVideo;
  requirementFlags = flags;
}
template <class T>
void KWindowD3DT<T>::reserved1(uint32_t) {}
template <class T>
void KWindowD3DT<T>::reserved2(uint32_t) {}
template <class T>
void KWindowD3DT<T>::reserved3(uint32_t) {}
template <class T>
bool KWindowD3DT<T>::isQuitRequested() {
  return quitRequested;
}
template <class T>
void KWindowD3DT<T>::setQuitRequested(bool quitFlag) {
  quitRequested = quitFlag;
}
template <class T>
void KWindowD3DT<T>::quit() {
  // The flag is raised besides posting WM_QUIT because the device wait and the focus-loss handling
  // look at the flag, not at the message queue.
  setQuitRequested(true);
  PostQuitMessage(0);
}
template <class T>
bool KWindowD3DT<T>::hasFocus() {
  return foregroundWindow() == windowHandle;
}
template <class T>
HWND KWindowD3DT<T>::getWindowHandle() {
  return windowHandle;
}
template <class T>
bool KWindowD3DT<T>::isHardwareAccelerated() {
  return true;
}
template <class T>
bool KWindowD3DT<T>::isWidescreen() {
  return widescreen;
}
template <class T>
int KWindowD3DT<T>::getGameWidth() {
  return gameWidth;
}
template <class T>
int KWindowD3DT<T>::getGameHeight() {
  return gameHeight;
}
template <class T>
int KWindowD3DT<T>::getActualWidth() {
  return actualWidth;
}
template <class T>
int KWindowD3DT<T>::getActualHeight() {
  return actualHeight;
}
template <class T>
void KWindowD3DT<T>::setBrightness(float level) {
  brightness = level;
}
template <class T>
void KWindowD3DT<T>::setDrawCursor(bool draw) {
  drawCursor = draw;
}
template <class T>
bool KWindowD3DT<T>::isMouseInWindow() {
  return !mouseOutside && hasFocus();
}
template <class T>
void KWindowD3DT<T>::setMessageHook(KMessageHook hook) {
  messageHook = hook;
}
template <class T>
void KWindowD3DT<T>::setEventCallback(KEventCallback callback) {
  eventCallback = callback;
}
template <class T>
bool KWindowD3DT<T>::getTouchEmulation() {
  return touchEmulation;
}
template <class T>
void KWindowD3DT<T>::setTouchEmulation(bool enable) {
  // Kept here for getTouchEmulation and passed on to the input code, so that both sides hold the
  // same setting.
  touchEmulation = enable;
  KWindowLinks::inputSetTouchEmulation(enable);
}
