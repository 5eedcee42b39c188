#pragma once
// What the host system sees of this Windows program's threads when it runs
// under Wine: the program's host process is found in /proc by a name given to
// one of its threads, and each thread's processor mask is read from
// /proc/<pid>/task/<tid>/status. Files under Wine are opened by its server, so
// /proc/self would be the server, not this program.
#include <cstdint>
#include <string>
#include <vector>

namespace taskprobe {

struct Task {
  unsigned long tid = 0;
  std::string name;     // the thread's host name
  uint64_t mask = 0;    // processors 0..63 the thread may run on
  bool wideMask = false; // the mask names processors beyond 63 too
  bool maskRead = false;
};

// True when the host's /proc can be read (under Wine, not on Windows).
bool available();
// A name that no other thread on the machine carries (at most 15 characters).
std::string uniqueName();
// Gives the calling thread its name; false when the platform cannot.
bool nameCallingThread(const std::string &name);
// Finds the thread named name: its host process and thread ids.
bool findThread(const std::string &name, unsigned long *pid, unsigned long *tid);
// Names the calling thread uniquely and finds it; false when it cannot be found.
bool locateCallingThread(unsigned long *pid, unsigned long *tid);
// Every thread of a host process, in the order /proc lists them.
std::vector<Task> tasksOf(unsigned long pid);
// True when a line of the process's memory map (/proc/<pid>/maps) holds text:
// which host libraries it loaded.
bool mapsMention(unsigned long pid, const char *text);
// The low 64 bits of a "Cpus_allowed" value ("7fff", "ffffffff,00000001");
// *wide is set when a bit above 63 is set.
uint64_t parseMask(const char *text, bool *wide);
// The number of processors in a mask.
int countProcessors(uint64_t mask);

} // namespace taskprobe
