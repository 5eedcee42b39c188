#include <windows.h>

#include "KAffinity.h"

namespace {

const DWORD_PTR kPinMask = 1;
DWORD pinnedThreadId = 0; // 0: no thread is pinned
bool enabled = true;
bool widenedNow = false; // the pinned thread runs widened (an outer guard is live)

} // namespace

uintptr_t KAffinityWiden::pinMainThread() {
  DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), kPinMask);
  pinnedThreadId = previous ? GetCurrentThreadId() : 0;
  return static_cast<uintptr_t>(previous);
}

void KAffinityWiden::setEnabled(bool on) { enabled = on; }
bool KAffinityWiden::isEnabled() { return enabled; }

KAffinityWiden::KAffinityWiden() : didWiden(false) {
  // Only the pinned thread touches widenedNow, so it needs no lock.
  if (!enabled || !pinnedThreadId || GetCurrentThreadId() != pinnedThreadId || widenedNow)
    return;
  DWORD_PTR processMask = 0, systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || !processMask ||
      processMask == kPinMask)
    return;
  if (!SetThreadAffinityMask(GetCurrentThread(), processMask))
    return;
  didWiden = true;
  widenedNow = true;
}

KAffinityWiden::~KAffinityWiden() {
  if (!didWiden)
    return;
  SetThreadAffinityMask(GetCurrentThread(), kPinMask);
  widenedNow = false;
}
