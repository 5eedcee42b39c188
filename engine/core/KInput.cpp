/*
 * Turns raw pointer, button, key and touch state into game coordinates and logical keys. All state
 * is static and shared by the whole program, and the system is reached through the hooks in
 * platform, which are tested for null before use. attachWindow resets the mouse transform and
 * makes the cursor picture, so setMouseTransform has to come after it. Position queries then read
 * the client pointer, or the stored touch point under touch emulation, and map it by offset and
 * scale. With no window attached they answer 0.
 */
#include "KInput.h"

#include <cmath>

#include "KCursorImage.h"
#include "KGraphic.h"

namespace {

// Float to int, truncated toward zero; values beyond int's range are held at
// its ends and NaN gives 0, so no mapping can run into undefined conversions.
int truncToInt(float v) {
  // NaN is the only value that differs from itself.
  if (!(v == v))
    return 0;
  // 2147483520 is the largest float below 2^31. The next one up no longer fits an int, so the
  // clamp has to start here.
  if (v >= 2147483520.0f)
    return 2147483647;
  if (v <= -2147483648.0f)
    return -2147483647 - 1;
  return static_cast<int>(v);
}

const int kTouchBegan = 0;
const int kTouchEnded = 2;

// The display counter never needs more steps than this to cross its threshold.
const int kMaxCursorSteps = 256;

} // namespace

// Indexed by logical key, holding Windows virtual-key codes. The order must match the K_KEY_
// values, and K_KEY_NONE may not exceed 100, because the loops and checks below accept it as an
// index.
const int KInput::virtualKeyTable[101] = {
    37, 38, 40, 39,                                         // arrows
    32, 16, 16, 13, 17, 17,                                 // space, shift x2, return, control x2
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, // F1 to F12
    8, 9, 27,                                               // backspace, tab, escape
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77,     // A to M
    78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,     // N to Z
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57,                 // 0 to 9
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105,           // keypad 0 to 9
    106, 107, 109, 110, 111,                                // keypad * + - . /
    12, 18, 91, 92, 144, 145,                               // clear, alt, windows x2, locks
    186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222,  // punctuation
    35, 36, 46, 45, 44, 33, 34,                             // end, home, delete, insert, print, pages
    -1,                                                     // none
};

// The reverse of virtualKeyTable, indexed by virtual-key code. Until it is built it holds zeros,
// and 0 is itself a logical key, not "none".
int KInput::logicalKeyTable[256];

KWindow *KInput::window = nullptr;
int KInput::mouseOffsetX = 0;
int KInput::mouseOffsetY = 0;
float KInput::mouseScale = 1.0f;
bool KInput::touchEmulation = false;
int KInput::touchX = -32762;
int KInput::touchY = -32762;
bool KInput::touchHeld = false;
bool KInput::systemCursorHidden = false;
uint16_t KInput::wheelDelta = 0;
KGraphic *KInput::cursorGraphic = nullptr;

namespace {
// The reverse table is right before the first window too.
struct BuildAtStart {
  BuildAtStart() { KInput::buildLogicalKeyTable(); }
} buildAtStart;
} // namespace

// Codes that no logical key uses stay K_KEY_NONE, and the -1 entry is skipped because it cannot be
// an index. Code 16 stands at indexes 5 and 6, so the ascending loop leaves 6.
void KInput::buildLogicalKeyTable() {
  for (int &k : logicalKeyTable)
    k = K_KEY_NONE;
  // Later keys win: 16 maps to K_KEY_SHIFT2, 17 to K_KEY_CONTROL2.
  for (int key = 0; key <= K_KEY_NONE; key++)
    if (virtualKeyTable[key] >= 0 && virtualKeyTable[key] < 256)
      logicalKeyTable[virtualKeyTable[key]] = key;
}

// The window is only borrowed and is never deleted here, while the cursor picture is owned and
// replaced on each attach. Touch state and the hidden-cursor flag carry over from the previous
// window.
void KInput::attachWindow(KWindow *newWindow) {
  buildLogicalKeyTable();
  wheelDelta = 0;
  window = newWindow;
  mouseOffsetX = 0;
  mouseOffsetY = 0;
  mouseScale = 1.0f;
  delete cursorGraphic;
  cursorGraphic = platform.createCursorGraphic ? platform.createCursorGraphic() : nullptr;
}

// Clearing the pointer after the delete makes a second detach, or a later attach, harmless.
void KInput::detachWindow() {
  delete cursorGraphic;
  cursorGraphic = nullptr;
  window = nullptr;
}

// The scale is game units per client pixel. With offset 10 and scale 0.5, client 330 gives (330 -
// 10) * 0.5 = 160.
int KInput::clientToGame(int client, int offset, float scale) {
  return truncToInt(static_cast<float>(client - offset) * scale);
}

// The inverse of clientToGame: 160 / 0.5 + 10 = 330. Both directions truncate, so a round trip can
// be off by a little at other scales.
int KInput::gameToClient(int game, int offset, float scale) {
  return truncToInt(static_cast<float>(game) / scale + static_cast<float>(offset));
}

// Maps the centre of the client pixel instead of its edge, which matters when scaling. At scale
// 1.5 and offset 0, client 1 gives 2.25 and so 2, where clientToGame gives 1.5 and so 1.
int16_t KInput::cursorToGame(int client, int offset, float scale) {
  return static_cast<int16_t>(
      truncToInt((static_cast<float>(client) + 0.5f - static_cast<float>(offset)) * scale));
}

