#pragma once
#include <cstdint>

// The clock pins the main thread to the first processor so that all its
// counter reads come from one core. On Windows a new thread starts with the
// process's mask whatever its creator's is; under Wine the threads that the
// graphics and sound libraries start by themselves are host threads, which
// take their creator's mask, and a software renderer sizes its thread pool
// from it. A device is therefore created inside one of these guards: on the
// pinned main thread the constructor widens the thread to the process's mask,
// the destructor pins it again. On any other thread, inside an outer guard or
// while widening is switched off, a guard changes nothing.
class KAffinityWiden {
public:
  KAffinityWiden();
  ~KAffinityWiden();
  KAffinityWiden(const KAffinityWiden &) = delete;
  KAffinityWiden &operator=(const KAffinityWiden &) = delete;

  // True when this guard widened the thread (and will pin it again).
  bool widened() const { return didWiden; }

  // Binds the calling thread to the first processor and remembers it as the
  // pinned main thread. Answers the thread's previous mask, 0 when the binding
  // failed (then no thread counts as pinned).
  static uintptr_t pinMainThread();

  // Switched off, guards leave the pin in place while devices are created:
  // the behaviour before widening existed, which a benchmark compares with.
  static void setEnabled(bool enabled);
  static bool isEnabled();

private:
  bool didWiden;
};
