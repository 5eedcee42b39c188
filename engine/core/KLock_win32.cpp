/*
 * Builds the engine's lock on a critical section, which the owning thread may re-enter.
 */
#include "KLock.h"

#include <windows.h>

KLock::KLock() {
  auto *cs = new CRITICAL_SECTION;
  InitializeCriticalSection(cs);
  impl = cs;
}

void KLock::acquire() { EnterCriticalSection(static_cast<CRITICAL_SECTION *>(impl)); }

void KLock::release() { LeaveCriticalSection(static_cast<CRITICAL_SECTION *>(impl)); }
