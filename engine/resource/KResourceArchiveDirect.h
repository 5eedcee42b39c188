/*
 * Declares the file system as an archive, together with the open file it hands out. Each
 * KResourceFileDirect takes over one C stream at construction and closes it on destruction, so the
 * owner of the object decides how long the file stays open.
 */
#pragma once
#include <cstdio>

#include "KResource.h"

// The file system as the archive asked after every registered one. Names come
// in the platform's own form.
class KResourceArchiveDirect : public KResourceArchive {
public:
  KResourceResult openArchive(const char *path, int flags, const char *password) override;
  bool enumerateFolder(const char *folder, KResourceEnumCallback callback, void *userData) override;
  bool statFile(const char *path, KResourceStat *out) override;
  KResourceFile *openFile(const char *path) override;
  bool loadFile(const char *path, uint8_t **data, uint32_t *size) override;
};

class KResourceFileDirect : public KResourceFile {
public:
  explicit KResourceFileDirect(FILE *stream) : file(stream) {}
  ~KResourceFileDirect() override;
  // A copy would close the same stream a second time.
  KResourceFileDirect(const KResourceFileDirect &) = delete;
  KResourceFileDirect &operator=(const KResourceFileDirect &) = delete;

  KResourceResult seek(int whence, int offset) override;
  KResourceResult tell(uint32_t *position) override;
  KResourceResult read(void *buffer, uint32_t count) override;

  FILE *file; // owned
};
