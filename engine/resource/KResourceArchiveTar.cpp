/*
 * Serves files from a tar archive. openArchive walks the 512-byte headers once and records name,
 * offset and size of files and folders in `entries`; look-ups then search that list, and member
 * data is read from the stream only on demand. openFile hands the archive's own stream to the file
 * object, so loadFile and read seek before they read.
 */
#include "KResourceArchiveTar.h"

#include <cstring>
#include <new>

#include "KLog.h"
#include "KResourceNames.h"
#include "KResourcePlatform.h"

namespace {

const uint64_t kBlock = 512;

bool allZero(const uint8_t *block) {
  for (uint64_t i = 0; i < kBlock; i++)
    if (block[i])
      return false;
  return true;
}

// Positions are 64-bit: an archive of 2 GB or more is read like a small one.
bool seekTo(FILE *f, uint64_t position) { return KResourcePlatform::seekStream(f, position); }

} // namespace

KResourceArchiveTar::~KResourceArchiveTar() { close(); }

// Also run at the start of openArchive, so reopening begins with an empty list. Entries are
// unlinked before deletion so that getFirst cannot return a freed one.
void KResourceArchiveTar::close() {
  if (file) {
    fclose(file);
    file = nullptr;
  }
  KResourceEntryTar *entry;
  while (entries.getFirst(&entry)) {
    entries.remove(entry);
    delete entry;
  }
}

// Skips leading spaces and stops at the first character that is no octal digit, so the field needs
// no terminator. "0000644" gives 420, and a blank field gives 0.
uint64_t KResourceArchiveTar::parseOctal(const char *field, int length) {
  int i = 0;
  while (i < length && field[i] == ' ')
    i++;
  uint64_t value = 0;
  // 21 octal digits already fill 63 bits; a tar field holds at most 12.
  for (int digits = 0; i < length && field[i] >= '0' && field[i] <= '7' && digits < 21; i++, digits++)
    value = value * 8 + static_cast<uint64_t>(field[i] - '0');
  return value;
}

KResourceResult KResourceArchiveTar::openArchive(const char *path, int, const char *) {
  close();
  file = fopen(path, "rb");
  if (!file)
    return K_RES_NOT_FOUND;

  fileSize = 0;
  // With an unknown size the walk below does not run, and the archive opens without entries.
  if (!KResourcePlatform::streamSize(file, &fileSize))
    fileSize = 0;

  uint64_t position = 0;
  int zeroRun = 0;
  char pendingName[260] = {0};
  uint8_t block[512];

  while (position < fileSize) {
    if (!seekTo(file, position))
      break;
    if (fread(block, 1, kBlock, file) != kBlock)
      break;
    bool zero = allZero(block);
    // Two zero blocks in a row mark the end of a tar file. A single one is stepped over: it parses
    // as size 0 and the walk moves on by one block.
    if (zero) {
      if (++zeroRun == 2)
        break;
    } else {
      zeroRun = 0;
    }

    const char *header = reinterpret_cast<const char *>(block);
    // A name that fills all 100 bytes of its field has no terminator; the mode
    // field follows straight after it and is no part of the name.
    char name[101];
    size_t nameLength = strnlen(header, 100);
    memcpy(name, header, nameLength);
    name[nameLength] = 0;
    uint64_t size = parseOctal(header + 124, 12);
    // Member data is padded to whole blocks: 700 bytes occupy 1024.
    uint64_t paddedSize = (size + kBlock - 1) / kBlock * kBlock;
    bool pendingJustSet = false;

    // The data of such a member is the long name of the next header. It is cut to 259 characters,
    // and a failed read drops it so that the next header falls back on its own name fields.
    if (strcmp(name, "././@LongLink") == 0) {
      size_t want = size < 259 ? static_cast<size_t>(size) : 259;
      pendingName[0] = 0;
      if (seekTo(file, position + kBlock) && fread(pendingName, 1, want, file) == want)
        pendingName[want] = 0;
      else
        pendingName[0] = 0;
      pendingJustSet = true;
    }

    char type = header[156];
    bool sizeInvalid = size > static_cast<uint64_t>(INT32_MAX);
    // '0' and NUL are plain files and '5' is a folder. Other types get no entry, but their data is
    // still skipped by the step at the end of the loop.
    if (!zero && !pendingJustSet && (type == '0' || type == 0 || type == '5')) {
      bool folder = type == '5';
      // A member whose data runs past the end of the file is truncated: like a
      // short read of its header, it ends the walk without a record.
      // Member offsets are 32-bit: data beyond 4 GB cannot be addressed, and
      // the walk ends there with a warning.
      const bool pastEnd = position + kBlock + size > fileSize;
      const bool beyond4G = position + kBlock + size > 0xFFFFFFFFull;
      if (!folder && (pastEnd || beyond4G)) {
        if (sizeInvalid)
          KLog::log("Resource: archive '%s' seems to be invalid, WARNING", path);
        else if (!pastEnd)
          KLog::log("Resource: archive '%s' has members beyond 4 GB that are not read, WARNING", path);
        break;
      }
      KResourceEntryTar *entry = new KResourceEntryTar();
      memset(entry->name, 0, sizeof(entry->name));
      entry->isFolder = folder ? 1 : 0;
      entry->dataOffset = folder ? 0 : static_cast<uint32_t>(position + kBlock);
      entry->size = folder ? 0 : static_cast<uint32_t>(size);
      entry->lastChangeTime = static_cast<int64_t>(parseOctal(header + 136, 12));

      char joined[260];
      // The six bytes include the NUL, so only headers with exactly that magic have their prefix
      // field used. Prefix "a/b" and name "c.txt" join to "a/b/c.txt"; at most 155 + 1 + 100
      // characters fit `joined` with the terminator. A pending long name takes precedence.
      bool ustar = memcmp(header + 257, "ustar\0", 6) == 0;
      if (pendingName[0]) {
        KResourceNames::copyCut(joined, sizeof(joined), pendingName);
      } else if (ustar && header[345]) {
        // The prefix field need not be terminated: at most 155 characters.
        size_t prefixLength = strnlen(header + 345, 155);
        memcpy(joined, header + 345, prefixLength);
        joined[prefixLength] = '/';
        KResourceNames::copyCut(joined + prefixLength + 1, sizeof(joined) - prefixLength - 1, name);
      } else {
        KResourceNames::copyCut(joined, sizeof(joined), name);
      }
      KResourceNames::copyCut(entry->name, sizeof(entry->name), joined);
      entries.append(entry);
    }

    // Ends the walk after the member itself may have been recorded above.
    if (sizeInvalid) {
      KLog::log("Resource: archive '%s' seems to be invalid, WARNING", path);
      break;
    }

    position += kBlock + paddedSize;
    // A long name applies to one following header only; the flag carries it past the header that
    // brought it.
    if (!pendingJustSet)
      pendingName[0] = 0;
  }

  // Opening succeeds even if the walk stopped early, with the entries found up to there.
  uint32_t count = entries.getCount();
  KLog::log("Resource: added archive '%s' with %d %s", path, static_cast<int>(count),
            count == 1 ? "entry" : "entries");
  return K_RES_OK;
}

