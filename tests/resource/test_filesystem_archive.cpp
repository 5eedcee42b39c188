/*
 * Checks the archive class that works on ordinary files on disk: it refuses to open as an archive,
 * but answers status, whole-file and stream requests by path. Each test writes the files it needs
 * into the working directory and leaves them there. The names start with stat, load or open
 * according to the test, so the tests do not depend on one another's files or order.
 */
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <sys/utime.h>
#else
#include <utime.h>
#endif

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "KResourceArchiveDirect.h"
#include "resource_test_util.h"

namespace {

// Sets a file's modification time with the runtime's 64-bit call.
bool setModificationTime(const char *path, int64_t seconds) {
#if defined(_WIN32)
  // The two values are the access and the modification time; both are set alike.
  struct __utimbuf64 times = {seconds, seconds};
  return _utime64(path, &times) == 0;
#else
  struct utimbuf times = {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  return utime(path, &times) == 0;
#endif
}

TEST(FilesystemArchive, IsNoArchiveFileAndListsNothing) {
  KResourceArchiveDirect direct;
  EXPECT_EQ(direct.openArchive("anything.zip", 0, nullptr), K_RES_NOT_OPEN);
  EXPECT_EQ(direct.openArchive("", 1, "pw"), K_RES_NOT_OPEN);
  bool called = false;
  // Listing nothing still counts as success; the flag behind the user pointer shows that the
  // callback never ran.
  EXPECT_TRUE(direct.enumerateFolder(
      ".",
      [](const char *, bool, void *user) {
        *static_cast<bool *>(user) = true;
        return true;
      },
      &called));
  EXPECT_FALSE(called);
}

TEST(FilesystemArchive, StatusOfFilesFoldersAndMissingPaths) {
  std::filesystem::create_directories("stat-folder");
  restest::writeFile("stat-file.bin", std::string(1234, 's'));
  KResourceArchiveDirect direct;
  KResourceStat st;
  ASSERT_TRUE(direct.statFile("stat-file.bin", &st));
  EXPECT_EQ(st.isFolder, 0);
  EXPECT_EQ(st.isInArchive, 0);
  EXPECT_EQ(st.size, 1234u);
  // Allows two minutes either way between the file system's clock and the program's.
  EXPECT_LE(std::llabs(st.lastChangeTime - static_cast<int64_t>(time(nullptr))), 120);
  ASSERT_TRUE(direct.statFile("stat-folder", &st));
  EXPECT_EQ(st.isFolder, 1);
  EXPECT_FALSE(direct.statFile("stat-missing", &st));

  // Times past 2038 need 64 bits, also where the runtime's time_t has 32.
  const int64_t thirtyYears = int64_t(30) * 365 * 86400;
  // Thirty years of 365 days are 946080000 seconds. Added to a clock later than early 2008, that
  // passes 2147483647, the largest signed 32-bit time.
  int64_t later = static_cast<int64_t>(time(nullptr)) + thirtyYears;
  ASSERT_TRUE(setModificationTime("stat-file.bin", later));
  ASSERT_TRUE(direct.statFile("stat-file.bin", &st));
  // Some file systems, such as FAT, keep modification times only in steps of two seconds.
  EXPECT_LE(std::llabs(st.lastChangeTime - later), 2);
}

TEST(FilesystemArchive, LoadsWholeFilesAndRefusesTheRest) {
  // The length is given because the text starts with a zero byte; without it the string would be
  // empty. Zero, six letters and 0xff make 8 bytes.
  restest::writeFile("load.bin", std::string("\0binary\xff", 8));
  restest::writeFile("load-empty.bin", "");
  std::filesystem::create_directories("load-folder");
  KResourceArchiveDirect direct;

  uint8_t *data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(direct.loadFile("load.bin", &data, &size));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), std::string("\0binary\xff", 8));
  delete[] data;

