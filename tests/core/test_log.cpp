/*
 * Checks how KLog stamps, cuts and buffers its lines while no log file is set. The tests read the
 * static pending buffer directly, so those that log or append first set its length to 0; otherwise
 * they would see text left by earlier code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KLog.h"

namespace {

void resetLog() {
  KLog::pendingLength = 0;
  KLog::logFile = nullptr;
  KLog::echoToStderr = false;
}

// Takes the length rather than looking for a terminator, because text may fill all 8192 bytes.
std::string pending() { return std::string(KLog::pendingText, KLog::pendingLength); }

TEST(Log, LineHasTwoDigitTimeStamp) {
  char line[2060];
  uint32_t n = KLog::formatLine(line, sizeof(line), "System: hello", 9, 5, 3);
  EXPECT_EQ(std::string(line, n), "09:05:03: System: hello\n");
}

TEST(Log, OverlongMessageIsCut) {
  resetLog();
  std::string big(3000, 'x');
  KLog::log("%s", big.c_str());
  // "hh:mm:ss: " + 2047 characters + "\n"
  ASSERT_EQ(KLog::pendingLength, 10u + 2047u + 1u);
  EXPECT_EQ(pending().substr(10), std::string(2047, 'x') + "\n");
}

TEST(Log, LineAtMaximumLengthLosesItsNewline) {
  char line[2060];
  std::string msg(2049, 'y');
  // The 10-character stamp and 2049 characters make 2059, which leaves room in 2060 bytes for the
  // terminator but not for a newline.
  uint32_t n = KLog::formatLine(line, sizeof(line), msg.c_str(), 1, 2, 3);
  EXPECT_EQ(n, 2059u);
  EXPECT_NE(line[n - 1], '\n');
}

TEST(Log, BufferKeepsWhatFitsThenDropsEverything) {
  resetLog();
  std::string filler(8190, 'f');
  KLog::appendPending(filler.c_str(), 8190);
  // Only two bytes are left after 8190, so "01" is kept and the other 18 characters are dropped.
  KLog::appendPending("0123456789abcdefghij", 20);
  EXPECT_EQ(KLog::pendingLength, 8192u);
  EXPECT_EQ(pending().substr(8190), "01");
  KLog::log("later");
  EXPECT_EQ(KLog::pendingLength, 8192u);
  EXPECT_EQ(pending().substr(8190), "01");
}

TEST(Log, LinesFromTwoThreadsStayWhole) {
  resetLog();
  auto writer = [](char c) {
    for (int i = 0; i < 40; i++)
      KLog::log("%s", std::string(9, c).c_str());
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  // 80 lines of 20 bytes each fit the buffer; each must be whole.
  std::string all = pending();
  // A line is 10 characters of stamp, 9 letters and a newline.
  ASSERT_EQ(all.size(), 80u * 20u);
  for (size_t at = 0; at < all.size(); at += 20) {
    std::string body = all.substr(at + 10, 10);
    EXPECT_TRUE(body == "aaaaaaaaa\n" || body == "bbbbbbbbb\n") << body;
  }
}

} // namespace

#include <ctime>

namespace {

TEST(Log, StampIsTheLocalTimeOfDay) {
  KLog::pendingLength = 0;
  KLog::logFile = nullptr;
  time_t before = time(nullptr);
  KLog::log("stamp");
  ASSERT_GE(KLog::pendingLength, 16u);
  int h = -1, m = -1, s = -1;
  ASSERT_EQ(sscanf(KLog::pendingText, "%2d:%2d:%2d: ", &h, &m, &s), 3);
  struct tm local = *localtime(&before);
  int logged = h * 3600 + m * 60 + s;
  int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // Adding a day before the remainder keeps the result right across midnight: 0 logged against
  // 86399 expected gives 1.
  int diff = (logged - expected + 86400) % 86400;
  EXPECT_LE(diff, 2) << KLog::pendingText;
}

} // namespace
