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

class KWindow : public KObjectBase {
public:
  KWindow() {}
  virtual ~KWindow() {}

  virtual void setAspectCorrection(bool enable) = 0;
  virtual void setMinimumRequirements(int minTextureSize, int minVideoMemory, uint32_t flags) = 0;
  virtual int getDesktopWidth() = 0;
  virtual int getDesktopHeight() = 0;
  virtual int getRefreshRate() = 0;
  virtual bool fitsDesktop(int width, int height) = 0;
  virtual bool createGameWindow(int width, int height, int depth, bool windowed,
                                const char *title, uint32_t reserved = 0) = 0;
  virtual bool toggleFullScreen(bool fullScreen) = 0;
  virtual void setTitle(const char *title) = 0;
  virtual void setBrightness(float level) = 0;
  virtual void reserved1(uint32_t) = 0;
  virtual void reserved2(uint32_t) = 0;
  virtual bool isQuitRequested() = 0;
  virtual void setQuitRequested(bool quit) = 0;
  virtual void quit() = 0;
  virtual bool hasFocus() = 0;
  virtual HWND getWindowHandle() = 0;
  virtual bool isHardwareAccelerated() = 0;
  virtual bool isWidescreen() = 0;
  virtual void minimize() = 0;
  virtual void restore() = 0;
  virtual int getGameWidth() = 0;
  virtual int getGameHeight() = 0;
  virtual int getActualWidth() = 0;
  virtual int getActualHeight() = 0;
  virtual int getColorDepth() = 0;
  virtual int getVideoMemoryKB() = 0;
  virtual int getAvailableTextureMemoryKB() = 0;
  virtual void getDisplayAdapterName(char *buffer, int size) = 0;
  virtual bool getMaxTextureSize(int *width, int *height) = 0;
  virtual bool supportsNonSquareTextures() = 0;
  virtual void reserved3(uint32_t) = 0;
  virtual void setMaxFrameRate(int fps) = 0;
  virtual void resetFrameTiming() = 0;
  virtual double getAverageFrameTime() = 0;
  virtual void setClearColor(float r, float g, float b, float a) = 0;
  virtual void setWorldView(float dx, float dy, float angle, float zoom, bool clear) = 0;
  virtual void resetWorldView() = 0;
  virtual void setViewMatrix(const float m[16]) = 0;
  virtual void setClipping(bool enable, float x1, float y1, float x2, float y2) = 0;
  virtual void beginRender3D(bool clearDepth, bool writeDepth, int cullMode) = 0;
  virtual void setMatrix3D(int slot, const float m[16]) = 0;
  virtual void setAmbientLight(float r, float g, float b, float a) = 0;
  virtual void setLight(int index, const KLight *light) = 0;
  virtual void setMaterialColor(float r, float g, float b, float a) = 0;
  virtual void endRender3D() = 0;
  virtual void processEvents() = 0;
  virtual void flipBackBuffer(bool waitWhileInactive = true) = 0;
  virtual void setMessageHook(KMessageHook hook) = 0;
  virtual void setEventCallback(KEventCallback callback) = 0;
  virtual void setDrawCursor(bool draw) = 0;
  virtual bool isMouseInWindow() = 0;
  virtual bool saveBackBuffer(const char *fileName, int format, int width = 0, int height = 0) = 0;
  virtual void setPixelShader(KPixelShader *shader) = 0;
  virtual void setPixelShaderConstant(int index, const float v[4]) = 0;
  virtual bool getTouchEmulation() = 0;
  virtual void setTouchEmulation(bool enable) = 0;
  virtual void suspendFullScreen() = 0;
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
