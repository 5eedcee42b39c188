#pragma once
// The window event record and its callback type. No Win32 here: touch
// emulation and event tests build it on any platform.
#include <cstdint>

// Type of a KEvent.
enum KEventType {
  K_EVENT_NONE = 0,
  K_EVENT_MOUSEMOVE = 1,
  K_EVENT_MOUSEUP = 2,
  K_EVENT_MOUSEDOWN = 3,
  K_EVENT_CHAR = 5,
  K_EVENT_KEYDOWN = 6,
  K_EVENT_KEYUP = 7,
  K_EVENT_DBLCLICK = 8,
  K_EVENT_MOUSEWHEEL = 11,
  K_EVENT_CONTEXTMENU = 12,
  K_EVENT_ACTIVATED = 13,
  K_EVENT_DEACTIVATED = 14,
  K_EVENT_WIDECHAR = 50,
  K_EVENT_TOUCH = 100,
  K_EVENT_DBLTAP = 106,
};

// Mouse buttons of a button event.
enum { K_BUTTON_LEFT = 1, K_BUTTON_RIGHT = 2, K_BUTTON_MIDDLE = 3 };

// Phase of a K_EVENT_TOUCH.
enum KTouchPhase { K_TOUCH_BEGAN = 0, K_TOUCH_MOVED = 1, K_TOUCH_ENDED = 2 };

// The window event record handed to the event callback. Every record starts
// zeroed with keyCode K_KEY_NONE (100).
struct KEvent {
  int32_t type;          // KEventType
  int32_t mouseX;        // cursor in game units
  int32_t mouseY;
  int32_t button;        // K_BUTTON_*, 0 when not a button event
  uint16_t wheelDelta;   // high word of WM_MOUSEWHEEL's wParam, as Windows stores it
  uint8_t keyByte;       // key-down: scan code; key-up: virtual key; K_EVENT_CHAR: character
  uint32_t virtualKey;   // wParam of a key message
  uint32_t message;      // window message number
  int32_t keyCode;       // KLogicalKey of the virtual key, 100 otherwise
  uint32_t lParam;
  uint32_t charCode;     // UTF-16 code unit of K_EVENT_WIDECHAR
  int32_t touchPhase;    // KTouchPhase
  int32_t touchField1;
  int32_t touchField2;
  int32_t touchField3;
  int32_t touchX, touchY;                  // game units
  int32_t previousTouchX, previousTouchY;  // -1 when there is none
  uint32_t reserved[5];  // keeps the record at its fixed size of 92 bytes
};
static_assert(sizeof(KEvent) == 92, "KEvent is a fixed 92-byte record");

// Event callback: answering false keeps the message from default handling.
typedef bool (*KEventCallback)(KEvent *event);
