#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KResourceArchiveTar.h"
#include "resource_test_util.h"

using restest::TarBuilder;

namespace {

std::string load(KResourceArchive &archive, const char *name, bool *ok) {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  *ok = archive.loadFile(name, &data, &size);
  std::string out = *ok ? std::string(reinterpret_cast<char *>(data), size) : std::string();
  delete[] data;
  return out;
}

std::vector<std::string> listFolder(KResourceArchive &archive, const char *folder) {
  std::vector<std::string> names;
  archive.enumerateFolder(
      folder,
      [](const char *name, bool isFolder, void *user) {
        static_cast<std::vector<std::string> *>(user)->push_back(std::string(name) +
                                                                 (isFolder ? " [dir]" : ""));
        return true;
      },
      &names);
  return names;
}

// A tar with the awkward parts of the format: a ustar prefix, a long name, a
// lone zero block between members, a folder, a link and no end blocks.
std::string mixedTar() {
  std::string longName = std::string(110, 'n') + "/long.txt"; // 119 characters
  TarBuilder tar;
  tar.file("levels.dat", "LEVEL DATA");
  tar.header("c.txt", 3, '0', "a/b").data("abc");
  tar.header("././@LongLink", longName.size() + 1, 'L').data(longName + '\0');
  tar.header("cut-short-name", 4).data("LONG");
  tar.file("after.txt", "after");
  tar.zeroBlock();
  tar.header("dir/", 0, '5');
  tar.header("dir/link", 0, '2');
  tar.file("dir/inside.txt", "inside");
  tar.header("gnu.txt", 3, '0', "ignored/prefix", TarBuilder::GNU).data("gnu");
  return tar.bytes;
}

TEST(TarArchive, IndexesEveryUsableMemberOfAnAwkwardArchive) {
  restest::writeFile("mixed.tar", mixedTar());
  restest::clearLog();
  KResourceArchiveTar tar;
  ASSERT_EQ(tar.openArchive("mixed.tar", 0, nullptr), K_RES_OK);
  // levels.dat, a/b/c.txt, the long name, after.txt, dir/, dir/inside.txt, gnu.txt
  EXPECT_EQ(tar.entries.getCount(), 7u);
  EXPECT_EQ(restest::logMessages().back(), "Resource: added archive 'mixed.tar' with 7 entries");

  struct Case {
    const char *name;
    const char *content; // null: not loadable
  } cases[] = {
      {"levels.dat", "LEVEL DATA"},
      {"LEVELS.DAT", "LEVEL DATA"},
      {"a/b/c.txt", "abc"},
      {"c.txt", nullptr},
      {"after.txt", "after"},
      {"dir/inside.txt", "inside"},
      {"gnu.txt", "gnu"},
      {"ignored/prefix/gnu.txt", nullptr},
      {"cut-short-name", nullptr},
      {"././@LongLink", nullptr},
      {"dir/link", nullptr},
      {"dir/", nullptr},
  };
  for (const Case &c : cases) {
    bool ok;
    std::string got = load(tar, c.name, &ok);
    EXPECT_EQ(ok, c.content != nullptr) << c.name;
    if (c.content) {
      EXPECT_EQ(got, c.content) << c.name;
    }
  }

  std::string longName = std::string(110, 'n') + "/long.txt";
  bool ok;
  EXPECT_EQ(load(tar, longName.c_str(), &ok), "LONG");
  EXPECT_TRUE(ok);

  KResourceStat st;
  ASSERT_TRUE(tar.statFile("DIR/", &st));
  EXPECT_EQ(st.isFolder, 1);
  EXPECT_EQ(st.isInArchive, 1);
  EXPECT_EQ(st.size, 0u);
  ASSERT_TRUE(tar.statFile("a/b/c.txt", &st));
  EXPECT_EQ(st.isFolder, 0);
  EXPECT_EQ(st.size, 3u);
  EXPECT_EQ(st.lastChangeTime, 1277735420);
  EXPECT_FALSE(tar.statFile("nothing", &st));
}

TEST(TarArchive, EnumeratesMembersDirectlyInsideAFolder) {
  restest::writeFile("mixed.tar", mixedTar());
  KResourceArchiveTar tar;
  ASSERT_EQ(tar.openArchive("mixed.tar", 0, nullptr), K_RES_OK);
  EXPECT_EQ(listFolder(tar, "dir"), (std::vector<std::string>{"inside.txt"}));
  EXPECT_EQ(listFolder(tar, "dir/"), (std::vector<std::string>{"inside.txt"}));
  EXPECT_EQ(listFolder(tar, "a/"), (std::vector<std::string>{}));
  EXPECT_EQ(listFolder(tar, "a/b"), (std::vector<std::string>{"c.txt"}));
  EXPECT_EQ(listFolder(tar, ""), (std::vector<std::string>{"levels.dat", "after.txt", "dir/ [dir]",
                                                           "gnu.txt"}));
  // The test is textual: "le" matches levels.dat as "vels.dat".
  EXPECT_EQ(listFolder(tar, "le"), (std::vector<std::string>{"vels.dat"}));

  int calls = 0;
  EXPECT_FALSE(tar.enumerateFolder(
      "",
      [](const char *, bool, void *user) {
        ++*static_cast<int *>(user);
        return false;
      },
      &calls));
  EXPECT_EQ(calls, 1);
}

TEST(TarArchive, TwoZeroBlocksEndTheArchive) {
  TarBuilder tar;
  tar.file("one.txt", "1").zeroBlock().zeroBlock().file("hidden.txt", "2");
  restest::writeFile("ended.tar", tar.bytes);
  restest::clearLog();
  KResourceArchiveTar archive;
  ASSERT_EQ(archive.openArchive("ended.tar", 0, nullptr), K_RES_OK);
  EXPECT_EQ(archive.entries.getCount(), 1u);
  EXPECT_EQ(restest::logMessages().back(), "Resource: added archive 'ended.tar' with 1 entry");
}

TEST(TarArchive, UnterminatedPrefixIsReadWithinItsField) {
  // 155 prefix characters with no NUL after them, straight into the padding.
  std::string prefix(155, 'p');
  TarBuilder tar;
  tar.header("name.txt", 2, '0', prefix).data("ok");
  // The padding after the prefix field is not zero, so a copy that looked for a
  // NUL would run into it.
  memset(&tar.bytes[500], 'X', 12);
  restest::writeFile("prefix.tar", tar.bytes);
  KResourceArchiveTar archive;
  ASSERT_EQ(archive.openArchive("prefix.tar", 0, nullptr), K_RES_OK);
  bool ok;
  EXPECT_EQ(load(archive, (prefix + "/name.txt").c_str(), &ok), "ok");
  EXPECT_TRUE(ok);
}

TEST(TarArchive, NameFillingItsWholeFieldIsReadWhole) {
  // A name of 100 characters fills its field with no terminator; the mode
  // field ("0000644") follows straight after it and must not join the name.
  const std::string full = std::string(96, 'f') + ".dat"; // 100 characters
  const std::string shorter = full.substr(1);              // 99, terminated
  const std::string prefix155(155, 'p');
  struct Case {
    const char *what;
    std::string field;
    std::string prefix;
    TarBuilder::Magic magic;
    std::string expected;
  } cases[] = {
      {"100 characters, ustar", full, "", TarBuilder::USTAR, full},
      {"100 characters, gnu magic", full, "", TarBuilder::GNU, full},
      {"100 characters, no magic", full, "", TarBuilder::NONE, full},
      {"100 characters after a ustar prefix", full, "pre/fix", TarBuilder::USTAR,
       "pre/fix/" + full},
      {"99 characters, ustar", shorter, "", TarBuilder::USTAR, shorter},
      {"99 characters after a ustar prefix", shorter, "pre/fix", TarBuilder::USTAR,
       "pre/fix/" + shorter},
      // 155 + '/' + 100 characters: the whole is cut to 255.
      {"100 characters after a full prefix", full, prefix155, TarBuilder::USTAR,
       (prefix155 + "/" + full).substr(0, 255)},
  };
  for (const Case &c : cases) {
    ASSERT_LE(c.expected.size(), 255u) << c.what;
    TarBuilder tar;
    tar.header(c.field, 4, '0', c.prefix, c.magic).data("DATA");
    tar.file("next.txt", "next");
    restest::writeFile("fullname.tar", tar.bytes);
    KResourceArchiveTar archive;
    ASSERT_EQ(archive.openArchive("fullname.tar", 0, nullptr), K_RES_OK) << c.what;
    ASSERT_EQ(archive.entries.getCount(), 2u) << c.what;
    KResourceEntryTar *entry = nullptr;
    ASSERT_TRUE(archive.entries.getFirst(&entry)) << c.what;
    EXPECT_EQ(std::string(entry->name), c.expected) << c.what;
    bool ok;
    EXPECT_EQ(load(archive, c.expected.c_str(), &ok), "DATA") << c.what;
    EXPECT_TRUE(ok) << c.what;
    // Neither a name one character short nor one carrying the mode field finds it.
    std::string cut = c.expected.substr(0, c.expected.size() - 1);
    load(archive, cut.c_str(), &ok);
    EXPECT_FALSE(ok) << c.what;
    load(archive, (c.expected + "0000644").c_str(), &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(load(archive, "next.txt", &ok), "next") << c.what;
  }
}

TEST(TarArchive, MemberRunningPastTheEndIsNotListed) {
  // The member's end counts its header block too: a member cut anywhere
  // before its last byte, even inside its final block, is not listed; one
  // whose data is whole but whose padding is missing is.
  struct Case {
    const char *what;
    uint64_t declared;
    std::string present;   // bytes that follow its header, as they stand
    bool listed;
  } cases[] = {
      {"almost all of 100000 bytes missing", 100000, "only a little" + std::string(499, '\0'), false},
      {"600 bytes cut to 300", 600, std::string(300, 'c'), false},
      {"600 bytes cut to 599", 600, std::string(599, 'c'), false},
      {"600 bytes whole, no padding", 600, std::string(600, 'c'), true},
  };
  for (const Case &c : cases) {
    TarBuilder tar;
    tar.file("good.txt", "good");
    tar.header("short.bin", c.declared);
    tar.bytes += c.present;
    restest::writeFile("truncated.tar", tar.bytes);
    restest::clearLog();
    KResourceArchiveTar archive;
    ASSERT_EQ(archive.openArchive("truncated.tar", 0, nullptr), K_RES_OK) << c.what;
    EXPECT_EQ(archive.entries.getCount(), c.listed ? 2u : 1u) << c.what;
    bool ok;
    EXPECT_EQ(load(archive, "good.txt", &ok), "good") << c.what;
    std::string got = load(archive, "short.bin", &ok);
    EXPECT_EQ(ok, c.listed) << c.what;
    if (c.listed) {
      EXPECT_EQ(got, c.present) << c.what;
    }
    KResourceFile *file = archive.openFile("short.bin");
    EXPECT_EQ(file != nullptr, c.listed) << c.what;
    delete file;
    KResourceStat st;
    EXPECT_EQ(archive.statFile("short.bin", &st), c.listed) << c.what;
  }
}

TEST(TarArchive, SizesBeyondThirtyOneBitsWarnAndEndTheWalk) {
  struct Case {
    const char *sizeText;
  } cases[] = {{"37777777777"}, {"20000000000"}, {"77777777777 "}, {"777777777777"}};
  for (const Case &c : cases) {
    TarBuilder tar;
    tar.file("first.txt", "1");
    tar.header("huge.bin", 0, '0', "", TarBuilder::USTAR, 0, c.sizeText).data("x");
    tar.file("never.txt", "2");
    restest::writeFile("huge.tar", tar.bytes);
    restest::clearLog();
    KResourceArchiveTar archive;
    ASSERT_EQ(archive.openArchive("huge.tar", 0, nullptr), K_RES_OK) << c.sizeText;
    EXPECT_EQ(archive.entries.getCount(), 1u) << c.sizeText;
    std::vector<std::string> log = restest::logMessages();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Resource: archive 'huge.tar' seems to be invalid, WARNING");
    EXPECT_EQ(log.back(), "Resource: added archive 'huge.tar' with 1 entry");
  }
}

// An archive of several gigabytes whose big members are holes in a sparse
// file, so that nothing that large is written. Each piece is either bytes or a
// hole of the given length; the file is removed when the object goes.
struct SparseArchive {
  struct Piece {
    std::string bytes;
    uint64_t hole;
  };
  SparseArchive(const char *name, const std::vector<Piece> &pieces) : path(name) {
    std::remove(name);
    uint64_t length = 0;
    for (const Piece &p : pieces) {
      if (p.hole) {
        length += p.hole;
        std::filesystem::resize_file(path, length);
        continue;
      }
      FILE *f = fopen(name, "ab");
      if (f) {
        fwrite(p.bytes.data(), 1, p.bytes.size(), f);
        fclose(f);
      }
      length += p.bytes.size();
    }
    made = std::filesystem::exists(path) && std::filesystem::file_size(path) == length;
  }
  ~SparseArchive() { std::remove(path.c_str()); }
  std::string path;
  bool made = false;
};

std::string headerOf(const std::string &name, uint64_t size) {
  TarBuilder t;
  t.header(name, size);
  return t.bytes;
}

TEST(TarArchive, ArchivesOfTwoGigabytesAndMoreAreIndexed) {
  // A small member, one of nearly 2 GB, one of 64 KB and one that starts
  // past 2 GB.
  const uint64_t big = 0x7FFFF000u;
  TarBuilder head;
  head.file("a.txt", "first");
  TarBuilder tail;
  tail.file("after.txt", "after 2 GB").zeroBlock().zeroBlock();
  SparseArchive sparse("sparse-2g.tar", {{head.bytes + headerOf("big.bin", big), 0},
                                         {"", big},
                                         {headerOf("pad.bin", 0x10000), 0},
                                         {"", 0x10000},
                                         {tail.bytes, 0}});
  // Three big members: the third one's data lies past 4 GB.
  TarBuilder far;
  far.file("far.txt", "far");
  SparseArchive huge("sparse-6g.tar", {{head.bytes + headerOf("big1.bin", big), 0},
                                       {"", big},
                                       {headerOf("big2.bin", big), 0},
                                       {"", big},
                                       {headerOf("big3.bin", big), 0},
                                       {"", big},
                                       {far.bytes, 0}});
  ASSERT_TRUE(sparse.made);
  ASSERT_TRUE(huge.made);

  KResourceArchiveTar archive; // closed before the files are removed
  restest::clearLog();
  ASSERT_EQ(archive.openArchive("sparse-2g.tar", 0, nullptr), K_RES_OK);
  EXPECT_EQ(restest::logMessages(),
            std::vector<std::string>{"Resource: added archive 'sparse-2g.tar' with 4 entries"});
  KResourceStat st;
  ASSERT_TRUE(archive.statFile("big.bin", &st));
  EXPECT_EQ(st.size, big);
  bool ok;
  EXPECT_EQ(load(archive, "after.txt", &ok), "after 2 GB");
  EXPECT_TRUE(ok);
  {
    std::unique_ptr<KResourceFile> file(archive.openFile("after.txt"));
    ASSERT_NE(file, nullptr);
    char text[4] = {};
    ASSERT_EQ(file->seek(K_RES_SEEK_SET, 6), K_RES_OK);
    EXPECT_EQ(file->read(text, 4), K_RES_OK);
    EXPECT_EQ(std::string(text, 4), "2 GB");
  }
  EXPECT_EQ(load(archive, "a.txt", &ok), "first") << "the start is still read after a far one";

  // Member offsets stop at 4 GB: the walk ends there and says so.
  restest::clearLog();
  ASSERT_EQ(archive.openArchive("sparse-6g.tar", 0, nullptr), K_RES_OK);
  EXPECT_EQ(restest::logMessages(),
            (std::vector<std::string>{
                "Resource: archive 'sparse-6g.tar' has members beyond 4 GB that are not read, WARNING",
                "Resource: added archive 'sparse-6g.tar' with 3 entries"}));
  EXPECT_TRUE(archive.statFile("big2.bin", &st));
  EXPECT_FALSE(archive.statFile("big3.bin", &st));
  archive.close();
}

TEST(TarArchive, OctalFieldsAreReadInSixtyFourBits) {
  struct Case {
    const char *text;
    uint64_t value;
  } cases[] = {
      {"00000000017", 15}, {"   17 junk", 15}, {"7", 7},
      {"", 0},             {"8", 0},          {"77777777777", 077777777777ull},
      {"777777777777", 0777777777777ull},
  };
  for (const Case &c : cases) {
    char field[12];
    memset(field, 0, sizeof(field));
    memcpy(field, c.text, strlen(c.text) < 12 ? strlen(c.text) : 12);
    EXPECT_EQ(KResourceArchiveTar::parseOctal(field, 12), c.value) << c.text;
  }
  // The field's length bounds the digits read.
  EXPECT_EQ(KResourceArchiveTar::parseOctal("1234", 2), 012u);
}

TEST(TarArchive, FilesThatAreNoTarAreAcceptedEmpty) {
  restest::writeFile("text.tar", std::string(2000, 'z'));
  restest::writeFile("tiny.tar", "tiny");
  restest::writeFile("empty.tar", "");
  for (const char *name : {"text.tar", "tiny.tar", "empty.tar"}) {
    KResourceArchiveTar archive;
    EXPECT_EQ(archive.openArchive(name, 0, nullptr), K_RES_OK) << name;
    EXPECT_EQ(archive.entries.getCount(), 0u) << name;
  }
  KResourceArchiveTar missing;
  EXPECT_EQ(missing.openArchive("no-such.tar", 0, nullptr), K_RES_NOT_FOUND);
}

TEST(TarArchive, OpenMembersReadLikeWindowsOntoTheArchive) {
  std::string first = "0123456789";
  TarBuilder tar;
  tar.file("first.bin", first).file("second.bin", "ABCDEFGH");
  restest::writeFile("read.tar", tar.bytes);
  KResourceArchiveTar archive;
  ASSERT_EQ(archive.openArchive("read.tar", 0, nullptr), K_RES_OK);
  std::unique_ptr<KResourceFile> a(archive.openFile("FIRST.BIN"));
  std::unique_ptr<KResourceFile> b(archive.openFile("second.bin"));
  ASSERT_TRUE(a && b);

  char buffer[16];
  // Before the start: zeros, then the member, and an error for the missing part.
  ASSERT_EQ(a->seek(K_RES_SEEK_SET, -4), K_RES_OK);
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(a->read(buffer, 10), K_RES_IO_ERROR);
  EXPECT_EQ(std::string(buffer, 10), std::string(4, '\0') + "012345");
  uint32_t position;
  EXPECT_EQ(a->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 6u);

  // The other member shares the stream; each read repositions it.
  EXPECT_EQ(b->read(buffer, 3), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 3), "ABC");
  EXPECT_EQ(a->read(buffer, 2), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 2), "67");

