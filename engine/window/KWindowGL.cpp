// The OpenGL game window: construction, creation with its capability probes,
// cleanup, the acceleration test and the plain field accesses.
#include "KWindowGL.h"

#include <cstring>

#include "KAffinity.h"
#include "KLog.h"
#include "KTouchEmulation.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KWindowFrame_win32.h"
#include "KWindowProc_win32.h"
#include "KWindowShared_win32.h"

// Extension entry points of the whole back end, one set for the program. They are null until
// createGameWindow has a current context and its capability probe fetches them, so a caller has to
// test the pointer or the matching capability field first.
PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT = nullptr;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FARBPROC glProgramLocalParameter4fARB = nullptr;
PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB = nullptr;
PFNWGLCREATEPBUFFERARBPROC wglCreatePbufferARB = nullptr;
PFNWGLGETPBUFFERDCARBPROC wglGetPbufferDCARB = nullptr;
PFNWGLRELEASEPBUFFERDCARBPROC wglReleasePbufferDCARB = nullptr;
PFNWGLDESTROYPBUFFERARBPROC wglDestroyPbufferARB = nullptr;
PFNWGLBINDTEXIMAGEARBPROC wglBindTexImageARB = nullptr;
PFNWGLRELEASETEXIMAGEARBPROC wglReleaseTexImageARB = nullptr;
PFNWGLQUERYPBUFFERARBPROC wglQueryPbufferARB = nullptr;

namespace {
// The acceleration test registers a class of its own. A failed creation unregisters its class, and
// with a shared name the test could take away the one the game window uses.
const wchar_t kAccelTestClassName[] = L"__tolva_opengl_acceltest_class_";

// Needs a current GL context, since wglGetProcAddress finds nothing without one. The slot is
// overwritten even on failure, so it never keeps an old pointer.
template <class F>
bool fetch(F *slot, const char *name) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void *>(wglGetProcAddress(name)));
  return *slot != nullptr;
}

const char *glString(GLenum name) { return reinterpret_cast<const char *>(glGetString(name)); }

// Makes the looked-up name and the assigned variable from one token, so the two cannot drift
// apart. The lambda captures nothing, which lets it convert to the plain function pointer in
// EntryPoint.
#define K_ENTRY(fn) \
  { #fn, [](PROC p) { fn = reinterpret_cast<decltype(fn)>(reinterpret_cast<void *>(p)); } }
struct EntryPoint {
  const char *name;
  void (*store)(PROC);
};
const EntryPoint kEntryPoints[] = {
    K_ENTRY(wglSwapIntervalEXT),     K_ENTRY(glMultiTexCoord2fARB),
    K_ENTRY(glActiveTextureARB),     K_ENTRY(glClientActiveTextureARB),
    K_ENTRY(glGenBuffersARB),        K_ENTRY(glBindBufferARB),
    K_ENTRY(glBufferDataARB),        K_ENTRY(glDeleteBuffersARB),
    K_ENTRY(glProgramStringARB),     K_ENTRY(glBindProgramARB),
    K_ENTRY(glGenProgramsARB),       K_ENTRY(glDeleteProgramsARB),
    K_ENTRY(glProgramLocalParameter4fARB), K_ENTRY(wglChoosePixelFormatARB),
    K_ENTRY(wglCreatePbufferARB),    K_ENTRY(wglGetPbufferDCARB),
    K_ENTRY(wglReleasePbufferDCARB), K_ENTRY(wglDestroyPbufferARB),
    K_ENTRY(wglBindTexImageARB),     K_ENTRY(wglReleaseTexImageARB),
    K_ENTRY(wglQueryPbufferARB),
};
#undef K_ENTRY

// Fetches an extension entry point of the back end into its global.
bool fetchEntryPoint(const char *name, void *) {
  // A name missing from the table is answered with false without asking the driver, so a new
  // extension function needs both a global and a table row. A null result is stored as well, which
  // clears a pointer left from an earlier context.
  for (const EntryPoint &e : kEntryPoints) {
    if (std::strcmp(e.name, name) == 0) {
      PROC p = wglGetProcAddress(name);
      e.store(p);
      return p != nullptr;
    }
  }
  return false;
}

const char *supported(bool yes) { return yes ? "supported" : "NOT supported"; }
}  // namespace

