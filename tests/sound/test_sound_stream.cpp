// Streams on the real device: the two-half buffer, its fills from the
// callback, the streaming thread's refills and stop, pauses and lost buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "KLock.h"
#include "KSound.h"
#include "KThread.h"
#include "sound_proxy.h"

using namespace soundtest;

namespace {

// A source of total bytes, byte i being pattern(i); reset starts it over.
struct Source {
  uint32_t total = 0;
  std::atomic<uint32_t> position{0};
  std::atomic<int> resets{0};
  std::atomic<int> fills{0};
  std::atomic<bool> failing{false};
};

uint8_t pattern(uint32_t i) { return static_cast<uint8_t>(i % 251 + 1); }

int fill(void *user, uint8_t *buffer, int maxBytes) {
  Source *s = static_cast<Source *>(user);
  s->fills++;
  if (s->failing)
    return -1;
  uint32_t at = s->position;
  uint32_t n = s->total - at < static_cast<uint32_t>(maxBytes) ? s->total - at : static_cast<uint32_t>(maxBytes);
  for (uint32_t i = 0; i < n; i++)
    buffer[i] = pattern(at + i);
  s->position = at + n;
  return static_cast<int>(n);
}

void reset(void *user) {
  Source *s = static_cast<Source *>(user);
  s->resets++;
  s->position = 0;
}

KSound *firstSound = nullptr;

class SoundStream : public ::testing::Test {
protected:
  void SetUp() override {
    if (!firstSound)
      firstSound = new KSound();
    ASSERT_NE(KSound::directSound, nullptr) << (capturedLog().empty() ? "" : capturedLog()[0]);
    KSound::setGlobalVolumes(100, 100);
    startLogCapture();
  }
};

ProxyBuffer *voice0(KSound &s) { return static_cast<ProxyBuffer *>(s.voices[0]); }

// 8-bit mono at 8000 Hz: a half of n bytes lasts n / 8 milliseconds.
void makeStream(KSound &s, Source &src, int halfBytes) {
  s.createStream(1, 8, 8000, &reset, &fill, &src, halfBytes);
}

bool inPlayingList(KSound *s) {
  KSound::streamLock->acquire();
  bool found = false;
  KSound *it = nullptr;
  if (KSound::playingStreamList.getFirst(&it)) {
    do
      found = found || it == s;
    while (KObjectList<KSound>::getNext(&it));
  }
  KSound::streamLock->release();
  return found;
}

template <class F> bool waitFor(F condition, int milliseconds) {
  for (int t = 0; t < milliseconds; t += 5) {
    if (condition())
      return true;
    KThread::sleep(5);
  }
  return condition();
}

TEST_F(SoundStream, WithoutFillOrHalfSizeNothingLoads) {
  Source src;
  src.total = 1000;
  KSound s;
  s.createStream(1, 8, 8000, &reset, nullptr, &src, 4096);
  EXPECT_FALSE(s.loaded);
  s.createStream(1, 8, 8000, &reset, &fill, &src, 0);
  EXPECT_FALSE(s.loaded);
  s.createStream(1, 8, 8000, &reset, &fill, &src, -5);
  EXPECT_FALSE(s.loaded);
  s.playStream(true);
  EXPECT_EQ(s.voices[0], nullptr);
  EXPECT_FALSE(inPlayingList(&s));
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(src.fills.load(), 0);
}

TEST_F(SoundStream, LoopingDataShorterThanTheBufferWrapsWithoutAGap) {
  Source src;
  src.total = 3000;
  KSound s;
  makeStream(s, src, 4096); // half a second a half
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(voice0(s)->bytes, 8192u);
  EXPECT_EQ(voice0(s)->flags, 0x180C8u);
  s.playStream(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(inPlayingList(&s));
  EXPECT_EQ(voice0(s)->last('S'), DSBPLAY_LOOPING);

  // Read the whole buffer while the thread cannot refill it.
  KSound::streamLock->acquire();
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(s.voices[0]->Lock(0, 8192, &p1, &n1, &p2, &n2, 0), DS_OK);
  std::vector<uint8_t> bytes(static_cast<uint8_t *>(p1), static_cast<uint8_t *>(p1) + n1);
  s.voices[0]->Unlock(p1, n1, p2, n2);
  KSound::streamLock->release();
  ASSERT_EQ(bytes.size(), 8192u);
  int wrong = 0;
  for (uint32_t k = 0; k < 8192; k++)
    wrong += bytes[k] != pattern(k % 3000);
  EXPECT_EQ(wrong, 0) << "the data goes on across each restart";
  EXPECT_EQ(src.resets.load(), 3) << "once at the start, twice at the end of the data";

  int fillsBefore = src.fills;
  EXPECT_TRUE(waitFor([&] { return src.fills > fillsBefore; }, 2000)) << "the thread refills the played half";
  EXPECT_TRUE(s.isPlaying());
  s.stopStream();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(inPlayingList(&s));
  EXPECT_EQ(voice0(s)->last('T'), 0);
}

TEST_F(SoundStream, NonLoopingStreamIsHeardToItsEndThenStopped) {
  // Two and a half halves of data (16-bit stereo): the last part lies in the
  // first half the thread refills. The stream may stop only once the play
  // cursor has gone past all of it. (Wine's null device plays faster than
  // real time, so the test follows the cursor, not the clock.)
  const uint32_t half = 88200;
  Source src;
  src.total = half * 5 / 2;
  KSound s;
  s.createStream(2, 16, 44100, &reset, &fill, &src, static_cast<int>(half));
  s.playStream(false);
  ASSERT_TRUE(s.isPlaying());
  ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 8000));
  EXPECT_GE(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total)) << "stopped before the last data had played";
  EXPECT_LE(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total) + 2 * half);
  EXPECT_EQ(src.position.load(), src.total);
  EXPECT_EQ(src.resets.load(), 1);
  EXPECT_FALSE(inPlayingList(&s));
  EXPECT_EQ(voice0(s)->last('T'), 0);

  // Data shorter than one half plays too.
  Source shortSrc;
  shortSrc.total = 300;
  KSound blip;
  makeStream(blip, shortSrc, 800);
  blip.playStream(false);
  EXPECT_TRUE(blip.isPlaying());
  EXPECT_EQ(voice0(blip)->values('S'), std::vector<long>{DSBPLAY_LOOPING});
  EXPECT_TRUE(waitFor([&] { return !blip.isPlaying(); }, 4000));

  // An empty source never starts.
  Source none;
  KSound silent;
  makeStream(silent, none, 800);
  silent.playStream(false);
  EXPECT_FALSE(silent.isPlaying());
  EXPECT_TRUE(voice0(silent)->values('S').empty());
}

