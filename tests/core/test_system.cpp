/*
 * Checks KSystem through tables fed to its pure helpers and through the state that start-up leaves
 * in the log, the data path and the resource archives. The tests share one process and change
 * KSystem's globals in place, so those that swap the data path or the shell hook save the old
 * value and put it back. The start-up test reads the log text still pending and expects the data
 * path as its last line, so nothing before it may log or flush. The shutdown test makes the
 * file-system archive again after deleting it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"
#include "test_paths.h"

namespace {

// Lets the tables write expected paths with '/' whatever the platform. Only '/' is changed: a
// backslash in an expectation stays, as it does in the resolved path.
std::string withSeparators(std::string s) {
  for (char &c : s)
    if (c == '/')
      c = KSystem::pathSeparator;
  return s;
}

TEST(SystemOsName, ChosenFromVersionAndProductType) {
  // Product types as Windows numbers them: workstation, domain controller, server.
  const int W = 1, DC = 2, S = 3;
  // The rows also pin the fallbacks: 4.3 counts as Windows 98, 5.7 as Windows XP, 6.2 and 6.3 as
  // Windows Vista, and 10.0 gets the bare name. The type matters for 6.0 and 6.1, where a domain
  // controller is named like a server.
  struct Case {
    int major, minor, type;
    const char *name;
  } cases[] = {
      {4, 0, W, "Windows 95"},         {4, 0, S, "Windows 95"},
      {4, 10, W, "Windows 98"},        {4, 90, W, "Windows ME"},
      {4, 3, S, "Windows 98"},         {5, 0, W, "Windows 2000"},
      {5, 1, W, "Windows XP"},         {5, 2, S, "Windows Server 2003"},
      {5, 7, DC, "Windows XP"},        {6, 0, W, "Windows Vista"},
      {6, 0, S, "Windows Server 2008"}, {6, 0, DC, "Windows Server 2008"},
      {6, 1, W, "Windows 7"},          {6, 1, S, "Windows Server 2008 RC2"},
      {6, 1, DC, "Windows Server 2008 RC2"}, {6, 2, W, "Windows Vista"},
      {6, 3, S, "Windows Vista"},      {3, 51, W, "Windows"},
      {10, 0, W, "Windows"},           {0, 0, 0, "Windows"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(KSystem::chooseOsName(c.major, c.minor, c.type), c.name)
        << c.major << "." << c.minor << " type " << c.type;
}

TEST(SystemOsName, DescriptionCarriesVersionBuildAndServicePack) {
  char out[256];
  KSystem::describeOs(out, 6, 1, 7601, 1, "Service Pack 1");
  EXPECT_STREQ(out, "Windows 6.1 build 7601 (Windows 7 Service Pack 1)");
  KSystem::describeOs(out, 5, 1, 2600, 1, "");
  EXPECT_STREQ(out, "Windows 5.1 build 2600 (Windows XP)");
  // A null service pack reads like an empty one: neither leaves a space before the parenthesis.
  KSystem::describeOs(out, 10, 0, 19045, 1, nullptr);
  EXPECT_STREQ(out, "Windows 10.0 build 19045 (Windows)");

  // An overlong service-pack text is cut: 255 characters in all, terminated.
  std::string pack(400, 'p');
  // The fill wipes out zeros left by the calls above, so a length of 255 can only come from a
  // terminator that this call wrote into the last byte.
  memset(out, 'X', sizeof(out));
  KSystem::describeOs(out, 6, 1, 7601, 1, pack.c_str());
  EXPECT_EQ(strlen(out), 255u);
  // The text ahead of the pack takes 34 characters, so the 35th is its first 'p'.
  EXPECT_EQ(std::string(out).substr(0, 35), "Windows 6.1 build 7601 (Windows 7 p");
}

TEST(SystemPaths, ResolvesNamesAgainstTheDataFolder) {
  char saved[260];
  strcpy(saved, KSystem::dataPath);
  // The folder carries no trailing separator; resolving adds it, which is why the empty name gives
  // "C:/game/".
  strcpy(KSystem::dataPath, "C:/game");
  // One leading slash, backslash or colon is dropped before joining. A name with a drive is taken
  // as it is, and "/D:/other/f.txt" shows that the slash goes first and the drive is looked for
  // afterwards.
  struct Case {
    const char *name, *path;
  } cases[] = {
      {"levels.dat", "C:/game/levels.dat"},
      {"/sub/a.png", "C:/game/sub/a.png"},
      {"\\sub\\a.png", "C:/game/sub\\a.png"},
      {":x.txt", "C:/game/x.txt"},
      {"", "C:/game/"},
      {"D:/other/f.txt", "D:/other/f.txt"},
      {"/D:/other/f.txt", "D:/other/f.txt"},
      {"x", "C:/game/x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(std::string(KSystem::resolveDataPath(c.name)), withSeparators(c.path)) << c.name;

  // The result is cut to 259 characters and a terminator. "C:/game/" takes 8 of them, which leaves
  // 251 for the name.
  std::string longName(400, 'n');
  EXPECT_EQ(strlen(KSystem::resolveDataPath(longName.c_str())), 259u);

  // One buffer serves every call.
  const char *first = KSystem::resolveDataPath("one");
  const char *second = KSystem::resolveDataPath("two");
  // The second call overwrites what the first returned, so a caller that needs both paths must
  // copy the first.
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::string(first), withSeparators("C:/game/two"));
  strcpy(KSystem::dataPath, saved);
}

TEST(SystemPaths, StartUpFindsTheProgramsFolder) {
  std::string folder = KSystem::getDataPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), KSystem::pathSeparator);
  bool found = false;
  // Finding the test program itself proves the folder is the right one; renaming the executable
  // means changing these names.
  for (const char *name : {"test_system.exe", "test_system"}) {
    FILE *f = fopen(KSystem::resolveDataPath(name), "rb");
    if (f) {
      found = true;
      fclose(f);
    }
  }
  EXPECT_TRUE(found) << folder;
}

TEST(SystemStartUp, LogsSystemClockAndDataPathFirst) {
  std::string all(KLog::pendingText, KLog::pendingLength);
  std::vector<std::string> lines;
  // Steps from newline to newline and skips the ten characters that head each line. It relies on
  // every pending line having that head and ending in a newline.
  for (size_t at = 0, end; at < all.size(); at = end + 1) {
    end = all.find('\n', at);
    lines.push_back(all.substr(at + 10, end - at - 10));
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string("System: running on ") + KSystem::osName);
  EXPECT_TRUE(lines[1] == "System: using high-performance counter" ||
              lines[1] == "System: using system time")
      << lines[1];
  EXPECT_EQ(lines.back(), std::string("System: data path is ") + KSystem::dataPath);
  // The start-up also made the file-system archive.
  EXPECT_NE(KResource::filesystemArchive, nullptr);
}

TEST(SystemClock, CountsMillisecondsAndWrapsAtThirtyTwoBits) {
  // In the second row the start count of 100 is taken off first: 7159090 counts at 3579545 a
  // second are 2000 ms. The last row's 4320000000 wraps to 25032704.
  struct Case {
    int64_t count, start, frequency;
    uint32_t ms;
  } cases[] = {
      {10000000, 0, 10000000, 1000},
      {3579545 * 2 + 100, 100, 3579545, 2000},
      {1000, 1000, 3579545, 0},
      // 2^32 + 5 milliseconds at one count per millisecond wraps to 5.
      {(int64_t(1) << 32) + 5, 0, 1000, 5},
      // 50 days at 10 MHz: 4320000000 ms, past the 32-bit range.
      {int64_t(50) * 86400 * 10000000, 0, 10000000, static_cast<uint32_t>(4320000000ull)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KSystem::countToMilliseconds(c.count, c.start, c.frequency), c.ms) << c.count;

  uint32_t start = KSystem::getMilliseconds();
  EXPECT_LT(start, 60000u); // counted from this program's start-up
  uint32_t previous = start;
  for (int i = 0; i < 1000; i++) {
    uint32_t now = KSystem::getMilliseconds();
    EXPECT_GE(now, previous);
    previous = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  uint32_t later = KSystem::getMilliseconds();
  // The bound lies below the 60 ms slept, which leaves room for a clock that advances in coarse
  // steps. The upper bound is wide for a loaded machine.
  EXPECT_GE(later - start, 50u);
  EXPECT_LT(later - start, 5000u);
}

struct OpenedUrl {
  std::string url;
  bool maximized;
};
std::vector<OpenedUrl> openedUrls;
// The hook is a plain function pointer and can carry no state, so the calls are collected in a
// global.
void recordUrl(const char *url, bool maximized) { openedUrls.push_back({url, maximized}); }

TEST(SystemUrl, HandsOnlyWebAddressesToTheShell) {
  void (*saved)(const char *, bool) = KSystem::shellOpen;
  KSystem::shellOpen = recordUrl;
  openedUrls.clear();
  KSystem::openUrl("http://example.org/FromTobrel.php?goto=home", true);
  KSystem::openUrl("HTTPS://example.org/x", false);
  KSystem::openUrl("C:\\Windows\\System32\\calc.exe", true);
  KSystem::openUrl("file:///C:/x.exe", true);
  KSystem::openUrl("http:", true);
  KSystem::openUrl("", true);
  KSystem::openUrl(nullptr, true);
  // Restored ahead of the assertions, because a failing ASSERT_EQ leaves the test at once and
  // would keep the recorder installed.
  KSystem::shellOpen = saved;
  ASSERT_EQ(openedUrls.size(), 2u);
  EXPECT_EQ(openedUrls[0].url, "http://example.org/FromTobrel.php?goto=home");
  EXPECT_TRUE(openedUrls[0].maximized);
  EXPECT_EQ(openedUrls[1].url, "HTTPS://example.org/x");
  EXPECT_FALSE(openedUrls[1].maximized);
}

TEST(SystemBytes, LittleEndianFileOrderToHostOrder) {
  const uint8_t bytes[4] = {0x78, 0x56, 0x34, 0x12};
  uint16_t v16;
  uint32_t v32;
  // Copying the bytes gives the value as the host reads it. A little-endian host already has
  // 0x5678 and must get it back unchanged; a big-endian one has 0x7856 and needs the swap.
  memcpy(&v16, bytes, 2);
  memcpy(&v32, bytes, 4);
  EXPECT_EQ(KSystem::littleEndian16(v16), 0x5678u);
  EXPECT_EQ(KSystem::littleEndian32(v32), 0x12345678u);
}

TEST(SystemShutdown, DeletesEveryArchive) {
  const std::string zip = testpaths::native(TOBREL_TEST_DATA) + "/resource/plain.zip";
  ASSERT_EQ(KResource::addArchive(zip.c_str(), 0, ""), K_RES_OK);
  // The vector's address serves only as a recognisable non-null value to compare; it is set back
  // to null before shutdown runs.
  KSystem::setCurrentWindow(reinterpret_cast<KWindow *>(&openedUrls));
  EXPECT_EQ(KSystem::currentWindow, reinterpret_cast<KWindow *>(&openedUrls));
  KSystem::setCurrentWindow(nullptr);
  KSystem::shutdown();
  EXPECT_EQ(KResource::archiveList.getCount(), 0u);
  EXPECT_EQ(KResource::filesystemArchive, nullptr);
  // Shutdown left no file-system archive, and the start-up test expects one if it runs later in
  // this process, as in a shuffled or repeated run.
  KResource::createFilesystemArchive();
}

} // namespace
