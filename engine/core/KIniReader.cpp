#include "KIniReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "KResource.h"

namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// The start of the line after the one containing p (past the whole run of
// line-break characters), or the terminating NUL.
char *nextLine(char *p) {
  while (*p && !isBreak(*p))
    p++;
  while (isBreak(*p))
    p++;
  return p;
}

// A line is a section header when it opens with '[' and a ']' follows
// anywhere later in the text (not only on the same line).
char *headerClose(char *line) {
  if (*line != '[')
    return nullptr;
  return strchr(line + 1, ']');
}

} // namespace

KIniReader::KIniReader() : text(nullptr), sectionCount(0), sectionNames(nullptr), sectionBodies(nullptr) {
  value[0] = 0;
}

KIniReader::~KIniReader() { clear(); }

void KIniReader::clear() {
  delete[] sectionNames;
  delete[] sectionBodies;
  delete[] text;
  sectionNames = nullptr;
  sectionBodies = nullptr;
  text = nullptr;
  sectionCount = 0;
}

bool KIniReader::load(const char *path) {
  clear();
  KResource file;
  if (file.open(path, K_RES_READ) != K_RES_OK)
    return false;
  uint32_t size = 0;
  if (file.seek(K_RES_SEEK_END, 0) != K_RES_OK || file.tell(&size) != K_RES_OK ||
      file.seek(K_RES_SEEK_SET, 0) != K_RES_OK || size == 0)
    return false;
  // A garbage size must not end the program: refuse what cannot be held.
  if (size == UINT32_MAX)
    return false;
  text = new (std::nothrow) char[static_cast<size_t>(size) + 1];
  if (!text)
    return false;
  if (file.read(text, size) != K_RES_OK) {
    delete[] text;
    text = nullptr;
    return false;
  }
  text[size] = 0;
  file.close();
  parse();
  return true;
}

void KIniReader::parse() {
  delete[] sectionNames;
  delete[] sectionBodies;
  sectionNames = sectionBodies = nullptr;
  sectionCount = 0;
  if (!text)
    return;

  // The first walk gives an upper bound: a header whose ']' lies on a later
  // line swallows the lines up to it, so the second walk may find fewer.
  // The count is what the second walk fills, so no entry is left unset.
  int32_t bound = 0;
  for (char *line = text; *line; line = nextLine(line))
    if (headerClose(line))
      bound++;
  if (bound == 0)
    return;
  sectionNames = new char *[bound]();
  sectionBodies = new char *[bound]();

  char *line = text;
  while (*line && sectionCount < bound) {
    if (*line == '[') {
      char *close = headerClose(line);
      *line = 0;
      if (close) {
        *close = 0;
        sectionNames[sectionCount] = line + 1;
        char *body = nextLine(close + 1);
        sectionBodies[sectionCount] = body;
        sectionCount++;
        line = body;
        continue;
      }
    }
    line = nextLine(line);
  }
}

bool KIniReader::getString(const char *section, const char *key, char *out, uint32_t outSize) {
  if (!text || outSize == 0)
    return false;
  out[0] = 0;

  int32_t found = -1;
  for (int32_t i = 0; i < sectionCount; i++)
    if (strcmp(sectionNames[i], section) == 0)
      found = i;
  if (found < 0)
    return false;

  char pattern[256];
  size_t keyLength = strlen(key);
  if (keyLength > sizeof(pattern) - 2)
    keyLength = sizeof(pattern) - 2;
  memcpy(pattern, key, keyLength);
  pattern[keyLength] = '=';
  pattern[keyLength + 1] = 0;
  size_t patternLength = keyLength + 1;

  for (char *line = sectionBodies[found]; *line && *line != '['; line = nextLine(line)) {
    if (strncmp(line, pattern, patternLength) != 0)
      continue;
    const char *src = line + patternLength;
    uint32_t n = 0;
    while (n + 1 < outSize && src[n] && !isBreak(src[n])) {
      out[n] = src[n];
      n++;
    }
    out[n] = 0;
    return true;
  }
  return false;
}

int KIniReader::getInt(const char *section, const char *key, int defaultValue) {
  if (!getString(section, key, value, sizeof(value)))
    return defaultValue;
  return atoi(value);
}
