#pragma once
// The folders the build shares with the tests (the fixtures, the program's
// folder, the data it made) are compiled in as Unix paths, in the bytes the
// file system holds (UTF-8 here). A Windows program's char file calls read a
// path in the Windows code page instead, so under Wine such a path is first
// turned into the Windows name Wine gives that file, then written in the code
// page: a checkout under "Übung" is then found as the code page spells it. A
// name the code page cannot spell comes back empty, with a message on the
// standard error, so the test fails saying why instead of finding nothing.
// The host build takes the path as it is.
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace testpaths {

#ifdef _WIN32
// The wide Windows name of a Unix path: Wine's own mapping when the program
// runs under Wine, else the path read as UTF-8.
inline std::wstring windowsName(const std::string& unixPath) {
  using ToDos = WCHAR*(CDECL*)(const char*);
  static const ToDos toDos =
      reinterpret_cast<ToDos>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos) {
    WCHAR* name = toDos(unixPath.c_str());
    if (!name) return std::wstring();
    std::wstring result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
  }
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, unixPath.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring result(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, unixPath.c_str(), -1, &result[0], n);
  result.resize(std::size_t(n - 1));
  return result;
}

// Wine's Unix name of a Windows path, in the bytes the file system holds;
// empty when it has none (or the program does not run under Wine).
inline std::string unixName(const std::wstring& windowsPath) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  static const ToUnix toUnix =
      reinterpret_cast<ToUnix>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char* name = toUnix ? toUnix(windowsPath.c_str()) : nullptr;
  if (!name) return std::string();
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// A wide name in the Windows code page; empty when a letter has no place in
// it (a near letter would name another file).
inline std::string inCodePage(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::string();
  std::string result(std::size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &result[0], n, nullptr, nullptr);
  result.resize(std::size_t(n - 1));
  return result;
}
#endif

// The path as this program's char file calls take it.
inline std::string native(const std::string& unixPath) {
#ifdef _WIN32
  const std::wstring wide = windowsName(unixPath);
  std::string path = inCodePage(wide);
  if (path.empty())
    std::fprintf(stderr, "test paths: %s %s\n", unixPath.c_str(),
                 wide.empty() ? "has no Windows name" : "cannot be written in the Windows code page");
  return path;
#else
  return unixPath;
#endif
}

}  // namespace testpaths
