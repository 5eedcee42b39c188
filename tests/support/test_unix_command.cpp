// The runner of Unix commands that the program tests drive the display with:
// it must work from any folder a checkout may lie in, end what overruns its
// time, and leave nothing behind.
#define _CRT_RAND_S
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "test_paths.h"
#include "unix_command.h"

namespace {

std::string readAll(const std::wstring& path) {
  std::string text;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  CloseHandle(f);
  return text;
}

// The runner's own files left in the current directory.
std::vector<std::wstring> leftovers() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(L"unix_command_*", &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

std::string utf8(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(std::size_t(n - 1));
  return s;
}

std::wstring currentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  dir.resize(GetCurrentDirectoryW(n, &dir[0]));
  return dir;
}

// A number no other run of this test picks (separate Wine servers hand out
// the same process ids), the same all through one run.
unsigned runNumber() {
  static const unsigned number = [] {
    unsigned random = 0;
    if (rand_s(&random) != 0) random = GetTickCount() ^ (unsigned(GetCurrentProcessId()) << 16);
    return random;
  }();
  return number;
}

// The run's number in eight hex digits.
std::wstring runToken() {
  wchar_t text[16];
  swprintf(text, 16, L"%08x", runNumber());
  return text;
}

// A folder of this run's own, so that runs side by side in one Wine prefix
// (its temporary folder) or one working directory never share one.
std::wstring runFolderName() { return L"unix command test " + runToken(); }

// Removes the folder with all it holds; true when it is gone.
bool removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring inner = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(inner);
      else
        DeleteFileW(inner.c_str());
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Makes a folder of this name below the current directory (or at this full
// path) and runs the test body in it; after, goes back and removes the folder
// with all it holds, also when an assertion ends the test early.
class InFolder {
 public:
  explicit InFolder(const std::wstring& path) : before_(currentDirectory()) {
    made_ = CreateDirectoryW(path.c_str(), nullptr) != 0;
    if (!made_) {
      ADD_FAILURE() << "cannot make the folder " << utf8(path) << " (error " << GetLastError() << ")";
      return;
    }
    wchar_t* ignored = nullptr;
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, &ignored);
    path_.assign(n, L'\0');
    path_.resize(GetFullPathNameW(path.c_str(), n, &path_[0], &ignored));
    entered = SetCurrentDirectoryW(path_.c_str()) != 0;
  }
  ~InFolder() {
    SetCurrentDirectoryW(before_.c_str());
    if (made_ && !removeTree(path_)) ADD_FAILURE() << "the folder " << utf8(path_) << " was left behind";
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  bool entered = false;

 private:
  std::wstring before_, path_;
  bool made_ = false;
};

// A call and how long it took. The runner waits its time and 6 s more for a
// mark that never comes, so a fault that lost the mark of a failing or ended
// command would still give the right answer, only late; the time tells.
struct Timed {
  bool ok;
  DWORD ms;
};

Timed timedRun(const std::string& command, int ms = 15000) {
  const DWORD start = GetTickCount();
  const bool ok = unixcommand::run(command, ms);
  return {ok, GetTickCount() - start};
}

// A command that ends by itself is answered within this, against the 21 s a
// lost mark costs at the default time. (Seen: 10 ms alone, up to 120 ms with
// four busy loops on every core.)
const DWORD kAnsweredWithinMs = 5000;
// A command ended at 500 ms is answered within this: its time, the second
// timeout gives it before the kill, and room; a lost mark costs 6.5 s.
// (Seen: 510 ms alone, up to 540 ms under the same load.)
const DWORD kEndedAnsweredWithinMs = 4000;

struct FolderCase {
  const char* what;
  const wchar_t* name;
};

// A quote, a space and letters outside ASCII, also ones the Windows code
// page lacks (the runner names its files relative to the folder).
const FolderCase kFolders[] = {
    {"plain", L"plain"},
    {"apostrophe", L"o'brien"},
    {"non-ASCII", L"\u00dcbung"},
    {"all of them", L"o'brien \u00dcbung \u00e9t\u00e9"},
    {"letters outside the code page", L"\u0416\u0443\u043a \u0151"},
};

TEST(UnixCommand, RunsInAnyFolderAndTellsTheExitStatus) {
  InFolder scratch(runFolderName());
  ASSERT_TRUE(scratch.entered);
  for (const FolderCase& c : kFolders) {
    SCOPED_TRACE(c.what);
    InFolder folder(c.name);
    ASSERT_TRUE(folder.entered);
    const Timed pwd = timedRun("pwd > seen.txt");
    EXPECT_TRUE(pwd.ok);
    EXPECT_LT(pwd.ms, kAnsweredWithinMs);
    const std::string seen = readAll(L"seen.txt");
    const std::string name = utf8(c.name);
    ASSERT_GE(seen.size(), name.size() + 1);
    EXPECT_EQ(seen.substr(seen.size() - name.size() - 1), name + "\n") << "sh ran elsewhere: " << seen;
    const Timed failing = timedRun("exit 3");
    EXPECT_FALSE(failing.ok);
    EXPECT_LT(failing.ms, kAnsweredWithinMs);
    const Timed passing = timedRun("true");
    EXPECT_TRUE(passing.ok);
    EXPECT_LT(passing.ms, kAnsweredWithinMs);
    EXPECT_TRUE(leftovers().empty());
  }
}

TEST(UnixCommand, RunsOnADriveOtherThanTheUnixRoot) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  ASSERT_NE(temp[0], L'Z') << "Wine's temporary folder is on its C: drive";
  InFolder scratch(std::wstring(temp) + runFolderName());
  ASSERT_TRUE(scratch.entered);
  InFolder folder(L"unix command o'brien");
  ASSERT_TRUE(folder.entered);
  EXPECT_TRUE(unixcommand::run("echo here > seen.txt"));
  EXPECT_EQ(readAll(L"seen.txt"), "here\n");
  EXPECT_TRUE(leftovers().empty());
}

// A path handed to a command goes through unixPath and quoted, whatever the
// folder's name holds.
TEST(UnixCommand, NamesAFileByItsUnixPath) {
  InFolder scratch(runFolderName());
  ASSERT_TRUE(scratch.entered);
  InFolder folder(L"o'brien \u00dcbung");
  ASSERT_TRUE(folder.entered);
  char cwd[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, cwd), 0u);
  const std::string file = std::string(cwd) + "\\it's here.txt";
  const std::string unix = unixcommand::unixPath(file);
  ASSERT_FALSE(unix.empty());
  EXPECT_EQ(testpaths::native(unix), file) << "the two conversions are each other's inverse";
  EXPECT_TRUE(unixcommand::run("printf made > " + unixcommand::quoted(unix)));
  EXPECT_EQ(readAll(L"it's here.txt"), "made");
  EXPECT_EQ(unixcommand::quoted("a'b c"), "'a'\\''b c'");
}

