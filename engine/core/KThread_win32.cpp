/*
 * Runs a function on a Win32 thread, passing the KThread object itself as the start parameter. The
 * object must outlive the thread, because threadEntry reads its fields and writes done at the end.
 */
#include "KThread.h"

#include <windows.h>

KThread::KThread(Function fn, void *a1, void *a2)
    : handle(nullptr), function(fn), arg1(a1), arg2(a2), done(0) {
  // The thread may start before handle is assigned; what threadEntry reads is already set by then.
  handle = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(&KThread::threadEntry), this, 0,
                        nullptr);
}

unsigned long __stdcall KThread::threadEntry(void *self) {
  KThread *thread = static_cast<KThread *>(self);
  thread->function(thread->arg1, thread->arg2);
  thread->done = 1;
  return 0;
}

void KThread::setPriority(int level) {
  if (!handle)
    return;
  switch (level) {
  case -1:
    SetThreadPriority(handle, THREAD_PRIORITY_LOWEST);
    break;
  case 0:
    SetThreadPriority(handle, THREAD_PRIORITY_NORMAL);
    break;
  case 1:
    SetThreadPriority(handle, THREAD_PRIORITY_HIGHEST);
    break;
  default:
    break;
  }
}

void KThread::sleep(uint32_t milliseconds) { Sleep(milliseconds); }
