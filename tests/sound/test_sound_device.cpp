// Samples on the real DirectSound device (Wine's, on a null ALSA device),
// seen through a recording proxy: device set-up, loading, voices, playback,
// volumes, pauses and lost buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KResource.h"
#include "KSound.h"
#include "KSystem.h"
#include "KThread.h"
#include "sound_fixtures.h"
#include "sound_proxy.h"
#include "test_paths.h"

using namespace soundtest;

namespace {

// Taken just before the first sound is made, as the cooperative window is expected to be the one
// in front at that moment.
HWND foregroundAtStart = nullptr;
// A copy of the first sound's log lines, needed because SetUp restarts the capture before every
// test.
std::vector<std::string> setUpLog;
// Never deleted, so the list of sounds is not empty while tests run, and its being set marks the
// device as already tried.
KSound *firstSound = nullptr;

// The first sound opens the device; every test runs after that.
class SoundDevice : public ::testing::Test {
protected:
  // The check for an existing sound keeps set-up to a single run even when the test program
  // repeats the suite in one process.
  static void SetUpTestSuite() {
    if (!firstSound) {
      foregroundAtStart = GetForegroundWindow();
      firstSound = new KSound();
      setUpLog = capturedLog();
    }
  }
  void SetUp() override {
    // A fatal failure here skips the test body, which would otherwise use a device that does not
    // exist. The first log line is shown as the likely reason.
    ASSERT_NE(KSound::directSound, nullptr) << (capturedLog().empty() ? "" : capturedLog()[0]);
    // The global volumes are shared by all sounds, so they are reset in case an earlier test
    // stopped halfway. The log starts afterwards and holds just what the test itself causes.
    KSound::setGlobalVolumes(100, 100);
    startLogCapture();
  }
};

// The sound keeps the pointer after a successful load, so it needs a heap array of its own and not
// the vector's storage.
uint8_t *copyOf(const Bytes &b) {
  uint8_t *p = new uint8_t[b.size()];
  memcpy(p, b.data(), b.size());
  return p;
}

// A second of 16-bit stereo at 22050 Hz.
Bytes testWav() { return simpleWav(2, 22050, rampPcm(22050 * 2)); }

// Ownership depends on the result: after a success the sound owns the bytes, after a failure they
// are still the caller's and are freed here. Freeing them in both cases would leave the sound with
// a dangling pointer for its reload of lost buffers.
bool loadBytes(KSound &s, const Bytes &file, KSoundFileType type, bool loop, int16_t voices, int volume = 100) {
  uint8_t *data = copyOf(file);
  if (s.loadSampleFromMemory(data, static_cast<uint32_t>(file.size()), type, volume, loop, voices))
    return true;
  delete[] data;
  return false;
}

// The cast holds because the device is the proxy, which makes these buffers itself. An empty slot
// gives null.
ProxyBuffer *voice(KSound &s, int v) { return static_cast<ProxyBuffer *>(s.voices[v]); }

// Polls every 10 ms and returns as soon as the condition holds, with one last try after the time
// is up. The limit counts sleeps only, so the real wait can be longer, and a limit of 0 still
// tests once.
template <class F> bool waitFor(F condition, int milliseconds) {
  for (int t = 0; t < milliseconds; t += 10) {
    if (condition())
      return true;
    KThread::sleep(10);
  }
  return condition();
}

TEST_F(SoundDevice, FirstSoundSetsUpTheDeviceOnce) {
  EXPECT_EQ(setUpLog, (std::vector<std::string>{"Sound: DirectSound initialized", "Sound: primary buffer started"}));
  ProxyDevice *device = proxy();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->cooperativeLevel, static_cast<DWORD>(DSSCL_PRIORITY));
  EXPECT_EQ(device->cooperativeWindow, foregroundAtStart ? foregroundAtStart : GetDesktopWindow());
  ASSERT_FALSE(device->buffers.empty());
  // Buffers are listed in the order they were made, so the first must be the primary one. Its
  // numbers belong together: 2 channels of 16 bits make a block of 4 bytes, and 4 * 44100 = 176400
  // bytes a second.
  ProxyBuffer *primary = device->buffers[0];
  EXPECT_TRUE(primary->primary);
  EXPECT_EQ(primary->flags, static_cast<DWORD>(DSBCAPS_PRIMARYBUFFER));
  EXPECT_EQ(primary->format.nChannels, 2);
  EXPECT_EQ(primary->format.nSamplesPerSec, 44100u);
  EXPECT_EQ(primary->format.wBitsPerSample, 16);
  EXPECT_EQ(primary->format.nBlockAlign, 4);
  EXPECT_EQ(primary->format.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(primary->values('S'), std::vector<long>{DSBPLAY_LOOPING});

  // The lock and the thread are shared by all sounds. A second sound must find them and the device
  // in place; new ones would leave earlier sounds relying on the old.
  KLock *lock = KSound::streamLock;
  KThread *thread = KSound::streamThread;
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(thread, nullptr);
  KSound second;
  EXPECT_EQ(deviceCreations(), 1);
  EXPECT_EQ(KSound::streamLock, lock);
  EXPECT_EQ(KSound::streamThread, thread);
  EXPECT_EQ(KSound::volumeTable[50], -831);
  // Pans run from -100 to 100 and the table from 0, so index 150 is pan 50.
  EXPECT_EQ(KSound::panTable[150], 1505);
  EXPECT_TRUE(capturedLog().empty()) << "a second sound logs nothing";
}

TEST_F(SoundDevice, GameSampleFromThePakPlaysToItsEnd) {
  ASSERT_EQ(KResource::addArchive(testpaths::native(TOBREL_BIN_DIR "/files.pak").c_str(), 0, ""), K_RES_OK);
  KSound click;
  ASSERT_TRUE(click.loadSample(KSystem::resolveDataPath("click.wav"), 100, false, 1));
  EXPECT_TRUE(click.loaded);
  EXPECT_EQ(click.voiceCount, 1);
  ProxyBuffer *v0 = voice(click, 0);
  EXPECT_EQ(v0->flags, 0x180C8u);
  EXPECT_EQ(v0->format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(v0->format.nSamplesPerSec, 44100u);
  EXPECT_EQ(v0->format.wBitsPerSample, 16);
  EXPECT_GT(v0->bytes, 1000u);
  EXPECT_FALSE(click.isPlaying());

  click.playSample();
  EXPECT_TRUE(click.isPlaying());
  EXPECT_EQ(v0->last('S'), 0) << "played once, not looping";
  EXPECT_EQ(v0->last('C'), 0) << "from the start";
  EXPECT_EQ(v0->last('V'), 0);
  EXPECT_EQ(v0->last('P'), 0);
  // The playing time in milliseconds: 88200 bytes at 88200 bytes a second give 1000. The extra two
  // seconds below allow for a slow device.
  uint32_t ms = v0->bytes * 1000 / v0->format.nAvgBytesPerSec;
  EXPECT_TRUE(waitFor([&] { return !click.isPlaying(); }, static_cast<int>(ms) + 2000))
      << "a finished sample stops counting as playing";
  // Only lines of the sound code count, as the archive added above may write to the same log.
  for (const std::string &line : capturedLog())
    EXPECT_NE(line.substr(0, 6), "Sound:") << line;

  KSound missing;
  EXPECT_FALSE(missing.loadSample(KSystem::resolveDataPath("nothere.wav"), 100, false, 1));
  EXPECT_FALSE(missing.loaded);
  // Archives are registered globally, so this one is taken out again before other tests run.
  KResource::deleteAllArchives();
}

TEST_F(SoundDevice, VoicesAreDuplicatesPlayedRoundRobin) {
  KSound s;
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, 3));
  ASSERT_EQ(s.voiceCount, 3);
  EXPECT_FALSE(voice(s, 0)->duplicate);
  for (int v = 1; v < 3; v++) {
    EXPECT_TRUE(voice(s, v)->duplicate) << v;
    EXPECT_EQ(voice(s, v)->original, voice(s, 0)) << v;
    EXPECT_EQ(s.voiceIsDuplicate[v], 1) << v;
  }
  // The slot behind the last voice stays null.
  EXPECT_EQ(s.voices[3], nullptr);

