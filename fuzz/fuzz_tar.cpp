// Tar archives: every member that the index holds loads with the size it
// states, reads the same bytes piece by piece through an open file, and
// stats as it loads.
#include <cstring>
#include <strings.h>
#include <vector>

#include "KResourceArchiveTar.h"
#include "fuzz_util.h"

namespace {

// The member a look-up of name finds: the first of that name (folders only
// when they count).
const KResourceEntryTar *firstNamed(const KResourceArchiveTar &tar, const char *name, bool foldersToo) {
  KResourceEntryTar *entry;
  if (!tar.entries.getFirst(&entry))
    return nullptr;
  do {
    if ((foldersToo || !entry->isFolder) && strcasecmp(entry->name, name) == 0)
      return entry;
  } while (KObjectList<KResourceEntryTar>::getNext(&entry));
  return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = scratchPath("archive.tar");
  if (!writeWhole(path, data, size))
    return 0;
  KResourceArchiveTar tar;
  if (tar.openArchive(path.c_str(), K_RES_ARCHIVE_SILENT, nullptr) != K_RES_OK)
    return 0;
  KResourceEntryTar *entry;
  int visited = 0;
  if (tar.entries.getFirst(&entry)) {
    do {
      FUZZ_CHECK(strnlen(entry->name, sizeof entry->name) < sizeof entry->name);
      if (++visited > 32)
        break;
      KResourceStat stat;
      FUZZ_CHECK(tar.statFile(entry->name, &stat));
      const KResourceEntryTar *any = firstNamed(tar, entry->name, true);
      FUZZ_CHECK(any && stat.isFolder == any->isFolder && stat.size == any->size);
      if (entry->isFolder)
        continue;
      uint8_t *bytes = nullptr;
      uint32_t length = 0;
      if (!tar.loadFile(entry->name, &bytes, &length))
        continue;
      // The member's bytes are the file's, after its header.
      const KResourceEntryTar *first = firstNamed(tar, entry->name, false);
      FUZZ_CHECK(first && first->size == length);
      FUZZ_CHECK(length == 0 || (first->dataOffset + uint64_t(length) <= size &&
                                 memcmp(bytes, data + first->dataOffset, length) == 0));
      KResourceFile *file = tar.openFile(entry->name);
      FUZZ_CHECK(file);
      std::vector<uint8_t> pieces(length);
      for (uint32_t got = 0; got < length;) {
        uint32_t n = length - got < 1000 ? length - got : 1000;
        FUZZ_CHECK(file->read(pieces.data() + got, n) == K_RES_OK);
        got += n;
      }
      FUZZ_CHECK(length == 0 || memcmp(pieces.data(), bytes, length) == 0);
      delete file;
      delete[] bytes;
    } while (KObjectList<KResourceEntryTar>::getNext(&entry));
  }
  return 0;
}
