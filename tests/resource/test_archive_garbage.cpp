// Damaged archives: every look-up must end in an answer, never a crash, a
// hang or a read outside a buffer (the host build checks with the sanitizers).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KResourceArchiveTar.h"
#include "KResourceArchiveZip.h"
#include "resource_test_util.h"
#include "test_paths.h"

using restest::TarBuilder;

namespace {

// The callback is a plain function pointer, so the lambda captures nothing and the vector travels
// through the user pointer. Returning true keeps the enumeration going.
std::vector<std::string> names(KResourceArchive &archive) {
  std::vector<std::string> out;
  archive.enumerateFolder(
      "",
      [](const char *name, bool, void *user) {
        static_cast<std::vector<std::string> *>(user)->push_back(name);
        return true;
      },
      &out);
  return out;
}

// Opens a damaged copy and asks it for everything it lists and a few more.
void exercise(KResourceArchive &archive, const char *path, const char *password) {
  // A copy that is refused outright has given its answer, so the round ends here.
  if (archive.openArchive(path, 0, password) != K_RES_OK)
    return;
  std::vector<std::string> all = names(archive);
  // These two are asked for even when the damage has taken them out of the listing, which also
  // runs the look-up of absent names.
  all.push_back("stored.txt");
  all.push_back("levels.dat");
  for (const std::string &name : all) {
    KResourceStat st;
    archive.statFile(name.c_str(), &st);
    uint8_t *data = nullptr;
    uint32_t size = 0;
    if (archive.loadFile(name.c_str(), &data, &size))
      delete[] data;
    std::unique_ptr<KResourceFile> file(archive.openFile(name.c_str()));
    if (file) {
      char buffer[64];
      // The read asks for 64 bytes with at most 10 left. In a member of 3 bytes the position
      // becomes -7, before its start. Any result code will do, so none is checked.
      file->seek(K_RES_SEEK_END, -10);
      file->read(buffer, sizeof(buffer));
    }
  }
}

// Makes one to eight changes. The input must not be empty, because positions are taken modulo the
// size; cutting keeps at + 1 bytes, so at least one is left for the next change.
std::string mutate(const std::string &original, std::mt19937 &random) {
  std::string bytes = original;
  int changes = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < changes; i++) {
    size_t at = random() % bytes.size();
    switch (random() % 3) {
    case 0: bytes[at] = static_cast<char>(random()); break;
    case 1: bytes[at] = static_cast<char>(0xFF); break;
    default: bytes.resize(at + 1); break; // cut short
    }
  }
  return bytes;
}

TEST(DamagedArchives, ZipCopiesAnswerEveryLookUp) {
  // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 random(20261221);
  for (const char *fixture : {"plain.zip", "secret.zip"}) {
    std::string original = restest::readFile(testpaths::native(TOBREL_TEST_DATA) + "/resource/" + fixture);
    ASSERT_FALSE(original.empty());
    for (int round = 0; round < 150; round++) {
      restest::writeFile("damaged.zip", mutate(original, random));
      KResourceArchiveZip zip;
      exercise(zip, "damaged.zip", "secret");
    }
  }
}

TEST(DamagedArchives, TarCopiesAnswerEveryLookUp) {
  std::string longName = std::string(120, 'n');
  TarBuilder tar;
  tar.file("levels.dat", "LEVEL DATA").header("c.txt", 3, '0', "a/b").data("abc");
  // The declared size of 121 counts the closing NUL; the name applies to the member that follows.
  tar.header("././@LongLink", longName.size() + 1, 'L').data(longName + '\0');
  tar.file("x", std::string(700, 'x')).zeroBlock().header("dir/", 0, '5');
  std::mt19937 random(1221);
  for (int round = 0; round < 300; round++) {
    restest::writeFile("damaged.tar", mutate(tar.bytes, random));
    KResourceArchiveTar archive;
    exercise(archive, "damaged.tar", nullptr);
  }
}

} // namespace
