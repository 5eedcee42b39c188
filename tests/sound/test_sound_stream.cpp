// Streams on the real device: the two-half buffer, its fills from the
// callback, the streaming thread's refills and stop, pauses and lost buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "KLock.h"
#include "KSound.h"
#include "KThread.h"
#include "sound_proxy.h"

using namespace soundtest;

namespace {

// A source of total bytes, byte i being pattern(i); reset starts it over.
// The calls numbered in dry (counting from 1) find no data for a moment, and
// from position failAt on every call is an error.
struct Source {
  uint32_t total = 0;
  std::atomic<uint32_t> position{0};
  std::atomic<int> resets{0};
  std::atomic<int> fills{0};
  std::atomic<bool> failing{false};
  std::vector<int> dry;
  uint32_t failAt = 0xFFFFFFFFu;
};

uint8_t pattern(uint32_t i) { return static_cast<uint8_t>(i % 251 + 1); }

int fill(void *user, uint8_t *buffer, int maxBytes) {
  Source *s = static_cast<Source *>(user);
  int call = ++s->fills;
  uint32_t at = s->position;
  if (s->failing || at >= s->failAt)
    return -1;
  for (int d : s->dry)
    if (d == call)
      return 0;
  uint32_t end = s->total < s->failAt ? s->total : s->failAt;
  uint32_t n = end - at < static_cast<uint32_t>(maxBytes) ? end - at : static_cast<uint32_t>(maxBytes);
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
  // cursor has gone past all of it, and must stop within the half after it,
  // the fourth. (Wine's null device plays faster than real time, so the test
  // follows the cursor, not the clock.)
  const uint32_t half = 88200;
  Source src;
  src.total = half * 5 / 2;
  KSound s;
  s.createStream(2, 16, 44100, &reset, &fill, &src, static_cast<int>(half));
  s.playStream(false);
  ASSERT_TRUE(s.isPlaying());
  ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 8000));
  EXPECT_GE(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total)) << "stopped before the last data had played";
  EXPECT_LT(voice0(s)->travelledAtStop, static_cast<uint64_t>(4 * half)) << "went on through a whole silent half";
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

// The stream's whole buffer, read while the thread cannot refill it, and the
// half being played at that moment.
std::vector<uint8_t> bufferBytes(KSound &s, int *playingHalf = nullptr) {
  KSound::streamLock->acquire();
  if (playingHalf)
    *playingHalf = s.nextVoice;
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  std::vector<uint8_t> bytes;
  if (s.voices[0]->Lock(0, 2 * s.halfBufferBytes, &p1, &n1, &p2, &n2, 0) == DS_OK) {
    bytes.assign(static_cast<uint8_t *>(p1), static_cast<uint8_t *>(p1) + n1);
    s.voices[0]->Unlock(p1, n1, p2, n2);
  }
  KSound::streamLock->release();
  return bytes;
}

TEST_F(SoundStream, DataEndingOnAHalfBoundaryIsHeardWhole) {
  // 8-bit mono at 8000 Hz: a half of 2000 bytes lasts a quarter second.
  const uint32_t half = 2000;
  for (uint32_t halves : {1u, 2u, 3u}) {
    SCOPED_TRACE(halves);
    Source src;
    src.total = halves * half;
    KSound s;
    makeStream(s, src, static_cast<int>(half));
    s.playStream(false);
    ASSERT_TRUE(s.isPlaying());
    int playingHalf = -1;
    std::vector<uint8_t> start = bufferBytes(s, &playingHalf);
    ASSERT_EQ(start.size(), 2 * half);
    if (playingHalf == 0) { // else the thread has refilled half 0 already
      int wrong = 0;
      for (uint32_t k = 0; k < 2 * half; k++)
        wrong += start[k] != (k < src.total ? pattern(k) : 0);
      EXPECT_EQ(wrong, 0) << "both halves as far as the data goes, silence after it";
    }
    ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 10000));
    EXPECT_GE(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total)) << "stopped before the end";
    EXPECT_LT(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total + half))
        << "went on through a whole silent half";
    EXPECT_EQ(src.position.load(), src.total);
    EXPECT_FALSE(inPlayingList(&s));
  }
}

TEST_F(SoundStream, ShortDataStopsInTheHalfAfterItsLastByte) {
  // Data of one half or less sits in half 0 with silence after it; the stream
  // stops as soon as the cursor is in half 1, not after playing that silence
  // and coming round again. One byte more spills into half 1, which then has
  // to be heard, and the stop moves on to the half after it. A half of 4000
  // bytes (8-bit mono at 8000 Hz) lasts half a second, many of the thread's
  // 20 ms wakes even on a busy machine.
  const uint32_t half = 4000;
  const struct {
    const char *name;
    uint32_t bytes;
    uint32_t halvesWithData;
  } cases[] = {
      {"a few samples", 5, 1},
      {"just under one half", half - 1, 1},
      {"exactly one half", half, 1},
      {"just over one half", half + 1, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Source src;
    src.total = c.bytes;
    KSound s;
    makeStream(s, src, static_cast<int>(half));
    s.playStream(false);
    ASSERT_TRUE(s.isPlaying()) << "short data plays";
    ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 10000)) << "never stopped";
    const uint64_t stop = voice0(s)->travelledAtStop;
    EXPECT_GE(stop, uint64_t{c.halvesWithData} * half) << "stopped while its last data was playing";
    EXPECT_LT(stop, uint64_t{c.halvesWithData + 1} * half) << "went on through a whole silent half";
    EXPECT_EQ(src.position.load(), src.total);
    EXPECT_FALSE(inPlayingList(&s));
  }
}