// A linear search that ignores case; among equal names the first in the list wins.
KResourceEntryTar *KResourceArchiveTar::findEntry(const char *path, bool foldersToo) {
  KResourceEntryTar *entry;
  if (!entries.getFirst(&entry))
    return nullptr;
  do {
    if ((foldersToo || !entry->isFolder) && KResourceNames::equalNoCase(entry->name, path, 256))
      return entry;
  } while (KObjectList<KResourceEntryTar>::getNext(&entry));
  return nullptr;
}

bool KResourceArchiveTar::enumerateFolder(const char *folder, KResourceEnumCallback callback,
                                          void *userData) {
  return KResourceNames::enumerateEntries(entries, folder, callback, userData);
}

bool KResourceArchiveTar::statFile(const char *path, KResourceStat *out) {
  KResourceEntryTar *entry = findEntry(path, true);
  if (!entry)
    return false;
  out->isFolder = entry->isFolder;
  out->isInArchive = 1;
  out->lastChangeTime = entry->lastChangeTime;
  out->size = entry->size;
  return true;
}

KResourceFile *KResourceArchiveTar::openFile(const char *path) {
  KResourceEntryTar *entry = findEntry(path, false);
  if (!entry)
    return nullptr;
  return new KResourceFileTar(file, entry->dataOffset, entry->size);
}

bool KResourceArchiveTar::loadFile(const char *path, uint8_t **data, uint32_t *size) {
  KResourceEntryTar *entry = findEntry(path, false);
  if (!entry || !file)
    return false;
  if (!seekTo(file, entry->dataOffset))
    return false;
  // An empty member still yields a non-null array, which the caller has to delete.
  uint8_t *buffer = new (std::nothrow) uint8_t[entry->size];
  if (!buffer)
    return false;
  if (entry->size && fread(buffer, 1, entry->size, file) != entry->size) {
    delete[] buffer;
    return false;
  }
  *data = buffer;
  *size = entry->size;
  return true;
}

// Clips the request to the member. At position -2 in a 5-byte member, a read of 10 puts two zeros,
// then the 5 bytes at out + 2, and leaves the last three untouched.
KResourceResult KResourceFileTar::read(void *buffer, uint32_t count) {
  if (!file)
    return K_RES_NOT_OPEN;
  uint8_t *out = static_cast<uint8_t *>(buffer);
  int64_t from = position;
  int64_t to = from + count;
  uint64_t delivered = 0;

  // Bytes before the member's start read as zeros.
  if (from < 0) {
    // A request that lies wholly before the start is zeroed in full.
    int64_t zeros = (to < 0 ? to : 0) - from;
    memset(out, 0, static_cast<size_t>(zeros));
  }
  int64_t inFrom = from < 0 ? 0 : from;
  int64_t inTo = to < static_cast<int64_t>(size) ? to : static_cast<int64_t>(size);
  if (inTo > inFrom) {
    size_t want = static_cast<size_t>(inTo - inFrom);
    if (seekTo(file, dataOffset + static_cast<uint64_t>(inFrom)))
      delivered += fread(out + (inFrom - from), 1, want, file);
  }
  // Nothing past the member's end is read; that part of the buffer stays as it was.
  position = wrapAdd(position, count);
  // The zeros do not count as delivered, so a read that begins before the member reports
  // K_RES_IO_ERROR. The position has advanced by `count` even when the read came short.
  return delivered == count ? K_RES_OK : K_RES_IO_ERROR;
}
