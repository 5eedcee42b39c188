/*
 * Checks the static side of KResource, meaning name conversion, archive registration and look-up
 * order, together with the handles it opens. The archive list, the data path, the verbose flag and
 * the log are shared by the whole process, so a fixture resets them around each test. Most tests
 * write small archives and files into the working directory, register them with addArchive and
 * then read through loadResource or a handle. Results are judged by return code, content and the
 * exact log lines, which is why tests clear the log just before the step they measure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "KResource.h"
#include "KSystem.h"
#include "resource_test_util.h"
#include "test_paths.h"

using restest::TarBuilder;

namespace {

const std::string kPlain = testpaths::native(TOBREL_TEST_DATA) + "/resource/plain.zip";

// Each test runs with a data folder of its own and leaves no archive behind.
class ResourceManager : public ::testing::Test {
protected:
  // The path is saved first because tests overwrite it in place. Deleting the archives also drops
  // the file system one, so it has to be created again afterwards, and the log is cleared last to
  // start each test empty.
  void SetUp() override {
    strcpy(savedDataPath, KSystem::dataPath);
    KResource::deleteAllArchives();
    KResource::createFilesystemArchive();
    restest::clearLog();
  }
  // Runs after a failed ASSERT too, so a test may change the path or the verbose flag without
  // undoing it.
  void TearDown() override {
    KResource::verbose = false;
    KResource::deleteAllArchives();
    KResource::createFilesystemArchive();
    strcpy(KSystem::dataPath, savedDataPath);
  }
  // The buffer holds 259 characters and a NUL, the limit to which long names are cut.
  static std::string archiveName(const char *path) {
    char out[260];
    KResource::makeArchiveName(path, out);
    return out;
  }
  static std::string inData(const char *name) { return KSystem::resolveDataPath(name); }
  // Builds the string from the size, so content with NUL bytes survives. After a failure data is
  // still null, and delete[] accepts that.
  static std::string load(const std::string &path, bool *ok) {
    uint8_t *data = nullptr;
    uint32_t size = 0;
    *ok = KResource::loadResource(path.c_str(), &data, &size);
    std::string out = *ok ? std::string(reinterpret_cast<char *>(data), size) : std::string();
    delete[] data;
    return out;
  }
  char savedDataPath[260];
};

TEST_F(ResourceManager, NameInsideArchivesDropsOnlyAWholeDataFolder) {
  strcpy(KSystem::dataPath, "C:\\game");
  // The folder is compared without regard to case and must be followed by a separator or the end
  // of the path. What remains keeps its case, and its backslashes become slashes:
  // C:\game/sub\a.png gives sub/a.png.
  struct Case {
    const char *path, *name;
  } cases[] = {
      {"C:\\game\\levels.dat", "levels.dat"},
      {"c:\\GAME\\Levels.dat", "Levels.dat"},
      {"C:\\game/sub\\a.png", "sub/a.png"},
      {"C:\\game:x.txt", "x.txt"},
      {"C:\\game", ""},
      {"C:\\game\\", ""},
      {"C:\\gamefoo\\x", "C:/gamefoo/x"}, // a longer folder name is no prefix
      {"C:\\gam", "C:/gam"},
      {"D:\\other\\f.txt", "D:/other/f.txt"},
      {"relative\\name.txt", "relative/name.txt"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(archiveName(c.path), c.name) << c.path;

  // The 8 characters of the folder and its separator go first, and only then is the rest cut, from
  // 300 to 259.
  std::string longPath = "C:\\game\\" + std::string(300, 'x');
  EXPECT_EQ(archiveName(longPath.c_str()), std::string(259, 'x'));
}

TEST_F(ResourceManager, NameInTheFileSystemUsesThePlatformSeparator) {
  char out[260];
  KResource::makeFilesystemName("C:/data\\sub/f.txt", out);
  // Only forward slashes are converted. Where the separator is a slash the name comes back
  // unchanged, with its backslash still in it.
  std::string expected = "C:/data\\sub/f.txt";
  for (char &c : expected)
    if (c == '/')
      c = KSystem::pathSeparator;
  EXPECT_EQ(std::string(out), expected);
  std::string longPath(400, 'y');
  KResource::makeFilesystemName(longPath.c_str(), out);
  EXPECT_EQ(strlen(out), 259u);
}

TEST_F(ResourceManager, LooksInArchivesInOrderThenInTheFolder) {
  std::filesystem::create_directories("game-order");
  strcpy(KSystem::dataPath, "game-order");
  // shared.txt is in both archives and disk-too.txt is in the second archive and on disk, each
  // with different content, so the text returned tells which source answered.
  TarBuilder first, second;
  first.file("shared.txt", "from first").file("sub/only-first.txt", "first only");
  second.file("shared.txt", "from second").file("disk-too.txt", "archive copy");
  restest::writeFile("game-order/first.pak", first.bytes);
  restest::writeFile("game-order/second.pak", second.bytes);
  restest::writeFile("game-order/disk-too.txt", "disk copy");
  restest::writeFile("game-order/disk-only.txt", "disk only");

  bool ok;
  // With no archive the folder answers.
  EXPECT_EQ(load(inData("disk-too.txt"), &ok), "disk copy");
  EXPECT_TRUE(ok);

  // The order of these two calls is the order of look-up, so first.pak wins for shared.txt.
  ASSERT_EQ(KResource::addArchive(inData("first.pak").c_str(), 0, ""), K_RES_OK);
  ASSERT_EQ(KResource::addArchive(inData("second.pak").c_str(), 0, ""), K_RES_OK);
  EXPECT_EQ(KResource::archiveList.getCount(), 2u);

  struct Case {
    const char *name, *content;
  } cases[] = {
      {"shared.txt", "from first"},     {"SHARED.TXT", "from first"},
      {"/sub/only-first.txt", "first only"}, {"disk-too.txt", "archive copy"},
      {"disk-only.txt", "disk only"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(load(inData(c.name), &ok), c.content) << c.name;
    EXPECT_TRUE(ok) << c.name;

    KResource handle;
    ASSERT_EQ(handle.open(inData(c.name).c_str(), K_RES_READ), K_RES_OK) << c.name;
    // The zeroed buffer supplies the terminator, since the read asks for exactly the length of the
    // content.
    char buffer[32] = {0};
    EXPECT_EQ(handle.read(buffer, static_cast<uint32_t>(strlen(c.content))), K_RES_OK);
    EXPECT_EQ(std::string(buffer), c.content);
  }

  // Found nowhere: false, and nothing written.
  uint8_t marker = 0;
  // Pointing at a local marker shows whether a failed load touches the output; a null start could
  // not tell untouched from reset.
  uint8_t *data = &marker;
  uint32_t size = 5;
  EXPECT_FALSE(KResource::loadResource(inData("nowhere.txt").c_str(), &data, &size));
  EXPECT_EQ(data, &marker);
  EXPECT_EQ(size, 5u);
  KResource handle;
  EXPECT_EQ(handle.open(inData("nowhere.txt").c_str(), K_RES_READ), K_RES_NOT_FOUND);
  EXPECT_EQ(handle.file, nullptr);
}

// Zip has to be tried first because the tar reader accepts nearly any file as an archive without
// entries; in the other order a zip would be taken for an empty tar.
TEST_F(ResourceManager, RegistersZipBeforeTarAndReportsMissingArchives) {
  ASSERT_EQ(KResource::addArchive(kPlain.c_str(), 0, ""), K_RES_OK);
  EXPECT_EQ(restest::logMessages().back(), "Resource: added archive '" + kPlain + "' with 11 entries");
  bool ok;
  EXPECT_EQ(load("dir/inner.txt", &ok), "inner");
  // An encrypted-entry-free zip without a password is no problem.
  EXPECT_EQ(load("levels.dat", &ok), "LEVELS");

  // Any other file that opens becomes a tar archive, usually an empty one.
  restest::writeFile("plain-text.pak", "not an archive at all");
  EXPECT_EQ(KResource::addArchive("plain-text.pak", 0, ""), K_RES_OK);
  EXPECT_EQ(restest::logMessages().back(), "Resource: added archive 'plain-text.pak' with 0 entries");
  EXPECT_EQ(KResource::archiveList.getCount(), 2u);

  restest::clearLog();
  // The silent flag suppresses only the message; the return code is the same as without it.
  EXPECT_EQ(KResource::addArchive("missing.pak", K_RES_ARCHIVE_SILENT, ""), K_RES_NO_ARCHIVE);
  EXPECT_TRUE(restest::logMessages().empty());
  EXPECT_EQ(KResource::addArchive("missing.pak", 0, ""), K_RES_NO_ARCHIVE);
  EXPECT_EQ(restest::logMessages(), std::vector<std::string>{"Resource: missing archive 'missing.pak'"});
  EXPECT_EQ(KResource::archiveList.getCount(), 2u);
}

TEST_F(ResourceManager, ClosedHandleAndBadModeAnswerTheirCodes) {
  restest::writeFile("handle.txt", "handle");
  KResource handle;
  char buffer[8];
  uint32_t position;
  EXPECT_EQ(handle.seek(K_RES_SEEK_SET, 0), K_RES_NOT_OPEN);
  EXPECT_EQ(handle.tell(&position), K_RES_NOT_OPEN);
  EXPECT_EQ(handle.read(buffer, 1), K_RES_NOT_OPEN);

  ASSERT_EQ(handle.open("handle.txt", K_RES_READ), K_RES_OK);
  // From offset 2 of "handle" four bytes give "ndle" and leave the position at 6, the end of the
  // file.
  EXPECT_EQ(handle.seek(K_RES_SEEK_SET, 2), K_RES_OK);
  EXPECT_EQ(handle.read(buffer, 4), K_RES_OK);
  EXPECT_EQ(std::string(buffer, 4), "ndle");
  EXPECT_EQ(handle.tell(&position), K_RES_OK);
  EXPECT_EQ(position, 6u);

  // A bad mode closes what was open and opens nothing.
  EXPECT_EQ(handle.open("handle.txt", 0), K_RES_BAD_MODE);
  EXPECT_EQ(handle.file, nullptr);
  EXPECT_EQ(handle.read(buffer, 1), K_RES_NOT_OPEN);
  // Closing a handle that is already closed must do nothing, however often it is repeated.
  handle.close();
  handle.close();
}

TEST_F(ResourceManager, EmptyFileLoadsAsAnEmptyBuffer) {
  restest::writeFile("empty-resource.bin", "");
  uint8_t *data = nullptr;
  // Starts at 1 so that the zero below must have been written by the call. An empty file still
  // yields a buffer that the caller has to delete, which sets it apart from a failure.
  uint32_t size = 1;
  ASSERT_TRUE(KResource::loadResource("empty-resource.bin", &data, &size));
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  delete[] data;
}

TEST_F(ResourceManager, VerboseLookUpsAreLogged) {
  TarBuilder tar;
  tar.file("in-archive.txt", "a");
  restest::writeFile("verbose.pak", tar.bytes);
  restest::writeFile("on-disk.txt", "d");
  ASSERT_EQ(KResource::addArchive("verbose.pak", 0, ""), K_RES_OK);
  // Switched on after the archive is added, and the log is cleared next, so only the look-ups are
  // counted. A handle's open logs the same line as loadResource.
  KResource::verbose = true;
  restest::clearLog();
  bool ok;
  load("in-archive.txt", &ok);
  load("on-disk.txt", &ok);
  load("nowhere.txt", &ok);
  KResource handle;
  handle.open("in-archive.txt", K_RES_READ);
  EXPECT_EQ(restest::logMessages(),
            (std::vector<std::string>{"Resource: opened 'in-archive.txt' (archive)",
                                      "Resource: opened 'on-disk.txt' (filesystem)",
                                      "Resource: failed to open 'nowhere.txt'",
                                      "Resource: opened 'in-archive.txt' (archive)"}));
}

TEST_F(ResourceManager, NullPathIsAnEmptyNameFoundNowhere) {
  EXPECT_EQ(archiveName(nullptr), "");
  // Starts with text in it, so an empty result proves that the terminator was written.
  char out[260] = "junk";
  KResource::makeFilesystemName(nullptr, out);
  EXPECT_STREQ(out, "");

  // With an archive registered, both look-ups also go through the archive name.
  TarBuilder tar;
  tar.file("a.txt", "a");
  restest::writeFile("null-path.pak", tar.bytes);
  ASSERT_EQ(KResource::addArchive("null-path.pak", 0, ""), K_RES_OK);
  KResource::verbose = true;
  restest::clearLog();
  // Serves only as a recognisable address; the failed load must leave it alone, and it is not
  // freed.
  uint8_t *data = reinterpret_cast<uint8_t *>(&out);
  uint32_t size = 77;
  EXPECT_FALSE(KResource::loadResource(nullptr, &data, &size));
  EXPECT_EQ(data, reinterpret_cast<uint8_t *>(&out)) << "not written on failure";
  EXPECT_EQ(size, 77u);
  KResource handle;
  EXPECT_EQ(handle.open(nullptr, K_RES_READ), K_RES_NOT_FOUND);
  EXPECT_EQ(handle.file, nullptr);
  EXPECT_EQ(restest::logMessages(), (std::vector<std::string>{"Resource: failed to open ''",
                                                              "Resource: failed to open ''"}));
}

TEST_F(ResourceManager, DeletingAllArchivesEmptiesTheManager) {
  TarBuilder tar;
  tar.file("gone.txt", "x");
  restest::writeFile("gone.pak", tar.bytes);
  ASSERT_EQ(KResource::addArchive("gone.pak", 0, ""), K_RES_OK);
  // Adding the same file twice is accepted, so the deletion has two archives to remove.
  ASSERT_EQ(KResource::addArchive("gone.pak", 0, ""), K_RES_OK);
  KResource::deleteAllArchives();
  EXPECT_EQ(KResource::archiveList.getCount(), 0u);
  // The file system archive is gone as well, so the load below has no source to ask and must
  // simply return false.
  EXPECT_EQ(KResource::filesystemArchive, nullptr);
  bool ok;
  load("gone.txt", &ok);
  EXPECT_FALSE(ok);
}

} // namespace
