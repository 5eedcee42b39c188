#pragma once
#include <cstdint>
#include <ctime>

// The runtime services of the resource layer whose portable forms are too
// narrow on some platforms (32-bit time_t on 32-bit Windows).
namespace KResourcePlatform {

// Status of a path: the folder bit, the modification time in seconds since
// 1970 UTC (64 bits) and the size. False when the path does not exist.
bool statPath(const char *path, bool *isFolder, int64_t *lastChangeTime, uint64_t *size);

// A broken-down local time to seconds since 1970 UTC, in 64 bits.
int64_t makeLocalTime(struct tm *local);

} // namespace KResourcePlatform
