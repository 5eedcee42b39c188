#pragma once
// The Direct3D game windows: KWindowD3D9 (Direct3D 9) and KWindowD3D
// (Direct3D 8, the renderer the game runs on), one body over a traits type.
//
// The Direct3D drawing modules read the fields below through their window
// class; they are public. Formats are the plain Direct3D format codes.
#include <cstdint>

#include <windows.h>

#include "KD3DTraits.h"
#include "KWindow.h"

template <class T>
class KWindowD3DT : public KWindow {
public:
  typedef typename T::Direct3D Direct3D;
  typedef typename T::Device Device;

  explicit KWindowD3DT(bool depthBuffer);
  ~KWindowD3DT() override;

  // --- KWindow
  KWINDOW_METHODS(, override)

  // --- Direct3D back end
  // Releases everything createGameWindow made; safe at any stage.
  void cleanup();
  // Fullscreen back-buffer format search into the present parameters.
  void chooseBackBufferFormat();
  // Depth format search into the present parameters; the depth bits chosen,
  // 0 when no format fits.
  int chooseDepthFormat();
  void setDefaultRenderStates();
  // The game area of the back buffer resampled to width x height into an
  // image that holds no pixels yet.
  bool getBackBufferAsImage(int width, int height, class KImage *image);
  // The device is there and answers that it can draw (the flag aside).
  bool deviceUsable();
  // The wait of the picture operations: flips while the device is lost, until
  // it is usable again. False when it will not become usable (no device, quit
  // asked, the window gone or minimised): the caller gives up.
  bool waitWhileDeviceLost();
  // How long, in milliseconds spent in front, that wait gives the device.
  static constexpr DWORD deviceWaitMs = 10000;
  // The back buffer's present parameters.
  uint32_t backBufferWidth() const;
  uint32_t backBufferHeight() const;
  uint32_t backBufferFormat() const;
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Test seams: how the Direct3D object is made from the library's entry
  // point, and which window is in front.
  static Direct3D *(*createDirect3D)(void *entryPoint, unsigned sdkVersion);
  static HWND(WINAPI *foregroundWindow)();

  // --- fields, in this order
  bool depthBuffer;
  bool aspectCorrectionAllowed;
  int32_t minTextureSize;
  int32_t minVideoMemory;
  uint32_t requirementFlags;
  HMODULE d3dLibrary;
  Direct3D *d3d;
  Device *device;
  bool deviceLost;
  bool inScene;
  HWND windowHandle;
  HACCEL accelerators;
  int32_t gameWidth, gameHeight;
  int32_t actualWidth, actualHeight;
  int32_t actualX, actualY;
  int32_t currentWidth, currentHeight;
  int32_t currentSurfaceWidth, currentSurfaceHeight;
  int32_t requestedDepth;
  int32_t colorDepth;
  int32_t refreshRate;
  bool widescreen;
  bool aspectCorrected;
  float aspectScale;
  bool fullScreen;
  bool pendingFullScreen;
  bool skipNextWait;
  int32_t maxFrameRate;
  int32_t lastFrameTime;
  float limiterCarry;
  double frameTimes[8];
  int32_t frameTimeCount;
  double averageFrameTime;
  bool renderingToTarget;
  bool quitRequested;
  float brightness;
  bool clippingEnabled;
  float clipRect[4];
  uint32_t clearColor;  // packed A8R8G8B8
  KMessageHook messageHook;
  KEventCallback eventCallback;
  WCHAR title[256];
  char adapterName[256];
  int32_t maxTextureWidth, maxTextureHeight;
  uint32_t textureMemory;
  bool nonSquareTextures;
  uint8_t textureFormats[7];       // kd3d::textureFormatCodes order
  uint8_t renderTargetFormats[7];  // the same order
  bool drawCursor;
  bool mouseOutside;
  int32_t desktopRefreshRate;  // read by the Direct3D 8 limiter only
  KPixelShader *pixelShader;
  bool touchEmulation;
  // The video memory figure of creation: DirectDraw's total, else textureMemory.
  uint32_t videoMemory;
  // Depth bits of the automatic depth buffer, 0 without one.
  int32_t depthBits;
  // A clipping rectangle with nothing left in it is in force: drawing is
  // thrown away until clipping is switched off.
  bool clipEmpty;
  // The current loss has been logged (once per loss).
  bool lossLogged;
  // The picture operations' device wait has logged (once per loss).
  bool waitLogged;
  // Set by the release before each Reset attempt, cleared by the restore
  // after one that works. While it is set, a release lets go only of what
  // was made since the last one: the pictures then free only their render
  // targets and leave the unreset device's state alone.
  bool modulesReleased;

  // The 2D view of the last setWorldView or setViewMatrix, before the final
  // alignment with the surface (one per back end).
  static float viewMatrix[16];

private:
  bool resetDevice(const char *caller, uint32_t clearColour, bool flip);
  void restoreModules();
  void releaseModules(bool shadersFirst);
  void clearAndPresentTwice(uint32_t colour);
  void setViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  void setGameViewport();
  void applyTransforms(const float *projection, const float *view, const float *world);
  void setClipState(bool enable, float x1, float y1, float x2, float y2);
  void waitForGpu(long presentResult);
  void loseFocusIfInBackground();
  bool fail(const wchar_t *className);
};

typedef KWindowD3DT<D3D9Traits> KWindowD3D9;
typedef KWindowD3DT<D3D8Traits> KWindowD3D;
