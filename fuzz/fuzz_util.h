// Small helpers shared by the fuzz targets: a private scratch file for the
// readers that take a path, and a cursor over the input bytes for targets
// that derive more than one value from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// Aborts with a message: a broken property is a finding like a crash.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::printf("property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);           \
      std::fflush(stdout);                                                              \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

// A path of this process's own under the temporary folder (one per name, so
// parallel fuzzers never share one).
inline std::string scratchPath(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  return base + "/tobrel-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline bool writeWhole(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline std::string readWhole(const std::string &path) {
  std::string out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
      out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Reads values off the front of the input; past the end it answers zeros.
struct ByteCursor {
  const uint8_t *data;
  size_t size;
  size_t at = 0;
  ByteCursor(const uint8_t *d, size_t n) : data(d), size(n) {}
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool empty() const { return at >= size; }
};
