// The OpenGL window's display modes: desktop aspect correction, the
// fullscreen toggle and the capability getters.
#include <cmath>

#include "KLog.h"
#include "KWindowGL.h"
#include "KWindowLinks.h"
#include "KWindowMath.h"
#include "KWindowFrame_win32.h"
#include "KWindowShared_win32.h"

// Switches the window between windowed mode and fullscreen, and answers questions about the
// display and the adapter. toggleFullScreen first settles the layout fields, then changes the
// window and viewport, attaches the neighbouring modules again and blackens both buffers. A
// refused mode change falls back to the plain windowed layout and returns false. suspendFullScreen
// leaves fullscreen but sets pendingFullScreen, which flipBackBuffer uses to return later.
void KWindowGL::applyAspectCorrection(int desktopWidth, int desktopHeight, int *width,
                                      int *height) {
  KWindowShared::applyAspectCorrection(this, "OpenGL: ", !silentTest, desktopWidth, desktopHeight,
                                       width, height);
}

// The old clip is released before the early return, so windowed mode and the hidden test window
// end up with an unconfined cursor. The mouse transform is sent only when the computed clip asks
// for a mapping.
void KWindowGL::applyCursorClip() {
  KWindowShared::releaseCursorClip();
  if (!fullScreen || silentTest)
    return;
  KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                       actualHeight, aspectCorrected,
                                       KWindowLinks::inputIsSystemCursorHidden());
  KWindowShared::clipCursorTo(clip);
  if (clip.mapped)
    KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale);
}

bool KWindowGL::toggleFullScreen(bool full) {
  if (full == fullScreen)
    return true;
  bool result = true;
  DWORD style = full ? KWindowShared::kFullScreenStyle : (WS_VISIBLE | KWindowShared::kWindowedStyle);
  RECT frame = KWindowShared::frameFor(style, gameWidth, gameHeight);
  int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  // The desktop size has to be read before the mode changes, because afterwards these metrics
  // report the new mode.
  int desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  fullScreen = full;
  // The cursor position is saved here, before the window moves, and put back once the input module
  // is attached again.
  int cursorX = KWindowLinks::inputGetCursorX();
  int cursorY = KWindowLinks::inputGetCursorY();
  KWindowShared::releaseCursorClip();
  bool mapped = false;

  if (!full) {
    KLog::log("OpenGL: toggling to windowed mode");
    // The desktop mode must be back before the screen size is read again below, or the window
    // would be centred for the fullscreen mode. On a 1920x1080 desktop an 806x629 frame lands at
    // (557, 225).
    KWindowShared::restoreDisplayMode();
    KWindowShared::plainLayout(this);
    windowWidth = gameWidth;
    windowHeight = gameHeight;
    colorDepth = (int)KWindowShared::currentDisplayMode().dmBitsPerPel;
    SetWindowLongW(windowHandle, GWL_STYLE, (LONG)style);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(windowHandle, HWND_NOTOPMOST, (screenWidth - frameWidth) / 2,
                 (screenHeight - frameHeight) / 2, frameWidth, frameHeight,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(windowHandle);
    ShowWindow(windowHandle, SW_SHOWNORMAL);
    UpdateWindow(windowHandle);
    SetFocus(windowHandle);
    glViewport(actualX, actualY, actualWidth, actualHeight);
  } else {
    // w and h go in as the game size and come back as the display mode to request.
    int w = gameWidth, h = gameHeight;
    applyAspectCorrection(desktopWidth, desktopHeight, &w, &h);
    DEVMODEW mode = KWindowShared::currentDisplayMode();
    int bits = (int)mode.dmBitsPerPel;
    windowWidth = w;
    windowHeight = h;
    colorDepth = bits;
    refreshRate = (int)mode.dmDisplayFrequency;
    KLog::log("OpenGL: toggling display mode to fullscreen");
    if (KWindowShared::changeToFullScreenMode(w, h, bits)) {
      if (!silentTest)
        KLog::log("OpenGL: toggled to fullscreen mode, %dx%dx%d", w, h, bits);
      SetWindowLongW(windowHandle, GWL_STYLE, (LONG)KWindowShared::kFullScreenStyle);
      SetWindowPos(windowHandle, HWND_TOP, 0, 0, w, h, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
      glViewport(actualX, actualY, actualWidth, actualHeight);
      KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                           actualHeight, aspectCorrected,
                                           KWindowLinks::inputIsSystemCursorHidden());
      KWindowShared::clipCursorTo(clip);
      mapped = clip.mapped;
    } else {
      if (!silentTest)
        KLog::log("OpenGL: failed to switch to fullscreen, continuing in windowed mode");
      // The window style, position and viewport have not been touched yet at this point, so
      // undoing the fields is enough to stay windowed. colorDepth and refreshRate keep the values
      // of the current desktop mode.
      fullScreen = false;
      KWindowShared::plainLayout(this);
      windowWidth = gameWidth;
      windowHeight = gameHeight;
      result = false;
    }
  }

  // 2D drawing goes back to the window surface, even if a render target was selected before the
  // toggle.
  currentWidth = gameWidth;
  currentHeight = gameHeight;
  renderingToTarget = false;

  KWindowLinks::graphicAttachWindow(this);
  KWindowLinks::pixelShaderAttachWindow(this);
  KWindowLinks::inputAttach(this);
  // The transform waits until inputAttach has run, and is sent before the saved cursor position is
  // restored.
  if (mapped) {
    KCursorClip clip = computeCursorClip(gameWidth, gameHeight, actualX, actualY, actualWidth,
                                         actualHeight, aspectCorrected,
                                         KWindowLinks::inputIsSystemCursorHidden());
    KWindowLinks::inputSetMouseTransform(clip.offsetX, clip.offsetY, clip.scale);
  }
  KWindowLinks::inputSetMousePosition(cursorX, cursorY);
  KWindowLinks::systemSetCurrentWindow(this);

  // glClear obeys the scissor box, so the test goes off first; otherwise the letterbox bars would
  // keep old pixels. The clear before the flip and the one after it blacken both buffers.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  flipBackBuffer(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (aspectCorrected) {
    glScissor(actualX, actualY, actualWidth, actualHeight);
    glEnable(GL_SCISSOR_TEST);
  }

  KWindowShared::cursorBackInside(this);
  applySwapInterval();
  // Comes after the flip so that the time spent on the mode change does not count as a frame
  // duration.
  resetFrameTiming();
  processEvents();
  return result;
}