// The memset clears the bytes from depthBuffer to the end of viewMatrix. Fields declared between
// those two must be plain data, and a field declared outside that span is not cleared by it. The
// assignments have to follow the memset, or it would wipe them.
KWindowGL::KWindowGL(bool depthBufferWanted) {
  // Every field starts at 0, false or null unless given below.
  std::memset(static_cast<void *>(&depthBuffer), 0,
              reinterpret_cast<char *>(&viewMatrix[16]) - reinterpret_cast<char *>(&depthBuffer));
  depthBuffer = depthBufferWanted;
  minTextureSize = 512;
  colorDepth = -1;
  refreshRate = 60;
  aspectScale = 1.0f;
  lastFrameTime = -1;
  brightness = 1.0f;
  clearColor[3] = 1.0f;
  // A step of 5 visits 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both matrices start as
  // the identity.
  for (int i = 0; i < 16; i += 5) {
    projectionMatrix[i] = 1.0f;
    viewMatrix[i] = 1.0f;
  }
}

KWindowGL::~KWindowGL() {
  // Cleared first, so that messages raised by the teardown below find no program code to call.
  messageHook = nullptr;
  eventCallback = nullptr;
  // The test window was never attached to these subsystems, and releasing them on its behalf would
  // free the pictures of the live game window. For a real window this comes before cleanup,
  // because GL objects can only be freed while their context still exists.
  if (!silentTest) {
    KWindowShared::releaseCursorClip();
    KWindowLinks::inputDetach();
    KWindowLinks::batchReleaseAll();
    KWindowLinks::graphicFreeAll();
    KWindowLinks::graphicDetachWindow(this);
    KWindowLinks::systemSetCurrentWindow(nullptr);
  }
  cleanup();
}

LRESULT CALLBACK KWindowGL::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return KWindowShared::gameWindowProc<KWindowGL>(hwnd, message, wParam, lParam);
}

// Takes down whatever exists, in the reverse order of creation: context, device context, display
// mode, accelerators, window. Each handle is tested first and nulled afterwards, so it can run on
// a half-built window, on one that was never opened, and again from the destructor after a failed
// creation.
void KWindowGL::cleanup() {
  KWindowShared::releaseCursorClip();
  if (hglrc) {
    // The context is released from the thread before it is deleted, and deleted before the device
    // context it draws through is given back.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hglrc);
    hglrc = nullptr;
  }
  if (hdc) {
    ReleaseDC(windowHandle, hdc);
    hdc = nullptr;
  }
  if (fullScreen) {
    KWindowShared::restoreDisplayMode();
    if (!silentTest)
      KLog::log("OpenGL: switched back to windowed mode");
  }
  if (accelerators) {
    DestroyAcceleratorTable(accelerators);
    accelerators = nullptr;
  }
  if (windowHandle && IsWindow(windowHandle)) {
    // Detach first: the messages DestroyWindow sends must not reach this
    // object, or its WM_DESTROY would raise the quit flag of the next window.
    SetWindowLongPtrW(windowHandle, GWLP_USERDATA, 0);
    DestroyWindow(windowHandle);
    windowHandle = nullptr;
    if (!silentTest)
      KLog::log("OpenGL: cleaned up");
  }
  windowHandle = nullptr;
}

