#pragma once
#include <cstdio>

#include "KResource.h"
#include "KResourceMemberFile.h"

// One usable member of a tar archive.
class KResourceEntryTar : public KObjectListable {
public:
  char name[256];      // '/' separators, at most 255 characters
  uint32_t dataOffset; // header offset + 512; 0 for a folder
  uint32_t size;       // 0 for a folder
  int64_t lastChangeTime;
  uint8_t isFolder;
};

// An uncompressed tar file, indexed once when it is opened; member data is read
// straight from the file, which stays open while the archive lives.
class KResourceArchiveTar : public KResourceArchive {
public:
  KResourceArchiveTar() : file(nullptr) {}
  ~KResourceArchiveTar() override;
  KResourceArchiveTar(const KResourceArchiveTar &) = delete;
  KResourceArchiveTar &operator=(const KResourceArchiveTar &) = delete;

  KResourceResult openArchive(const char *path, int flags, const char *password) override;
  bool enumerateFolder(const char *folder, KResourceEnumCallback callback, void *userData) override;
  bool statFile(const char *path, KResourceStat *out) override;
  KResourceFile *openFile(const char *path) override;
  bool loadFile(const char *path, uint8_t **data, uint32_t *size) override;

  void close();
  // Base-8 text of at most length characters: leading blanks skipped, ends at
  // the first character that is not an octal digit.
  static uint64_t parseOctal(const char *field, int length);

  FILE *file;
  KObjectList<KResourceEntryTar> entries;

private:
  KResourceEntryTar *findEntry(const char *path, bool foldersToo);
  uint64_t fileSize;
};

// A member opened for reading; shares the archive's stream, which it never closes.
class KResourceFileTar : public KResourceMemberFile {
public:
  KResourceFileTar(FILE *stream, uint32_t offset, uint32_t length)
      : KResourceMemberFile(length), file(stream), dataOffset(offset) {}

  // Bytes before the member's start read as zeros; nothing past its end is read.
  KResourceResult read(void *buffer, uint32_t count) override;

  FILE *file;
  uint32_t dataOffset;
};
