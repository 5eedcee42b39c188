// Without a sound device the game runs silent: the set-up logs the failure
// and every load answers false.
#include <gtest/gtest.h>

#include <cstring>

#include "KSound.h"
#include "sound_fixtures.h"
#include "sound_proxy.h"

using namespace soundtest;

namespace {

// Replaces the device creation function with one that fails, then takes a single sound through
// loading, streaming, pausing and volume calls to show that none of them loads or plays anything.
HRESULT WINAPI noDevice(LPCGUID, LPDIRECTSOUND *out, LPUNKNOWN) {
  *out = nullptr;
  return DSERR_NODRIVER;
}

int fills = 0;
// Counts its calls, so that a total of 0 at the end proves no stream asked for data.
int fillNothing(void *, uint8_t *, int) {
  fills++;
  return 0;
}

TEST(SoundWithoutDevice, EverythingAnswersQuietly) {
  // Has to be set before the first KSound, whose constructor opens the device.
  KSound::createDirectSound = &noDevice;
  startLogCapture();
  KSound s;
  EXPECT_EQ(capturedLog(), std::vector<std::string>{"Sound: DirectSoundCreate returned 0x88780078, ERROR"});
  EXPECT_EQ(KSound::directSound, nullptr);
  EXPECT_NE(KSound::streamThread, nullptr) << "the thread runs all the same";

  Bytes wav = simpleWav(1, 8000, rampPcm(800));
  uint8_t *data = new uint8_t[wav.size()];
  memcpy(data, wav.data(), wav.size());
  EXPECT_FALSE(s.loadSampleFromMemory(data, static_cast<uint32_t>(wav.size()), K_SOUND_FILE_WAV, 100, false, 1));
  EXPECT_EQ(s.fileData, nullptr) << "nothing is kept";
  // The refused load left the bytes with the caller.
  delete[] data;
  EXPECT_FALSE(s.loadSample("click.wav", 100, false, 1));

  s.createStream(2, 16, 44100, nullptr, &fillNothing, nullptr, 4096);
  EXPECT_FALSE(s.loaded);
  s.playStream(true);
  s.playSample();
  s.pause(true);
  s.pause(false);
  s.stopSample();
  EXPECT_FALSE(s.isPlaying());
  KSound::setGlobalVolumes(50, 50);
  EXPECT_EQ(fills, 0);
  KSound::setGlobalVolumes(100, 100);
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
