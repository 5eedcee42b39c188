/*
 * Copies a zip's directory into a list of entries on opening and serves lookups from that list. To
 * give out a member, it moves the one shared reader to the entry's remembered position, unpacks
 * the whole member into memory and checks its CRC-32. Plain entries are unpacked by minizip; for
 * encrypted ones only the stored bytes come from it, and decryption and inflating happen here. An
 * opened file owns its unpacked bytes and no longer needs the archive.
 */
#include "KResourceArchiveZip.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include <zlib.h>

#include "KLog.h"
#include "KResourceNames.h"
#include "KResourcePlatform.h"

namespace {

} // namespace

KResourceArchiveZip::~KResourceArchiveZip() { close(); }

void KResourceArchiveZip::close() {
  if (reader) {
    unzClose(reader);
    reader = nullptr;
  }
  KResourceEntryZip *entry;
  while (entries.getFirst(&entry)) {
    entries.remove(entry);
    delete entry;
  }
}

KResourceResult KResourceArchiveZip::openArchive(const char *path, int, const char *givenPassword) {
  close();
  reader = unzOpen(path);
  if (!reader)
    return K_RES_NO_ARCHIVE;

  KResourceNames::copyCut(password, sizeof(password), givenPassword ? givenPassword : "");
  // This value stays when the file's size cannot be found, and the first test in sizesPossible
  // then rejects nothing.
  archiveSize = UINT64_MAX;
  if (FILE *f = fopen(path, "rb")) {
    if (fseek(f, 0, SEEK_END) == 0) {
      long end = ftell(f);
      if (end >= 0)
        archiveSize = static_cast<uint64_t>(end);
    }
    fclose(f);
  }

  unz_global_info global;
  if (unzGetGlobalInfo(reader, &global) == UNZ_OK)
    KLog::log("Resource: added archive '%s' with %d %s", path, static_cast<int>(global.number_entry),
              global.number_entry == 1 ? "entry" : "entries");
  else
    KLog::log("Resource: added archive '%s'", path);

  int status = unzGoToFirstFile(reader);
  while (status == UNZ_OK) {
    KResourceEntryZip *entry = new KResourceEntryZip(); // zero-initialised
    // The reader writes no terminator when the name fills the buffer.
    char name[260];
    // With 259 bytes offered, a name of 300 characters is cut to 259 and its terminator goes to
    // index 259, the last of the array.
    if (unzGetCurrentFileInfo(reader, &entry->fileInfo, name, sizeof(name) - 1, nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
      delete entry;
      break;
    }
    size_t stored = entry->fileInfo.size_filename < sizeof(name) - 1
                        ? static_cast<size_t>(entry->fileInfo.size_filename)
                        : sizeof(name) - 1;
    name[stored] = 0;
    KResourceNames::copyCut(entry->name, sizeof(entry->name), name);
    entry->nameLength = static_cast<uint32_t>(strlen(entry->name));
    entry->isFolder = entry->nameLength && entry->name[entry->nameLength - 1] == '/' ? 1 : 0;
    status = unzGetFilePos(reader, &entry->filePos);
    // Appended before the status is looked at, so that close also frees an entry whose position
    // could not be read.
    entries.append(entry);
    if (status != UNZ_OK)
      break;
    status = unzGoToNextFile(reader);
  }
  return K_RES_OK;
}

// Equal lengths make the comparison over length characters exact; without that test, map would
// find map.txt. The first of several equal names wins.
KResourceEntryZip *KResourceArchiveZip::findEntry(const char *path, bool foldersToo) {
  size_t length = strlen(path);
  KResourceEntryZip *entry;
  if (!entries.getFirst(&entry))
    return nullptr;
  do {
    if ((foldersToo || !entry->isFolder) && entry->nameLength == length &&
        KResourceNames::equalNoCase(entry->name, path, length))
      return entry;
  } while (KObjectList<KResourceEntryZip>::getNext(&entry));
  return nullptr;
}

namespace {

// Reads exactly length bytes of the current entry into buffer.
bool readAll(unzFile reader, uint8_t *buffer, uint32_t length) {
  uint32_t got = 0;
  while (got < length) {
    // unzReadCurrentFile answers with an int, so one request asks for at most 1 GiB, which an int
    // can hold. An answer of zero or less before length bytes are there means that the data ended
    // early or is broken.
    uint32_t chunk = length - got > 0x40000000u ? 0x40000000u : length - got;
    int n = unzReadCurrentFile(reader, buffer + got, chunk);
    if (n <= 0)
      return false;
    got += static_cast<uint32_t>(n);
  }
  return true;
}

// The traditional zip encryption's three keys, driven by the CRC-32 table.
class ZipDecrypter {
public:
  // The keys depend on all bytes seen so far, so one object serves one entry and must start at its
  // first stored byte, the 12-byte header included.
  explicit ZipDecrypter(const char *password) : table(get_crc_table()) {
    for (const char *p = password; *p; p++)
      update(static_cast<uint8_t>(*p));
  }
  void decrypt(uint8_t *bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
      uint32_t temp = (keys[2] & 0xFFFF) | 2;
      uint8_t plain = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>((temp * (temp ^ 1)) >> 8));
      // The plain byte, not the stored one, drives the keys for the byte that follows.
      update(plain);
      bytes[i] = plain;
    }
  }

private:
  uint32_t crcByte(uint32_t crc, uint8_t c) const {
    return static_cast<uint32_t>(table[(crc ^ c) & 0xFF]) ^ (crc >> 8);
  }
  void update(uint8_t c) {
    // Each of the later keys takes in the new value of the one before it, so the order of these
    // three steps matters.
    keys[0] = crcByte(keys[0], c);
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
    keys[2] = crcByte(keys[2], static_cast<uint8_t>(keys[1] >> 24));
  }
  const z_crc_t *table;
  uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

} // namespace