  // Across the end: only the bytes up to the end are written.
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(a->read(buffer, 5), K_RES_IO_ERROR);
  EXPECT_EQ(std::string(buffer, 5), "89###");
  EXPECT_EQ(a->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 13u);

  // Origins: from the end, from the current place, and anything else from the start.
  EXPECT_EQ(a->seek(K_RES_SEEK_END, -3), K_RES_OK);
  EXPECT_EQ(a->read(buffer, 3), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(a->seek(K_RES_SEEK_CUR, -5), K_RES_OK);
  EXPECT_EQ(a->read(buffer, 1), K_RES_OK);
  EXPECT_EQ(buffer[0], '5');
  EXPECT_EQ(a->seek(7, 2), K_RES_OK);
  EXPECT_EQ(a->read(buffer, 1), K_RES_OK);
  EXPECT_EQ(buffer[0], '2');
  EXPECT_EQ(a->read(buffer, 0), K_RES_OK);

  // Far past the end nothing is read at all.
  EXPECT_EQ(a->seek(K_RES_SEEK_SET, 1000), K_RES_OK);
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(b->read(buffer, 0), K_RES_OK);
  EXPECT_EQ(a->read(buffer, 4), K_RES_IO_ERROR);
  EXPECT_EQ(std::string(buffer, 4), "####");
}

TEST(TarArchive, ReopeningForgetsTheOldMembers) {
  TarBuilder one, two;
  one.file("one.txt", "1");
  two.file("two.txt", "2").file("three.txt", "3");
  restest::writeFile("one.tar", one.bytes);
  restest::writeFile("two.tar", two.bytes);
  KResourceArchiveTar archive;
  ASSERT_EQ(archive.openArchive("one.tar", 0, nullptr), K_RES_OK);
  ASSERT_EQ(archive.openArchive("two.tar", 0, nullptr), K_RES_OK);
  EXPECT_EQ(archive.entries.getCount(), 2u);
  bool ok;
  load(archive, "one.txt", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(load(archive, "three.txt", &ok), "3");
}

} // namespace
