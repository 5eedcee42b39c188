/*
 * Writes the bytes through C stdio to the temporary file, forces them to disk and renames it over
 * the target on POSIX.
 */
#include "SafeFile.h"

#include <cstdio>
#include <string>

#include <unistd.h>

bool writeFileReplacing(const char* path, const void* data, size_t size) {
  if (!path || !*path) return false;
  std::string tmp = std::string(path) + ".tmp";
  if (safeFileStepFails(SafeFileStep::Open)) return false;
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  size_t keep = size;
  bool ok = !safeFileStepFails(SafeFileStep::Write, &keep);
  if (keep > size) keep = size;
  ok = std::fwrite(data, 1, ok ? size : keep, f) == (ok ? size : keep) && ok;
  ok = !safeFileStepFails(SafeFileStep::Flush) && std::fflush(f) == 0 && ok;
  // fflush only hands the bytes to the system; fsync pushes them to the disk before the rename can
  // make them the real file.
  ok = !safeFileStepFails(SafeFileStep::Flush) && fsync(fileno(f)) == 0 && ok;
  const bool closeFails = safeFileStepFails(SafeFileStep::Close);
  ok = std::fclose(f) == 0 && !closeFails && ok;
  if (ok) ok = !safeFileStepFails(SafeFileStep::Replace) && std::rename(tmp.c_str(), path) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}
