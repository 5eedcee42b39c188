/*
 * Serves files straight from the file system through C streams. openFile wraps a stream in a
 * KResourceFileDirect that keeps it open until deleted, while loadFile reads everything at once
 * and closes its stream on every path.
 */
#include "KResourceArchiveDirect.h"

#include <sys/stat.h>

#include <new>

#include "KResourcePlatform.h"

// There is no archive file to open; the object works as soon as it is constructed.
KResourceResult KResourceArchiveDirect::openArchive(const char *, int, const char *) {
  return K_RES_NOT_OPEN;
}

// Reports no members, and answers true because no callback stopped the walk.
bool KResourceArchiveDirect::enumerateFolder(const char *, KResourceEnumCallback, void *) {
  return true;
}

bool KResourceArchiveDirect::statFile(const char *path, KResourceStat *out) {
  bool isFolder;
  int64_t lastChangeTime;
  uint64_t size;
  if (!KResourcePlatform::statPath(path, &isFolder, &lastChangeTime, &size))
    return false;
  out->isFolder = isFolder ? 1 : 0;
  out->isInArchive = 0;
  out->lastChangeTime = lastChangeTime;
  out->size = static_cast<uint32_t>(size);
  return true;
}

KResourceFile *KResourceArchiveDirect::openFile(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f)
    return nullptr;
  return new KResourceFileDirect(f);
}

bool KResourceArchiveDirect::loadFile(const char *path, uint8_t **data, uint32_t *size) {
  FILE *f = fopen(path, "rb");
  if (!f)
    return false;
  // Some systems open a folder as a stream; its "size" means nothing.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || (st.st_mode & S_IFMT) == S_IFDIR) {
    fclose(f);
    return false;
  }
  long end = -1;
  if (fseek(f, 0, SEEK_END) == 0)
    end = ftell(f);
  // The length must fit 32 bits, which matters where long is wider. The stream stands at its end
  // here, so it is rewound before reading.
  if (end < 0 || static_cast<unsigned long>(end) > 0xFFFFFFFFul || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return false;
  }
  uint32_t length = static_cast<uint32_t>(end);
  // An empty file gives a zero-length array, not null, so it loads with size 0 and still needs
  // delete[].
  uint8_t *buffer = new (std::nothrow) uint8_t[length];
  if (!buffer) {
    fclose(f);
    return false;
  }
  size_t got = length ? fread(buffer, 1, length, f) : 0;
  fclose(f);
  if (got != length) {
    delete[] buffer;
    return false;
  }
  *data = buffer;
  *size = length;
  return true;
}

KResourceFileDirect::~KResourceFileDirect() {
  if (file)
    fclose(file);
}

KResourceResult KResourceFileDirect::seek(int whence, int offset) {
  if (!file)
    return K_RES_IO_ERROR;
  int origin = SEEK_SET;
  if (whence == K_RES_SEEK_CUR)
    origin = SEEK_CUR;
  else if (whence == K_RES_SEEK_END)
    origin = SEEK_END;
  return fseek(file, offset, origin) == 0 ? K_RES_OK : K_RES_IO_ERROR;
}

KResourceResult KResourceFileDirect::tell(uint32_t *position) {
  if (!file)
    return K_RES_IO_ERROR;
  long at = ftell(file);
  if (at == -1)
    return K_RES_IO_ERROR;
  *position = static_cast<uint32_t>(at);
  return K_RES_OK;
}

// Zero bytes succeed even without a stream. A short read fails, but the bytes that came are in
// buffer and the position has moved.
KResourceResult KResourceFileDirect::read(void *buffer, uint32_t count) {
  if (!file)
    return count > 0 ? K_RES_IO_ERROR : K_RES_OK;
  if (count == 0)
    return K_RES_OK;
  return fread(buffer, 1, count, file) == count ? K_RES_OK : K_RES_IO_ERROR;
}