// Gives the whole member in a new[] array that the caller then owns; the outputs are written only
// on success. Plain entries get their CRC-32 check from the reader on closing, encrypted ones at
// the end of this method.
bool KResourceArchiveZip::inflateEntry(KResourceEntryZip *entry, uint8_t **data, uint32_t *size) {
  if (unzGoToFilePos(reader, &entry->filePos) != UNZ_OK)
    return false;
  const unz_file_info &info = entry->fileInfo;
  if (info.uncompressed_size > 0xFFFFFFFFul)
    return false;
  uint32_t length = static_cast<uint32_t>(info.uncompressed_size);
  if (!sizesPossible(info, archiveSize))
    return false;
  // Sizes are only claims of the archive: a failed allocation is a failed entry.
  uint8_t *buffer = nullptr;

  if (!(info.flag & 1)) {
    if (unzOpenCurrentFile(reader) != UNZ_OK)
      return false;
    buffer = new (std::nothrow) uint8_t[length];
    bool ok = buffer && readAll(reader, buffer, length);
    // A CRC-32 mismatch is a broken member, not a success.
    if (unzCloseCurrentFile(reader) != UNZ_OK)
      ok = false;
    if (!ok) {
      delete[] buffer;
      return false;
    }
    *data = buffer;
    *size = length;
    return true;
  }

  // Encrypted: the password applies to such entries only, and without one
  // the entry would come out as its ciphertext. The reader hands over the
  // stored bytes, which are decrypted and inflated here.
  if (!password[0] || info.compressed_size < 12 || info.compressed_size > 0xFFFFFFFFul)
    return false;
  int method = 0, level = 0;
  // The last argument asks for the bytes as stored; method then tells how to unpack them once they
  // are decrypted.
  if (unzOpenCurrentFile2(reader, &method, &level, 1) != UNZ_OK)
    return false;
  uint32_t storedLength = static_cast<uint32_t>(info.compressed_size);
  uint8_t *stored = new (std::nothrow) uint8_t[storedLength];
  bool ok = stored && readAll(reader, stored, storedLength);
  unzCloseCurrentFile(reader);
  if (ok && method != 0 && method != Z_DEFLATED)
    ok = false;
  if (ok) {
    ZipDecrypter decrypter(password);
    decrypter.decrypt(stored, storedLength);
    // The header's last byte checks the password: the CRC's high byte, or the
    // time's high byte when the sizes follow the data.
    uint8_t check = (info.flag & 8) ? static_cast<uint8_t>((info.dosDate >> 8) & 0xFF)
                                    : static_cast<uint8_t>((info.crc >> 24) & 0xFF);
    ok = stored[11] == check;
  }
  if (ok) {
    buffer = new (std::nothrow) uint8_t[length];
    ok = buffer != nullptr;
  }
  if (ok && method == 0) {
    // A member of 100 bytes has 112 stored bytes. The earlier test for at least 12 keeps this
    // subtraction from wrapping.
    ok = storedLength - 12 == length;
    if (ok && length)
      memcpy(buffer, stored + 12, length);
  } else if (ok) {
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    // Negative window bits select raw deflate data, because zip members carry no zlib header or
    // trailer.
    ok = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    if (ok) {
      stream.next_in = stored + 12;
      stream.avail_in = storedLength - 12;
      stream.next_out = buffer;
      stream.avail_out = length;
      int status = inflate(&stream, Z_FINISH);
      // All input is present and the buffer has exactly the claimed size, so one call must reach
      // the end of the stream; data longer or shorter than claimed fails here.
      ok = status == Z_STREAM_END && stream.total_out == length;
      inflateEnd(&stream);
    }
  }
  // One check byte lets about 1 in 256 wrong passwords through; the CRC-32 of the result decides.
  if (ok)
    ok = crc32(0, buffer, length) == info.crc;
  delete[] stored;
  if (!ok) {
    delete[] buffer;
    return false;
  }
  *data = buffer;
  *size = length;
  return true;
}

