#pragma once
#include <cstdint>
#include <cstdio>

#include "KObjectBase.h"

// The engine's log: one printf-style function; every message becomes one line
// "hh:mm:ss: message\n" stamped with the local time. With no file set the
// lines stay in a fixed 8192-byte buffer; what does not fit is dropped.
class KLog : public KObjectBase {
public:
  static void log(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;

  static FILE *logFile;
  static bool echoToStderr;
  static char pendingText[8192];
  static uint32_t pendingLength;

  // Formats one line from a message and a local time (hour, minute, second)
  // into line (at most lineSize - 1 characters); answers its length.
  static uint32_t formatLine(char *line, uint32_t lineSize, const char *message, int hour,
                             int minute, int second);
  // Appends a line to the pending buffer, as much as still fits.
  static void appendPending(const char *line, uint32_t length);
};
