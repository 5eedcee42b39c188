// Input's platform services on Windows: cursor position, asynchronous key
// state, the display counter of the system cursor, and the cursor picture.
#include <windows.h>

#include "KGraphic.h"
#include "KInput.h"
#include "KWindow.h"

namespace {

// A null window gives a null handle, which both cursor functions below check before using it.
void *nativeWindow(KWindow *window) { return window ? window->getWindowHandle() : nullptr; }

bool getClientCursor(void *native, int *x, int *y) {
  POINT p;
  // GetCursorPos answers in screen pixels and ScreenToClient rewrites p in place. If either step
  // fails, x and y keep the caller's values.
  if (!native || !GetCursorPos(&p) || !ScreenToClient(static_cast<HWND>(native), &p))
    return false;
  *x = p.x;
  *y = p.y;
  return true;
}

void setClientCursor(void *native, int x, int y) {
  POINT p = {x, y};
  if (native && ClientToScreen(static_cast<HWND>(native), &p))
    SetCursorPos(p.x, p.y);
}

// The system's result is a signed 16-bit value whose top bit means the key is down. Going through
// uint16_t stops sign extension: 0x8000 becomes 32768, not -32768.
int getAsyncKeyState(int virtualKey) { return static_cast<uint16_t>(GetAsyncKeyState(virtualKey)); }

bool buttonsSwapped() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

int showCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

KGraphic *createCursorGraphic() {
  KGraphic *cursor = createGraphic();
  if (!cursor)
    return nullptr;
  cursor->setLinearFiltering(true);
  // A failed load leaves an empty picture, which draws nothing.
  cursor->loadImageFromMemory(".png", KInput::cursorImagePng, KInput::cursorImagePngSize, true, true,
                              false, K_LOAD_DECODE_AND_UPLOAD, nullptr);
  return cursor;
}

void drawCursorGraphic(KWindow *window, KGraphic *cursor, int x, int y) {
  // The view is reset before the blit, so a view left over from scene drawing can't move the
  // picture away from (x, y).
  window->setWorldView(0, 0, 0, 1.0f, false);
  cursor->blitAlphaRect(0, 0, cursor->getWidth(), cursor->getHeight(), static_cast<int16_t>(x),
                        static_cast<int16_t>(y), false, false);
}

} // namespace

// Filled by position, so the order has to follow the fields of KInputPlatform.
KInputPlatform KInput::platform = {
    nativeWindow,   getClientCursor,     setClientCursor,  getAsyncKeyState,
    buttonsSwapped, showCursor,          createCursorGraphic, drawCursorGraphic,
};
