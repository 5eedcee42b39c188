// Touch emulation: mouse events become touches before delivery, and touches
// send the mouse events that stand for them after it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KTouchEmulation.h"

namespace {

// The emulation reads this millisecond clock through fakeClock, so a test sets the gap between two
// presses exactly by adding to it. It is separate from the frame time passed to
// updateTouchEmulation, which alone releases a delayed mouse-up.
uint32_t g_now = 1000;
uint32_t fakeClock() { return g_now; }

// Holds, in order, copies of the events sent through the callback and of the event deliver hands
// on itself, so one list shows what came before and after delivery.
std::vector<KEvent> g_sent;
bool record(KEvent *e) {
  g_sent.push_back(*e);
  return true;
}

// The nonzero keyCode and message act as markers: a rewritten event keeps its message, while a
// mouse event created by the emulation shows keyCode 0.
KEvent mouseEvent(int type, int button, int x, int y) {
  KEvent e;
  std::memset(&e, 0, sizeof(e));
  e.type = type;
  e.button = button;
  e.mouseX = x;
  e.mouseY = y;
  e.keyCode = 100;
  e.message = 0x201;
  return e;
}

// What the window procedure does with one message: rewrite, deliver, follow up.
std::vector<KEvent> deliver(KEvent e) {
  g_sent.clear();
  // The first call may rewrite e in place, or turn it into K_EVENT_NONE to swallow it. What it
  // sends through the callback precedes e; what the second call sends follows e.
  emulateTouchFromMouse(&e, &record);
  if (e.type != K_EVENT_NONE) {
    record(&e);
    emulateMouseFromTouch(&e, &record);
  }
  return g_sent;
}

// Touches map to 1000 plus their phase, which lets one integer list tell began, moved and ended
// apart from each other and from plain event types.
std::vector<int> types(const std::vector<KEvent> &events) {
  std::vector<int> t;
  for (const KEvent &e : events)
    t.push_back(e.type == K_EVENT_TOUCH ? 1000 + e.touchPhase : e.type);
  return t;
}

const int BEGAN = 1000 + K_TOUCH_BEGAN, MOVED = 1000 + K_TOUCH_MOVED,
          ENDED = 1000 + K_TOUCH_ENDED;

class TouchEmulation : public testing::Test {
protected:
  // The emulation keeps its state outside the fixture, so a held touch, a pending release or an
  // earlier press would otherwise carry over. Tests that run several sequences call this again
  // between them.
  void SetUp() override {
    resetTouchEmulation();
    setTouchEmulationClock(&fakeClock);
    g_now = 1000;
  }
};

}  // namespace

TEST_F(TouchEmulation, LeftClickBecomesTouchWithDelayedMouseUp) {
  std::vector<KEvent> press = deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 30, 40));
  ASSERT_EQ(types(press), (std::vector<int>{BEGAN, K_EVENT_MOUSEDOWN, K_EVENT_MOUSEMOVE}));
  const KEvent &touch = press[0];
  EXPECT_EQ(touch.touchX, 30);
  EXPECT_EQ(touch.touchY, 40);
  // A new touch has no earlier position, which is reported as -1; later phases carry the position
  // of the event before them.
  EXPECT_EQ(touch.previousTouchX, -1);
  EXPECT_EQ(touch.mouseX, 0);
  EXPECT_EQ(touch.touchField1, 1);
  EXPECT_EQ(touch.touchField2, 0);
  EXPECT_EQ(touch.touchField3, 1);
  EXPECT_EQ(touch.message, 0x201u);  // the message's own fields stay
  EXPECT_EQ(press[1].mouseX, 30);
  EXPECT_EQ(press[1].button, 1);
  EXPECT_EQ(press[1].keyCode, 0);  // records of the emulation start all zero
  EXPECT_EQ(press[2].button, 0);

  std::vector<KEvent> move = deliver(mouseEvent(K_EVENT_MOUSEMOVE, 0, 35, 45));
  ASSERT_EQ(types(move), (std::vector<int>{MOVED, K_EVENT_MOUSEMOVE}));
  EXPECT_EQ(move[0].previousTouchX, 30);
  EXPECT_EQ(move[0].previousTouchY, 40);

  std::vector<KEvent> release = deliver(mouseEvent(K_EVENT_MOUSEUP, 1, 36, 46));
  ASSERT_EQ(types(release), (std::vector<int>{ENDED}));
  EXPECT_EQ(release[0].previousTouchX, 35);

  // The mouse-up follows after 20 ms of frame time, then the pointer leaves.
  g_sent.clear();
  // Frame times add up across calls: 19 ms is still short of the 20 ms delay, and 1 ms more
  // reaches it.
  updateTouchEmulation(19, &record);
  EXPECT_TRUE(g_sent.empty());
  updateTouchEmulation(1, &record);
  ASSERT_EQ(types(g_sent), (std::vector<int>{K_EVENT_MOUSEUP, K_EVENT_MOUSEMOVE}));
  EXPECT_EQ(g_sent[0].mouseX, 36);
  EXPECT_EQ(g_sent[1].mouseX, -1000);
  EXPECT_EQ(g_sent[1].mouseY, -1000);
  g_sent.clear();
  updateTouchEmulation(100, &record);
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(TouchEmulation, OtherButtonsAndFreeMovesAreSwallowed) {
  for (KEvent e : {mouseEvent(K_EVENT_MOUSEMOVE, 0, 1, 1), mouseEvent(K_EVENT_MOUSEUP, 1, 1, 1),
                   mouseEvent(K_EVENT_MOUSEDOWN, 2, 1, 1), mouseEvent(K_EVENT_DBLCLICK, 3, 1, 1),
                   mouseEvent(K_EVENT_MOUSEUP, 2, 1, 1)})
    EXPECT_TRUE(deliver(e).empty());
  // Keys and a deactivation without a touch pass unchanged.
  EXPECT_EQ(types(deliver(mouseEvent(K_EVENT_KEYDOWN, 0, 0, 0))),
            (std::vector<int>{K_EVENT_KEYDOWN}));
  EXPECT_EQ(types(deliver(mouseEvent(K_EVENT_DEACTIVATED, 0, 0, 0))),
            (std::vector<int>{K_EVENT_DEACTIVATED}));
}

