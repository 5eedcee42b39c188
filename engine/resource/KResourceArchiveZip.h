#pragma once
#include <unzip.h>

#include "KResource.h"
#include "KResourceMemberFile.h"

// One entry of a zip archive's central directory.
class KResourceEntryZip : public KObjectListable {
public:
  char name[260]; // as stored, '/' separators, at most 259 characters
  uint32_t nameLength;
  uint8_t isFolder; // the name ends with '/'
  unz_file_info fileInfo;
  unz_file_pos filePos; // the reader's remembered position of the entry
};

// A zip file read through minizip. A member is always inflated whole.
class KResourceArchiveZip : public KResourceArchive {
public:
  KResourceArchiveZip() : reader(nullptr), archiveSize(UINT64_MAX) { password[0] = 0; }
  ~KResourceArchiveZip() override;
  KResourceArchiveZip(const KResourceArchiveZip &) = delete;
  KResourceArchiveZip &operator=(const KResourceArchiveZip &) = delete;

  KResourceResult openArchive(const char *path, int flags, const char *password) override;
  bool enumerateFolder(const char *folder, KResourceEnumCallback callback, void *userData) override;
  bool statFile(const char *path, KResourceStat *out) override;
  KResourceFile *openFile(const char *path) override;
  bool loadFile(const char *path, uint8_t **data, uint32_t *size) override;

  void close();
  // Seconds since 1970 UTC of a DOS date (high word) and time (low word) in local time.
  static int64_t dosDateToTime(uint32_t dosDateTime);
  // Whether an entry's sizes can be true in an archive of archiveSize bytes:
  // its stored bytes fit in the archive and give its uncompressed size
  // (stored: the same count, after the 12-byte header when encrypted;
  // deflated: at most 1032 bytes per stored byte, the format's limit). Sizes
  // are the archive's claims: nothing is allocated for one that cannot be.
  static bool sizesPossible(const unz_file_info &info, uint64_t archiveSize);

  unzFile reader;
  char password[256]; // empty: none
  uint64_t archiveSize; // bytes of the archive file; UINT64_MAX when unknown
  KObjectList<KResourceEntryZip> entries;

private:
  KResourceEntryZip *findEntry(const char *path, bool foldersToo);
  bool inflateEntry(KResourceEntryZip *entry, uint8_t **data, uint32_t *size);
};

// An inflated member, independent of its archive.
class KResourceFileZip : public KResourceMemberFile {
public:
  KResourceFileZip(uint8_t *bytes, uint32_t length) : KResourceMemberFile(length), data(bytes) {}
  ~KResourceFileZip() override { delete[] data; }
  KResourceFileZip(const KResourceFileZip &) = delete;
  KResourceFileZip &operator=(const KResourceFileZip &) = delete;

  KResourceResult read(void *buffer, uint32_t count) override;

  uint8_t *data; // owned
};