TEST_F(SoundStream, FillErrorStopsANonLoopingStream) {
  Source src;
  src.total = 1000000;
  KSound s;
  makeStream(s, src, 800);
  s.playStream(false);
  ASSERT_TRUE(s.isPlaying());
  src.failing = true;
  EXPECT_TRUE(waitFor([&] { return !s.isPlaying(); }, 4000));
  EXPECT_FALSE(inPlayingList(&s));
}

TEST_F(SoundStream, PauseKeepsTheCursorAndBlocksPlay) {
  Source src;
  src.total = 100000;
  KSound s;
  makeStream(s, src, 4096);
  s.playStream(true);
  KThread::sleep(80);
  s.pause(true);
  EXPECT_EQ(s.paused, 1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(inPlayingList(&s)) << "a paused stream stays listed";
  uint32_t saved = s.savedCursor[0];
  EXPECT_GT(saved, 0u);
  EXPECT_LT(saved, 8192u);
  size_t plays = voice0(s)->values('S').size();
  s.playStream(true);
  EXPECT_EQ(voice0(s)->values('S').size(), plays) << "play does nothing while paused";
  int fills = src.fills;
  KThread::sleep(100);
  EXPECT_EQ(src.fills.load(), fills) << "the thread leaves a paused stream alone";

  s.pause(false);
  EXPECT_EQ(s.paused, 0);
  EXPECT_EQ(s.savedCursor[0], 0xFFFFFFFFu);
  EXPECT_EQ(voice0(s)->last('C'), static_cast<long>(saved));
  EXPECT_EQ(voice0(s)->last('S'), DSBPLAY_LOOPING);
  EXPECT_TRUE(s.isPlaying());

  KSound::setGlobalVolumes(50, 100);
  EXPECT_EQ(voice0(s)->last('V'), -831) << "the stream percent applies to a playing stream";
  EXPECT_TRUE(s.isPlaying());
  KSound::setGlobalVolumes(100, 100);
  EXPECT_EQ(voice0(s)->last('V'), 0);
  s.stopStream();
}

TEST_F(SoundStream, LostBufferIsRecreatedFilledAndStarted) {
  Source src;
  src.total = 100000;
  KSound s;
  makeStream(s, src, 4096);
  ProxyBuffer *old = voice0(s);
  old->failNextPlay = DSERR_BUFFERLOST;
  s.playStream(true);
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: buffer lost, re-creating for stream"});
  ASSERT_NE(voice0(s), old);
  EXPECT_TRUE(old->released);
  EXPECT_EQ(voice0(s)->values('S'), std::vector<long>{DSBPLAY_LOOPING});
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(src.resets.load(), 2) << "the new buffer starts the data over";

  startLogCapture();
  s.pause(true);
  old = voice0(s);
  old->failNextPlay = DSERR_BUFFERLOST;
  s.pause(false);
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: buffer lost, re-creating for stream"});
  ASSERT_NE(voice0(s), old);
  EXPECT_EQ(voice0(s)->last('C'), 0);
  EXPECT_EQ(voice0(s)->last('S'), DSBPLAY_LOOPING);
  EXPECT_EQ(s.paused, 0);

  startLogCapture();
  s.pause(true);
  voice0(s)->failNextPlay = DSERR_INVALIDCALL;
  s.pause(false);
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: Play returned 0x88780032 for stream, WARNING"});
  EXPECT_EQ(s.paused, 1);
  s.stopStream();
  EXPECT_EQ(s.paused, 0);

  startLogCapture();
  voice0(s)->failNextLock = DSERR_BUFFERLOST;
  EXPECT_TRUE(s.fillStreamHalf(0));
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: Lock (stream) returned 0x88780096, FAILED"});
}

TEST_F(SoundStream, ManyStreamsServedTogether) {
  Source src[4];
  KSound streams[4];
  for (int i = 0; i < 4; i++) {
    src[i].total = 400 + 300 * i;
    makeStream(streams[i], src[i], 400);
    streams[i].playStream(i % 2 == 0);
  }
  // The one-shot streams end; the looping ones go on.
  EXPECT_TRUE(waitFor([&] { return !streams[1].isPlaying() && !streams[3].isPlaying(); }, 5000));
  EXPECT_TRUE(streams[0].isPlaying());
  EXPECT_TRUE(streams[2].isPlaying());
  EXPECT_GE(src[0].resets.load(), 3);
  for (int i = 0; i < 4; i++)
    streams[i].freeSound();
  EXPECT_FALSE(inPlayingList(&streams[0]));
  EXPECT_FALSE(streams[0].isPlaying());
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  installProxy();
  startLogCapture();
  return RUN_ALL_TESTS();
}
