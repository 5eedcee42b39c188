// Saving config.ini and save.dat when the file system fails: a write that
// fails at any step (the temporary file's open, a short or failed write, a
// flush, the close, the replace) leaves the old file exactly as it was and
// no temporary file behind, the record as it was, and the next save works.
// A missing folder and a read-only one lose only the new write, silently.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "file_helpers.h"

#include "KLog.h"
#include "Options.h"
#include "Progress.h"
#include "SafeFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using gametest::makeFolder;
using gametest::readAll;
using gametest::writeAll;

bool exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Fails the step with the given number (counted over the write), letting
// keep bytes through when that step is the write.
struct Injector {
  int failAt = -1;
  size_t keep = 0;
  int calls = 0;
  std::vector<SafeFileStep> steps;
  SafeFileStep failed = SafeFileStep::Open;

  static bool hook(SafeFileStep step, size_t* keep, void* user) {
    Injector* self = static_cast<Injector*>(user);
    self->steps.push_back(step);
    if (self->calls++ != self->failAt) return false;
    self->failed = step;
    if (step == SafeFileStep::Write && self->keep < *keep) *keep = self->keep;
    return true;
  }
};

// The failure seam is on only within a scope.
struct FaultScope {
  explicit FaultScope(Injector& i) { setSafeFileFault(&Injector::hook, &i); }
  ~FaultScope() { setSafeFileFault(nullptr, nullptr); }
};

// One of the two files, with a save of a new state and the bytes it writes.
struct SavedFile {
  const char* name;
  std::string oldBytes;
  std::function<bool(const std::string&)> save;  // the new state's save
  std::string newBytes;
};

std::vector<SavedFile> files() {
  Options o;
  o.language = 2;
  o.volume = 35;
  o.showArrows = false;
  o.fullscreen = true;
  o.dirty = true;
  Progress p;
  p.setSolved(0, true);
  p.setSolved(37, true);
  return {
      {"safe_config.ini", "[OPTIONS]\r\nLanguage=E\r\nVolumeSound=80\r\nShowArrows=Y\r\nFullscreen=N",
       [o](const std::string& path) { return o.saveTo(path.c_str()); }, o.fileText()},
      {"safe_save.dat", "SU" + std::string(98, 'U'),
       [p](const std::string& path) { return p.saveTo(path.c_str()); },
       "S" + std::string(36, 'U') + "S" + std::string(62, 'U')},
  };
}

}  // namespace

TEST(SafeFile, EveryFailurePointKeepsTheOldFile) {
  for (const SavedFile& file : files()) {
    SCOPED_TRACE(file.name);
    const std::string path = file.name, tmp = path + ".tmp";
    std::vector<SafeFileStep> seen;
    int points = 0;
    for (int failAt = 0;; ++failAt) {
      // A failing write is tried with every number of bytes that get through.
      bool reached = false, lastRun = false;
      for (size_t keep = 0; keep <= file.newBytes.size() && !lastRun; ++keep) {
        writeAll(path, file.oldBytes);
        std::remove(tmp.c_str());
        Injector injector;
        injector.failAt = failAt;
        injector.keep = keep;
        bool saved;
        {
          FaultScope scope(injector);
          saved = file.save(path);
        }
        reached = injector.calls > failAt;
        if (!reached) {
          // Past the last step: this write went through.
          ASSERT_TRUE(saved);
          EXPECT_EQ(readAll(path), file.newBytes);
          seen = injector.steps;
          break;
        }
        SCOPED_TRACE("step " + std::to_string(failAt) + " keep " + std::to_string(keep));
        ++points;
        EXPECT_FALSE(saved);
        EXPECT_EQ(readAll(path), file.oldBytes);
        EXPECT_FALSE(exists(tmp));
        // The next save, with nothing failing, writes the new bytes.
        EXPECT_TRUE(file.save(path));
        EXPECT_EQ(readAll(path), file.newBytes);
        EXPECT_FALSE(exists(tmp));
        lastRun = injector.failed != SafeFileStep::Write;
      }
      if (!reached) break;
      ASSERT_LT(failAt, 20) << "the write never ends";
    }
    // Every kind of step was there to fail, in order, and each was failed.
    const std::vector<SafeFileStep> kinds = {SafeFileStep::Open, SafeFileStep::Write, SafeFileStep::Flush,
                                             SafeFileStep::Close, SafeFileStep::Replace};
    size_t k = 0;
    for (SafeFileStep s : seen) {
      while (k < kinds.size() && kinds[k] != s) ++k;
      ASSERT_LT(k, kinds.size()) << "steps out of order";
    }
    EXPECT_EQ(k, kinds.size() - 1);
    EXPECT_EQ(points, int(seen.size()) - 1 + int(file.newBytes.size()) + 1);
  }
}

TEST(SafeFile, AFailedSaveLeavesTheRecordsAsTheyWere) {
  Options o;
  o.language = 2;
  o.volume = 35;
  o.dirty = true;
  Progress p;
  p.setSolved(4, true);
  writeAll("keep_config.ini", "old");
  writeAll("keep_save.dat", "old");
  Injector injector;
  injector.failAt = 1;  // the write
  FaultScope scope(injector);
  EXPECT_FALSE(o.saveTo("keep_config.ini"));
  injector.calls = 0;
  EXPECT_FALSE(p.saveTo("keep_save.dat"));
  EXPECT_TRUE(o.dirty && o.language == 2 && o.volume == 35);
  EXPECT_TRUE(p.dirty && p.isSolved(4));
  EXPECT_EQ(readAll("keep_config.ini"), "old");
  EXPECT_EQ(readAll("keep_save.dat"), "old");
}

TEST(SafeFile, AMissingFolderLosesOnlyTheNewWriteSilently) {
  std::remove("no_such_folder");
  KLog::pendingLength = 0;
  for (const SavedFile& file : files()) {
    const std::string path = std::string("no_such_folder/") + file.name;
    EXPECT_FALSE(file.save(path)) << file.name;
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(path + ".tmp"));
  }
  EXPECT_EQ(KLog::pendingLength, 0u) << "the game reports nothing";
}

#ifdef _WIN32
// Windows lets a program create files in a folder marked read-only; what
// stops a save there is a file that cannot be replaced, as when another
// program holds it open without sharing it for deletion.
TEST(SafeFile, AFileHeldOpenElsewhereLosesOnlyTheNewWrite) {
  for (const SavedFile& file : files()) {
    const std::string path = std::string("held_") + file.name;
    writeAll(path, file.oldBytes);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const bool saved = file.save(path);
    CloseHandle(h);
    EXPECT_FALSE(saved) << file.name;
    EXPECT_EQ(readAll(path), file.oldBytes);
    EXPECT_FALSE(exists(path + ".tmp"));
  }
}
#else
// The write runs in a child process without root's rights (which ignore a
// folder's permissions), in a folder it may read but not write.
TEST(SafeFile, AReadOnlyFolderLosesOnlyTheNewWrite) {
  const std::string folder = "read_only_folder";
  makeFolder(folder);
  chmod(folder.c_str(), 0755);
  for (const SavedFile& file : files()) writeAll(folder + "/" + file.name, file.oldBytes);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
    int failures = 0;
    for (const SavedFile& file : files()) failures += !file.save(folder + "/" + file.name);
    _exit(failures == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a save went through; 2: no unprivileged user";
  for (const SavedFile& file : files()) {
    EXPECT_EQ(readAll(folder + "/" + file.name), file.oldBytes);
    EXPECT_FALSE(exists(folder + "/" + file.name + ".tmp"));
  }
}
#endif
