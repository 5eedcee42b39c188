/*
 * Implements the resource layer's time and file-position services with POSIX calls, whose 64-bit
 * widths are checked at compile time. Output parameters are written only on success.
 */
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

#include "KResourcePlatform.h"

namespace KResourcePlatform {

// time_t is 64 bits wide on the hosts this builds for.
static_assert(sizeof(time_t) == 8, "a 64-bit time_t is needed");

bool statPath(const char *path, bool *isFolder, int64_t *lastChangeTime, uint64_t *size) {
  struct stat st;
  if (stat(path, &st) != 0)
    return false;
  *isFolder = S_ISDIR(st.st_mode);
  *lastChangeTime = static_cast<int64_t>(st.st_mtime);
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// mktime also normalises the caller's structure in place, so out-of-range fields are carried over,
// and it answers -1 for a time it cannot represent.
int64_t makeLocalTime(struct tm *local) { return static_cast<int64_t>(mktime(local)); }

static_assert(sizeof(off_t) == 8, "64-bit file positions are needed");

bool seekStream(FILE *stream, uint64_t position) {
  // off_t is signed, so a larger position would turn negative in the cast.
  if (position > static_cast<uint64_t>(INT64_MAX))
    return false;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool streamSize(FILE *stream, uint64_t *size) {
  if (fseeko(stream, 0, SEEK_END) != 0)
    return false;
  off_t end = ftello(stream);
  if (end < 0)
    return false;
  *size = static_cast<uint64_t>(end);
  return true;
}

} // namespace KResourcePlatform
