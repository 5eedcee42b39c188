#pragma once
// Sound through DirectSound: samples (a WAV or Ogg Vorbis file decoded whole
// into up to 16 voice buffers, played round-robin) and streams (one looping
// buffer of two halves refilled from a callback by the streaming thread).
#include <cstdint>

#include "KObjectBase.h"
#include "KSoundData.h"

struct IDirectSound;
struct IDirectSoundBuffer;
struct IUnknown;
struct _GUID;
class KLock;
class KThread;

typedef void (*KSoundResetCallback)(void *userData);
// Writes at most maxBytes at buffer; answers the bytes written, 0 at the end
// of the data, a negative number on error.
typedef int (*KSoundFillCallback)(void *userData, uint8_t *buffer, int maxBytes);

class KSoundBase : public KObjectListable {
public:
  // Virtual, so that a sound deleted through this base leaves its list.
  virtual ~KSoundBase() {}
  virtual void playStream(bool loop) = 0;
  virtual void stopStream() = 0;
  virtual void createStream(uint16_t channels, uint16_t bitsPerSample, uint32_t sampleRate,
                            KSoundResetCallback reset, KSoundFillCallback fill, void *userData,
                            int halfBufferBytes) = 0;
  virtual void pause(bool pause) = 0;
};

class KSound final : public KSoundBase {
public:
  static constexpr int maxVoices = 16;

  // The first sound opens the device and starts the streaming thread.
  KSound();
  ~KSound() override;
  KSound(const KSound &) = delete;
  KSound &operator=(const KSound &) = delete;

  static void initDirectSound();
  static void setGlobalVolumes(int streamPercent, int samplePercent);

  // Samples.
  static KSoundFileType getFileType(const char *path);
  bool loadSample(const char *path, int volume, bool loop, int16_t voices);
  // On success the sound owns data (an array); on failure it goes back to the
  // caller, except for a reload of the sound's own bytes, which it releases.
  bool loadSampleFromMemory(uint8_t *data, uint32_t size, KSoundFileType type, int volume, bool loop,
                            int16_t voices);
  void playSample();
  void stopSample();
  bool isPlaying();
  void setVolume(int volume);
  void setVoiceVolume(int voice, int volume);
  void setVoicePan(int voice, int pan);
  void freeSound();

  // Streams.
  void playStream(bool loop) override;
  void stopStream() override;
  void createStream(uint16_t channels, uint16_t bitsPerSample, uint32_t sampleRate, KSoundResetCallback reset,
                    KSoundFillCallback fill, void *userData, int halfBufferBytes) override;
  void pause(bool pause) override;

  // Loading steps.
  bool decodeWav(KSoundPcm *pcm);
  bool openOgg();
  bool decodeOgg(KSoundPcm *pcm);
  void closeOgg();
  void createVoiceBuffer(const KSoundFormat &format, uint32_t bytes, int voice);
  void releaseVoice(int voice);

  // Streaming steps.
  void createStreamBuffer();
  bool fillStreamHalf(int half);
  void updateStream();
  static void streamThreadMain(void *arg1, void *arg2);

  static size_t oggRead(void *buffer, size_t size, size_t count, void *source);
  static int oggSeek(void *source, ogg_int64_t offset, int whence);
  static int oggClose(void *source);
  static long oggTell(void *source);

  uint32_t halfBufferBytes;
  OggVorbis_File *oggFile;
  KSoundFormat format;
  IDirectSoundBuffer *voices[maxVoices];
  uint8_t voiceIsDuplicate[maxVoices];
  uint32_t savedCursor[maxVoices];
  uint8_t loaded, paused, looping;
  int32_t volume;
  int32_t pan;
  int32_t voiceCount;
  int32_t nextVoice; // a stream: the half being played
  uint8_t isStream, streamPlaying, streamLoop;
  uint8_t reloadLooping;
  int32_t reloadVoices;
  KSoundFileType fileType;
  uint8_t *fileData;
  uint32_t fileSize;
  uint32_t oggPosition;
  uint8_t *streamBuffer;
  KSoundResetCallback resetCallback;
  KSoundFillCallback fillCallback;
  void *callbackUserData;
  uint16_t pausedVoices; // a paused looping sample: the voices that were sounding
  uint8_t streamEnding;  // a stream whose data ran out: stop after the half still playing

  static IDirectSound *directSound;
  static IDirectSoundBuffer *primaryBuffer;
  static int volumeTable[101];
  static int panTable[201];
  static int streamVolumePercent;
  static int sampleVolumePercent;
  static KObjectList<KSound> soundList;
  static KObjectList<KSound> playingStreamList;
  static KLock *streamLock;
  static KThread *streamThread;
  static ov_callbacks oggCallbacks;
  static bool deviceSetUp;

  // Creates the device; replaceable so that a test can wrap the real objects.
  typedef long(__stdcall *CreateFunction)(const _GUID *device, IDirectSound **out, IUnknown *outer);
  static CreateFunction createDirectSound;

private:
  long startVoice(int voice, uint32_t position, bool loop);
  bool reloadFromKeptBytes();
  int voicePercent() const;
  long startStreamVoice(uint32_t position);
  void recreateStreamVoice();
};
