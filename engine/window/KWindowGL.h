#pragma once
// The OpenGL game window (OpenGL 1.x with WGL).
//
// The OpenGL drawing modules read the fields below directly through a
// KWindowGL pointer; keep them public and in this order.
#include <cstdint>

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include "KGraphic.h"
#include "KWindow.h"

class KImage;

class KWindowGL : public KWindow {
public:
  explicit KWindowGL(bool depthBuffer);
  ~KWindowGL() override;

  // --- KWindow
  void setAspectCorrection(bool enable) override;
  void setMinimumRequirements(int minTextureSize, int minVideoMemory, uint32_t flags) override;
  int getDesktopWidth() override;
  int getDesktopHeight() override;
  int getRefreshRate() override;
  bool fitsDesktop(int width, int height) override;
  bool createGameWindow(int width, int height, int depth, bool windowed, const char *title,
                        uint32_t reserved = 0) override;
  bool toggleFullScreen(bool fullScreen) override;
  void setTitle(const char *title) override;
  void setBrightness(float level) override;
  void reserved1(uint32_t) override;
  void reserved2(uint32_t) override;
  bool isQuitRequested() override;
  void setQuitRequested(bool quit) override;
  void quit() override;
  bool hasFocus() override;
  HWND getWindowHandle() override;
  bool isHardwareAccelerated() override;
  bool isWidescreen() override;
  void minimize() override;
  void restore() override;
  int getGameWidth() override;
  int getGameHeight() override;
  int getActualWidth() override;
  int getActualHeight() override;
  int getColorDepth() override;
  int getVideoMemoryKB() override;
  int getAvailableTextureMemoryKB() override;
  void getDisplayAdapterName(char *buffer, int size) override;
  bool getMaxTextureSize(int *width, int *height) override;
  bool supportsNonSquareTextures() override;
  void reserved3(uint32_t) override;
  void setMaxFrameRate(int fps) override;
  void resetFrameTiming() override;
  double getAverageFrameTime() override;
  void setClearColor(float r, float g, float b, float a) override;
  void setWorldView(float dx, float dy, float angle, float zoom, bool clear) override;
  void resetWorldView() override;
  void setViewMatrix(const float m[16]) override;
  void setClipping(bool enable, float x1, float y1, float x2, float y2) override;
  void beginRender3D(bool clearDepth, bool writeDepth, int cullMode) override;
  void setMatrix3D(int slot, const float m[16]) override;
  void setAmbientLight(float r, float g, float b, float a) override;
  void setLight(int index, const KLight *light) override;
  void setMaterialColor(float r, float g, float b, float a) override;
  void endRender3D() override;
  void processEvents() override;
  void flipBackBuffer(bool waitWhileInactive = true) override;
  void setMessageHook(KMessageHook hook) override;
  void setEventCallback(KEventCallback callback) override;
  void setDrawCursor(bool draw) override;
  bool isMouseInWindow() override;
  bool saveBackBuffer(const char *fileName, int format, int width = 0, int height = 0) override;
  void setPixelShader(KPixelShader *shader) override;
  void setPixelShaderConstant(int index, const float v[4]) override;
  bool getTouchEmulation() override;
  void setTouchEmulation(bool enable) override;
  void suspendFullScreen() override;

  // --- OpenGL back end
  // Releases everything createGameWindow made; safe at any stage.
  void cleanup();
  // Decides the fullscreen layout for a desktop; width and height hold the game
  // size on entry and the window size (the display mode) on return.
  void applyAspectCorrection(int desktopWidth, int desktopHeight, int *width, int *height);
  // The game area of the back buffer as an opaque top-down image of the
  // actual size; callback, when given, may change each pixel's colour first
  // (the low byte of each channel is kept).
  bool readGameArea(PixelCallback callback, KImage *image);
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // --- fields, in this order
  bool depthBuffer;
  bool aspectCorrectionAllowed;
  bool silentTest;            // the hidden window of the acceleration test
  int32_t minTextureSize;
  uint32_t requirementFlags;
  HWND windowHandle;
  HACCEL accelerators;
  HDC hdc;
  HGLRC hglrc;
  int32_t gameWidth, gameHeight;        // logical game size
  int32_t actualWidth, actualHeight;    // display pixels the game is drawn into
  int32_t actualX, actualY;             // offset of that rectangle in the client area
  int32_t currentWidth, currentHeight;  // current 2D drawing surface
  int32_t windowWidth, windowHeight;    // client size (the display mode in fullscreen)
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
  float clearColor[4];
  bool clippingEnabled;
  KMessageHook messageHook;
  KEventCallback eventCallback;
  WCHAR title[256];
  char adapterName[256];
  int32_t maxTextureSize;
  bool accelTestDone;
  bool hardwareAccelerated;
  bool nonSquareTextures;
  bool vsyncSupported;
  bool multitextureSupported;
  int32_t clampToEdgeMode;    // 2 by version or EXT extension, 1 by the SGIS one, 0 none
  bool renderTargetsSupported;
  bool vertexBuffersSupported;
  bool pixelShadersSupported;
  bool drawCursor;
  bool mouseOutside;
  KPixelShader *pixelShader;
  bool touchEmulation;
  float projectionMatrix[16];
  float viewMatrix[16];

private:
  void applyCursorClip();
  void applySwapInterval();
  void clearAndPresentBlack();
};

// Extension entry points of the OpenGL back end, fetched at window creation;
// null until found.
extern PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT;
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
extern PFNGLGENBUFFERSARBPROC glGenBuffersARB;
extern PFNGLBINDBUFFERARBPROC glBindBufferARB;
extern PFNGLBUFFERDATAARBPROC glBufferDataARB;
extern PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
extern PFNGLPROGRAMSTRINGARBPROC glProgramStringARB;
extern PFNGLBINDPROGRAMARBPROC glBindProgramARB;
extern PFNGLGENPROGRAMSARBPROC glGenProgramsARB;
extern PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB;
extern PFNGLPROGRAMLOCALPARAMETER4FARBPROC glProgramLocalParameter4fARB;
extern PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB;
extern PFNWGLCREATEPBUFFERARBPROC wglCreatePbufferARB;
extern PFNWGLGETPBUFFERDCARBPROC wglGetPbufferDCARB;
extern PFNWGLRELEASEPBUFFERDCARBPROC wglReleasePbufferDCARB;
extern PFNWGLDESTROYPBUFFERARBPROC wglDestroyPbufferARB;
extern PFNWGLBINDTEXIMAGEARBPROC wglBindTexImageARB;
extern PFNWGLRELEASETEXIMAGEARBPROC wglReleaseTexImageARB;
extern PFNWGLQUERYPBUFFERARBPROC wglQueryPbufferARB;
