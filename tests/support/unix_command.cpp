#define _CRT_RAND_S
#include "unix_command.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_paths.h"

namespace unixcommand {

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

bool readFile(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[64];
  std::size_t n;
  text.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return true;
}

// A name no other run picks: separate Wine servers hand out the same
// process ids, so the id alone is not enough.
std::string uniqueBase() {
  static unsigned serial = 0;
  unsigned random = 0;
  if (rand_s(&random) != 0) random = GetTickCount() ^ (unsigned(GetCurrentProcessId()) << 16);
  char name[64];
  std::snprintf(name, sizeof name, "unix_command_%lu_%08x_%u", static_cast<unsigned long>(GetCurrentProcessId()),
                random, ++serial);
  return name;
}

// The current directory, whatever its length; empty when there is none.
std::wstring currentDirectory() {
  std::wstring dir(MAX_PATH, L'\0');
  for (;;) {
    // The length without the terminator when it fits, else the size it
    // needs (which another thread may change before the next call).
    const DWORD n = GetCurrentDirectoryW(DWORD(dir.size()), &dir[0]);
    if (n == 0) return std::wstring();
    if (n < dir.size()) {
      dir.resize(n);
      return dir;
    }
    dir.assign(n, L'\0');
  }
}

}  // namespace

std::string unixPath(const std::string& windowsPath) {
  const int n = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring wide(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], n);
  wide.resize(std::size_t(n - 1));
  return testpaths::unixName(wide);
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool run(const std::string& shellCommand, int ms) {
  const std::wstring cwd = currentDirectory();
  if (cwd.empty()) {
    std::fprintf(stderr, "unixcommand: no current directory\n");
    return false;
  }
  // Wine takes a longer current directory, but starting a program in one
  // corrupts the caller's heap (seen with Wine 8.0), so the call is refused.
  if (cwd.size() >= MAX_PATH) {
    std::fprintf(stderr,
                 "unixcommand: the current directory is %u characters long; sh can be started only in one of "
                 "fewer than %d\n",
                 unsigned(cwd.size()), MAX_PATH);
    return false;
  }
  // sh starts in the Unix folder of the current directory, so every file is
  // named relative to it: the script holds no path that a quote or a letter
  // outside ASCII could break.
  if (testpaths::unixName(cwd).empty()) {
    std::fprintf(stderr, "unixcommand: the current directory has no Unix path, so sh cannot work in it\n");
    return false;
  }

  const std::string base = uniqueBase();
  const std::string script = base + ".sh", mark = base + ".done", part = base + ".part";
  // The command runs under timeout, which ends it and its process group once
  // its time is up. The mark is renamed into place, so it is never read
  // half-written, and it is left only while the script is still there: a
  // caller that gave up has removed the script.
  char limit[32];
  std::snprintf(limit, sizeof limit, "%d.%03d", ms / 1000, ms % 1000);
  const std::string text = "if [ \"${1-}\" != run ]; then\n"
                           "  timeout -k 1 " + std::string(limit) + " sh ./" + script + " run\n"
                           "  status=$?\n"
                           "  [ -e ./" + script + " ] && echo $status > ./" + part + " && mv ./" + part + " ./" +
                           mark + "\n"
                           "  exit 0\n"
                           "fi\n" +
                           shellCommand + "\n";
  if (!writeFile(script, text)) {
    std::fprintf(stderr, "unixcommand: cannot write %s in the current directory\n", script.c_str());
    return false;
  }
  std::wstring cmd = L"Z:\\bin\\sh ./";
  cmd.append(script.begin(), script.end());
  STARTUPINFOW si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi)) {
    std::fprintf(stderr, "unixcommand: sh did not start (error %lu)\n", GetLastError());
    DeleteFileA(script.c_str());
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // timeout ends the command by ms and kills it a second later; the rest is
  // room for sh to start and write the mark on a busy machine.
  const DWORD start = GetTickCount();
  std::string status;
  bool ended = false;
  while (!(ended = readFile(mark, status)) && int(GetTickCount() - start) < ms + 6000) Sleep(2);
  DeleteFileA(script.c_str());
  if (!ended) {
    // The mark may still come now: once the script is gone nothing writes it,
    // unless the check has just passed.
    Sleep(50);
  }
  DeleteFileA(mark.c_str());
  DeleteFileA(part.c_str());
  const int code = status.empty() ? -1 : std::atoi(status.c_str());
  if (!ended)
    std::fprintf(stderr, "unixcommand: no word from sh within %d ms: %s\n", ms + 6000, shellCommand.c_str());
  else if (code == 124 || code == 137)
    std::fprintf(stderr, "unixcommand: ran past its %d ms and was ended: %s\n", ms, shellCommand.c_str());
  return ended && code == 0;
}

bool xdotool(const std::string& arguments, int ms) { return run("xdotool " + arguments, ms); }

}  // namespace unixcommand
