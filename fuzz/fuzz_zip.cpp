// Zip archives through the resource manager, as the game registers and reads
// "files.pak": once without a password and once with one. Every member that
// loads has the size and CRC-32 its directory entry gives; an encrypted
// member never loads without the password; the piecewise handle reads the
// same bytes as the whole-file load.
#include <cstring>
#include <vector>

#include <zlib.h>

#include "KResource.h"
#include "KResourceArchiveZip.h"
#include "KResourceNames.h"
#include "fuzz_util.h"

namespace {

// The entry a look-up of name finds: the first member (not a folder) whose
// name equals it regardless of case.
const KResourceEntryZip *entryFor(const KResourceArchiveZip *zip, const char *name) {
  KResourceEntryZip *entry;
  if (!zip->entries.getFirst(&entry))
    return nullptr;
  const size_t length = strlen(name);
  do {
    if (!entry->isFolder && entry->nameLength == length &&
        KResourceNames::equalNoCase(entry->name, name, length))
      return entry;
  } while (KObjectList<KResourceEntryZip>::getNext(&entry));
  return nullptr;
}

void walk(const char *path, const char *password) {
  if (KResource::addArchive(path, K_RES_ARCHIVE_SILENT, password) != K_RES_OK)
    return;
  KResourceArchive *archive = nullptr;
  FUZZ_CHECK(KResource::archiveList.getFirst(&archive));
  // A zip is tried first; anything else that opened is a tar, fuzzed apart.
  KResourceArchiveZip *zip = dynamic_cast<KResourceArchiveZip *>(archive);
  if (!zip) {
    KResource::deleteAllArchives();
    return;
  }
  KResourceEntryZip *entry;
  int visited = 0;
  if (zip->entries.getFirst(&entry)) {
    do {
      if (entry->isFolder || ++visited > 24)
        continue;
      FUZZ_CHECK(strnlen(entry->name, sizeof entry->name) < sizeof entry->name);
      char name[260];
      KResource::makeArchiveName(entry->name, name);
      const KResourceEntryZip *found = entryFor(zip, name);
      uint8_t *data = nullptr;
      uint32_t size = 0;
      const bool loaded = KResource::loadResource(entry->name, &data, &size);
      if (!found) {
        FUZZ_CHECK(!loaded);
        continue;
      }
      if (!loaded)
        continue;
      FUZZ_CHECK(!(found->fileInfo.flag & 1) || password[0]);
      FUZZ_CHECK(size == found->fileInfo.uncompressed_size);
      FUZZ_CHECK(uint32_t(crc32(0, data, size)) == uint32_t(found->fileInfo.crc));
      KResourceStat stat;
      FUZZ_CHECK(zip->statFile(name, &stat) && stat.size == size && stat.isInArchive == 1);

      KResource handle;
      FUZZ_CHECK(handle.open(entry->name, K_RES_READ) == K_RES_OK);
      std::vector<uint8_t> pieces(size);
      uint32_t got = 0;
      while (got < size) {
        uint32_t n = size - got < 4093 ? size - got : 4093;
        FUZZ_CHECK(handle.read(pieces.data() + got, n) == K_RES_OK);
        got += n;
      }
      uint32_t at = 0;
      FUZZ_CHECK(handle.tell(&at) == K_RES_OK && at == size);
      FUZZ_CHECK(size == 0 || memcmp(pieces.data(), data, size) == 0);
      delete[] data;
    } while (KObjectList<KResourceEntryZip>::getNext(&entry));
  }
  KResource::deleteAllArchives();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = scratchPath("archive.zip");
  KResource::deleteAllArchives(); // no file-system fallback: only the archive answers
  if (!writeWhole(path, data, size))
    return 0;
  walk(path.c_str(), "");
  walk(path.c_str(), "secret");
  return 0;
}
