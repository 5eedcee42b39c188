#include "KLog.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "KLock.h"

FILE *KLog::logFile = nullptr;
bool KLog::echoToStderr = false;
char KLog::pendingText[8192];
uint32_t KLog::pendingLength = 0;

namespace {
// The sound-streaming thread logs too; one lock keeps each line whole and the
// buffer's length consistent.
KLock &logLock() {
  static KLock lock;
  return lock;
}
// The local time of day. The 32-bit Windows runtime's time_t ends in 2038, so
// it uses the 64-bit clock there.
void currentLocalTime(struct tm *local) {
  memset(local, 0, sizeof(*local));
#if defined(_WIN32)
  __time64_t now = _time64(nullptr);
  _localtime64_s(local, &now);
#else
  time_t now = time(nullptr);
  localtime_r(&now, local);
#endif
}
} // namespace

uint32_t KLog::formatLine(char *line, uint32_t lineSize, const char *message, int hour, int minute,
                          int second) {
  int n = snprintf(line, lineSize, "%02d:%02d:%02d: %s\n", hour, minute, second, message);
  if (n < 0)
    return 0;
  if (static_cast<uint32_t>(n) >= lineSize)
    return lineSize - 1;
  return static_cast<uint32_t>(n);
}

void KLog::appendPending(const char *line, uint32_t length) {
  uint32_t room = sizeof(pendingText) - pendingLength;
  if (length > room)
    length = room;
  memcpy(pendingText + pendingLength, line, length);
  pendingLength += length;
}

void KLog::log(const char *format, ...) {
  char message[2048];
  char line[2060];

  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof(message), format, args);
  va_end(args);

  struct tm local;
  currentLocalTime(&local);
  uint32_t length = formatLine(line, sizeof(line), message, local.tm_hour, local.tm_min, local.tm_sec);

  logLock().acquire();
  if (logFile) {
    fwrite(line, 1, length, logFile);
    fflush(logFile);
  } else {
    appendPending(line, length);
  }
  if (echoToStderr) {
    fwrite(line, 1, length, stderr);
    fflush(stderr);
  }
  logLock().release();
}
