// The lock for the native build, where the portable modules are tested.
#include "KLock.h"

#include <mutex>

KLock::KLock() : impl(new std::recursive_mutex) {}

void KLock::acquire() { static_cast<std::recursive_mutex *>(impl)->lock(); }

void KLock::release() { static_cast<std::recursive_mutex *>(impl)->unlock(); }
