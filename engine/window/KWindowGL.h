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
  KWINDOW_METHODS(, override)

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
