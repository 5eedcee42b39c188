/*
 * Finds files by name and hands them out whole through loadResource or piece by piece through an
 * opened KResource. Both ask the registered archives in list order and take the first hit, then
 * fall back to the file system archive if createFilesystemArchive has made one. Archives get the
 * name from makeArchiveName, the file system gets it from makeFilesystemName. The name buffers are
 * static and shared by all handles, so look-ups must not overlap.
 */
#include "KResource.h"

#include <cstring>

#include "KLog.h"
#include "KResourceArchiveDirect.h"
#include "KResourceArchiveTar.h"
#include "KResourceArchiveZip.h"
#include "KResourceNames.h"
#include "KSystem.h"

// KResource::archiveList is defined with the system object (see KSystem).
KResourceArchive *KResource::filesystemArchive = nullptr;
bool KResource::verbose = false;
char KResource::loadName[260];
char KResource::openName[260];

// Each format gets a fresh object, and one that fails to open the path is deleted before the next
// step. On success the list keeps the archive until deleteAllArchives. The silent flag drops only
// the log line, not the error result.
KResourceResult KResource::addArchive(const char *path, int flags, const char *password) {
  KResourceArchive *archive = new KResourceArchiveZip();
  if (archive->openArchive(path, flags, password) == K_RES_OK) {
    archiveList.append(archive);
    return K_RES_OK;
  }
  delete archive;

  archive = new KResourceArchiveTar();
  if (archive->openArchive(path, flags, password) == K_RES_OK) {
    archiveList.append(archive);
    return K_RES_OK;
  }
  delete archive;

  if (!(flags & K_RES_ARCHIVE_SILENT))
    KLog::log("Resource: missing archive '%s'", path);
  return K_RES_NO_ARCHIVE;
}

void KResource::makeArchiveName(const char *path, char *out) {
  if (!path)
    path = ""; // no name: found nowhere
  const char *rest = path;
  const char *dataPath = KSystem::getDataPath();
  size_t prefixLength = strlen(dataPath);
  // The data folder is dropped only when it is a whole folder of the path:
  // C:\game is no prefix of C:\gamefoo\x.
  if (KResourceNames::equalNoCase(path, dataPath, prefixLength) && strlen(path) >= prefixLength) {
    // With the data path C:\game, C:\game\gfx\a.png ends up as gfx/a.png, and C:\game itself as an
    // empty name.
    char next = path[prefixLength];
    if (next == 0) {
      rest = path + prefixLength;
    } else if (next == '/' || next == '\\' || next == ':') {
      rest = path + prefixLength + 1;
    }
  }
  KResourceNames::copyCut(out, 260, rest);
  for (char *p = out; *p; p++)
    if (*p == '\\')
      *p = '/';
}

void KResource::makeFilesystemName(const char *path, char *out) {
  KResourceNames::copyCut(out, 260, path ? path : "");
  KSystem::slashesToBackslashes(out);
}

bool KResource::loadResource(const char *path, uint8_t **data, uint32_t *size) {
  if (!path)
    path = "";
  KResourceArchive *archive;
  if (archiveList.getFirst(&archive)) {
    makeArchiveName(path, loadName);
    do {
      if (archive->loadFile(loadName, data, size)) {
        if (verbose)
          KLog::log("Resource: opened '%s' (archive)", path);
        return true;
      }
    } while (KObjectList<KResourceArchive>::getNext(&archive));
  }

  bool found = false;
  if (filesystemArchive) {
    // Starts again from path, since loadName may hold the archive form, which lacks the data
    // folder.
    makeFilesystemName(path, loadName);
    found = filesystemArchive->loadFile(loadName, data, size);
  }
  if (verbose) {
    if (found)
      KLog::log("Resource: opened '%s' (filesystem)", path);
    else
      KLog::log("Resource: failed to open '%s'", path);
  }
  return found;
}

void KResource::createFilesystemArchive() {
  if (!filesystemArchive)
    filesystemArchive = new KResourceArchiveDirect();
}

void KResource::deleteAllArchives() {
  KResourceArchive *archive;
  while (archiveList.getFirst(&archive)) {
    // Taken off the list before the delete, so the list never holds a dead archive and getFirst
    // moves on to the next.
    archiveList.remove(archive);
    delete archive;
  }
  delete filesystemArchive;
  filesystemArchive = nullptr;
}

KResource::KResource() : file(nullptr) {}

KResource::~KResource() { close(); }

KResourceResult KResource::open(const char *path, int mode) {
  // Closes before any check, so a failed open, even one with a wrong mode, leaves the handle
  // without a file.
  close();
  if (mode != K_RES_READ)
    return K_RES_BAD_MODE;
  if (!path)
    path = "";

  KResourceArchive *archive;
  if (archiveList.getFirst(&archive)) {
    makeArchiveName(path, openName);
    do {
      file = archive->openFile(openName);
      if (file) {
        if (verbose)
          KLog::log("Resource: opened '%s' (archive)", path);
        return K_RES_OK;
      }
    } while (KObjectList<KResourceArchive>::getNext(&archive));
  }

  if (filesystemArchive) {
    makeFilesystemName(path, openName);
    file = filesystemArchive->openFile(openName);
  }
  if (verbose) {
    if (file)
      KLog::log("Resource: opened '%s' (filesystem)", path);
    else
      KLog::log("Resource: failed to open '%s'", path);
  }
  return file ? K_RES_OK : K_RES_NOT_FOUND;
}

void KResource::close() {
  // The handle owns file. Deleting null does nothing, so close may be called repeatedly and from
  // the destructor.
  delete file;
  file = nullptr;
}

KResourceResult KResource::seek(int whence, int offset) {
  return file ? file->seek(whence, offset) : K_RES_NOT_OPEN;
}

KResourceResult KResource::tell(uint32_t *position) {
  return file ? file->tell(position) : K_RES_NOT_OPEN;
}

KResourceResult KResource::read(void *buffer, uint32_t count) {
  return file ? file->read(buffer, count) : K_RES_NOT_OPEN;
}
