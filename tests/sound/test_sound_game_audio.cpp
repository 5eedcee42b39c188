// The game's nine sounds on the engine's samples, loaded from files.pak.
#include <gtest/gtest.h>

#include "KResource.h"
#include "KSound.h"
#include "KSoundAudio.h"
#include "KSystem.h"
#include "sound_proxy.h"
#include "test_paths.h"

using namespace soundtest;

namespace {

TEST(GameAudioOnSamples, NineSamplesPlayedOnlyWhenNotAlreadyPlaying) {
  ASSERT_EQ(KResource::addArchive(testpaths::native(TOBREL_BIN_DIR "/files.pak").c_str(), 0, ""), K_RES_OK);
  KSoundAudio audio;
  for (int i = 0; i < SOUND_COUNT; i++)
    audio.loadSample(GameSound(i), KSystem::resolveDataPath(soundFileName(GameSound(i))));
  for (int i = 0; i < SOUND_COUNT; i++) {
    ASSERT_NE(audio.sounds[i], nullptr) << i;
    EXPECT_TRUE(audio.sounds[i]->loaded) << soundFileName(GameSound(i));
    EXPECT_EQ(audio.sounds[i]->voiceCount, 1);
    EXPECT_FALSE(audio.sounds[i]->looping);
  }
  EXPECT_EQ(deviceCreations(), 1);

  // Two quick presses give one click.
  ProxyBuffer *click = static_cast<ProxyBuffer *>(audio.sounds[SOUND_CLICK]->voices[0]);
  audio.playUnlessPlaying(SOUND_CLICK);
  audio.playUnlessPlaying(SOUND_CLICK);
  EXPECT_EQ(click->values('S').size(), 1u);
  EXPECT_TRUE(audio.isPlaying(SOUND_CLICK));
  audio.stop(SOUND_CLICK);
  EXPECT_FALSE(audio.isPlaying(SOUND_CLICK));

  // Volume 0: silent, yet playing until the sample ends, so it is held back too.
  audio.setVolume(0);
  audio.playUnlessPlaying(SOUND_WALK);
  ProxyBuffer *walk = static_cast<ProxyBuffer *>(audio.sounds[SOUND_WALK]->voices[0]);
  EXPECT_EQ(walk->last('V'), -10000);
  EXPECT_TRUE(audio.isPlaying(SOUND_WALK));
  audio.playUnlessPlaying(SOUND_WALK);
  EXPECT_EQ(walk->values('S').size(), 1u);
  audio.setVolume(50);
  EXPECT_EQ(walk->last('V'), -831) << "a playing sample follows the volume option";
  audio.setVolume(100);

  // A file that is not there: a sample that plays nothing; bad indices are ignored.
  KSoundAudio other;
  other.loadSample(SOUND_DOOR, KSystem::resolveDataPath("missing.wav"));
  ASSERT_NE(other.sounds[SOUND_DOOR], nullptr);
  other.play(SOUND_DOOR);
  EXPECT_FALSE(other.isPlaying(SOUND_DOOR));
  other.play(GameSound(SOUND_COUNT));
  other.loadSample(GameSound(-1), "click.wav");
  EXPECT_FALSE(other.isPlaying(GameSound(99)));
  KResource::deleteAllArchives();
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  installProxy();
  return RUN_ALL_TESTS();
}