  data = nullptr;
  // Starts at 99 so that the 0 below can only come from the call. An empty file still yields a
  // buffer that the caller must delete.
  size = 99;
  ASSERT_TRUE(direct.loadFile("load-empty.bin", &data, &size));
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  delete[] data;

  // A folder or a missing file: nothing written.
  for (const char *name : {"load-folder", "load-missing"}) {
    // The address of size serves as a recognisable pointer that is neither null nor from new[]. It
    // is only compared, never followed or deleted.
    uint8_t *untouched = reinterpret_cast<uint8_t *>(&size);
    data = untouched;
    size = 77;
    EXPECT_FALSE(direct.loadFile(name, &data, &size)) << name;
    EXPECT_EQ(data, untouched);
    EXPECT_EQ(size, 77u);
  }
}

TEST(FilesystemArchive, OpenFileReadsSeeksAndTells) {
  restest::writeFile("open.bin", "0123456789");
  KResourceArchiveDirect direct;
  EXPECT_EQ(direct.openFile("open-missing.bin"), nullptr);
  std::unique_ptr<KResourceFile> file(direct.openFile("open.bin"));
  ASSERT_TRUE(file);
  char buffer[16];
  uint32_t position;

  EXPECT_EQ(file->read(buffer, 4), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file->tell(&position), K_RES_OK);
  EXPECT_EQ(position, 4u);

  // The file has ten bytes, so -1 from the end is position 9. The unknown origins 7 and -1 are no
  // error: the offset becomes the position. For failing seeks the last column is not looked at.
  struct Case {
    int whence, offset;
    KResourceResult result;
    uint32_t position; // after the seek when it succeeded
  } cases[] = {
      {K_RES_SEEK_SET, 2, K_RES_OK, 2},  {K_RES_SEEK_CUR, 3, K_RES_OK, 3},
      {K_RES_SEEK_END, -1, K_RES_OK, 9}, {7, 6, K_RES_OK, 6},
      {-1, 1, K_RES_OK, 1},              {K_RES_SEEK_SET, -1, K_RES_IO_ERROR, 0},
      {K_RES_SEEK_CUR, -100, K_RES_IO_ERROR, 0},
  };
  for (const Case &c : cases) {
    // Back to the start before each case, so that K_RES_SEEK_CUR counts from 0 and no case depends
    // on the one before.
    ASSERT_EQ(file->seek(K_RES_SEEK_SET, 0), K_RES_OK);
    EXPECT_EQ(file->seek(c.whence, c.offset), c.result) << c.whence << " " << c.offset;
    if (c.result == K_RES_OK) {
      EXPECT_EQ(file->tell(&position), K_RES_OK);
      EXPECT_EQ(position, c.position) << c.whence << " " << c.offset;
    }
  }

  // At the end: nothing is fine, anything more is an error.
  ASSERT_EQ(file->seek(K_RES_SEEK_END, 0), K_RES_OK);
  EXPECT_EQ(file->read(buffer, 0), K_RES_OK);
  EXPECT_EQ(file->read(buffer, 1), K_RES_IO_ERROR);
  ASSERT_EQ(file->seek(K_RES_SEEK_END, -2), K_RES_OK);
  // Only two of the five bytes exist. The read reports an error, yet those two must already be in
  // the buffer, as the next line checks.
  EXPECT_EQ(file->read(buffer, 5), K_RES_IO_ERROR);
  EXPECT_EQ(std::string(buffer, 2), "89");

  // Without a stream every call fails, a read of nothing excepted.
  KResourceFileDirect closed(nullptr);
  EXPECT_EQ(closed.seek(K_RES_SEEK_SET, 0), K_RES_IO_ERROR);
  EXPECT_EQ(closed.tell(&position), K_RES_IO_ERROR);
  EXPECT_EQ(closed.read(buffer, 1), K_RES_IO_ERROR);
  EXPECT_EQ(closed.read(buffer, 0), K_RES_OK);
}

} // namespace
