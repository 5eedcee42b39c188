// The main thread's pin to the first processor and the guard that widens it
// while a device is created, checked from the host's side: under Wine each
// thread's processor mask is read from /proc, which is what the threads that
// the graphics and sound libraries start inherit. Built once per renderer
// (AFFINITY_RENDERER): a software renderer sizes its thread pool once per
// process, so each renderer needs a process of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "KAffinity.h"
#include "KGraphic.h"
#include "KLog.h"
#include "KSound.h"
#include "KWindow.h"
#include "task_probe.h"

using taskprobe::Task;

namespace {

uint64_t processMask() {
  DWORD_PTR process = 0, system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  return process;
}

// The host view of one thread of this process.
bool readTask(unsigned long pid, unsigned long tid, Task *out) {
  for (const Task &t : taskprobe::tasksOf(pid))
    if (t.tid == tid) {
      *out = t;
      return true;
    }
  return false;
}

std::string describe(const Task &t) {
  char text[96];
  std::snprintf(text, sizeof(text), "thread %lu '%s' mask 0x%llx", t.tid, t.name.c_str(),
                static_cast<unsigned long long>(t.mask));
  return text;
}

// The main thread as the host sees it, found once.
class Affinity : public ::testing::Test {
protected:
  static unsigned long pid, mainTid;
  static bool located;

  static void SetUpTestSuite() {
    if (!located && taskprobe::available())
      located = taskprobe::locateCallingThread(&pid, &mainTid);
  }
  void SetUp() override {
    if (!taskprobe::available())
      GTEST_SKIP() << "no host /proc to read (not running under Wine)";
    ASSERT_TRUE(located) << "this program's main thread was not found under /proc";
    if (taskprobe::countProcessors(processMask()) < 2)
      GTEST_SKIP() << "one processor: the pin and the process mask are the same";
  }
  uint64_t mainMask() {
    Task t;
    EXPECT_TRUE(readTask(pid, mainTid, &t));
    return t.mask;
  }
};
unsigned long Affinity::pid = 0, Affinity::mainTid = 0;
bool Affinity::located = false;

#ifdef AFFINITY_GUARD_CASES
// The guard itself: one renderer's program is enough.
TEST(TaskProbe, ParsesProcessorMasks) {
  struct Row {
    const char *text;
    uint64_t mask;
    bool wide;
  } rows[] = {
      {"1", 0x1, false},
      {"7fff", 0x7fff, false},
      {"00000001,00000000", 0x100000000ull, false},
      {"ffffffff,fffffffe", 0xfffffffffffffffeull, false},
      {"00000001,00000000,00000003", 0x3, true},
      {"00000000,00000000,00000004\n", 0x4, false},
      {"", 0, false},
  };
  for (const Row &r : rows) {
    bool wide = true;
    EXPECT_EQ(taskprobe::parseMask(r.text, &wide), r.mask) << r.text;
    EXPECT_EQ(wide, r.wide) << r.text;
  }
}

TEST_F(Affinity, StartUpPinsTheMainThreadAndLogsTheMask) {
  EXPECT_EQ(mainMask(), 1u);
  char expected[96];
  std::snprintf(expected, sizeof(expected), "System: main thread bound to first cpu; cpu mask is 0x%X",
                static_cast<unsigned>(processMask()));
  EXPECT_NE(std::strstr(KLog::pendingText, expected), nullptr) << KLog::pendingText;
}

TEST_F(Affinity, GuardWidensThePinnedThreadOnceAndPinsItAgain) {
  const uint64_t all = processMask();
  ASSERT_EQ(mainMask(), 1u);
  {
    KAffinityWiden outer;
    EXPECT_TRUE(outer.widened());
    EXPECT_EQ(mainMask(), all);
    {
      KAffinityWiden inner; // an inner guard must not pin again on its way out
      EXPECT_FALSE(inner.widened());
      EXPECT_EQ(mainMask(), all);
    }
    EXPECT_EQ(mainMask(), all);
  }
  EXPECT_EQ(mainMask(), 1u);

  KAffinityWiden::setEnabled(false);
  {
    KAffinityWiden off;
    EXPECT_FALSE(off.widened());
    EXPECT_EQ(mainMask(), 1u);
  }
  KAffinityWiden::setEnabled(true);
  EXPECT_EQ(mainMask(), 1u);
}

TEST_F(Affinity, GuardLeavesOtherThreadsAlone) {
  // A worker that pinned itself elsewhere keeps its own mask inside a guard.
  const uint64_t all = processMask();
  const uint64_t own = uint64_t(1) << (63 - __builtin_clzll(all)); // the highest processor
  bool found = false, widened = true;
  uint64_t before = 0, inside = 0, after = 0;
  std::thread worker([&] {
    SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(own));
    unsigned long p = 0, tid = 0;
    found = taskprobe::locateCallingThread(&p, &tid);
    if (!found)
      return;
    Task t;
    before = readTask(p, tid, &t) ? t.mask : 0;
    {
      KAffinityWiden guard;
      widened = guard.widened();
      inside = readTask(p, tid, &t) ? t.mask : 0;
    }
    after = readTask(p, tid, &t) ? t.mask : 0;
  });
  worker.join();
  ASSERT_TRUE(found);
  EXPECT_FALSE(widened);
  EXPECT_EQ(before, own);
  EXPECT_EQ(inside, own);
  EXPECT_EQ(after, own);
  EXPECT_EQ(mainMask(), 1u);
}

