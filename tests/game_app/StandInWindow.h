// A stand-in for the game window, for the game's headless tests: it opens
// nothing, answers focus and the close request, counts flips and takes or
// refuses a fullscreen switch as a display with or without the game's mode.
#pragma once

#include <cstdint>
#include <vector>

#include "KWindow.h"

// Keeps the window's state in public fields that a test sets or reads directly, while the program
// under test reaches the same fields through the KWindow overrides. Focus, the close request, the
// flip count and the fullscreen state are live; the other overrides ignore their arguments and
// return constants or do nothing. No call waits or draws, so a test's frames run as fast as its
// loop.
class StandInWindow : public KWindow {
 public:
  bool focus = true;
  // Set by a test or through setQuitRequested. Reading it does not clear it, so isQuitRequested
  // keeps answering true until one of them resets it.
  bool closed = false;
  int flips = 0;
  // The fullscreen switch: every request in order, and whether the display
  // takes a fullscreen mode (one without the game's size refuses it).
  std::vector<bool> toggles;
  bool offersFullscreen = true;
  // Changes only when a switch is accepted, so after a refusal it still holds the mode from
  // before.
  bool inFullscreen = false;
  // The request is logged before it is judged, so refused and redundant ones count in toggles too.
  // Asking for the current mode succeeds, and leaving fullscreen is never refused. With
  // offersFullscreen false, on = true returns false and stays windowed; a following on = false
  // returns true.
  bool toggleFullScreen(bool on) override {
    toggles.push_back(on);
    if (on == inFullscreen) return true;
    if (on && !offersFullscreen) return false;
    inFullscreen = on;
    return true;
  }

  bool isQuitRequested() override { return closed; }
  bool hasFocus() override { return focus; }
  void flipBackBuffer(bool) override { ++flips; }

  void setAspectCorrection(bool) override {}
  void setMinimumRequirements(int, int, uint32_t) override {}
  int getDesktopWidth() override { return 1024; }
  int getDesktopHeight() override { return 768; }
  int getRefreshRate() override { return 60; }
  // Ignores the size asked about, so even one larger than the 1024x768 desktop above is said to
  // fit.
  bool fitsDesktop(int, int) override { return true; }
  bool createGameWindow(int, int, int, bool, const char*, uint32_t) override { return true; }
  void setTitle(const char*) override {}
  void setBrightness(float) override {}
  void reserved1(uint32_t) override {}
  void reserved2(uint32_t) override {}
  void setQuitRequested(bool quit) override { closed = quit; }
  void quit() override {}
  HWND getWindowHandle() override { return nullptr; }
  bool isHardwareAccelerated() override { return false; }
  bool isWidescreen() override { return false; }
  void minimize() override {}
  void restore() override {}
  int getGameWidth() override { return 640; }
  int getGameHeight() override { return 480; }
  int getActualWidth() override { return 640; }
  int getActualHeight() override { return 480; }
  int getColorDepth() override { return 32; }
  int getVideoMemoryKB() override { return 0; }
  int getAvailableTextureMemoryKB() override { return 0; }
  // Yields an empty name, writing only the terminator, and nothing when the buffer is null or size
  // is not positive.
  void getDisplayAdapterName(char* buffer, int size) override {
    if (buffer && size > 0) buffer[0] = 0;
  }
  // Returns false and leaves both outputs unwritten, so a caller must not read them.
  bool getMaxTextureSize(int*, int*) override { return false; }
  bool supportsNonSquareTextures() override { return false; }
  void reserved3(uint32_t) override {}
  void setMaxFrameRate(int) override {}
  void resetFrameTiming() override {}
  double getAverageFrameTime() override { return 0; }
  void setClearColor(float, float, float, float) override {}
  void setWorldView(float, float, float, float, bool) override {}
  void resetWorldView() override {}
  void setViewMatrix(const float*) override {}
  void setClipping(bool, float, float, float, float) override {}
  void beginRender3D(bool, bool, int) override {}
  void setMatrix3D(int, const float*) override {}
  void setAmbientLight(float, float, float, float) override {}
  void setLight(int, const KLight*) override {}
  void setMaterialColor(float, float, float, float) override {}
  void endRender3D() override {}
  void processEvents() override {}
  void setMessageHook(KMessageHook) override {}
  void setEventCallback(KEventCallback) override {}
  void setDrawCursor(bool) override {}
  // Stays true wherever a test's scripted pointer is, even outside the 640x480 area.
  bool isMouseInWindow() override { return true; }
  bool saveBackBuffer(const char*, int, int, int) override { return false; }
  void setPixelShader(KPixelShader*) override {}
  void setPixelShaderConstant(int, const float*) override {}
  bool getTouchEmulation() override { return false; }
  void setTouchEmulation(bool) override {}
  void suspendFullScreen() override {}
};