  for (int i = 0; i < 4; i++)
    s.playSample();
  // Every Play in the order it happened, as voice numbers.
  std::vector<std::pair<int, int>> plays;
  // Each voice records its own events. The sequence number is shared by all buffers, so sorting
  // pairs of number and voice restores the true order: four plays on three voices go 0, 1, 2 and
  // back to 0.
  for (int v = 0; v < 3; v++)
    for (const BufferEvent &e : voice(s, v)->events)
      if (e.what == 'S')
        plays.push_back({e.seq, v});
  std::sort(plays.begin(), plays.end());
  std::vector<int> order;
  for (auto &p : plays)
    order.push_back(p.second);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_TRUE(s.isPlaying());
  s.stopSample();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SoundDevice, VoiceCountLimitsAndRoundRobinAfterAReload) {
  KSound s;
  // Twenty voices are asked for and sixteen made, which is the limit.
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, 20));
  EXPECT_EQ(s.voiceCount, 16);
  for (int v = 0; v < 16; v++)
    EXPECT_NE(s.voices[v], nullptr) << v;

  // No voices: loads, never sounds, and many plays stay within the voices.
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, -3));
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.voiceCount, 0);
  // Forty plays are more than the sixteen slots, so an index that advanced without voices would
  // run past the array. It must stay at 0.
  for (int i = 0; i < 40; i++)
    s.playSample();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.nextVoice, 0);

  // Three voices, two played: a new load with one voice starts at voice 0.
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, 3));
  // After two plays the next voice is 2, a slot that the one-voice sample does not have. The load
  // must reset the index, or the following play would miss voice 0.
  s.playSample();
  s.playSample();
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, 1));
  s.playSample();
  EXPECT_EQ(voice(s, 0)->values('S').size(), 1u);
  s.playSample();
  EXPECT_EQ(voice(s, 0)->values('S').size(), 2u);
  EXPECT_EQ(s.nextVoice, 0);
}

