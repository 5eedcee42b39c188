#pragma once
// Window-side pieces that every back end's game window uses unchanged: the
// window class, style and placement, the accelerator table, the display-mode
// calls, the cursor clip and the small window operations.
#include <cstdint>

#include <windows.h>

#include "KWindowMath.h"

namespace KWindowShared {
// Styles of the game window.
constexpr DWORD kWindowedStyle = 0x00CA0000;  // caption, system menu, minimise box
constexpr DWORD kFullScreenStyle = WS_POPUP;
// Command of both accelerator entries (Alt+Return and F10).
constexpr WORD kAcceleratorCommand = 1024;

// Registers the game window class (unregistering an older one of that name).
bool registerWindowClass(const wchar_t *className, WNDPROC windowProc);
void unregisterWindowClass(const wchar_t *className);
// The frame of a client area of width x height for a style without menu.
RECT frameFor(DWORD style, int width, int height);
// Creates the window centred on a desktop of the given size.
HWND createWindow(const wchar_t *className, const WCHAR *title, DWORD style, int clientWidth,
                  int clientHeight, int desktopWidth, int desktopHeight);
HACCEL createAccelerators();
// The current display mode (zeroed record on failure).
DEVMODEW currentDisplayMode();
// Changes to a fullscreen mode of the given size and depth; true on success.
bool changeToFullScreenMode(int width, int height, int bitsPerPixel);
void restoreDisplayMode();
// The system would take a fullscreen display mode of this size (asked with
// CDS_TEST: nothing changes). A refusal is final: the display does not offer
// the size.
bool displayOffersSize(int width, int height);
// A windowed game window of this client size fits the primary display.
bool fitsDesktop(int width, int height);
// Releases any clip, then confines the cursor to the rectangle.
void clipCursorTo(const KCursorClip &clip);
void releaseCursorClip();
// ShowCursor until the display count is below 0 (hide) or at least 0 (show).
void hideSystemCursorFully();
void showSystemCursorFully();
// Pumps the window's pending messages without blocking.
void processEvents(HWND window, HACCEL accelerators);
}  // namespace KWindowShared
