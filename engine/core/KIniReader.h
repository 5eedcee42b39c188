#pragma once
#include <cstdint>

#include "KObjectBase.h"

// Reads a small INI file once, splits it into sections and answers string and
// integer look-ups. Lines end at any run of CR and LF; nothing is trimmed; a
// key matches only at the very start of its line, followed directly by '='.
class KIniReader : public KObjectBase {
public:
  KIniReader();
  ~KIniReader();
  KIniReader(const KIniReader &) = delete;
  KIniReader &operator=(const KIniReader &) = delete;

  // Reads the file through the resource layer and parses it.
  bool load(const char *path);
  // Splits text into sections; text must be NUL-terminated and owned (new[]).
  void parse();
  void clear();
  bool getString(const char *section, const char *key, char *out, uint32_t outSize);
  int getInt(const char *section, const char *key, int defaultValue);

  char *text;
  char value[256];
  int32_t sectionCount;
  char **sectionNames;
  char **sectionBodies;
};
