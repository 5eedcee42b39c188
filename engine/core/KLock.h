#pragma once
#include "KObjectBase.h"

// A recursive mutual-exclusion lock: the thread that holds it may acquire it
// again and must release it as often. Lives until the process ends.
class KLock : public KObjectBase {
public:
  KLock();
  void acquire();
  void release();

private:
  void *impl; // the platform's lock object
};
