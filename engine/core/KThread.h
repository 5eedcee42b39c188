#pragma once
#include <cstdint>

#include "KObjectBase.h"

// One worker thread running function(arg1, arg2) from construction until the
// function returns. Nothing joins it; it lives until the process ends.
class KThread : public KObjectBase {
public:
  typedef void (*Function)(void *arg1, void *arg2);

  KThread(Function function, void *arg1, void *arg2);

  // -1 lowest, 0 normal, 1 highest; other values change nothing.
  void setPriority(int level);
  static void sleep(uint32_t milliseconds);

  // The platform start routine; answers 0.
  static unsigned long __stdcall threadEntry(void *self);

  void *handle; // null when creation failed
  Function function;
  void *arg1;
  void *arg2;
  volatile uint8_t done;
};
