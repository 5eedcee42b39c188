/*
 * Writes the temporary file with Win32 calls, flushes it and moves it over the target, carrying
 * one ok flag through the steps.
 */
#include "SafeFile.h"

#include <string>

#include <windows.h>

bool writeFileReplacing(const char* path, const void* data, size_t size) {
  if (!path || !*path) return false;
  std::string tmp = std::string(path) + ".tmp";
  if (safeFileStepFails(SafeFileStep::Open)) return false;
  HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  size_t keep = size;
  bool ok = !safeFileStepFails(SafeFileStep::Write, &keep);
  if (keep > size) keep = size;
  const DWORD wanted = DWORD(ok ? size : keep);
  DWORD written = 0;
  ok = WriteFile(h, data, wanted, &written, nullptr) && written == wanted && ok;
  ok = !safeFileStepFails(SafeFileStep::Flush) && FlushFileBuffers(h) && ok;
  const bool closeFails = safeFileStepFails(SafeFileStep::Close);
  // CloseHandle stands first so the handle is closed even after a failed step; an open handle
  // without sharing would block the move and the delete.
  ok = CloseHandle(h) && !closeFails && ok;
  if (ok) {
    ok = !safeFileStepFails(SafeFileStep::Replace) &&
         MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileA(tmp.c_str());
  return ok;
}
