/*
 * Wraps the Win32 calls behind a game window's life: registering its class, creating it centred,
 * switching display modes, confining or hiding the cursor and pumping messages. It also writes
 * encoded images to disk. The functions hold no state of their own; what they change lives in the
 * system, such as the display mode, the cursor clip and the cursor's display count, so each change
 * needs its counterpart call to undo it.
 */
#include "KWindowShared_win32.h"

#include "KWindow.h"

// One class name for the game window of every back end.
const wchar_t *getWindowClassName() { return L"__tolva_default_wclass_"; }

namespace KWindowShared {

bool registerWindowClass(const wchar_t *className, WNDPROC windowProc) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing;
  existing.cbSize = sizeof(existing);
  // A class name can be registered only once per module. If windows of the old class still exist,
  // unregistering fails, and so does the registration below.
  if (GetClassInfoExW(instance, className, &existing))
    UnregisterClassW(className, instance);
  WNDCLASSEXW wc;
  ZeroMemory(&wc, sizeof(wc));
  wc.cbSize = sizeof(wc);
  // Without CS_DBLCLKS the window would receive no double-click messages, and gameWindowProc
  // handles those.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(160));
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) != 0;
}

void unregisterWindowClass(const wchar_t *className) {
  UnregisterClassW(className, GetModuleHandleW(nullptr));
}

// AdjustWindowRect moves left and top below zero for a framed style, so callers must take
// differences to get the outer size.
RECT frameFor(DWORD style, int width, int height) {
  RECT r = {0, 0, width, height};
  AdjustWindowRect(&r, style, FALSE);
  return r;
}

HWND createWindow(const wchar_t *className, const WCHAR *title, DWORD style, int clientWidth,
                  int clientHeight, int desktopWidth, int desktopHeight) {
  RECT frame = frameFor(style, clientWidth, clientHeight);
  int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  return CreateWindowExW(0, className, title, style, (desktopWidth - fw) / 2,
                         (desktopHeight - fh) / 2, fw, fh, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HACCEL createAccelerators() {
  ACCEL entries[2];
  entries[0].fVirt = FVIRTKEY | FNOINVERT | FALT;  // 0x13
  entries[0].key = VK_RETURN;
  entries[0].cmd = kAcceleratorCommand;
  entries[1].fVirt = FVIRTKEY;
  entries[1].key = VK_F10;
  entries[1].cmd = kAcceleratorCommand;
  return CreateAcceleratorTableW(entries, 2);
}

DEVMODEW currentDisplayMode() {
  DEVMODEW mode;
  ZeroMemory(&mode, sizeof(mode));
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    ZeroMemory(&mode, sizeof(mode));
    mode.dmSize = sizeof(mode);
  }
  return mode;
}

namespace {
// A display mode of this size, the other fields left to the system.
DEVMODEW modeOfSize(int width, int height) {
  DEVMODEW mode;
  ZeroMemory(&mode, sizeof(mode));
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = (DWORD)width;
  mode.dmPelsHeight = (DWORD)height;
  // Only members named in dmFields are considered, which is why changeToFullScreenMode adds
  // DM_BITSPERPEL along with the depth.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  return mode;
}
}  // namespace

bool changeToFullScreenMode(int width, int height, int bitsPerPixel) {
  DEVMODEW mode = modeOfSize(width, height);
  mode.dmBitsPerPel = (DWORD)bitsPerPixel;
  mode.dmFields |= DM_BITSPERPEL;
  // CDS_FULLSCREEN makes the change temporary; restoreDisplayMode returns to the mode stored in
  // the registry.
  return ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void restoreDisplayMode() { ChangeDisplaySettingsW(nullptr, 0); }

bool displayOffersSize(int width, int height) {
  DEVMODEW mode = modeOfSize(width, height);
  return ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_TEST | CDS_FULLSCREEN, nullptr) ==
         DISP_CHANGE_SUCCESSFUL;
}

bool fitsDesktop(int width, int height) {
  // The frame counts too, so a 1920x1080 client area does not fit a 1920x1080 display.
  RECT frame = frameFor(kWindowedStyle, width, height);
  return frame.right - frame.left <= GetSystemMetrics(SM_CXSCREEN) &&
         frame.bottom - frame.top <= GetSystemMetrics(SM_CYSCREEN);
}

void clipCursorTo(const KCursorClip &clip) {
  ClipCursor(nullptr);
  RECT r = {clip.left, clip.top, clip.right, clip.bottom};
  ClipCursor(&r);
}

void releaseCursorClip() { ClipCursor(nullptr); }

void hideSystemCursorFully() {
  // Bounded: a display count cannot need more steps than this.
  for (int i = 0; i < 1000 && ShowCursor(FALSE) >= 0; i++) {
  }
}

void showSystemCursorFully() {
  for (int i = 0; i < 1000 && ShowCursor(TRUE) < 0; i++) {
  }
}

void processEvents(HWND window, HACCEL accelerators) {
  MSG msg;
  // The handle is tested again each turn because a dispatched message may have destroyed the
  // window.
  while (IsWindow(window) && PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
    if (!TranslateAcceleratorW(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace KWindowShared

#include <cstdio>

#include "KImage.h"
#include "KLog.h"
#include "KWindowFrame_win32.h"

namespace KWindowShared {

bool encodeAndWriteImage(KImage &image, const char *fileName, int format, const char *prefix) {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  if (!image.encode(format, &data, &size, 94) || !data) {
    delete[] data;
    KLog::log("%sfailed to encode image in format %d for saveBackBuffer", prefix, format);
    return false;
  }
  // The pixels are released once the encoded copy exists, so after a successful encode the
  // caller's image is empty even if writing fails.
  image.freePixels();
  FILE *f = std::fopen(fileName, "wb");
  bool ok = false;
  if (f) {
    ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed after a short write too, and its own failure,
    // such as a failed flush, also makes the result false.
    ok = std::fclose(f) == 0 && ok;
  }
  delete[] data;
  return ok;
}

}  // namespace KWindowShared