// Opens the window, or reopens it after taking down the previous one. The order matters: the
// layout decides the display mode, the mode decides the style and size, the window supplies the
// device context, and the probes need the GL context made from it. With silentTest set it stops
// short of everything visible or shared: no logging, no showing, no attaching to the other
// subsystems and no requirement checks.
bool KWindowGL::createGameWindow(int width, int height, int depth, bool windowed,
                                 const char *titleText, uint32_t) {
  const bool loud = !silentTest;
  const wchar_t *className = silentTest ? kAccelTestClassName : getWindowClassName();
  cleanup();
  if (loud)
    KLog::log("OpenGL: creating %dx%d game window (%s mode)", width, height,
              windowed ? "windowed" : "fullscreen");

  if (!KWindowShared::registerWindowClass(className, &KWindowGL::windowProc)) {
    if (loud)
      KLog::log("OpenGL: RegisterClassEx ERROR");
    return false;
  }
  // Shared exit for failures after the class is registered. It always answers false, so callers
  // can return its result directly.
  auto fail = [&]() {
    cleanup();
    KWindowShared::unregisterWindowClass(className);
    return false;
  };

  KWindowShared::startLayout(this, width, height, windowed);

  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  int w = width, h = height;
  applyAspectCorrection(desktopWidth, desktopHeight, &w, &h);

  DEVMODEW mode = KWindowShared::currentDisplayMode();
  // A depth of -1 takes the desktop's current bits per pixel. It is resolved here because the mode
  // switch and the pixel format below both use it.
  if (depth == -1)
    depth = (int)mode.dmBitsPerPel;
  colorDepth = depth;
  refreshRate = (int)mode.dmDisplayFrequency;
  windowWidth = w;
  windowHeight = h;

  if (fullScreen) {
    if (KWindowShared::changeToFullScreenMode(w, h, depth)) {
      if (loud)
        KLog::log("OpenGL: switched to fullscreen mode, %dx%dx%d", w, h, depth);
    } else {
      if (loud)
        KLog::log("OpenGL: failed to switch to fullscreen, continuing in windowed mode");
      // The flag is dropped before the style is chosen, so the window gets a frame, and before
      // cleanup could run, so no display mode is restored that was never changed. The layout is
      // reset too, since its offsets and scale were worked out for the fullscreen mode.
      fullScreen = false;
      KWindowShared::plainLayout(this);
      windowWidth = gameWidth;
      windowHeight = gameHeight;
    }
  }

  DWORD style = fullScreen ? KWindowShared::kFullScreenStyle : KWindowShared::kWindowedStyle;
  accelerators = KWindowShared::createAccelerators();
  widenTitle(titleText, title);
  windowHandle = KWindowShared::createWindow(className, title, style, actualWidth, actualHeight,
                                             desktopWidth, desktopHeight);
  if (!windowHandle) {
    if (loud)
      KLog::log("OpenGL: CreateWindowEx ERROR");
    return fail();
  }
  // The window procedure finds its object through this slot. The test window leaves it at 0, the
  // same value cleanup writes to detach a window.
  if (loud)
    SetWindowLongPtrW(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The window was created at the size of the game area. In fullscreen it is stretched over the
  // whole display mode, so that it also covers the letterbox bars around that area.
  if (fullScreen)
    SetWindowPos(windowHandle, nullptr, 0, 0, windowWidth, windowHeight,
                 SWP_NOZORDER | SWP_NOREDRAW);
  if (loud) {
    ShowWindow(windowHandle, SW_SHOWNORMAL);
    UpdateWindow(windowHandle);
    SetFocus(windowHandle);
  }

  {
    // The driver starts its worker threads while the context is made; they
    // take the process's processors, not the main thread's pin.
    KAffinityWiden widen;
    hdc = GetDC(windowHandle);
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = (BYTE)(depth & 0xFF);
    pfd.cDepthBits = depthBuffer ? 16 : 0;
    // A missing device context is folded into format 0, so both failures take the same exit.
    int format = hdc ? ChoosePixelFormat(hdc, &pfd) : 0;
    if (!format) {
      if (loud)
        KLog::log("OpenGL: ChoosePixelFormat ERROR");
      return fail();
    }
    // Windows lets the pixel format of a window be set only once. A new attempt therefore needs a
    // new window, which the cleanup in fail makes way for.
    if (!SetPixelFormat(hdc, format, &pfd)) {
      if (loud)
        KLog::log("OpenGL: SetPixelFormat ERROR");
      return fail();
    }
    hglrc = wglCreateContext(hdc);
    if (!hglrc) {
      if (loud)
        KLog::log("OpenGL: wglCreateContext ERROR");
      return fail();
    }
    if (!wglMakeCurrent(hdc, hglrc)) {
      if (loud)
        KLog::log("OpenGL: wglMakeCurrent ERROR");
      return fail();
    }
  }

  if (loud) {
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Drawing is in game units with y pointing up, and the viewport below scales them to the
    // actual area. With a game 800 wide and an actual width of 1024, x = 400 lands 512 pixels to
    // the right of actualX.
    glOrtho(0, gameWidth, 0, gameHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(actualX, actualY, actualWidth, actualHeight);
    // The window is double buffered, so one pass would leave the other buffer with undefined
    // contents; two passes blacken both.
    for (int i = 0; i < 2; i++) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      flipBackBuffer(true);
    }
    KLog::log("OpenGL: game window successfully created, actual size is %dx%d", actualWidth,
              actualHeight);
  }

  const char *versionText = glString(GL_VERSION);
  const char *renderer = glString(GL_RENDERER);
  const char *vendor = glString(GL_VENDOR);
  const char *extensions = glString(GL_EXTENSIONS);
  adapterName[0] = 0;
  if (renderer) {
    // strncpy adds no terminator when the name fills all 255 characters, hence the explicit zero
    // after it. Without a renderer string the name stays empty.
    std::strncpy(adapterName, renderer, 255);
    adapterName[255] = 0;
  }
  PFNWGLGETEXTENSIONSSTRINGARBPROC getWglExtensionsARB = nullptr;
  PFNWGLGETEXTENSIONSSTRINGEXTPROC getWglExtensionsEXT = nullptr;
  // The EXT variant is only asked for when the ARB one is missing. They are called differently:
  // ARB takes the device context, EXT takes nothing. With neither, the probe gets a null WGL
  // extension list.
  if (!fetch(&getWglExtensionsARB, "wglGetExtensionsStringARB"))
    fetch(&getWglExtensionsEXT, "wglGetExtensionsStringEXT");
  const bool haveWglExtensions = getWglExtensionsARB || getWglExtensionsEXT;
  const char *wglExtensions = getWglExtensionsARB   ? getWglExtensionsARB(hdc)
                              : getWglExtensionsEXT ? getWglExtensionsEXT()
                                                    : nullptr;
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // The probe receives fetchEntryPoint as a callback, so besides returning the capabilities it
  // fills the global entry points. It has to run while the new context is current.
  KGLCapabilities caps = probeGLCapabilities(versionText, renderer, vendor, extensions,
                                             wglExtensions, maxTexture, &fetchEntryPoint, nullptr);

  if (loud) {
    KLog::log("OpenGL: system supports version %g", caps.version);
    KLog::log("OpenGL: display adapter is '%s' '%s'", vendor ? vendor : "", adapterName);
    if (caps.softwareRendering)
      KLog::log("OpenGL: driver seems to do software rendering");
  }
  hardwareAccelerated = caps.hardwareAccelerated;
  maxTextureSize = caps.maxTextureSize;
  if (loud)
    KLog::log("OpenGL: display adapter supports %dx%d textures", maxTextureSize, maxTextureSize);
  nonSquareTextures = caps.nonSquareTextures;
  vsyncSupported = caps.vsync;
  multitextureSupported = caps.multitexture;
  clampToEdgeMode = caps.clampToEdgeMode;
  if (caps.vertexBuffers) {
    vertexBuffersSupported = true;
  } else {
    // The pointers may have been fetched even though the probe turned vertex buffers down. Nulling
    // all four keeps code that tests a pointer in step with that decision.
    glGenBuffersARB = nullptr;
    glBindBufferARB = nullptr;
    glBufferDataARB = nullptr;
    glDeleteBuffersARB = nullptr;
  }
  pixelShadersSupported = caps.pixelShaders;
  // The extensions alone do not make a target: the driver must also give a
  // pbuffer that binds as a texture.
  renderTargetsSupported = caps.renderTargets && KWindowLinks::graphicCanMakeTargets(hdc);

  if (loud) {
    KLog::log("OpenGL: non-square textures are %s", supported(nonSquareTextures));
    KLog::log("OpenGL: wait for vertical blank is %s", supported(vsyncSupported));
    KLog::log("OpenGL: multitexturing is %s", supported(multitextureSupported));
    KLog::log("OpenGL: clamp to edge is %s", supported(clampToEdgeMode != 0));
    KLog::log("OpenGL: render targets are %s", supported(renderTargetsSupported));
    KLog::log("OpenGL: VBOs are %s", supported(vertexBuffersSupported));
    KLog::log("OpenGL: pixel shaders are %s", supported(pixelShadersSupported));
  }
  // Drawing starts on the fixed-function pipeline. The enum belongs to the fragment program
  // extension, so it is only used where pixel shaders are available.
  if (pixelShadersSupported)
    glDisable(GL_FRAGMENT_PROGRAM_ARB);

  KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                       actualHeight, aspectCorrected,
                                       KWindowLinks::inputIsSystemCursorHidden());
  // A clip left from an earlier window is lifted first; only fullscreen then confines the pointer
  // again.
  if (loud) {
    KWindowShared::releaseCursorClip();
    if (fullScreen)
      KWindowShared::clipCursorTo(clip);
  }
  currentWidth = gameWidth;
  currentHeight = gameHeight;
  renderingToTarget = false;

  // The other subsystems keep hold of the window they are given, so the short-lived test window
  // must not be handed to them.
  if (loud) {
    KWindowLinks::graphicAttachWindow(this);
    KWindowLinks::pixelShaderAttachWindow(this);
    KWindowLinks::inputAttach(this);
    if (fullScreen && clip.mapped)
      KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale);
    KWindowLinks::systemSetCurrentWindow(this);
    setTouchEmulationClock(&KWindowLinks::getMilliseconds);

    // A reported size of 0 counts as unknown and skips the check. With the default minimum of 512,
    // a limit of 256 fails and 512 passes.
    if (maxTextureSize > 0 && maxTextureSize < minTextureSize) {
      KLog::log("OpenGL: minimum requirement of %dx%d textures not met, ERROR", minTextureSize,
                minTextureSize);
      return fail();
    }
    // The practical test runs only when the program asked for render targets, and its result
    // decides, not renderTargetsSupported. The extension lists are logged on failure because they
    // show what the driver offered.
    if ((requirementFlags & K_REQUIRE_RENDER_TARGETS) && !KWindowLinks::renderTargetTest()) {
      KLog::log("OpenGL: render target test failed");
      KLog::log("OpenGL: GL extensions: %s", extensions ? extensions : "");
      if (haveWglExtensions)
        KLog::log("OpenGL: WGL extensions: %s", wglExtensions ? wglExtensions : "");
      KLog::log("OpenGL: minimum requirement of render targets support not met, ERROR");
      return fail();
    }
    applySwapInterval();
  }

  resetFrameTiming();
  processEvents();
  return true;
}