TEST_F(SoundDevice, VolumesAndPansComeFromTheTables) {
  KSound s;
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, true, 1));
  ProxyBuffer *v0 = voice(s, 0);
  // The volume is scaled by the global percentage and then looked up: 80 at 50% is entry 40.
  // Results outside 0 to 100 are held at the ends, so 100 at 1000% is still full volume and -5 is
  // silence.
  struct Case {
    int volume, samplePercent;
    long expected;
  } cases[] = {{100, 100, 0}, {100, 50, -831}, {100, 0, -10000}, {150, 100, 0},
               {-5, 100, -10000}, {80, 50, KSound::volumeTable[40]}, {100, 1000, 0}};
  for (const Case &c : cases) {
    KSound::setGlobalVolumes(100, c.samplePercent);
    s.setVolume(c.volume);
    s.playSample();
    EXPECT_EQ(v0->last('V'), c.expected) << c.volume << " at " << c.samplePercent << "%";
  }
  KSound::setGlobalVolumes(100, 100);

  struct PanCase {
    int pan;
    long expected;
  } pans[] = {{-100, -10000}, {0, 0}, {100, 10000}, {50, 1505}, {-400, -10000}, {999, 10000}};
  for (const PanCase &p : pans) {
    s.setVoicePan(0, p.pan);
    EXPECT_EQ(v0->last('P'), p.expected) << p.pan;
  }
  // An unchanged count of events shows that voice 0 was not reached by mistake. Voice 16 is the
  // first number past the array.
  size_t before = v0->events.size();
  s.setVoiceVolume(16, 50);
  s.setVoiceVolume(-1, 50);
  s.setVoicePan(1000, 0);
  EXPECT_EQ(v0->events.size(), before) << "voices out of range are ignored";
}

