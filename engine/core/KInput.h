#pragma once
#include <cstdint>

#include "KObjectBase.h"

class KWindow;
class KGraphic;

// The engine's key numbers; KInput::virtualKeyTable maps them to Windows
// virtual keys. Shift and control have two numbers each on one virtual key.
enum KLogicalKey : int {
  K_KEY_LEFT = 0, K_KEY_UP, K_KEY_DOWN, K_KEY_RIGHT, K_KEY_SPACE,
  K_KEY_SHIFT, K_KEY_SHIFT2, K_KEY_RETURN, K_KEY_CONTROL, K_KEY_CONTROL2,
  K_KEY_F1, K_KEY_F2, K_KEY_F3, K_KEY_F4, K_KEY_F5, K_KEY_F6,
  K_KEY_F7, K_KEY_F8, K_KEY_F9, K_KEY_F10, K_KEY_F11, K_KEY_F12,
  K_KEY_BACKSPACE, K_KEY_TAB, K_KEY_ESCAPE,
  K_KEY_A, K_KEY_B, K_KEY_C, K_KEY_D, K_KEY_E, K_KEY_F, K_KEY_G, K_KEY_H, K_KEY_I,
  K_KEY_J, K_KEY_K, K_KEY_L, K_KEY_M, K_KEY_N, K_KEY_O, K_KEY_P, K_KEY_Q, K_KEY_R,
  K_KEY_S, K_KEY_T, K_KEY_U, K_KEY_V, K_KEY_W, K_KEY_X, K_KEY_Y, K_KEY_Z,
  K_KEY_0, K_KEY_1, K_KEY_2, K_KEY_3, K_KEY_4, K_KEY_5, K_KEY_6, K_KEY_7, K_KEY_8, K_KEY_9,
  K_KEY_NUMPAD0, K_KEY_NUMPAD1, K_KEY_NUMPAD2, K_KEY_NUMPAD3, K_KEY_NUMPAD4,
  K_KEY_NUMPAD5, K_KEY_NUMPAD6, K_KEY_NUMPAD7, K_KEY_NUMPAD8, K_KEY_NUMPAD9,
  K_KEY_MULTIPLY, K_KEY_ADD, K_KEY_SUBTRACT, K_KEY_DECIMAL, K_KEY_DIVIDE,
  K_KEY_CLEAR, K_KEY_ALT, K_KEY_LWIN, K_KEY_RWIN, K_KEY_NUMLOCK, K_KEY_SCROLL,
  K_KEY_SEMICOLON, K_KEY_EQUALS, K_KEY_COMMA, K_KEY_MINUS, K_KEY_PERIOD, K_KEY_SLASH,
  K_KEY_BACKQUOTE, K_KEY_LBRACKET, K_KEY_BACKSLASH, K_KEY_RBRACKET, K_KEY_QUOTE,
  K_KEY_END, K_KEY_HOME, K_KEY_DELETE, K_KEY_INSERT, K_KEY_PRINTSCREEN,
  K_KEY_PAGEUP, K_KEY_PAGEDOWN,
  K_KEY_NONE = 100,
};

// What input needs from the platform. The engine fills it with the system's
// services; tests may replace any of them.
struct KInputPlatform {
  // The native window of an engine window (its window handle).
  void *(*nativeWindow)(KWindow *window);
  // The pointer's position in client pixels of the native window.
  bool (*getClientCursor)(void *nativeWindow, int *x, int *y);
  // Moves the pointer to a client position of the native window.
  void (*setClientCursor)(void *nativeWindow, int x, int y);
  // The asynchronous key state of a virtual key (buttons included).
  int (*getAsyncKeyState)(int virtualKey);
  // Whether the user has swapped the primary and secondary mouse buttons.
  bool (*buttonsSwapped)();
  // Shows (+1) or hides (-1) the system cursor once; answers its display counter.
  int (*showCursor)(bool show);
  // Makes the cursor picture from KInput::cursorImagePng (null when none can be made).
  KGraphic *(*createCursorGraphic)();
  // Resets the window's 2D view and draws the whole cursor picture at (x, y).
  void (*drawCursorGraphic)(KWindow *window, KGraphic *cursor, int x, int y);
};

// Polled input: mouse position in game units, buttons, keys, the system
// cursor and the engine-drawn cursor. Main thread only.
class KInput : public KObjectBase {
public:
  static void attachWindow(KWindow *window);
  static void detachWindow();

  static int getMouseX();
  static int getMouseY();
  static bool isLeftButtonDown();
  static bool isRightButtonDown();
  static void showSystemCursor();
  static void hideSystemCursor();
  static bool isSystemCursorHidden();
  static void setMousePosition(int x, int y);
  static bool isKeyDown(int key);
  static int translateVirtualKey(int virtualKey);
  // Answers whether anything changed.
  static bool setMouseTransform(int offsetX, int offsetY, float scale);
  static int16_t getCursorX();
  static int16_t getCursorY();
  static void setWheelDelta(uint16_t delta);
  static void drawCursorImage();
  static void setTouchEmulation(bool on);
  static void setTouchState(int x, int y, int touchPhase);

  // The mapping between client and game pixels: game = (client - offset) * scale.
  static int clientToGame(int client, int offset, float scale);
  static int gameToClient(int game, int offset, float scale);
  // The pointer's game position as the events report it: (client + 0.5 - offset) * scale.
  static int16_t cursorToGame(int client, int offset, float scale);

  static void buildLogicalKeyTable();

  static KInputPlatform platform;

  static KWindow *window;
  static int mouseOffsetX, mouseOffsetY;
  static float mouseScale;
  static bool touchEmulation;
  static int touchX, touchY;
  static bool touchHeld;
  static bool systemCursorHidden;
  static uint16_t wheelDelta;
  static KGraphic *cursorGraphic;

  // A PNG file of a 16 x 23 RGBA arrow, white with a black outline; its tip
  // is pixel (1, 1).
  static const uint8_t *const cursorImagePng;
  static const uint32_t &cursorImagePngSize;

  static const int virtualKeyTable[101];
  static int logicalKeyTable[256];
};
