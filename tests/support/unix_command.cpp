#include "unix_command.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace unixcommand {

std::string unixPath(const std::string& windowsPath) {
  std::string p = windowsPath;
  if (p.size() >= 2 && (p[0] == 'Z' || p[0] == 'z') && p[1] == ':') p = p.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::string windowsPath(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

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

}  // namespace

bool run(const std::string& shellCommand, int ms) {
  static unsigned serial = 0;
  char cwd[MAX_PATH];
  if (!GetCurrentDirectoryA(MAX_PATH, cwd)) return false;
  const std::string base = std::string(cwd) + "\\unix_command_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(++serial);
  const std::string script = base + ".sh", mark = base + ".done";
  DeleteFileA(mark.c_str());
  // The mark is renamed into place, so it is never read half-written.
  const std::string u = unixPath(mark);
  if (!writeFile(script, shellCommand + "\necho $? > '" + u + ".part'\nmv '" + u + ".part' '" + u + "'\n"))
    return false;
  std::string cmd = "Z:\\bin\\sh \"" + unixPath(script) + "\"";
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  bool ended = false;
  std::string status;
  if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const DWORD start = GetTickCount();
    while (!(ended = readFile(mark, status)) && int(GetTickCount() - start) < ms) Sleep(2);
  }
  DeleteFileA(mark.c_str());
  DeleteFileA(script.c_str());
  return ended && std::atoi(status.c_str()) == 0 && !status.empty();
}

bool xdotool(const std::string& arguments, int ms) { return run("xdotool " + arguments, ms); }

}  // namespace unixcommand
