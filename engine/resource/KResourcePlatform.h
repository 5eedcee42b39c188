#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

// The runtime services of the resource layer whose portable forms are too
// narrow on some platforms (32-bit time_t and 32-bit file positions on
// 32-bit Windows).
namespace KResourcePlatform {

// Status of a path: the folder bit, the modification time in seconds since
// 1970 UTC (64 bits) and the size. False when the path does not exist.
bool statPath(const char *path, bool *isFolder, int64_t *lastChangeTime, uint64_t *size);

// A broken-down local time to seconds since 1970 UTC, in 64 bits.
int64_t makeLocalTime(struct tm *local);

// Moves a stream to a byte position from its start, in 64 bits.
bool seekStream(FILE *stream, uint64_t position);

// The size of an open stream in 64 bits (the stream is left at its end).
bool streamSize(FILE *stream, uint64_t *size);

} // namespace KResourcePlatform
