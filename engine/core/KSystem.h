#pragma once
#include <cstdint>

#include "KObjectBase.h"

class KWindow;

// The engine's static system class. Its one instance is constructed before the
// program's entry function (start-up: OS description, clock, data folder, input
// method off, file-system archive) and destroyed after it (shutdown: every
// archive deleted).
class KSystem : public KObjectBase {
public:
  KSystem();
  ~KSystem();

  static void init();      // once
  static void initTimer(); // once
  static void shutdown();

  // Milliseconds since the clock set-up, wrapping after about 49.7 days.
  static uint32_t getMilliseconds();
  // The executable's folder, without a trailing separator.
  static const char *getDataPath();
  // Absolute path of a data file. The answer lives in one static buffer until
  // the next call (main thread only).
  static const char *resolveDataPath(const char *name);
  // Every '/' becomes the platform's separator ('\\' on Windows), in place.
  static void slashesToBackslashes(char *path);
  // Opens a web address with the shell, maximized or normal. Only http and
  // https addresses are handed on: anything else could start a program.
  static void openUrl(const char *url, bool maximized);
  static uint16_t littleEndian16(uint16_t value);
  static uint32_t littleEndian32(uint32_t value);
  static void setCurrentWindow(KWindow *window);

  // The name of a Windows version; productType 1 is a workstation, 2 and 3
  // a domain controller and a server.
  static const char *chooseOsName(int major, int minor, int productType);
  // "Windows %d.%d build %d (%s)" with the name and the service-pack text.
  static void describeOs(char *out /* [256] */, int major, int minor, int build, int productType,
                         const char *servicePack);
  // (count - start) * 1000 / frequency in signed 64 bits, cut to 32 bits.
  static uint32_t countToMilliseconds(int64_t count, int64_t start, int64_t frequency);

  // The shell call behind openUrl; replaceable so that tests open nothing.
  static void (*shellOpen)(const char *url, bool maximized);

  static char dataPath[260];
  static char osName[256];
  static KWindow *currentWindow;
  static const char pathSeparator;

private:
  static char resolvedPath[260];
};
