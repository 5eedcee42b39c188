/*
 * Finds this program's own threads in the host's /proc, reached through Wine's Z: drive, and reads
 * their names and processor masks. The calling thread is given a unique name, then the comm file
 * of each listed thread is compared with it until one matches, which yields the host process and
 * thread ids. That process id is what tasksOf and mapsMention take. Nothing is cached: each call
 * reads /proc afresh, so threads may come and go between two steps.
 */
#include "task_probe.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace taskprobe {
namespace {

// Lists the entries of a folder whose names are all digits.
std::vector<unsigned long> numericEntries(const std::string &folder) {
  std::vector<unsigned long> out;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE)
    return out;
  do {
    const char *n = entry.cFileName;
    // Drops "." and "..", and names such as "self". The empty check is needed because both lengths
    // would be 0 and compare equal.
    if (!*n || std::strspn(n, "0123456789") != std::strlen(n))
      continue;
    out.push_back(std::strtoul(n, nullptr, 10));
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return out;
}

std::string taskFolder(unsigned long pid, unsigned long tid) {
  char path[96];
  std::snprintf(path, sizeof(path), "Z:\\proc\\%lu\\task\\%lu", pid, tid);
  return path;
}

// Gives an empty string when the file cannot be opened or read, as when a thread ends during the
// walk. The line end is cut so that a comm line can equal a plain name.
std::string firstLine(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f)
    return std::string();
  char line[256] = {0};
  if (!std::fgets(line, sizeof(line), f))
    line[0] = 0;
  std::fclose(f);
  line[std::strcspn(line, "\r\n")] = 0;
  return line;
}

} // namespace

bool available() { return GetFileAttributesA("Z:\\proc\\1") != INVALID_FILE_ATTRIBUTES; }

std::string uniqueName() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint32_t h = GetCurrentProcessId() * 2654435761u;
  h ^= GetCurrentThreadId() * 40503u;
  h ^= static_cast<uint32_t>(now.QuadPart) ^ static_cast<uint32_t>(now.QuadPart >> 32);
  h ^= GetTickCount() << 7;
  // 7 letters, 8 hex digits and the terminator fill this exactly; Linux keeps no more than 15
  // characters of a thread name.
  char name[16];
  std::snprintf(name, sizeof(name), "tbprobe%08x", h);
  return name;
}

bool nameCallingThread(const std::string &name) {
  typedef HRESULT(WINAPI * SetDescription)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDescription set = kernel ? reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(kernel, "SetThreadDescription")))
                              : nullptr;
  if (!set)
    return false;
  // Widens byte by byte, which is right for ASCII such as uniqueName's result.
  std::wstring wide(name.begin(), name.end());
  set(GetCurrentThread(), wide.c_str());
  return true;
}

// Stops at the first match; on false, *pid and *tid are left as they were.
bool findThread(const std::string &name, unsigned long *pid, unsigned long *tid) {
  for (unsigned long p : numericEntries("Z:\\proc")) {
    char folder[64];
    std::snprintf(folder, sizeof(folder), "Z:\\proc\\%lu\\task", p);
    for (unsigned long t : numericEntries(folder))
      if (firstLine(taskFolder(p, t) + "\\comm") == name) {
        *pid = p;
        *tid = t;
        return true;
      }
  }
  return false;
}

bool locateCallingThread(unsigned long *pid, unsigned long *tid) {
  const std::string name = uniqueName();
  // The order matters: the name must be set before the search can meet it.
  return available() && nameCallingThread(name) && findThread(name, pid, tid);
}

bool mapsMention(unsigned long pid, const char *text) {
  char path[64];
  std::snprintf(path, sizeof(path), "Z:\\proc\\%lu\\maps", pid);
  FILE *f = std::fopen(path, "r");
  if (!f)
    return false;
  char line[1024];
  bool found = false;
  while (!found && std::fgets(line, sizeof(line), f))
    found = std::strstr(line, text) != nullptr;
  std::fclose(f);
  return found;
}

// "ffffffff,00000001" gives two groups, shifted by 32 and 0: 0xffffffff00000001. "1,0,0" gives
// mask 0 with *wide set.
uint64_t parseMask(const char *text, bool *wide) {
  // Groups of 32 bits, most significant first, separated by commas.
  std::vector<uint32_t> groups;
  const char *p = text;
  while (*p) {
    char *end = nullptr;
    unsigned long v = std::strtoul(p, &end, 16);
    if (end == p)
      break;
    groups.push_back(static_cast<uint32_t>(v));
    p = end;
    if (*p != ',')
      break;
    p++;
  }
  *wide = false;
  uint64_t mask = 0;
  const size_t n = groups.size();
  for (size_t i = 0; i < n; i++) {
    const size_t fromLow = n - 1 - i;
    if (fromLow >= 2) {
      if (groups[i])
        *wide = true;
    } else {
      mask |= static_cast<uint64_t>(groups[i]) << (32 * fromLow);
    }
  }
  return mask;
}

int countProcessors(uint64_t mask) {
  int n = 0;
  // Each step clears the lowest set bit: 1011, 1010, 1000, 0 counts 3.
  for (; mask; mask &= mask - 1)
    n++;
  return n;
}

std::vector<Task> tasksOf(unsigned long pid) {
  std::vector<Task> out;
  char folder[64];
  std::snprintf(folder, sizeof(folder), "Z:\\proc\\%lu\\task", pid);
  for (unsigned long t : numericEntries(folder)) {
    Task task;
    task.tid = t;
    const std::string base = taskFolder(pid, t);
    task.name = firstLine(base + "\\comm");
    FILE *f = std::fopen((base + "\\status").c_str(), "r");
    if (f) {
      char line[512];
      while (std::fgets(line, sizeof(line), f))
        if (std::strncmp(line, "Cpus_allowed:", 13) == 0) {
          task.mask = parseMask(line + 13 + std::strspn(line + 13, " \t"), &task.wideMask);
          task.maskRead = true;
          break;
        }
      std::fclose(f);
    }
    if (task.maskRead) // a thread that ended meanwhile has no status any more
      out.push_back(task);
  }
  return out;
}

} // namespace taskprobe