TEST_F(SoundDevice, GlobalVolumesReachPlayingSamples) {
  KSound s;
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, true, 2));
  s.playSample();
  ASSERT_TRUE(s.isPlaying());
  // Both voices must be updated, also the second one, which has not played yet, since it would
  // otherwise start at the old volume later.
  KSound::setGlobalVolumes(100, 10);
  EXPECT_EQ(voice(s, 0)->last('V'), -2761);
  EXPECT_EQ(voice(s, 1)->last('V'), -2761);
  EXPECT_TRUE(s.isPlaying()) << "still playing";
  KSound::setGlobalVolumes(100, 100);
  EXPECT_EQ(voice(s, 0)->last('V'), 0);
}

TEST_F(SoundDevice, PausingLoopingAndOneShotSamples) {
  KSound loop;
  ASSERT_TRUE(loadBytes(loop, testWav(), K_SOUND_FILE_WAV, true, 1));
  loop.playSample();
  ProxyBuffer *v0 = voice(loop, 0);
  EXPECT_EQ(v0->last('S'), DSBPLAY_LOOPING);
  // Paused once the play cursor has moved, however long the device takes.
  ASSERT_TRUE(waitFor([&] {
    // Asks the real buffer and not the proxy, so that waiting does not add to the cursor movement
    // that the proxy records.
    DWORD play = 0;
    return SUCCEEDED(v0->real->GetCurrentPosition(&play, nullptr)) && play > 0;
  }, 10000)) << "the sample does not play";
  loop.pause(true);
  EXPECT_EQ(loop.paused, 1);
  EXPECT_FALSE(loop.isPlaying());
  // The position noted by the pause. It has to be above 0, or the check after resuming could not
  // tell a continued sample from a restarted one.
  uint32_t saved = loop.savedCursor[0];
  EXPECT_GT(saved, 0u) << "the cursor had moved";
  loop.playSample();
  EXPECT_EQ(v0->values('S').size(), 1u) << "a paused sample does not play";
  loop.pause(false);
  EXPECT_EQ(loop.paused, 0);
  EXPECT_EQ(v0->last('C'), static_cast<long>(saved));
  EXPECT_EQ(v0->last('S'), DSBPLAY_LOOPING);
  EXPECT_TRUE(loop.isPlaying());

  // Stopping a paused sample ends the pause: it is silent, a resume has
  // nothing to restart, and it plays again from the start when asked.
  loop.pause(true);
  ASSERT_EQ(loop.paused, 1);
  // Counted after the pause, so any further start can only come from the resume or the play that
  // follow.
  const size_t starts = v0->values('S').size();
  loop.stopSample();
  EXPECT_EQ(loop.paused, 0);
  EXPECT_FALSE(loop.isPlaying());
  loop.pause(false);
  EXPECT_EQ(v0->values('S').size(), starts) << "a stopped sample is not resumed";
  EXPECT_FALSE(loop.isPlaying());
  loop.playSample();
  EXPECT_EQ(v0->values('S').size(), starts + 1) << "a stopped sample plays when asked";
  EXPECT_EQ(v0->last('C'), 0);
  EXPECT_TRUE(loop.isPlaying());

  // A new sample loaded into a paused sound is not left paused (it could
  // never be resumed when it does not loop).
  loop.pause(true);
  // The load replaces the voices. v0 can still be read, as proxy buffers are never freed, but it
  // no longer belongs to this sound.
  ASSERT_TRUE(loadBytes(loop, testWav(), K_SOUND_FILE_WAV, false, 1));
  EXPECT_EQ(loop.paused, 0);
  loop.playSample();
  EXPECT_TRUE(loop.isPlaying());

  KSound once;
  ASSERT_TRUE(loadBytes(once, testWav(), K_SOUND_FILE_WAV, false, 1));
  once.playSample();
  // Pausing a one-shot sample stops it and leaves the paused flag clear, so the later resume has
  // nothing to do and the count of starts stays at 1.
  once.pause(true);
  EXPECT_EQ(once.paused, 0);
  EXPECT_FALSE(once.isPlaying()) << "a one-shot sample is stopped, not paused";
  once.pause(false);
  EXPECT_EQ(voice(once, 0)->values('S').size(), 1u);
  EXPECT_FALSE(once.isPlaying());
}

