/*
 * Supplies the Windows half of the system class, set in motion by the static object at the end,
 * whose constructor runs init before the program's entry function. init describes the OS, starts
 * the clock, derives the data folder from the executable's path, turns the input method off and
 * creates the file-system archive. initTimer picks the clock source once and records it in the
 * statics below, and getMilliseconds follows that choice.
 */
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>

#include "KAffinity.h"
#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"

namespace {

bool initDone = false;
bool timerDone = false;
bool useCounter = false;
int64_t counterFrequency = 0;
int64_t counterStart = 0;
uint32_t startMilliseconds = 0;

void shellOpenWin32(const char *url, bool maximized) {
  ShellExecuteA(nullptr, "open", url, nullptr, nullptr, maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void disableInputMethod() {
  // Loaded from the system folder by its full path, never from the search path.
  char path[MAX_PATH + 16];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  // On success n excludes the terminator, and a larger value means the buffer was too small. The
  // 16 spare bytes hold the 10 characters of "\imm32.dll" and its terminator.
  if (n == 0 || n >= MAX_PATH)
    return;
  strcat(path, "\\imm32.dll");
  HMODULE imm = LoadLibraryA(path);
  if (!imm)
    return;
  typedef BOOL(WINAPI * DisableIme)(DWORD);
  DisableIme disable = reinterpret_cast<DisableIme>(
      reinterpret_cast<void (*)()>(GetProcAddress(imm, "ImmDisableIME")));
  // Zero selects the calling thread, so this has to run on the thread that will own the windows.
  if (disable)
    disable(0);
  FreeLibrary(imm);
}

} // namespace

const char KSystem::pathSeparator = '\\';
void (*KSystem::shellOpen)(const char *, bool) = shellOpenWin32;

void KSystem::init() {
  if (initDone)
    return;
  initDone = true;

  OSVERSIONINFOEXA version;
  memset(&version, 0, sizeof(version));
  // The size tells the call that the extended structure was passed, so it must be set first. If
  // the call fails, the zeroed fields are described as "Windows 0.0 build 0 (Windows)".
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version));
#pragma GCC diagnostic pop
  version.szCSDVersion[sizeof(version.szCSDVersion) - 1] = 0;
  describeOs(osName, static_cast<int>(version.dwMajorVersion), static_cast<int>(version.dwMinorVersion),
             static_cast<int>(version.dwBuildNumber), version.wProductType, version.szCSDVersion);
  KLog::log("System: running on %s", osName);

  initTimer();

  char module[260];
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof(module));
  // A path that doesn't fit is reported with the full buffer size; lowering n keeps the terminator
  // inside module.
  if (n >= sizeof(module))
    n = sizeof(module) - 1;
  module[n] = 0;
  char *cut = strrchr(module, '\\');
  char *slash = strrchr(module, '/');
  // The later of the two separators wins, so "C:\game\run.exe" is cut to "C:\game".
  if (slash && (!cut || slash > cut))
    cut = slash;
  if (cut)
    *cut = 0;
  else
    module[0] = 0;
  strcpy(dataPath, module);
  KLog::log("System: data path is %s", dataPath);

  disableInputMethod();
  KResource::createFilesystemArchive();
}

void KSystem::initTimer() {
  if (timerDone)
    return;
  timerDone = true;

  LARGE_INTEGER frequency, now;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    useCounter = true;
    counterFrequency = frequency.QuadPart;
    QueryPerformanceCounter(&now);
    counterStart = now.QuadPart;
    KLog::log("System: using high-performance counter");
    const uintptr_t mask = KAffinityWiden::pinMainThread();
    if (mask == 1)
      KLog::log("System: cpu mask is 0x%X", static_cast<unsigned>(mask));
    else
      KLog::log("System: main thread bound to first cpu; cpu mask is 0x%X", static_cast<unsigned>(mask));
  } else {
    KLog::log("System: using system time");
    startMilliseconds = timeGetTime();
  }
}

uint32_t KSystem::getMilliseconds() {
  if (useCounter) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return countToMilliseconds(now.QuadPart, counterStart, counterFrequency);
  }
  // Unsigned subtraction survives a wrap of the system time: a start of 0xFFFFFFF0 and a present
  // value of 0x10 give 32.
  return timeGetTime() - startMilliseconds;
}

// The archive list is constructed before the system object, so it is still
// intact when the system object's shutdown deletes the archives.
KObjectList<KResourceArchive> KResource::archiveList;
static KSystem systemInstance;