bool KResourceArchiveZip::sizesPossible(const unz_file_info &info, uint64_t archiveSize) {
  const uint64_t stored = info.compressed_size, size = info.uncompressed_size;
  if (stored > archiveSize)
    return false;
  const uint64_t header = (info.flag & 1) ? 12 : 0;
  if (info.compression_method == 0)
    return stored == size + header;
  // Ten stored bytes can pass with at most 11 * 1032 = 11352 uncompressed ones.
  if (info.compression_method == Z_DEFLATED)
    return size <= (stored + 1) * 1032;
  return true; // the reader refuses what it cannot unpack
}

bool KResourceArchiveZip::enumerateFolder(const char *folder, KResourceEnumCallback callback,
                                          void *userData) {
  return KResourceNames::enumerateEntries(entries, folder, callback, userData);
}

// For 0x5A216000 the date word 0x5A21 gives tm_year 125, tm_mon 0 and tm_mday 1, and the time word
// 0x6000 gives hour 12. Seconds are stored halved, so 29 means 58.
int64_t KResourceArchiveZip::dosDateToTime(uint32_t dosDateTime) {
  uint32_t time = dosDateTime & 0xFFFF;
  uint32_t date = dosDateTime >> 16;
  struct tm broken;
  memset(&broken, 0, sizeof(broken));
  broken.tm_sec = static_cast<int>((time & 31) * 2);
  broken.tm_min = static_cast<int>((time >> 5) & 63);
  broken.tm_hour = static_cast<int>((time >> 11) & 31);
  broken.tm_mday = static_cast<int>(date & 31);
  broken.tm_mon = static_cast<int>(((date >> 5) & 15)) - 1;
  broken.tm_year = static_cast<int>(((date >> 9) & 127) + 80);
  broken.tm_isdst = -1;
  return KResourcePlatform::makeLocalTime(&broken);
}

bool KResourceArchiveZip::statFile(const char *path, KResourceStat *out) {
  if (!reader)
    return false;
  KResourceEntryZip *entry = findEntry(path, true);
  if (!entry)
    return false;
  out->isFolder = entry->isFolder;
  out->isInArchive = 1;
  out->size = static_cast<uint32_t>(entry->fileInfo.uncompressed_size);
  out->lastChangeTime = dosDateToTime(static_cast<uint32_t>(entry->fileInfo.dosDate));
  return true;
}

KResourceFile *KResourceArchiveZip::openFile(const char *path) {
  if (!reader)
    return nullptr;
  KResourceEntryZip *entry = findEntry(path, false);
  uint8_t *data;
  uint32_t size;
  if (!entry || !inflateEntry(entry, &data, &size))
    return nullptr;
  // The file object takes over data and deletes it in its destructor.
  return new KResourceFileZip(data, size);
}

bool KResourceArchiveZip::loadFile(const char *path, uint8_t **data, uint32_t *size) {
  if (!reader)
    return false;
  KResourceEntryZip *entry = findEntry(path, false);
  uint8_t *bytes;
  uint32_t length;
  if (!entry || !inflateEntry(entry, &bytes, &length))
    return false;
  *data = bytes;
  *size = length;
  return true;
}

// Unlike the tar reader, this fills the buffer to its end: with 100 bytes, position 90 and count
// 20 it gives 10 bytes and 10 zeros and answers K_RES_OK. K_RES_IO_ERROR is kept for reads that
// still want bytes at or past the member's end.
KResourceResult KResourceFileZip::read(void *buffer, uint32_t count) {
  uint8_t *out = static_cast<uint8_t *>(buffer);
  uint32_t rest = count;
  if (position < 0) {
    // Widened before the sign change, because -2147483648 has no positive 32-bit counterpart.
    uint32_t before = static_cast<uint32_t>(-static_cast<int64_t>(position));
    uint32_t zeros = before < rest ? before : rest;
    memset(out, 0, zeros);
    out += zeros;
    rest -= zeros;
    position = 0;
  }
  if (static_cast<uint32_t>(position) >= size) {
    memset(out, 0, rest);
    position = wrapAdd(position, rest);
    return rest ? K_RES_IO_ERROR : K_RES_OK;
  }
  uint32_t available = size - static_cast<uint32_t>(position);
  uint32_t copied = rest < available ? rest : available;
  memcpy(out, data + position, copied);
  memset(out + copied, 0, rest - copied);
  position = wrapAdd(position, rest);
  return K_RES_OK;
}
