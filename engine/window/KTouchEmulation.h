#pragma once
// Touch emulation: turns left-button mouse events into touch events before
// they are delivered, and sends the mouse events that stand for a touch after
// the callback took it. One set of state for the program.
#include <cstdint>

#include "KEvent.h"

constexpr int32_t DOUBLE_TAP_MS = 500;
constexpr int32_t TOUCH_RELEASE_DELAY_MS = 20;

// Clock of the double-tap test; the window sets the engine's millisecond clock.
void setTouchEmulationClock(uint32_t (*clock)());
void emulateTouchFromMouse(KEvent *event, KEventCallback callback);
void emulateMouseFromTouch(KEvent *event, KEventCallback callback);
void updateTouchEmulation(int32_t elapsedMs, KEventCallback callback);
// Back to the initial state (no touch, nothing pending).
void resetTouchEmulation();
