/*
 * Opens zip archives, some kept as fixtures and some written on the spot, and checks what the
 * archive class finds, decodes and refuses. Every test builds its own archive object, so no open
 * archive is carried from one test to the next. Most members are fetched through load(), which
 * turns loadFile's buffer into a string and a success flag; openFile gives a seekable member
 * instead, and several tests require both routes to accept and refuse the same names. A wrong
 * password or a damaged member shows up when the member is fetched, while opening the archive
 * still succeeds.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "KResourceArchiveZip.h"
#include "resource_test_util.h"
#include "test_paths.h"

namespace {

const std::string kPlain = testpaths::native(TOBREL_TEST_DATA) + "/resource/plain.zip";
const std::string kSecret = testpaths::native(TOBREL_TEST_DATA) + "/resource/secret.zip";
const std::string kDamagedSecret =
    testpaths::native(TOBREL_TEST_DATA) + "/resource/damaged_secret.zip";

// The flag is the only way to tell a failed look-up from an empty member, since both give an empty
// string. The buffer belongs to the caller after loadFile and is freed here with delete[]; it
// starts as null, so a failure that leaves it alone is harmless.
std::string load(KResourceArchive &archive, const char *name, bool *ok) {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  *ok = archive.loadFile(name, &data, &size);
  std::string out = *ok ? std::string(reinterpret_cast<char *>(data), size) : std::string();
  delete[] data;
  return out;
}

// A count of zero or less gives an empty string. "deflate me " has 11 characters, so 200 copies
// make the 2200 bytes that the status test expects.
std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++)
    out += s;
  return out;
}

TEST(ZipArchive, LoadsStoredAndDeflatedMembersByFullNameIgnoringCase) {
  // Emptied first so that the last message read below comes from this opening and not from an
  // earlier test.
  restest::clearLog();
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  EXPECT_EQ(restest::logMessages().back(),
            "Resource: added archive '" + kPlain + "' with 11 entries");
  // The count covers the folder entry and the members that fail to load, so opening does not weed
  // out damaged members.
  EXPECT_EQ(zip.entries.getCount(), 11u);

  struct Case {
    const char *name;
    const char *content; // null: the look-up fails
  } cases[] = {
      {"stored.txt", "stored member\n"},
      {"STORED.TXT", "stored member\n"},
      {"dir/inner.txt", "inner"},
      {"levels.dat", "LEVELS"},
      {"empty.txt", ""},
      {"a.png", nullptr},   // only a.png.bak exists
      {"dir/", nullptr},    // folders are never loaded
      {"dir", nullptr},
      {"crc.txt", nullptr}, // stored data that does not match its CRC-32
      {"broken.bin", nullptr},
      {"missing", nullptr},
  };
  for (const Case &c : cases) {
    bool ok;
    std::string got = load(zip, c.name, &ok);
    EXPECT_EQ(ok, c.content != nullptr) << c.name;
    // An empty string is a success with no bytes, as for empty.txt, and must not be confused with
    // null, which means failure.
    if (c.content) {
      EXPECT_EQ(got, c.content) << c.name;
    }
    // The opened file belongs to the caller, hence the unique_ptr. It must succeed for exactly the
    // names that loadFile accepts.
    std::unique_ptr<KResourceFile> file(zip.openFile(c.name));
    EXPECT_EQ(file != nullptr, c.content != nullptr) << c.name;
  }
  bool ok;
  EXPECT_EQ(load(zip, "deflated.txt", &ok), repeat("deflate me ", 200));
}

TEST(ZipArchive, StatusOfFoldersFilesAndDates) {
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  KResourceStat st;
  // Folders can be queried although they cannot be loaded. The trailing slash is part of the
  // stored name, so "dir" without it finds nothing further down.
  ASSERT_TRUE(zip.statFile("DIR/", &st));
  EXPECT_EQ(st.isFolder, 1);
  EXPECT_EQ(st.isInArchive, 1);
  ASSERT_TRUE(zip.statFile("deflated.txt", &st));
  EXPECT_EQ(st.isFolder, 0);
  EXPECT_EQ(st.size, 2200u);
  EXPECT_FALSE(zip.statFile("dir", &st));

  // Zip times are local times: 2010-06-28 14:30:20 reads back as that local time.
  ASSERT_TRUE(zip.statFile("dated.txt", &st));
  // Going back through localtime makes the check independent of the machine's time zone. Years
  // count from 1900 and months from 0, so 110 and 5 stand for June 2010.
  time_t t = static_cast<time_t>(st.lastChangeTime);
  struct tm local = *localtime(&t);
  EXPECT_EQ(local.tm_year, 110);
  EXPECT_EQ(local.tm_mon, 5);
  EXPECT_EQ(local.tm_mday, 28);
  EXPECT_EQ(local.tm_hour, 14);
  EXPECT_EQ(local.tm_min, 30);
  EXPECT_EQ(local.tm_sec, 20);
}

TEST(ZipArchive, DatesPastTwentyThirtyEightKeepSixtyFourBits) {
  // The same local time of day, 90 years and 22 leap days apart.
  auto dos = [](int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
  };
  int64_t early = KResourceArchiveZip::dosDateToTime(dos(2010, 6, 28, 14, 30, 20));
  int64_t late = KResourceArchiveZip::dosDateToTime(dos(2100, 6, 28, 14, 30, 20));
  EXPECT_GT(late, int64_t(INT32_MAX));
  // 2012 to 2096 holds 22 leap years, and 2100 is not one. That makes 32872 days or 2840140800
  // seconds, more than 32 bits with a sign can hold, so a truncated result cannot pass.
  EXPECT_EQ(late - early, int64_t(90 * 365 + 22) * 86400);
}

TEST(ZipArchive, OverlongNamesAreCutAndTerminated) {
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  std::vector<std::string> names;
  // The lambda captures nothing so that it can be passed as a plain function pointer; the vector
  // travels through the user pointer instead. Names are copied into strings, so the list does not
  // depend on how long the archive keeps the pointer valid.
  zip.enumerateFolder(
      "",
      [](const char *name, bool, void *user) {
        static_cast<std::vector<std::string> *>(user)->push_back(name);
        return true;
      },
      &names);
  ASSERT_EQ(names.size(), 10u); // every entry but dir/inner.txt
  EXPECT_EQ(names[0], "stored.txt");
  EXPECT_EQ(names[2], "dir/");
  // The indexes rely on names arriving in the fixture's order. A name is kept to 259 characters
  // plus its terminator, and the look-up below must find the entry under that shortened name.
  EXPECT_EQ(names[7], std::string(259, 'L'));
  KResourceStat st;
  EXPECT_TRUE(zip.statFile(std::string(259, 'L').c_str(), &st));
}

TEST(ZipArchive, PasswordOnlyDecryptsEncryptedEntries) {
  struct Case {
    const char *password;
    bool lockedFound;
  } cases[] = {{"secret", true}, {"", false}, {nullptr, false}, {"wrong", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.password ? c.password : "(null)");
    KResourceArchiveZip zip;
    // Opening succeeds with any of these passwords, including none. A bad one only costs the
    // encrypted members, and open.txt must load in every case.
    ASSERT_EQ(zip.openArchive(kSecret.c_str(), 0, c.password), K_RES_OK);
    bool ok;
    std::string got = load(zip, "open.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, "open to all\n");
    got = load(zip, "locked_stored.txt", &ok);
    EXPECT_EQ(ok, c.lockedFound);
    if (c.lockedFound) {
      EXPECT_EQ(got, "locked and stored\n");
    }
    got = load(zip, "locked_deflated.txt", &ok);
    EXPECT_EQ(ok, c.lockedFound);
    if (c.lockedFound) {
      EXPECT_EQ(got, repeat("locked and deflated ", 100));
    }
  }
}

TEST(ZipArchive, EncryptedMembersAreCheckedAgainstTheirCrc) {
  // The one-byte password check lets 1 wrong password in 256 through, and it
  // never sees damaged data; only the CRC-32 tells such members from garbage.
  // The fixture keeps, unencrypted, a wrong password that passes the check of
  // intact_stored.txt.
  std::string nearMiss;
  {
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.openArchive(kDamagedSecret.c_str(), 0, nullptr), K_RES_OK);
    bool ok;
    nearMiss = load(zip, "near_miss.txt", &ok);
    ASSERT_TRUE(ok);
    // An empty or correct password here would make the last case below fail or pass for another
    // reason than the CRC-32, so the fixture itself is checked first.
    ASSERT_FALSE(nearMiss.empty());
    ASSERT_NE(nearMiss, "secret");
  }
  struct Case {
    const char *what;
    std::string password;
    const char *member;
    const char *content; // null: the look-up fails
  } cases[] = {
      {"whole, right password", "secret", "intact_stored.txt", "intact, locked and stored\n"},
      {"one byte of stored data changed", "secret", "damaged_stored.txt", nullptr},
      {"deflated, its recorded CRC-32 changed", "secret", "bad_crc_deflated.txt", nullptr},
      {"wrong password that passes the check byte", nearMiss, "intact_stored.txt", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.openArchive(kDamagedSecret.c_str(), 0, c.password.c_str()), K_RES_OK);
    bool ok;
    std::string got = load(zip, c.member, &ok);
    EXPECT_EQ(ok, c.content != nullptr);
    if (c.content) {
      EXPECT_EQ(got, c.content);
    }
    // The seekable route must refuse damaged data too, and not hand out an open file full of
    // garbage.
    std::unique_ptr<KResourceFile> file(zip.openFile(c.member));
    EXPECT_EQ(file != nullptr, c.content != nullptr);
  }
}

// Building a string from the field also needs its terminator in place after the 255th character.
// The overlong password fits no member, yet the archive opens.
TEST(ZipArchive, PasswordIsKeptToTwoHundredFiftyFiveCharacters) {
  KResourceArchiveZip zip;
  std::string longPassword(300, 'p');
  ASSERT_EQ(zip.openArchive(kSecret.c_str(), 0, longPassword.c_str()), K_RES_OK);
  EXPECT_EQ(std::string(zip.password), std::string(255, 'p'));
}

// Rewrites the uncompressed size that the central directory declares for one entry.
std::string withDeclaredSize(const std::string &zip, const std::string &name, uint32_t size) {
  std::string out = zip;
  const std::string signature("PK\x01\x02", 4);
  for (size_t at = out.find(signature); at != std::string::npos; at = out.find(signature, at + 4)) {
    // The casts keep a byte of 0x80 or more from being sign-extended, which would spoil the
    // length.
    uint16_t nameLength = static_cast<uint8_t>(out[at + 28]) | (static_cast<uint8_t>(out[at + 29]) << 8);
    if (out.compare(at + 46, nameLength, name) == 0 && nameLength == name.size()) {
      // Little-endian, lowest byte first: 15 is written as 0F 00 00 00.
      for (int i = 0; i < 4; i++)
        out[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  }
  return out;
}

TEST(ZipArchive, HugeDeclaredSizesFailWithoutThrowing) {
  std::string plain = restest::readFile(kPlain);
  ASSERT_FALSE(plain.empty());
  // The last size is wrong in both directions: one byte more than the 14 of stored.txt and far
  // fewer than the 2200 of deflated.txt.
  for (uint32_t size : {0xFFFFFFFFu, 0x7FFFFFF0u, 15u}) {
    SCOPED_TRACE(size);
    restest::writeFile("declared.zip", withDeclaredSize(withDeclaredSize(plain, "stored.txt", size),
                                                        "deflated.txt", size));
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.openArchive("declared.zip", 0, nullptr), K_RES_OK);
    bool ok;
    load(zip, "stored.txt", &ok);
    EXPECT_FALSE(ok);
    load(zip, "deflated.txt", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(zip.openFile("deflated.txt"), nullptr);
    // An untouched member still loads, so a bad size spoils its own member and not the archive.
    EXPECT_EQ(load(zip, "dir/inner.txt", &ok), "inner");
  }
}

// A few hundred bytes of archive must not ask for gigabytes: sizes that the
// stored bytes cannot give are refused before anything is allocated.
TEST(ZipArchive, SizesTheStoredBytesCannotGiveAreRefused) {
  // Encryption takes 12 of the stored bytes, so 26 leave 14 but 14 leave only 2. Deflate expands
  // at most about 1032 times: 1000 stored bytes can give 1032000, while 100 can never give
  // 0xFFFFFF00.
  struct Case {
    unsigned long method, flag, stored, size;
    uint64_t archive;
    bool possible;
  } cases[] = {
      {0, 0, 14, 14, 1000, true},            // stored
      {0, 0, 14, 15, 1000, false},           // stored, claims more
      {0, 1, 26, 14, 1000, true},            // stored, encrypted: 12-byte header
      {0, 1, 14, 14, 1000, false},
      {8, 0, 1000, 1032000, 5000, true},     // deflated at the format's limit
      {8, 0, 100, 0xFFFFFF00ul, 5000, false},
      {8, 1, 40, 4096, 5000, true},
      {8, 0, 6000, 6000, 5000, false},       // stored bytes beyond the archive
      {8, 0, 2, 0, UINT64_MAX, true},        // size of the archive unknown
      {12, 0, 10, 20, 5000, true},           // left to the reader
  };
  for (const Case &c : cases) {
    unz_file_info info = {};
    info.compression_method = c.method;
    info.flag = c.flag;
    info.compressed_size = c.stored;
    info.uncompressed_size = c.size;
    EXPECT_EQ(KResourceArchiveZip::sizesPossible(info, c.archive), c.possible)
        << c.method << " " << c.flag << " " << c.stored << " " << c.size;
  }
  // The fixture's members all pass: its deflated member loads as before.
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  bool ok;
  EXPECT_EQ(load(zip, "deflated.txt", &ok), repeat("deflate me ", 200));
  EXPECT_TRUE(ok);
}

TEST(ZipArchive, RefusesWhatIsNoZip) {
  restest::writeFile("not.zip", std::string(3000, 'q'));
  KResourceArchiveZip zip;
  // The same object is reused for three failed openings; the look-ups at the end then show that
  // none of them left entries behind.
  EXPECT_EQ(zip.openArchive("not.zip", 0, nullptr), K_RES_NO_ARCHIVE);
  EXPECT_EQ(zip.openArchive("no-such.zip", 0, nullptr), K_RES_NO_ARCHIVE);
  // A truncated zip has lost its central directory.
  restest::writeFile("cut.zip", restest::readFile(kPlain).substr(0, 900));
  EXPECT_EQ(zip.openArchive("cut.zip", 0, nullptr), K_RES_NO_ARCHIVE);
  KResourceStat st;
  EXPECT_FALSE(zip.statFile("stored.txt", &st));
  bool ok;
  load(zip, "stored.txt", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(zip.openFile("stored.txt"), nullptr);
}

TEST(ZipArchive, OpenMemberReadsZeroFilledOutsideItsBytes) {
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  std::unique_ptr<KResourceFile> file(zip.openFile("stored.txt"));
  ASSERT_TRUE(file);
  const std::string content = "stored member\n"; // 14 bytes
  char buffer[32];
  uint32_t position;

  // Across the end: the tail is zeros and the read succeeds.
  EXPECT_EQ(file->seek(K_RES_SEEK_END, -4), K_RES_OK);
  // Filling with '#' first proves that the zeros were written by the read. Starting at 14 - 4 =
  // 10, eight bytes give "ber\n" and four zeros, and the position moves on to 18, beyond the end.
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(file->read(buffer, 8), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 8), "ber\n" + std::string(4, '\0'));
  EXPECT_EQ(file->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 18u);

  // At or past the end: zeros and an error.
  EXPECT_EQ(file->seek(K_RES_SEEK_SET, 14), K_RES_OK);
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(file->read(buffer, 3), K_RES_IO_ERROR);
  EXPECT_EQ(std::string(buffer, 3), std::string(3, '\0'));
  EXPECT_EQ(file->read(buffer, 0), K_RES_OK);

  // Before the start: zeros, then the member.
  EXPECT_EQ(file->seek(K_RES_SEEK_SET, -4), K_RES_OK);
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(file->read(buffer, 10), K_RES_OK);
  // From -4, ten bytes are four zeros and member bytes 0 to 5, which leaves the position at 6.
  EXPECT_EQ(std::string(buffer, 10), std::string(4, '\0') + "stored");
  EXPECT_EQ(file->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 6u);

  // A read that ends before the start leaves the position at 0.
  EXPECT_EQ(file->seek(K_RES_SEEK_CUR, -20), K_RES_OK);
  EXPECT_EQ(file->read(buffer, 3), K_RES_OK);
  EXPECT_EQ(file->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 0u);

  // Any other origin counts from the start.
  EXPECT_EQ(file->seek(9, 7), K_RES_OK);
  EXPECT_EQ(file->read(buffer, 6), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 6), "member");

  // The open member is a copy: it outlives its archive.
  zip.close();
  EXPECT_EQ(file->seek(K_RES_SEEK_SET, 0), K_RES_OK);
  EXPECT_EQ(file->read(buffer, 14), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 14), content);
}

TEST(ZipArchive, EmptyMemberOpensAndReads) {
  KResourceArchiveZip zip;
  ASSERT_EQ(zip.openArchive(kPlain.c_str(), 0, nullptr), K_RES_OK);
  std::unique_ptr<KResourceFile> file(zip.openFile("empty.txt"));
  ASSERT_TRUE(file);
  char c = '#';
  EXPECT_EQ(file->read(&c, 0), K_RES_OK);
  // With no bytes at all, position 0 is already the end, so asking for one byte is an error that
  // still zeroes the buffer.
  EXPECT_EQ(file->read(&c, 1), K_RES_IO_ERROR);
  EXPECT_EQ(c, '\0');
}

} // namespace