TEST_F(TouchEmulation, DeactivationEndsAHeldTouch) {
  deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 5, 6));
  // The deactivation itself is turned into the end of the touch, so no K_EVENT_DEACTIVATED comes
  // out.
  EXPECT_EQ(types(deliver(mouseEvent(K_EVENT_DEACTIVATED, 0, 7, 8))),
            (std::vector<int>{ENDED}));
}

TEST_F(TouchEmulation, QuickSecondPressFlushesThePendingRelease) {
  deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 5, 6));
  deliver(mouseEvent(K_EVENT_MOUSEUP, 1, 7, 8));
  // Only the clock moves here. No frame update runs, so the release at 7, 8 is still pending when
  // the next press arrives and has to go out before the new touch begins.
  g_now += 600;  // no double tap
  std::vector<KEvent> press = deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 50, 60));
  ASSERT_EQ(types(press), (std::vector<int>{K_EVENT_MOUSEUP, K_EVENT_MOUSEMOVE, BEGAN,
                                            K_EVENT_MOUSEDOWN, K_EVENT_MOUSEMOVE}));
  EXPECT_EQ(press[0].mouseX, 7);
  EXPECT_EQ(press[1].mouseX, -1000);
}

TEST_F(TouchEmulation, DoubleTapsPairPressesTwoByTwo) {
  struct Case {
    std::vector<uint32_t> gaps;  // ms between the presses
    int doubleTaps;
  } cases[] = {
      {{499}, 1}, {{500}, 0}, {{100, 100}, 1}, {{100, 100, 100}, 2},
  };
  for (const Case &c : cases) {
    SetUp();
    int taps = 0;
    auto press = [&]() {
      for (const KEvent &e : deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 9, 9)))
        taps += e.type == K_EVENT_DBLTAP;
      deliver(mouseEvent(K_EVENT_MOUSEUP, 1, 9, 9));
    };
    press();
    for (uint32_t gap : c.gaps) {
      g_now += gap;
      press();
    }
    EXPECT_EQ(taps, c.doubleTaps) << c.gaps.size() + 1 << " presses, first gap " << c.gaps[0];
  }
  // The double tap comes before the touch that makes it.
  SetUp();
  deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 9, 9));
  deliver(mouseEvent(K_EVENT_MOUSEUP, 1, 9, 9));
  g_now += 100;
  std::vector<KEvent> second = deliver(mouseEvent(K_EVENT_MOUSEDOWN, 1, 11, 12));
  ASSERT_GE(second.size(), 3u);
  // Indexes 0 and 1 are the first press's pending mouse-up and the move off the window, flushed
  // because no frame time has passed.
  EXPECT_EQ(types(second)[2], K_EVENT_DBLTAP);
  EXPECT_EQ(second[2].touchX, 11);
  EXPECT_EQ(types(second)[3], BEGAN);
}

TEST_F(TouchEmulation, DoubleTapStandsForADoubleClick) {
  KEvent tap;
  std::memset(&tap, 0, sizeof(tap));
  tap.type = K_EVENT_DBLTAP;
  tap.touchX = 3;
  tap.touchY = 4;
  g_sent.clear();
  emulateMouseFromTouch(&tap, &record);
  ASSERT_EQ(types(g_sent), (std::vector<int>{K_EVENT_DBLCLICK}));
  EXPECT_EQ(g_sent[0].mouseX, 3);
  EXPECT_EQ(g_sent[0].button, 1);
  // Without a callback nothing is sent and nothing is pending.
  KEvent ended = tap;
  ended.type = K_EVENT_TOUCH;
  ended.touchPhase = K_TOUCH_ENDED;
  // An ended touch normally schedules the delayed mouse-up; the update of 1000 ms, far past the 20
  // ms delay, shows that none was stored.
  emulateMouseFromTouch(&ended, nullptr);
  g_sent.clear();
  updateTouchEmulation(1000, &record);
  EXPECT_TRUE(g_sent.empty());
}
