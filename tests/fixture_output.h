// With TOBREL_FIXTURE_DIR set, a test also writes the fixtures it builds
// there: tools/fuzz.sh seeds the fuzzers with them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline const std::vector<uint8_t> &saveFixture(const char *name, const std::vector<uint8_t> &bytes) {
  const char *dir = getenv("TOBREL_FIXTURE_DIR");
  if (dir && *dir) {
    std::string path = std::string(dir) + "/" + name;
    if (FILE *f = fopen(path.c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
  }
  return bytes;
}