#endif

TEST_F(Affinity, ThreadsTheDevicesStartRunOnTheProcessProcessors) {
  const uint64_t all = processMask();
  std::set<unsigned long> before;
  for (const Task &t : taskprobe::tasksOf(pid))
    before.insert(t.tid);

  // The game's order: the sound device first, then the window.
  KSound sound;
  ASSERT_NE(KSound::directSound, nullptr) << KLog::pendingText;
  KWindow *window = createWindow(AFFINITY_RENDERER, false);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->createGameWindow(640, 480, 32, true, "affinity")) << KLog::pendingText;
  // A new frame rate resets a Direct3D device; threads a reset or the first
  // draws start count as well.
  window->setMaxFrameRate(-1);
  window->setMaxFrameRate(60);
  KGraphic *picture = createGraphic();
  uint32_t pixels[16 * 16];
  for (uint32_t &p : pixels)
    p = 0x800000FFu;
  ASSERT_TRUE(picture && picture->loadPixels(pixels, 16, 16, true, true));
  for (int frame = 0; frame < 5; frame++) {
    window->setWorldView(0, 0, 0, 1, true);
    for (int i = 0; i < 40; i++)
      picture->blitAlphaRect(0, 0, 16, 16, int16_t(i * 16), int16_t(i * 8));
    window->flipBackBuffer(false);
  }

  EXPECT_EQ(mainMask(), 1u) << "the main thread stays pinned";
  const std::vector<Task> after = taskprobe::tasksOf(pid);
  int started = 0, rasterizers = 0;
  for (const Task &t : after) {
    if (before.count(t.tid))
      continue;
    started++;
    if (t.name.compare(0, 9, "llvmpipe-") == 0)
      rasterizers++;
    EXPECT_TRUE(t.mask == all && !t.wideMask) << describe(t);
  }
  EXPECT_GT(started, 0);
  std::printf("threads: %d before the devices, %d after (%d rasterizer threads)\n",
              static_cast<int>(before.size()), static_cast<int>(after.size()), rasterizers);
  // Mesa's software rasterizer sizes its pool from the mask of the thread
  // that first opened it: opened pinned, it has no worker threads at all.
  if (taskprobe::mapsMention(pid, "swrast_dri") && !std::getenv("LP_NUM_THREADS")) {
    EXPECT_GE(rasterizers, 2);
  }

  delete picture;
  delete window;
}

} // namespace
