// The system object on a POSIX host: the same start-up with the host's services.
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"

namespace {

bool initDone = false;
bool timerDone = false;
std::chrono::steady_clock::time_point clockStart;

} // namespace

const char KSystem::pathSeparator = '/';
void (*KSystem::shellOpen)(const char *, bool) = nullptr; // no shell to hand web links to

void KSystem::init() {
  if (initDone)
    return;
  initDone = true;

  struct utsname host;
  if (uname(&host) == 0)
    snprintf(osName, sizeof(osName), "%s %s (%s)", host.sysname, host.release, host.machine);
  else
    snprintf(osName, sizeof(osName), "POSIX");
  KLog::log("System: running on %s", osName);

  initTimer();

  char module[260];
  ssize_t n = readlink("/proc/self/exe", module, sizeof(module) - 1);
  if (n < 0)
    n = 0;
  module[n] = 0;
  char *cut = strrchr(module, '/');
  if (cut)
    *cut = 0;
  else
    module[0] = 0;
  strcpy(dataPath, module);
  KLog::log("System: data path is %s", dataPath);

  KResource::createFilesystemArchive();
}

void KSystem::initTimer() {
  if (timerDone)
    return;
  timerDone = true;
  clockStart = std::chrono::steady_clock::now();
  KLog::log("System: using high-performance counter");
}

uint32_t KSystem::getMilliseconds() {
  auto elapsed = std::chrono::steady_clock::now() - clockStart;
  return static_cast<uint32_t>(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

// The archive list is constructed before the system object, so it is still
// intact when the system object's shutdown deletes the archives.
KObjectList<KResourceArchive> KResource::archiveList;
static KSystem systemInstance;