TEST_F(SoundDevice, LostBufferReloadsFromTheKeptBytes) {
  KSound s;
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, false, 2));
  // Remembered to prove that the reload works from the same memory and does not fetch or copy the
  // file again.
  uint8_t *kept = s.fileData;
  ProxyBuffer *old = voice(s, 0);
  // The failure is answered once. The reload makes new buffers, and the play is then tried on the
  // new voice 0.
  old->failNextPlay = DSERR_BUFFERLOST;
  s.playSample();
  EXPECT_TRUE(logHas("Sound: buffer lost, reloading sample before playing"));
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.fileData, kept) << "the kept bytes are reused";
  EXPECT_EQ(s.voiceCount, 2);
  ASSERT_NE(voice(s, 0), old);
  EXPECT_TRUE(old->released);
  EXPECT_EQ(voice(s, 0)->values('S'), std::vector<long>{0});
  EXPECT_TRUE(s.isPlaying());
  // The retried play counts as one play: it used voice 0, so voice 1 is next.
  EXPECT_EQ(s.nextVoice, 1);

  // Another failure is a warning; the sound stays usable.
  startLogCapture();
  // Only a lost buffer causes a reload. This other code is logged, and the index still moves on,
  // which brings the turn back to voice 0 for the step below.
  voice(s, 1)->failNextPlay = DSERR_INVALIDCALL;
  s.playSample();
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: Play returned 0x88780032 for sample when playing, WARNING"});
  EXPECT_TRUE(s.loaded);

  // Kept bytes that no longer decode: the reload fails, the sound releases
  // them once and is unloaded.
  startLogCapture();
  // Overwrites the "RIFF" mark in the sound's own memory, so the reload that follows cannot parse
  // it. The warning then reports the original failure of Play.
  memcpy(s.fileData, "JUNK", 4);
  voice(s, 0)->failNextPlay = DSERR_BUFFERLOST;
  s.playSample();
  EXPECT_FALSE(s.loaded);
  EXPECT_EQ(s.fileData, nullptr);
  EXPECT_TRUE(logHas("Sound: Play returned 0x88780096 for sample when playing, WARNING"));
  s.playSample();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(SoundDevice, LostBufferWhileResuming) {
  KSound s;
  ASSERT_TRUE(loadBytes(s, testWav(), K_SOUND_FILE_WAV, true, 1));
  s.playSample();
  s.pause(true);
  // Set while the sample is paused, so the first Play to meet it is the one made by the resume.
  voice(s, 0)->failNextPlay = DSERR_BUFFERLOST;
  s.pause(false);
  EXPECT_TRUE(logHas("Sound: buffer lost, reloading sample before resuming"));
  EXPECT_EQ(s.paused, 0);
  EXPECT_TRUE(s.isPlaying());
  // After the reload this is a new buffer, and it must loop as the old one did.
  EXPECT_EQ(voice(s, 0)->last('S'), DSBPLAY_LOOPING);

  startLogCapture();
  s.pause(true);
  voice(s, 0)->failNextPlay = DSERR_INVALIDCALL;
  s.pause(false);
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: Play returned 0x88780032 for sample when resuming, WARNING"});
  // A resume that fails for another reason keeps the pause, so a later resume can try again. It
  // succeeds below because the failure was answered once.
  EXPECT_EQ(s.paused, 1) << "stays paused";
  s.pause(false);
  EXPECT_EQ(s.paused, 0);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(SoundDevice, ResumeRestartsOnlyTheVoicesThatWereSounding) {
  // A looping sample that was silent when paused stays silent when resumed:
  // starting voice 0 anyway (from a stale cursor) would play a sound that
  // nobody asked for, so resuming a silent sample is no start.
  KSound idle;
  ASSERT_TRUE(loadBytes(idle, testWav(), K_SOUND_FILE_WAV, true, 1));
  idle.pause(true);
  EXPECT_EQ(idle.paused, 1);
  idle.pause(false);
  EXPECT_EQ(idle.paused, 0);
  EXPECT_TRUE(voice(idle, 0)->values('S').empty());
  EXPECT_FALSE(idle.isPlaying());
  idle.playSample();
  // Lets the cursor move, so that a position left over from this play would be there to be misused
  // by the resume.
  KThread::sleep(30);
  idle.stopSample();
  idle.pause(true);
  idle.pause(false);
  EXPECT_EQ(voice(idle, 0)->values('S').size(), 1u) << "a stopped sample is not started by a resume";
  EXPECT_FALSE(idle.isPlaying());

  // Three voices, two of them sounding: each of those resumes at its own
  // cursor, the third stays silent.
  KSound three;
  ASSERT_TRUE(loadBytes(three, testWav(), K_SOUND_FILE_WAV, true, 3));
  three.playSample();
  KThread::sleep(30);
  three.playSample();
  KThread::sleep(30);
  three.pause(true);
  ASSERT_FALSE(three.isPlaying());
  // Read before the resume, so the checks compare with what the pause stored.
  uint32_t saved0 = three.savedCursor[0], saved1 = three.savedCursor[1];
  three.pause(false);
  EXPECT_EQ(three.paused, 0);
  EXPECT_EQ(voice(three, 0)->last('C'), static_cast<long>(saved0));
  EXPECT_EQ(voice(three, 1)->last('C'), static_cast<long>(saved1));
  // Two starts each: the first from playSample, the second from the resume.
  EXPECT_EQ(voice(three, 0)->values('S'), (std::vector<long>{DSBPLAY_LOOPING, DSBPLAY_LOOPING}));
  EXPECT_EQ(voice(three, 1)->values('S'), (std::vector<long>{DSBPLAY_LOOPING, DSBPLAY_LOOPING}));
  EXPECT_TRUE(voice(three, 2)->values('S').empty());
  EXPECT_TRUE(three.isPlaying());
  three.stopSample();
}

TEST_F(SoundDevice, FailedDuplicateGetsABufferOfItsOwn) {
  KSound s;
  // Fails a single duplicate, which is the one for voice 1. Voice 2 is then duplicated as usual
  // from voice 0.
  proxy()->failNextDuplicate = DSERR_OUTOFMEMORY;
  Bytes pcm = rampPcm(22050 * 2);
  ASSERT_TRUE(loadBytes(s, simpleWav(2, 22050, pcm), K_SOUND_FILE_WAV, false, 3));
  EXPECT_TRUE(capturedLog().empty());
  ASSERT_EQ(s.voiceCount, 3);
  ProxyBuffer *own = voice(s, 1);
  EXPECT_FALSE(own->duplicate);
  EXPECT_EQ(s.voiceIsDuplicate[1], 0);
  EXPECT_EQ(own->flags, 0x180C8u);
  EXPECT_EQ(own->bytes, static_cast<DWORD>(pcm.size()));
  EXPECT_TRUE(voice(s, 2)->duplicate) << "the next voice is duplicated again";
  EXPECT_EQ(voice(s, 2)->original, voice(s, 0));
  EXPECT_EQ(s.voiceIsDuplicate[2], 1);

  // The own buffer holds the sample, and it sounds in its turn.
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Locking the whole buffer from offset 0 does not wrap, so the first pointer covers all 88200
  // bytes. A buffer of its own shares no memory with voice 0, which is why the contents need
  // checking.
  ASSERT_EQ(s.voices[1]->Lock(0, own->bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, pcm.size());
  EXPECT_EQ(memcmp(p1, pcm.data(), pcm.size()), 0);
  s.voices[1]->Unlock(p1, n1, p2, n2);
  s.playSample();
  // The first play takes voice 0 and this one voice 1, the voice under test.
  s.playSample();
  EXPECT_EQ(own->values('S'), std::vector<long>{0});
  EXPECT_EQ(own->last('V'), 0);
  s.stopSample();
}

TEST_F(SoundDevice, LockFailuresWhileLoading) {
  // The two failures differ in weight: a buffer that could not be zeroed is still filled by the
  // copy, but one that could not be filled has nothing to play, so the load fails.
  struct Case {
    const char *what;
    int locksBefore; // of the new buffer: the first zeroes it, the second copies the sample
    const char *log;
    bool loads;
  } cases[] = {
      {"zeroing the new buffer", 0, "Sound: Lock (create secondary) returned 0x88780096, ERROR", true},
      {"copying the sample", 1, "Sound: Lock (sample) returned 0x88780096, ERROR", false},
  };
  Bytes pcm = rampPcm(8000);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    startLogCapture();
    KSound s;
    // Must be set before the load, because the device hands these values to the next buffer it
    // makes.
    proxy()->nextBufferLockFailure = DSERR_BUFFERLOST;
    proxy()->nextBufferLocksBeforeFailure = c.locksBefore;
    size_t made = proxy()->buffers.size();
    EXPECT_EQ(loadBytes(s, simpleWav(1, 8000, pcm), K_SOUND_FILE_WAV, false, 1), c.loads);
    EXPECT_EQ(capturedLog(), std::vector<std::string>{c.log});
    ASSERT_EQ(proxy()->buffers.size(), made + 1);
    // Taken from the device's list, as a failed load leaves no voice in the sound through which to
    // reach it.
    ProxyBuffer *v0 = proxy()->buffers.back();
    if (c.loads) {
      // The voice stays, and the sample is copied in all the same.
      EXPECT_TRUE(s.loaded);
      EXPECT_EQ(voice(s, 0), v0);
      void *p1 = nullptr, *p2 = nullptr;
      DWORD n1 = 0, n2 = 0;
      ASSERT_EQ(s.voices[0]->Lock(0, v0->bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
      EXPECT_EQ(memcmp(p1, pcm.data(), pcm.size()), 0);
      s.voices[0]->Unlock(p1, n1, p2, n2);
      s.playSample();
      EXPECT_TRUE(s.isPlaying());
      s.stopSample();
    } else {
      // Unloaded, the voice released, the bytes back with the caller.
      EXPECT_FALSE(s.loaded);
      EXPECT_EQ(s.voices[0], nullptr);
      EXPECT_TRUE(v0->released);
      EXPECT_EQ(s.fileData, nullptr);
      s.playSample();
      EXPECT_FALSE(s.isPlaying());
    }
  }
}

TEST_F(SoundDevice, DeletingThroughTheBaseLeavesTheList) {
  // Compared as a difference, because the first sound is in the list as well.
  uint32_t listed = KSound::soundList.getCount();
  KSound *sound = new KSound();
  ASSERT_TRUE(loadBytes(*sound, testWav(), K_SOUND_FILE_WAV, true, 2));
  sound->playSample();
  ProxyBuffer *v0 = voice(*sound, 0);
  KSoundBase *base = sound;
  EXPECT_EQ(KSound::soundList.getCount(), listed + 1);
  delete base;
  EXPECT_EQ(KSound::soundList.getCount(), listed);
  EXPECT_TRUE(v0->released) << "the sound's own destructor ran";
  // A recorded stop has the value 0, while a voice that was never stopped would give -99999. So
  // the playing voice was stopped before its release.
  EXPECT_EQ(v0->last('T'), 0);
  // A deleted sound still in the list would be touched here.
  KSound::setGlobalVolumes(100, 50); // walks the list
  KSound::setGlobalVolumes(100, 100);
}

TEST_F(SoundDevice, RefusedFilesLeaveTheSoundUnloaded) {
  Bytes wav = testWav();
  // The file cut at 30 bytes ends inside the format: 12 bytes of RIFF header and 8 of chunk header
  // leave 10 of its 16 bytes.
  struct Case {
    const char *name;
    Bytes file;
    KSoundFileType type;
    const char *log; // the one line logged, if any
  } cases[] = {
      {"unknown type", wav, KSound::getFileType("music.ogg.bak"), nullptr},
      {"garbage", Bytes(500, 0x33), K_SOUND_FILE_WAV, nullptr},
      {"cut in the format", Bytes(wav.begin(), wav.begin() + 30), K_SOUND_FILE_WAV, nullptr},
      {"no data: an empty buffer cannot be made", riff({chunk("fmt ", fmtBody(1, 2, 22050, 16))}),
       K_SOUND_FILE_WAV, "Sound: CreateSoundBuffer (secondary) returned 0x80070057, ERROR"},
      {"not Ogg", wav, K_SOUND_FILE_OGG, nullptr},
  };
  for (const Case &c : cases) {
    startLogCapture();
    KSound s;
    // With a good sample loaded first, a refused file must also take away the old sample and its
    // voices, not merely fail to add new ones.
    ASSERT_TRUE(loadBytes(s, wav, K_SOUND_FILE_WAV, false, 1)); // something to replace
    uint8_t *data = copyOf(c.file);
    EXPECT_FALSE(s.loadSampleFromMemory(data, static_cast<uint32_t>(c.file.size()), c.type, 100, false, 1)) << c.name;
    // A refused load does not take the bytes, so this is no double free. The null fileData checked
    // below confirms that the sound kept no pointer to them.
    delete[] data; // still the caller's
    EXPECT_FALSE(s.loaded) << c.name;
    EXPECT_EQ(s.fileData, nullptr) << c.name;
    EXPECT_EQ(s.voices[0], nullptr) << c.name;
    std::vector<std::string> log = capturedLog();
    if (c.log) {
      EXPECT_EQ(log, std::vector<std::string>{c.log}) << c.name;
    } else {
      EXPECT_TRUE(log.empty()) << c.name;
    }
    s.playSample();
    EXPECT_FALSE(s.isPlaying());
  }
}

TEST_F(SoundDevice, OggSampleLoadsAndPlays) {
  // Half a second: 11025 frames of 4 bytes must come out as 44100 bytes in the buffer, which shows
  // that the file was decoded to its end.
  Bytes ogg = encodeOgg(2, 22050, 11025);
  KSound s;
  ASSERT_TRUE(loadBytes(s, ogg, K_SOUND_FILE_OGG, false, 2));
  ProxyBuffer *v0 = voice(s, 0);
  EXPECT_EQ(v0->format.nChannels, 2);
  EXPECT_EQ(v0->format.nSamplesPerSec, 22050u);
  EXPECT_EQ(v0->format.wBitsPerSample, 16);
  EXPECT_EQ(v0->bytes, 11025u * 4);
  EXPECT_EQ(s.oggPosition, 0u);
  s.playSample();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(waitFor([&] { return !s.isPlaying(); }, 2500));
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // Both calls come before the tests run, since the first sound is made in the suite's set-up.
  // Without the proxy the device would be the real one, and without the capture its set-up lines
  // would be missed.
  installProxy();
  startLogCapture();
  return RUN_ALL_TESTS();
}
