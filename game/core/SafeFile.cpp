/*
 * Keeps the single process-wide fault hook; a null keep becomes a local dummy, so the hook never
 * gets a null pointer there.
 */
#include "SafeFile.h"

namespace {
SafeFileFault currentFault = nullptr;
void* currentUser = nullptr;
}  // namespace

void setSafeFileFault(SafeFileFault fault, void* user) {
  currentFault = fault;
  currentUser = user;
}

bool safeFileStepFails(SafeFileStep step, size_t* keep) {
  size_t ignored = 0;
  return currentFault && currentFault(step, keep ? keep : &ignored, currentUser);
}
