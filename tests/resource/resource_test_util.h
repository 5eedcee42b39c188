/*
 * Gives the resource tests whole-file reading and writing, access to the log's pending text, and a
 * builder for tar archives in memory. A tar test chains calls on the builder, passes its bytes to
 * writeFile and opens the result by path. The log helpers work directly on KLog's static state, so
 * clearLog has to come before the action whose messages logMessages should return.
 */
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KLog.h"

namespace restest {

// An existing file is replaced whole, so a shorter text leaves no old tail. A failed open is
// silent and shows only when the test uses the file.
inline void writeFile(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline std::string readFile(const std::string &path) {
  std::string out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
    out.append(buffer, n);
  fclose(f);
  return out;
}

inline void clearLog() {
  KLog::logFile = nullptr;
  // The old text stays in the buffer, but logMessages reads only pendingLength bytes of it.
  KLog::pendingLength = 0;
}

// The log's messages without their time stamps, one per element.
inline std::vector<std::string> logMessages() {
  std::vector<std::string> out;
  std::string all(KLog::pendingText, KLog::pendingLength);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos)
      end = all.size();
    std::string line = all.substr(at, end - at);
    // The stamp takes the first 10 characters: a line of 15 gives its last 5, and one of 10 or
    // fewer is kept whole.
    out.push_back(line.size() > 10 ? line.substr(10) : line);
    at = end + 1;
  }
  return out;
}

// Builds tar files block by block.
class TarBuilder {
public:
  enum Magic { USTAR, GNU, NONE };

  // One 512-byte header. size is written as octal text unless sizeText is given.
  TarBuilder &header(const std::string &name, uint64_t size, char type = '0',
                     const std::string &prefix = "", Magic magic = USTAR, uint64_t mtime = 1277735420,
                     const char *sizeText = nullptr) {
    std::string block(512, '\0');
    memcpy(&block[0], name.data(), name.size() < 100 ? name.size() : 100);
    memcpy(&block[100], "0000644", 7);
    char number[32];
    // sizeText goes in raw, up to the full 12 bytes, for size fields that are not plain octal.
    // Otherwise a size of 10 becomes 00000000012 with a zero byte after it.
    if (sizeText) {
      memcpy(&block[124], sizeText, strlen(sizeText) < 12 ? strlen(sizeText) : 12);
    } else {
      snprintf(number, sizeof(number), "%011llo", static_cast<unsigned long long>(size));
      memcpy(&block[124], number, 11);
    }
    snprintf(number, sizeof(number), "%011llo", static_cast<unsigned long long>(mtime));
    memcpy(&block[136], number, 11);
    // The checksum field keeps its eight spaces and no sum is filled in, so a reader that verifies
    // checksums would refuse these headers.
    memset(&block[148], ' ', 8);
    block[156] = type;
    if (magic == USTAR)
      memcpy(&block[257], "ustar\0" "00", 8);
    else if (magic == GNU)
      memcpy(&block[257], "ustar  \0", 8);
    memcpy(&block[345], prefix.data(), prefix.size() < 155 ? prefix.size() : 155);
    bytes += block;
    return *this;
  }

  // Member data padded to whole blocks.
  TarBuilder &data(const std::string &content) {
    bytes += content;
    // 700 bytes leave 188 over a block, so 324 zeros follow; empty content or an exact multiple of
    // 512 gets none.
    if (content.size() % 512)
      bytes += std::string(512 - content.size() % 512, '\0');
    return *this;
  }

  TarBuilder &file(const std::string &name, const std::string &content) {
    return header(name, content.size()).data(content);
  }

  TarBuilder &zeroBlock() {
    bytes += std::string(512, '\0');
    return *this;
  }

  std::string bytes;
};

} // namespace restest