namespace {
// Both outputs are zeroed first because the callers ignore the result. Without a cursor hook they
// go on to map client (0, 0), which at offset 10 and scale 1 comes out as -10.
bool pointer(int *x, int *y) {
  *x = 0;
  *y = 0;
  if (!KInput::window || !KInput::platform.getClientCursor)
    return false;
  void *native = KInput::platform.nativeWindow ? KInput::platform.nativeWindow(KInput::window) : nullptr;
  return KInput::platform.getClientCursor(native, x, y);
}

// Bit 0x8000 means the key is down now; the other bits are ignored. Without the hook every key
// reads as up.
bool keyState(int virtualKey) {
  return KInput::platform.getAsyncKeyState && (KInput::platform.getAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool swapped() { return KInput::platform.buttonsSwapped && KInput::platform.buttonsSwapped(); }

const int kLeftButton = 1;  // VK_LBUTTON
const int kRightButton = 2; // VK_RBUTTON
} // namespace

// The touch point goes through the same transform as the pointer, so setTouchState expects client
// coordinates.
int KInput::getMouseX() {
  if (!window)
    return 0;
  int x = touchX, y;
  if (!touchEmulation)
    pointer(&x, &y);
  return clientToGame(x, mouseOffsetX, mouseScale);
}

int KInput::getMouseY() {
  if (!window)
    return 0;
  int x, y = touchY;
  if (!touchEmulation)
    pointer(&x, &y);
  return clientToGame(y, mouseOffsetY, mouseScale);
}

// Unlike getMouseX, this follows the real pointer even while touch emulation is on.
int16_t KInput::getCursorX() {
  int x, y;
  if (!window)
    return 0;
  pointer(&x, &y);
  return cursorToGame(x, mouseOffsetX, mouseScale);
}

int16_t KInput::getCursorY() {
  int x, y;
  if (!window)
    return 0;
  pointer(&x, &y);
  return cursorToGame(y, mouseOffsetY, mouseScale);
}

bool KInput::isLeftButtonDown() {
  if (touchEmulation)
    return touchHeld;
  // The key state is that of the physical buttons, so when the user has swapped them the logical
  // left button is the physical right one.
  return keyState(swapped() ? kRightButton : kLeftButton);
}

bool KInput::isRightButtonDown() {
  if (touchEmulation)
    return false;
  return keyState(swapped() ? kLeftButton : kRightButton);
}

// Each call moves a display counter by one and returns its new value; the cursor shows at 0 or
// above. From -3 the calls return -2, -1 and 0, then the loop stops. At least one call is made
// even if the cursor already shows, and the step limit ends the loop if the counter never crosses.
void KInput::showSystemCursor() {
  systemCursorHidden = false;
  if (!platform.showCursor)
    return;
  for (int i = 0; i < kMaxCursorSteps && platform.showCursor(true) < 0; i++) {
  }
}

void KInput::hideSystemCursor() {
  systemCursorHidden = true;
  if (!platform.showCursor)
    return;
  for (int i = 0; i < kMaxCursorSteps && platform.showCursor(false) >= 0; i++) {
  }
}

bool KInput::isSystemCursorHidden() { return systemCursorHidden; }

void KInput::setMousePosition(int x, int y) {
  if (!window || !platform.setClientCursor)
    return;
  void *native = platform.nativeWindow ? platform.nativeWindow(window) : nullptr;
  platform.setClientCursor(native, gameToClient(x, mouseOffsetX, mouseScale),
                           gameToClient(y, mouseOffsetY, mouseScale));
}

// K_KEY_NONE passes the range check but maps to -1, so it is never down.
bool KInput::isKeyDown(int key) {
  if (key < 0 || key > K_KEY_NONE)
    return false;
  int virtualKey = virtualKeyTable[key];
  if (virtualKey < 0)
    return false;
  return keyState(virtualKey);
}

int KInput::translateVirtualKey(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255)
    return K_KEY_NONE;
  return logicalKeyTable[virtualKey];
}

// Stores the values in any case and answers whether one of them differed from before.
bool KInput::setMouseTransform(int offsetX, int offsetY, float scale) {
  bool changed = offsetX != mouseOffsetX || offsetY != mouseOffsetY || scale != mouseScale;
  mouseOffsetX = offsetX;
  mouseOffsetY = offsetY;
  mouseScale = scale;
  return changed;
}

void KInput::setWheelDelta(uint16_t delta) { wheelDelta = delta; }

void KInput::drawCursorImage() {
  if (!cursorGraphic || !window || !platform.drawCursorGraphic)
    return;
  // The arrow's tip, pixel (1, 1), lands on the pointer.
  platform.drawCursorGraphic(window, cursorGraphic, getCursorX() - 1, getCursorY() - 1);
}

void KInput::setTouchEmulation(bool on) { touchEmulation = on; }

// Any phase other than began or ended moves the point but leaves the held state alone.
void KInput::setTouchState(int x, int y, int touchPhase) {
  touchX = x;
  touchY = y;
  if (touchPhase == kTouchBegan)
    touchHeld = true;
  else if (touchPhase == kTouchEnded)
    touchHeld = false;
}

// The arrow is drawn by the data build and linked in as a PNG file.
const uint8_t *const KInput::cursorImagePng = g_cursorImage;
// A reference, so the size is read from the linked data at each use and not copied during
// start-up.
const uint32_t &KInput::cursorImagePngSize = g_cursorImageSize;
