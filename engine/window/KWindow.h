#pragma once
// The game window: the engine's one display device, a Win32 top-level window
// with the renderer that draws into it. The program sees it only through the
// abstract KWindow; each back end (KWindowGL, and the Direct3D windows) declares
// its own fields, so code outside a back end reaches them only through that
// back end's class.
#include <cstdint>

#include <windows.h>

#include "KEvent.h"
#include "KObjectBase.h"
#include "KRender3D.h"

class KGraphic;
class KPixelShader;

// The renderer behind a window and its pictures.
enum KRendererType {
  K_RENDERER_D3D8 = 0,
  K_RENDERER_OPENGL = 1,
  K_RENDERER_D3D9 = 3,
};

// requirementFlags of setMinimumRequirements.
enum : uint32_t { K_REQUIRE_RENDER_TARGETS = 1u };

// Raw message hook: answering false skips building and delivering the event
// of that message (the message itself is still handled).
typedef bool (*KMessageHook)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Every KWindow entry point, listed once: the abstract class expands it as
// KWINDOW_METHODS(virtual, = 0), each back end as KWINDOW_METHODS(, override).
#define KWINDOW_METHODS(PRE, POST) \
  PRE void setAspectCorrection(bool enable) POST; \
  PRE void setMinimumRequirements(int minTextureSize, int minVideoMemory, uint32_t flags) POST; \
  PRE int getDesktopWidth() POST; \
  PRE int getDesktopHeight() POST; \
  PRE int getRefreshRate() POST; \
  PRE bool fitsDesktop(int width, int height) POST; \
  PRE bool createGameWindow(int width, int height, int depth, bool windowed, \
      const char *title, uint32_t reserved = 0) POST; \
  PRE bool toggleFullScreen(bool fullScreen) POST; \
  PRE void setTitle(const char *title) POST; \
  PRE void setBrightness(float level) POST; \
  PRE void reserved1(uint32_t) POST; \
  PRE void reserved2(uint32_t) POST; \
  PRE bool isQuitRequested() POST; \
  PRE void setQuitRequested(bool quit) POST; \
  PRE void quit() POST; \
  PRE bool hasFocus() POST; \
  PRE HWND getWindowHandle() POST; \
  PRE bool isHardwareAccelerated() POST; \
  PRE bool isWidescreen() POST; \
  PRE void minimize() POST; \
  PRE void restore() POST; \
  PRE int getGameWidth() POST; \
  PRE int getGameHeight() POST; \
  PRE int getActualWidth() POST; \
  PRE int getActualHeight() POST; \
  PRE int getColorDepth() POST; \
  PRE int getVideoMemoryKB() POST; \
  PRE int getAvailableTextureMemoryKB() POST; \
  PRE void getDisplayAdapterName(char *buffer, int size) POST; \
  PRE bool getMaxTextureSize(int *width, int *height) POST; \
  PRE bool supportsNonSquareTextures() POST; \
  PRE void reserved3(uint32_t) POST; \
  PRE void setMaxFrameRate(int fps) POST; \
  PRE void resetFrameTiming() POST; \
  PRE double getAverageFrameTime() POST; \
  PRE void setClearColor(float r, float g, float b, float a) POST; \
  PRE void setWorldView(float dx, float dy, float angle, float zoom, bool clear) POST; \
  PRE void resetWorldView() POST; \
  PRE void setViewMatrix(const float m[16]) POST; \
  PRE void setClipping(bool enable, float x1, float y1, float x2, float y2) POST; \
  PRE void beginRender3D(bool clearDepth, bool writeDepth, int cullMode) POST; \
  PRE void setMatrix3D(int slot, const float m[16]) POST; \
  PRE void setAmbientLight(float r, float g, float b, float a) POST; \
  PRE void setLight(int index, const KLight *light) POST; \
  PRE void setMaterialColor(float r, float g, float b, float a) POST; \
  PRE void endRender3D() POST; \
  PRE void processEvents() POST; \
  PRE void flipBackBuffer(bool waitWhileInactive = true) POST; \
  PRE void setMessageHook(KMessageHook hook) POST; \
  PRE void setEventCallback(KEventCallback callback) POST; \
  PRE void setDrawCursor(bool draw) POST; \
  PRE bool isMouseInWindow() POST; \
  PRE bool saveBackBuffer(const char *fileName, int format, int width = 0, int height = 0) POST; \
  PRE void setPixelShader(KPixelShader *shader) POST; \
  PRE void setPixelShaderConstant(int index, const float v[4]) POST; \
  PRE bool getTouchEmulation() POST; \
  PRE void setTouchEmulation(bool enable) POST; \
  PRE void suspendFullScreen() POST;

class KWindow : public KObjectBase {
public:
  KWindow() {}
  virtual ~KWindow() {}

  KWINDOW_METHODS(virtual, = 0)
};

// KRendererType of the last window made by createWindow; -1 before the first.
extern int currentRendererType;

// A new, not yet opened window of the given renderer (null for a type with no
// back end, which leaves currentRendererType as it was). Open it with
// createGameWindow.
KWindow *createWindow(int rendererType, bool depthBuffer);
// A new, empty picture of the back end of the last createWindow (null before).
KGraphic *createGraphic();
// Window class registered by every back end's createGameWindow.
const wchar_t *getWindowClassName();
