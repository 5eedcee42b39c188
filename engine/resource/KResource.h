#pragma once
#include <cstdint>

#include "KObjectBase.h"

// Result codes of the resource layer.
enum KResourceResult : int {
  K_RES_OK = 0,
  K_RES_NOT_OPEN = 1000,   // no file open, or the operation is not supported
  K_RES_BAD_MODE = 1001,   // open with a mode other than K_RES_READ
  K_RES_IO_ERROR = 1002,   // seek or tell failed, or a read came short
  K_RES_NOT_FOUND = 1003,  // the file is nowhere, or a tar file cannot be opened
  K_RES_NO_ARCHIVE = 1004, // a path that opens as neither zip nor tar
};

// The only open mode (the same number as K_RES_NOT_OPEN).
const int K_RES_READ = 1000;

enum KResourceSeekOrigin : int {
  K_RES_SEEK_SET = 0,
  K_RES_SEEK_CUR = 1,
  K_RES_SEEK_END = 2,
};

// Archive flag: do not log a missing archive.
const int K_RES_ARCHIVE_SILENT = 1;

struct KResourceStat {
  uint8_t isFolder;
  uint8_t isInArchive;     // 1 from a tar or zip archive, 0 from the file system
  int64_t lastChangeTime;  // seconds since 1970-01-01 00:00 UTC
  uint32_t size;
};

// Answering false stops the walk.
typedef bool (*KResourceEnumCallback)(const char *name, bool isFolder, void *userData);

// An open file of an archive: read piece by piece, deleted by its owner.
class KResourceFile : public KObjectListable {
public:
  virtual ~KResourceFile() {}
  virtual KResourceResult seek(int whence, int offset) = 0;
  virtual KResourceResult tell(uint32_t *position) = 0;
  // K_RES_IO_ERROR when fewer than count bytes came (each archive states its rules).
  virtual KResourceResult read(void *buffer, uint32_t count) = 0;
};

// A source of files: a zip or tar archive, or the file system.
class KResourceArchive : public KObjectListable {
public:
  virtual ~KResourceArchive() {}
  virtual KResourceResult openArchive(const char *path, int flags, const char *password) = 0;
  // Reports the members directly inside folder; false when the callback stopped the walk.
  virtual bool enumerateFolder(const char *folder, KResourceEnumCallback callback,
                               void *userData) = 0;
  virtual bool statFile(const char *path, KResourceStat *out) = 0;
  // A new open file that the caller owns, or null.
  virtual KResourceFile *openFile(const char *path) = 0;
  // The whole file in a new array of exactly *size bytes (no NUL added); the
  // caller releases it with delete[]. On failure nothing is written.
  virtual bool loadFile(const char *path, uint8_t **data, uint32_t *size) = 0;
};

// The resource manager (static) and a handle that reads one file piece by piece.
class KResource : public KObjectBase {
public:
  // Registers an archive file: tried as zip first, then as tar.
  static KResourceResult addArchive(const char *path, int flags, const char *password);
  // The whole file from the first archive that has it, else from the file system.
  static bool loadResource(const char *path, uint8_t **data, uint32_t *size);
  static void createFilesystemArchive();
  static void deleteAllArchives();

  // The name a path has inside the archives: the data-folder prefix dropped,
  // back slashes turned into slashes; at most 259 characters, terminated.
  static void makeArchiveName(const char *path, char *out /* [260] */);
  // The name a path has in the file system: the path with the platform's separators.
  static void makeFilesystemName(const char *path, char *out /* [260] */);

  KResource();
  ~KResource();
  KResource(const KResource &) = delete;
  KResource &operator=(const KResource &) = delete;

  KResourceResult open(const char *path, int mode);
  void close();
  KResourceResult seek(int whence, int offset);
  KResourceResult tell(uint32_t *position);
  KResourceResult read(void *buffer, uint32_t count);

  KResourceFile *file;

  // Registered archives in registration order, owned by the manager. Defined
  // next to the system object, before it, so that it outlives the shutdown.
  static KObjectList<KResourceArchive> archiveList;
  static KResourceArchive *filesystemArchive;
  // Logs every look-up when set.
  static bool verbose;

private:
  static char loadName[260];
  static char openName[260];
};