void KWindowGL::suspendFullScreen() {
  if (!fullScreen)
    return;
  toggleFullScreen(false);
  // Set only after the toggle, because the toggle itself flips a frame, and flipBackBuffer would
  // see the flag there and go straight back to fullscreen.
  pendingFullScreen = true;
}

void KWindowGL::setTitle(const char *text) {
  if (!windowHandle)
    return;
  widenTitle(text, title);
  SetWindowTextW(windowHandle, title);
}

void KWindowGL::minimize() {
  if (windowHandle)
    ShowWindow(windowHandle, SW_MINIMIZE);
}

void KWindowGL::restore() {
  if (windowHandle)
    ShowWindow(windowHandle, SW_SHOWNORMAL);
}

bool KWindowGL::fitsDesktop(int width, int height) {
  return KWindowShared::fitsDesktop(width, height);
}

int KWindowGL::getDesktopWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int KWindowGL::getDesktopHeight() { return GetSystemMetrics(SM_CYSCREEN); }

int KWindowGL::getRefreshRate() {
  // In fullscreen this is the rate stored by the window; in windowed mode the desktop is asked
  // each time, since the user can change it.
  if (fullScreen)
    return refreshRate;
  return (int)KWindowShared::currentDisplayMode().dmDisplayFrequency;
}

int KWindowGL::getColorDepth() { return colorDepth; }
int KWindowGL::getVideoMemoryKB() { return -1; }
int KWindowGL::getAvailableTextureMemoryKB() { return 0; }

void KWindowGL::getDisplayAdapterName(char *buffer, int size) {
  copyAdapterName(adapterName, buffer, size);
}

// OpenGL gives one limit for both sides, so width and height get the same value. Either pointer
// may be null.
bool KWindowGL::getMaxTextureSize(int *width, int *height) {
  if (width)
    *width = maxTextureSize;
  if (height)
    *height = maxTextureSize;
  return true;
}

bool KWindowGL::supportsNonSquareTextures() { return nonSquareTextures; }