void KWindowGL::applySwapInterval() {
  // Only a negative maxFrameRate turns the wait for vertical blank off. Zero and positive limits
  // keep an interval of 1, so a limit of 200 is still held to the display's refresh rate.
  if (vsyncSupported && wglSwapIntervalEXT)
    wglSwapIntervalEXT(maxFrameRate < 0 ? 0 : 1);
}

bool KWindowGL::isHardwareAccelerated() {
  // The test opens a window and a context, so it runs once and its answer is kept. The first call
  // replaces the value a createGameWindow stored earlier.
  if (!accelTestDone) {
    KWindowGL *test = new KWindowGL(false);
    // Has to be set before creation, which reads it throughout, and stays set for the delete,
    // whose destructor would otherwise detach the live window's subsystems.
    test->silentTest = true;
    test->createGameWindow(800, 600, -1, true, "_tolva_test_opengl_acceleration", 0);
    // The return value of the creation is not needed: if it fails before the probe, this field is
    // still false from the constructor.
    hardwareAccelerated = test->hardwareAccelerated;
    delete test;
    accelTestDone = true;
    // The test's cleanup left no context current; the live window draws on.
    if (hdc && hglrc)
      wglMakeCurrent(hdc, hglrc);
  }
  return hardwareAccelerated;
}

