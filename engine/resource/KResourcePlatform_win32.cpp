#include <sys/stat.h>

#include <ctime>

#include "KResourcePlatform.h"

namespace KResourcePlatform {

bool statPath(const char *path, bool *isFolder, int64_t *lastChangeTime, uint64_t *size) {
  struct _stat64i32 st;
  if (_stat64i32(path, &st) != 0)
    return false;
  *isFolder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  *lastChangeTime = static_cast<int64_t>(st.st_mtime);
  *size = static_cast<uint64_t>(static_cast<uint32_t>(st.st_size));
  return true;
}

int64_t makeLocalTime(struct tm *local) { return static_cast<int64_t>(_mktime64(local)); }

} // namespace KResourcePlatform
