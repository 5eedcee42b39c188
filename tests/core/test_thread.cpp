/*
 * Starts real worker threads and watches them through KThread's done flag and atomics shared with
 * the test. The workers get pointers to locals of the test, so each test waits for its worker
 * before those locals go out of scope. The lock test infers blocking from a stage value that has
 * not moved after a pause.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "KLock.h"
#include "KThread.h"

namespace {

// Gives up silently after 2000 sleeps, so the checks that follow must show whether the worker
// finished.
void waitDone(KThread &t) {
  for (int i = 0; i < 2000 && !t.done; i++)
    KThread::sleep(1);
}

void addOne(void *a, void *b) {
  static_cast<std::atomic<int> *>(a)->fetch_add(*static_cast<int *>(b));
}

TEST(Thread, RunsFunctionWithBothArgumentsAndMarksDone) {
  std::atomic<int> sum{0};
  int step = 5;
  KThread t(addOne, &sum, &step);
  ASSERT_NE(t.handle, nullptr);
  waitDone(t);
  EXPECT_EQ(t.done, 1);
  EXPECT_EQ(sum.load(), 5);
}

void parkUntilReleased(void *a, void *) {
  while (!static_cast<std::atomic<bool> *>(a)->load())
    KThread::sleep(1);
}

TEST(Thread, PriorityLevels) {
  std::atomic<bool> go{false};
  KThread t(parkUntilReleased, &go, nullptr);
  ASSERT_NE(t.handle, nullptr);
  struct Row {
    int level;
    int expected;
  } rows[] = {{1, THREAD_PRIORITY_HIGHEST}, {5, THREAD_PRIORITY_HIGHEST}, {0, THREAD_PRIORITY_NORMAL},
              {-1, THREAD_PRIORITY_LOWEST}, {-7, THREAD_PRIORITY_LOWEST}};
  // The worker stays parked meanwhile, so the priority is read from a running thread. Levels 5 and
  // -7 must give the same as 1 and -1.
  for (const Row &r : rows) {
    t.setPriority(r.level);
    EXPECT_EQ(GetThreadPriority(t.handle), r.expected) << r.level;
  }
  go = true;
  waitDone(t);

  // A thread whose creation failed ignores setPriority.
  KThread failed(parkUntilReleased, &go, nullptr);
  waitDone(failed);
  failed.handle = nullptr;
  failed.setPriority(1);
}

struct LockCase {
  KLock lock;
  std::atomic<int> stage{0};
};

void takeLock(void *a, void *) {
  auto *c = static_cast<LockCase *>(a);
  c->lock.acquire();
  c->stage = 2;
  c->lock.release();
}

TEST(Lock, RecursiveAcquireReleasedAsOftenFreesIt) {
  LockCase c;
  c.lock.acquire();
  c.lock.acquire();
  KThread t(takeLock, &c, nullptr);
  KThread::sleep(50);
  EXPECT_EQ(c.stage.load(), 0); // held twice: the worker waits
  c.lock.release();
  KThread::sleep(50);
  EXPECT_EQ(c.stage.load(), 0); // still held once
  c.lock.release();
  waitDone(t);
  EXPECT_EQ(c.stage.load(), 2);
}

} // namespace