// --- plain field accesses
void KWindowGL::setAspectCorrection(bool enable) { aspectCorrectionAllowed = enable; }
// Takes effect at the next createGameWindow, which compares these values with what the driver
// offers. The video memory argument is ignored.
void KWindowGL::setMinimumRequirements(int minTexture, int, uint32_t flags) {
  minTextureSize = minTexture;
  requirementFlags = flags;
}
void KWindowGL::reserved1(uint32_t) {}
void KWindowGL::reserved2(uint32_t) {}
void KWindowGL::reserved3(uint32_t) {}
bool KWindowGL::isQuitRequested() { return quitRequested; }
void KWindowGL::setQuitRequested(bool quitFlag) { quitRequested = quitFlag; }
void KWindowGL::quit() {
  setQuitRequested(true);
  // The flag alone would not wake a loop blocked in GetMessageW, as in waitWhileInactive. The
  // posted WM_QUIT makes that call return, and the loop then sees the flag.
  PostQuitMessage(0);
}
bool KWindowGL::hasFocus() { return GetForegroundWindow() == windowHandle; }
HWND KWindowGL::getWindowHandle() { return windowHandle; }
bool KWindowGL::isWidescreen() { return widescreen; }
int KWindowGL::getGameWidth() { return gameWidth; }
int KWindowGL::getGameHeight() { return gameHeight; }
int KWindowGL::getActualWidth() { return actualWidth; }
int KWindowGL::getActualHeight() { return actualHeight; }
void KWindowGL::setMessageHook(KMessageHook hook) { messageHook = hook; }
void KWindowGL::setEventCallback(KEventCallback callback) { eventCallback = callback; }
bool KWindowGL::getTouchEmulation() { return touchEmulation; }
void KWindowGL::setTouchEmulation(bool enable) {
  touchEmulation = enable;
  // The input side is told as well, so a change has to go through this setter and not the field
  // alone.
  KWindowLinks::inputSetTouchEmulation(enable);
}
