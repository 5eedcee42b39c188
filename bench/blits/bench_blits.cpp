// Frame time of 300 alpha blits of a 32x32 picture (a full 20x15 board)
// against a bare clear-and-present loop, per renderer, side by side in one run.
// Each renderer is measured twice per round, each time in a process of its
// own: with the main thread's pin to the first processor kept while the
// device is made ("pinned", as the engine did before) and with it widened to
// the process's processors ("widened"). Under Wine a software renderer sizes
// its thread pool from the mask of the thread that first opens it, once per
// process, so only a fresh process shows either.
//   wine bench_blits.exe [all|opengl|d3d9|d3d8] [frames] [rounds]
//   wine bench_blits.exe --one RENDERER pinned|widened FRAMES   (one case)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KAffinity.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "frame_timing.h"
#include "task_probe.h"

namespace {

struct Renderer {
  const char *name;
  int type;
};
const Renderer kRenderers[] = {
    {"opengl", K_RENDERER_OPENGL}, {"d3d9", K_RENDERER_D3D9}, {"d3d8", K_RENDERER_D3D8}};
const int kRendererCount = 3;
const char *const kModes[] = {"pinned", "widened"};
const int kModeCount = 2;

struct Result {
  bool ran = false; // the child answered
  bool opened = false;
  bool pictures = false;
  double bare = 0, board = 0;
  int threads = -1, pinned = -1; // the process's threads, those on the first processor only
};

// One case in this process; prints "case OPENED PICTURES BARE BOARD THREADS PINNED".
int runOne(int type, bool widen, int frames) {
  KAffinityWiden::setEnabled(widen);
  Result r;
  KWindow *window = createWindow(type, false);
  if (window && window->createGameWindow(640, 480, 32, true, "Tobrel blit benchmark")) {
    r.opened = true;
    window->setMaxFrameRate(-1); // no vertical sync, no limiter
    r.bare = benchFrameTime(window, frames, [] {});
    std::vector<uint32_t> px = benchSoftSprite();
    if (KGraphic *sprite = createGraphic()) {
      if (sprite->loadPixels(px.data(), 32, 32, true, true)) {
        r.pictures = true;
        r.board = benchFrameTime(window, frames, [&] {
          for (int row = 0; row < 15; row++)
            for (int col = 0; col < 20; col++)
              sprite->blitAlphaRect(0, 0, 32, 32, int16_t(col * 32), int16_t(row * 32));
        });
      }
      delete sprite;
    }
    unsigned long pid = 0, tid = 0;
    if (taskprobe::locateCallingThread(&pid, &tid)) {
      r.threads = r.pinned = 0;
      for (const taskprobe::Task &t : taskprobe::tasksOf(pid)) {
        r.threads++;
        if (t.mask == 1 && !t.wideMask)
          r.pinned++;
      }
    }
  }
  delete window;
  std::printf("case %d %d %.4f %.4f %d %d\n", r.opened, r.pictures, r.bare, r.board, r.threads, r.pinned);
  std::fflush(stdout);
  return 0;
}

// Runs one case in a child process and reads its line.
Result runChild(const char *renderer, const char *mode, int frames) {
  Result r;
  char exe[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof(exe));
  if (!n || n >= sizeof(exe))
    return r;
  char command[MAX_PATH + 96];
  std::snprintf(command, sizeof(command), "\"%s\" --one %s %s %d", exe, renderer, mode, frames);

  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    return r;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start;
  std::memset(&start, 0, sizeof(start));
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = writeEnd;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  const BOOL started =
      CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return r;
  }
  std::string text;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got)
    text.append(buffer, got);
  CloseHandle(readEnd);
  if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0)
    TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  const size_t at = text.find("case ");
  int opened = 0, pictures = 0;
  if (at != std::string::npos && std::sscanf(text.c_str() + at, "case %d %d %lf %lf %d %d", &opened, &pictures,
                                             &r.bare, &r.board, &r.threads, &r.pinned) == 6) {
    r.ran = true;
    r.opened = opened != 0;
    r.pictures = pictures != 0;
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string spread(const std::vector<double> &v) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f (%.2f-%.2f)", median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  return text;
}

bool chosen(const char *which, int i) {
  return !std::strcmp(which, "all") || !std::strcmp(which, kRenderers[i].name);
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 5 && std::strcmp(argv[1], "--one") == 0) {
    for (const Renderer &r : kRenderers)
      if (std::strcmp(argv[2], r.name) == 0)
        return runOne(r.type, std::strcmp(argv[3], "pinned") != 0, std::max(1, std::atoi(argv[4])));
    std::fprintf(stderr, "bench_blits: unknown renderer %s\n", argv[2]);
    return 2;
  }
  const char *which = argc > 1 ? argv[1] : "all";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  bool any = false;
  for (int i = 0; i < kRendererCount; i++)
    any = any || chosen(which, i);
  if (!any || frames <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_blits [all|opengl|d3d9|d3d8] [frames] [rounds]\n");
    return 2;
  }
  std::printf("frames per case: %d, rounds: %d (ms per frame; pinned and widened alternate, a process each)\n",
              frames, rounds);
  std::printf("%-8s %-8s %5s %10s %10s %10s %15s\n", "renderer", "device", "round", "bare frame", "300 blits",
              "blit cost", "threads/pinned");
  int failures = 0;
  for (int i = 0; i < kRendererCount; i++) {
    if (!chosen(which, i))
      continue;
    const char *name = kRenderers[i].name;
    std::vector<double> bare[kModeCount], board[kModeCount];
    for (int round = 1; round <= rounds; round++)
      for (int m = 0; m < kModeCount; m++) {
        const Result r = runChild(name, kModes[m], frames);
        if (!r.ran || !r.opened) {
          std::printf("%-8s %-8s %5d %10s\n", name, kModes[m], round, "no window");
          failures++;
        } else if (!r.pictures) {
          std::printf("%-8s %-8s %5d %10.3f %10s\n", name, kModes[m], round, r.bare, "no pictures");
        } else {
          bare[m].push_back(r.bare);
          board[m].push_back(r.board);
          std::printf("%-8s %-8s %5d %10.3f %10.3f %10.3f %12d/%d\n", name, kModes[m], round, r.bare, r.board,
                      r.board - r.bare, r.threads, r.pinned);
        }
        std::fflush(stdout);
      }
    for (int m = 0; m < kModeCount; m++)
      if (!bare[m].empty())
        std::printf("%-8s %-8s median (min-max): bare frame %s, 300 blits %s\n", name, kModes[m],
                    spread(bare[m]).c_str(), spread(board[m]).c_str());
    if (!bare[1].empty()) {
      const double b = median(bare[1]), w = median(board[1]);
      std::printf("%-8s widened: 300 blits %.2f against 1.5 x bare frame + 3 = %.2f: %s\n", name, w, 1.5 * b + 3,
                  w <= 1.5 * b + 3 ? "within" : "over");
    }
  }
  return failures ? 1 : 0;
}