TEST_F(SoundStream, ALiveSourceThatRunsDryForAMomentGoesOn) {
  // Calls 1 and 2 fill the two halves at the start; calls 4 and 6 find no
  // data, the calls between and after them do. Each dry moment is one silent
  // half; only data that has really ended stops the stream.
  const uint32_t half = 2000;
  Source src;
  src.total = 8 * half;
  src.dry = {4, 6};
  KSound s;
  makeStream(s, src, static_cast<int>(half));
  s.playStream(false);
  ASSERT_TRUE(s.isPlaying());
  ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 15000));
  EXPECT_EQ(src.position.load(), src.total) << "every byte of the source was taken";
  EXPECT_GE(voice0(s)->travelledAtStop, static_cast<uint64_t>(src.total + 2 * half))
      << "and heard, with a silent half for each dry moment";
  EXPECT_FALSE(inPlayingList(&s));
}

TEST_F(SoundStream, AFailedRefillSilencesItsHalf) {
  // Filled by hand on a stream that is not playing: the thread stays out.
  Source src;
  src.total = 100000;
  KSound s;
  makeStream(s, src, 800);
  ASSERT_TRUE(s.fillStreamHalf(0));
  ASSERT_TRUE(s.fillStreamHalf(1));
  // Some good bytes, then an error within the same refill: none are kept.
  src.failAt = src.position + 300;
  EXPECT_FALSE(s.fillStreamHalf(1));
  std::vector<uint8_t> bytes = bufferBytes(s);
  ASSERT_EQ(bytes.size(), 1600u);
  int wrong = 0;
  for (uint32_t k = 0; k < 800; k++)
    wrong += bytes[k] != pattern(k);
  EXPECT_EQ(wrong, 0) << "the other half keeps its data";
  int loud = 0;
  for (uint32_t k = 800; k < 1600; k++)
    loud += bytes[k] != 0;
  EXPECT_EQ(loud, 0) << "the failed half is silent, not its old bytes";
}

TEST_F(SoundStream, AStreamThatDoesNotStartIsNotPlaying) {
  Source src;
  src.total = 100000;
  KSound s;
  makeStream(s, src, 800);
  voice0(s)->failNextPlay = DSERR_INVALIDCALL;
  s.playStream(false);
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: Play returned 0x88780032 for stream, WARNING"});
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(inPlayingList(&s));
  s.playStream(false);
  EXPECT_TRUE(s.isPlaying()) << "a later play starts it";
  s.stopStream();

  // A lost buffer that cannot be made again, when starting and when resuming.
  const std::vector<std::string> noBuffer = {"Sound: buffer lost, re-creating for stream",
                                             "Sound: CreateSoundBuffer (secondary) returned 0x8007000E, ERROR",
                                             "Sound: Play returned 0x88780096 for stream, WARNING"};
  startLogCapture();
  voice0(s)->failNextPlay = DSERR_BUFFERLOST;
  proxy()->failNextCreate = DSERR_OUTOFMEMORY;
  s.playStream(false);
  EXPECT_EQ(capturedLog(), noBuffer);
  EXPECT_EQ(s.voices[0], nullptr);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(inPlayingList(&s));

  Source src2;
  src2.total = 100000;
  KSound r;
  makeStream(r, src2, 800);
  r.playStream(true);
  r.pause(true);
  startLogCapture();
  voice0(r)->failNextPlay = DSERR_BUFFERLOST;
  proxy()->failNextCreate = DSERR_OUTOFMEMORY;
  r.pause(false);
  EXPECT_EQ(capturedLog(), noBuffer);
  EXPECT_EQ(r.paused, 0) << "stopped, not left paused for ever";
  EXPECT_FALSE(r.isPlaying());
  EXPECT_FALSE(inPlayingList(&r));
}

TEST_F(SoundStream, DeletingPlayingStreamsWhileTheThreadRuns) {
  Source keep;
  keep.total = 100000000;
  KSound other;
  makeStream(other, keep, 400);
  other.playStream(true);
  const uint32_t listed = KSound::soundList.getCount() + KSound::playingStreamList.getCount();

  std::vector<std::unique_ptr<Source>> sources;
  std::vector<int> fillsAtDelete;
  for (int i = 0; i < 16; i++) {
    sources.emplace_back(new Source);
    Source *src = sources.back().get();
    src->total = 100000000;
    KSound *sound = new KSound();
    makeStream(*sound, *src, 400);
    sound->playStream(true);
    // Deleted right away or after some refills, half of them through the base.
    KThread::sleep(static_cast<uint32_t>(i % 4) * 25);
    if (i % 2) {
      KSoundBase *base = sound;
      delete base;
    } else {
      delete sound;
    }
    fillsAtDelete.push_back(src->fills);
  }
  EXPECT_EQ(KSound::soundList.getCount() + KSound::playingStreamList.getCount(), listed);
  int keepFills = keep.fills;
  EXPECT_TRUE(waitFor([&] { return keep.fills > keepFills + 2; }, 3000)) << "the thread goes on";
  for (size_t i = 0; i < sources.size(); i++)
    EXPECT_EQ(sources[i]->fills.load(), fillsAtDelete[i]) << "stream " << i << " was refilled after its deletion";
  EXPECT_TRUE(other.isPlaying());
  EXPECT_TRUE(inPlayingList(&other));
  other.stopStream();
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
  // Paused once the play cursor has moved (read past the proxy, whose
  // cursor bookkeeping belongs to the streaming thread).
  ASSERT_TRUE(waitFor([&] {
    DWORD play = 0;
    return SUCCEEDED(voice0(s)->real->GetCurrentPosition(&play, nullptr)) && play > 0;
  }, 10000)) << "the stream does not play";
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
