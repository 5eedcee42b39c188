#pragma once
// Runs a Unix command (xdotool, import, xprop) from a Windows test under Wine
// and returns only once it has ended. Wine does not wait for a Unix program
// it starts: a wait on the process handle comes back at once. Input sent by
// one xdotool call could then overtake the call before it, a release
// reaching the display after the next press. So the command runs under sh,
// which leaves a mark file with its exit status once the command has
// returned, and the caller waits for that mark.
#include <string>

namespace unixcommand {

// Runs the sh command line and waits for it to end, at most ms; true when
// it ended with exit status 0. A command still running after ms is ended,
// with what it started in its process group. The files it needs are made in
// the current directory, under names no other process picks, and removed
// before it returns. False at once, with a message on the standard error,
// where sh cannot be started in the current directory (one with no Unix
// path, or of MAX_PATH characters or more).
bool run(const std::string& shellCommand, int ms = 15000);

// xdotool with these arguments; the same as run("xdotool " + arguments).
bool xdotool(const std::string& arguments, int ms = 15000);

// The Unix path of a Windows path (written in the Windows code page), in the
// bytes the Unix side names it with; empty when it has none.
std::string unixPath(const std::string& windowsPath);

// Text as one word for sh, whatever quotes it holds.
std::string quoted(const std::string& text);

}  // namespace unixcommand
