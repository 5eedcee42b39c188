// The host build pins no thread, so its guards change nothing.
#include "KAffinity.h"

namespace {
bool enabled = true;
}

uintptr_t KAffinityWiden::pinMainThread() { return 0; }
void KAffinityWiden::setEnabled(bool on) { enabled = on; }
bool KAffinityWiden::isEnabled() { return enabled; }
KAffinityWiden::KAffinityWiden() : didWiden(false) {}
KAffinityWiden::~KAffinityWiden() {}