// Makes folders below the current directory, one inside the next, until the
// innermost's full path is `length` characters long; that path, or empty.
std::wstring folderOfLength(std::size_t length, wchar_t letter) {
  std::wstring path = currentDirectory();
  while (path.size() < length) {
    // Leaves at least two characters for the next folder and its separator.
    const std::size_t left = length - path.size() - 1;
    path += L'\\';
    path.append(left <= 100 ? left : std::min<std::size_t>(100, left - 2), letter);
    if (!CreateDirectoryW(path.c_str(), nullptr)) return std::wstring();
  }
  return path.size() == length ? path : std::wstring();
}

// Wine takes a current directory of MAX_PATH characters or more, but starting
// a program in one corrupts the caller's heap: the runner refuses such a
// folder at once, runs nothing and leaves nothing there. It still runs in
// one a character shorter, the folder named in full. (Past some 580
// characters Wine's own clean-up crashes at exit even when the program has
// left the folder, so the longest case stays well short of that.)
TEST(UnixCommand, RefusesACurrentDirectoryTooLongToStartAProgramIn) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  InFolder scratch(std::wstring(temp) + runFolderName());
  ASSERT_TRUE(scratch.entered);
  const std::wstring top = currentDirectory();
  ASSERT_LT(top.size(), 200u) << "Wine's temporary folder is short";
  struct Case {
    std::size_t length;
    wchar_t letter;
    bool runs;
  };
  for (const Case& c : {Case{MAX_PATH - 1, L'a', true}, Case{MAX_PATH, L'b', false}, Case{MAX_PATH + 1, L'c', false},
                        Case{400, L'd', false}}) {
    SCOPED_TRACE(testing::Message() << c.length << " characters");
    const std::wstring path = folderOfLength(c.length, c.letter);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(SetCurrentDirectoryW(path.c_str()));
    ASSERT_EQ(currentDirectory(), path);
    testing::internal::CaptureStderr();
    const bool ran = unixcommand::run("pwd > seen.txt");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, c.runs) << said;
    const std::string seen = readAll(L"seen.txt");
    if (c.runs) {
      EXPECT_EQ(said, "");
      // The folders below the temporary folder, as sh names them.
      std::string below = utf8(path.substr(top.size()));
      std::replace(below.begin(), below.end(), '\\', '/');
      ASSERT_GE(seen.size(), below.size() + 1);
      EXPECT_EQ(seen.substr(seen.size() - below.size() - 1), below + "\n") << "sh ran elsewhere: " << seen;
    } else {
      EXPECT_EQ(seen, "") << "sh ran";
      // Refused for its length, not for what was read of a folder cut short.
      EXPECT_NE(said.find("the current directory is " + std::to_string(c.length) + " characters long"),
                std::string::npos)
          << said;
    }
    EXPECT_TRUE(leftovers().empty());
    ASSERT_TRUE(SetCurrentDirectoryW(top.c_str()));
  }
}

// A command past its time is ended with what it started, and the caller
// hears of it soon after that time, long before the command would have ended
// by itself.
TEST(UnixCommand, EndsACommandThatRunsPastItsTime) {
  // The sleeps' times end in this run's number in ten digits, so the check
  // finds them and nothing another run or checkout started meanwhile.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010u", runNumber());
  const std::string ours = "'sleep 61\\.[0-9]" + std::string(digits) + "'";
  // The check sees such a sleep while it runs (else it would pass whatever
  // was left running).
  EXPECT_TRUE(unixcommand::run("sleep 61.3" + std::string(digits) + " & until pgrep -f " + ours +
                               " > /dev/null; do sleep 0.05; done; kill $!"));

  const Timed ended =
      timedRun("sleep 61.1" + std::string(digits) + " & sleep 61.2" + std::string(digits), 500);
  EXPECT_FALSE(ended.ok);
  EXPECT_GE(ended.ms, 490u) << "it failed before its time instead of being ended";
  EXPECT_LT(ended.ms, kEndedAnsweredWithinMs);
  // Nothing of it is left running, and no file of it comes later.
  EXPECT_TRUE(unixcommand::run("! pgrep -f " + ours));
  Sleep(1500);
  EXPECT_TRUE(leftovers().empty());
  EXPECT_TRUE(unixcommand::run("! pgrep -f " + ours));
}

}  // namespace
