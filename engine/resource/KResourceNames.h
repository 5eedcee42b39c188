#pragma once
#include <cstddef>
#include <cstring>

#include "KResource.h"

// Name helpers shared by the archives. Letter case is compared for ASCII only.
namespace KResourceNames {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the first n characters of a and b are equal regardless of case
// (a shorter string ends the comparison at its NUL).
inline bool equalNoCase(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (lower(a[i]) != lower(b[i]))
      return false;
    if (!a[i])
      return true;
  }
  return true;
}

// Copies src into out[outSize], cut to outSize - 1 characters, always terminated.
inline void copyCut(char *out, size_t outSize, const char *src) {
  size_t i = 0;
  for (; i + 1 < outSize && src[i]; i++)
    out[i] = src[i];
  out[i] = 0;
}

// One step of a folder walk: reports name when it lies directly inside folder
// (a file without '/', or a folder whose only '/' is its last character).
// The test is textual over the folder's length. Answers false when the
// callback asked to stop.
inline bool enumerateOne(const char *folder, size_t folderLength, const char *name, bool isFolder,
                         KResourceEnumCallback callback, void *userData) {
  if (!equalNoCase(name, folder, folderLength))
    return true;
  for (size_t i = 0; i < folderLength; i++)
    if (!name[i])
      return true; // the name is shorter than the folder text
  const char *rest = name + folderLength;
  while (*rest == '/')
    rest++;
  if (!*rest)
    return true;
  const char *slash = nullptr;
  int slashes = 0;
  for (const char *p = rest; *p; p++)
    if (*p == '/') {
      slash = p;
      slashes++;
    }
  if (slashes == 0 || (slashes == 1 && slash[1] == 0))
    return callback(rest, isFolder, userData);
  return true;
}

// Reports the members of an archive's entry list that lie directly inside
// folder, in list order. Answers false when the callback asked to stop.
template <class Entry>
bool enumerateEntries(const KObjectList<Entry> &entries, const char *folder, KResourceEnumCallback callback,
                      void *userData) {
  size_t folderLength = strlen(folder);
  Entry *entry;
  if (!entries.getFirst(&entry))
    return true;
  do {
    if (!enumerateOne(folder, folderLength, entry->name, entry->isFolder != 0, callback, userData))
      return false;
  } while (KObjectList<Entry>::getNext(&entry));
  return true;
}

} // namespace KResourceNames
