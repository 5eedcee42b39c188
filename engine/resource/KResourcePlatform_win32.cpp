/*
 * Implements the same services with the Windows runtime's explicitly 64-bit time and position
 * calls. Output parameters are written only on success.
 */
#include <sys/stat.h>

#include <ctime>

#include "KResourcePlatform.h"

namespace KResourcePlatform {

bool statPath(const char *path, bool *isFolder, int64_t *lastChangeTime, uint64_t *size) {
  // This variant has a 64-bit time but a signed 32-bit size, which is widened through uint32_t
  // below so that a set top bit is not sign-extended.
  struct _stat64i32 st;
  if (_stat64i32(path, &st) != 0)
    return false;
  *isFolder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  *lastChangeTime = static_cast<int64_t>(st.st_mtime);
  *size = static_cast<uint64_t>(static_cast<uint32_t>(st.st_size));
  return true;
}

int64_t makeLocalTime(struct tm *local) { return static_cast<int64_t>(_mktime64(local)); }

bool seekStream(FILE *stream, uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX))
    return false;
  return _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

bool streamSize(FILE *stream, uint64_t *size) {
  if (_fseeki64(stream, 0, SEEK_END) != 0)
    return false;
  __int64 end = _ftelli64(stream);
  if (end < 0)
    return false;
  *size = static_cast<uint64_t>(end);
  return true;
}

} // namespace KResourcePlatform
