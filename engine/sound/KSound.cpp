// Sound device, sample loading, voices and playback.
#include "KSound.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstring>
#include <new>

#include "KAffinity.h"
#include "KLock.h"
#include "KLog.h"
#include "KResource.h"
#include "KSoundTables.h"
#include "KThread.h"

// Null until initDirectSound has created the device. Without it loadSampleFromMemory refuses every
// load and createVoiceBuffer does nothing.
IDirectSound *KSound::directSound = nullptr;
IDirectSoundBuffer *KSound::primaryBuffer = nullptr;
// Indexed by a volume from 0 to 100; the values are what SetVolume is given.
int KSound::volumeTable[101];
// Indexed by pan + 100, so pan -100 uses element 0, the centre element 100 and pan 100 element
// 200.
int KSound::panTable[201];
int KSound::streamVolumePercent = 100;
int KSound::sampleVolumePercent = 100;
// A sound is in this list or in playingStreamList, and streamPlaying tells which; the destructor
// relies on that. Both lists are used under streamLock.
KObjectList<KSound> KSound::soundList;
KObjectList<KSound> KSound::playingStreamList;
KLock *KSound::streamLock = nullptr;
KThread *KSound::streamThread = nullptr;
ov_callbacks KSound::oggCallbacks;
// Set after the first set-up even when the device could not be created, so later sounds do not try
// again.
bool KSound::deviceSetUp = false;
// initDirectSound creates the device through this pointer, so its value when the first KSound is
// constructed decides which function runs.
KSound::CreateFunction KSound::createDirectSound = &DirectSoundCreate;

namespace {
// SetVolume and SetPan work only on buffers created with the two control flags, and global focus
// keeps the sound audible when another window is in front.
const DWORD kVoiceCaps = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME |
                         DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE; // 0x180C8
// The bits 1, 4, 8 and 16. The buffer-lost bit, 2, is left out, so a lost buffer alone does not
// count as playing.
const DWORD kPlayingStatus = 0x1D; // playing, looping, in hardware, in software

WAVEFORMATEX toWaveFormat(const KSoundFormat &f) {
  WAVEFORMATEX w;
  memset(&w, 0, sizeof(w));
  w.wFormatTag = WAVE_FORMAT_PCM;
  w.nChannels = f.channels;
  w.nSamplesPerSec = f.samplesPerSecond;
  w.nAvgBytesPerSec = f.avgBytesPerSecond;
  w.nBlockAlign = f.blockAlign;
  w.wBitsPerSample = f.bitsPerSample;
  return w;
}

// Copies bytes into a locked region that may come in two pieces.
void copyToLocked(void *p1, DWORD n1, void *p2, DWORD n2, const uint8_t *src, uint32_t count) {
  // With count 10 and pieces of 6 and 8 bytes, 6 bytes go to the first piece, 4 to the second, and
  // its last 4 are zeroed. A count of 0 zeroes the whole region and never touches src, which may
  // then be null.
  uint32_t first = count < n1 ? count : n1;
  if (p1 && first)
    memcpy(p1, src, first);
  if (p1 && n1 > first)
    memset(static_cast<uint8_t *>(p1) + first, 0, n1 - first);
  uint32_t rest = count - first;
  uint32_t second = rest < n2 ? rest : n2;
  if (p2 && second)
    memcpy(p2, src + first, second);
  if (p2 && n2 > second)
    memset(static_cast<uint8_t *>(p2) + second, 0, n2 - second);
}
} // namespace

// ---------------------------------------------------------------- device

KSound::KSound()
    : halfBufferBytes(32768), oggFile(nullptr), voiceIsDuplicate(), savedCursor(), loaded(0), paused(0),
      looping(0), volume(100), pan(0), voiceCount(0), nextVoice(0), isStream(0), streamPlaying(0),
      streamLoop(0), reloadLooping(0), reloadVoices(0), fileType(K_SOUND_FILE_NONE), fileData(nullptr),
      fileSize(0), oggPosition(0), streamBuffer(nullptr), resetCallback(nullptr), fillCallback(nullptr),
      callbackUserData(nullptr), pausedVoices(0), streamEnding(0) {
  memset(&format, 0, sizeof(format));
  for (int v = 0; v < maxVoices; v++)
    voices[v] = nullptr;

  // The first sound sets up what all sounds share. The lock has to exist before this constructor
  // goes on, since it is taken below whether or not there is a device.
  if (!deviceSetUp) {
    initDirectSound();
    oggCallbacks.read_func = &KSound::oggRead;
    oggCallbacks.seek_func = &KSound::oggSeek;
    oggCallbacks.close_func = &KSound::oggClose;
    oggCallbacks.tell_func = &KSound::oggTell;
    streamLock = new KLock();
    streamThread = new KThread(&KSound::streamThreadMain, this, nullptr);
    streamThread->setPriority(1);
    deviceSetUp = true;
  }

  // A failed allocation is tolerated: openOgg then answers false, while WAV samples still load.
  oggFile = new (std::nothrow) OggVorbis_File;
  if (oggFile)
    memset(oggFile, 0, sizeof(*oggFile));
  streamLock->acquire();
  soundList.append(this);
  streamLock->release();
}

// freeSound comes first because it may stop a stream; only then does streamPlaying tell which list
// the sound has to leave. The lock keeps setGlobalVolumes from walking the lists meanwhile.
KSound::~KSound() {
  streamLock->acquire();
  freeSound();
  if (streamPlaying)
    playingStreamList.remove(this);
  else
    soundList.remove(this);
  streamLock->release();
  delete oggFile;
}

// The tables are filled first, so they are valid even without a device. A failure after the device
// was created is logged and ends the set-up, but directSound stays set and samples can still be
// loaded.
void KSound::initDirectSound() {
  KSoundTables::fillVolumeTable(volumeTable);
  KSoundTables::fillPanTable(panTable);

  // The threads the sound system starts for the device take the process's
  // processors, not the main thread's pin (the whole set-up: the mixer may
  // start only with the primary buffer).
  KAffinityWiden widen;
  IDirectSound *device = nullptr;
  HRESULT hr = createDirectSound(nullptr, &device, nullptr);
  if (FAILED(hr) || !device) {
    KLog::log("Sound: DirectSoundCreate returned 0x%X, ERROR", static_cast<unsigned>(hr));
    directSound = nullptr;
    return;
  }
  directSound = device;
  KLog::log("Sound: DirectSound initialized");

  // SetCooperativeLevel needs a window, and there may be no foreground window at this moment.
  HWND window = GetForegroundWindow();
  if (!window)
    window = GetDesktopWindow();
  // Setting the primary buffer's format below requires at least the priority level.
  hr = directSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) {
    KLog::log("Sound: SetCooperativeLevel returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }

  DSBUFFERDESC desc;
  // The zeroed fields matter: a primary buffer must be described with no size and no format, and
  // gets its format from SetFormat afterwards.
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  hr = directSound->CreateSoundBuffer(&desc, &primaryBuffer, nullptr);
  if (FAILED(hr) || !primaryBuffer) {
    primaryBuffer = nullptr;
    KLog::log("Sound: CreateSoundBuffer (primary) returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }

  KSoundFormat f;
  kSoundMakePcmFormat(&f, 2, 16, 44100);
  WAVEFORMATEX wave = toWaveFormat(f);
  hr = primaryBuffer->SetFormat(&wave);
  if (FAILED(hr)) {
    KLog::log("Sound: SetFormat (primary) returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }
  // A primary buffer can only be played looping. It then keeps running, also while no voice
  // sounds.
  hr = primaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
  if (FAILED(hr)) {
    KLog::log("Sound: play (primary) returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }
  KLog::log("Sound: primary buffer started");
}

// ---------------------------------------------------------------- loading

KSoundFileType KSound::getFileType(const char *path) { return kSoundFileTypeOf(path); }

// On success the loaded bytes belong to the sound; on failure they are still this method's and are
// deleted here.
bool KSound::loadSample(const char *path, int volume, bool loop, int16_t voices) {
  uint8_t *data = nullptr;
  uint32_t size = 0;
  if (!KResource::loadResource(path, &data, &size))
    return false;
  if (!loadSampleFromMemory(data, size, getFileType(path), volume, loop, voices)) {
    delete[] data;
    return false;
  }
  return true;
}

// Replaces whatever the sound held: decodes the file to PCM, creates the voices and writes the PCM
// into each. The undecoded bytes stay in fileData, because a lost buffer is refilled by calling
// this again with that same pointer. After a failure the sound is empty.
bool KSound::loadSampleFromMemory(uint8_t *data, uint32_t size, KSoundFileType type, int volume, bool loop,
                                  int16_t voiceWish) {
  if (!directSound)
    return false;

  // Only the pointer tells a reload from a new sample. Without the null below, freeSound would
  // delete the very bytes about to be decoded.
  bool reload = data != nullptr && data == fileData;
  if (reload)
    fileData = nullptr; // survives the free below
  freeSound();
  if (!reload) {
    // A new sample starts with no pause and no round-robin position of the old one.
    paused = 0;
    pausedVoices = 0;
    nextVoice = 0;
  }
  // The wish is kept as given, before it is limited to maxVoices, so that a reload asks for the
  // same again.
  reloadLooping = loop ? 1 : 0;
  reloadVoices = voiceWish;
  fileType = type;
  fileData = data;
  fileSize = size;
  oggPosition = 0;

  // The bytes go back to the caller on a fresh load's failure; a failed
  // reload releases the sound's own.
  auto fail = [&]() {
    if (!reload)
      fileData = nullptr;
    freeSound();
    return false;
  };

  KSoundPcm pcm;
  bool decoded = false;
  if (type == K_SOUND_FILE_WAV) {
    decoded = decodeWav(&pcm);
  } else if (type == K_SOUND_FILE_OGG) {
    if (openOgg()) {
      decoded = decodeOgg(&pcm);
      if (decoded)
        closeOgg();
    }
  }
  if (!decoded)
    return fail();

  // A wish of zero or less still loads successfully, with no voice to play.
  int count = voiceWish < 0 ? 0 : (voiceWish > maxVoices ? maxVoices : voiceWish);
  voiceCount = count;

  for (int v = 0; v < count; v++) {
    voiceIsDuplicate[v] = 0;
    if (v == 0) {
      createVoiceBuffer(format, pcm.size, 0);
    } else {
      IDirectSoundBuffer *duplicate = nullptr;
      // A duplicate shares the sample memory of voice 0 but has its own cursor, volume and pan, so
      // copies can overlap. When duplicating fails, the voice gets a full buffer of its own.
      if (voices[0] && SUCCEEDED(directSound->DuplicateSoundBuffer(voices[0], &duplicate)) && duplicate) {
        // Nudge the duplicate's volume once: some devices ignore the first
        // volume set on a duplicate that matches what it already has.
        LONG was = 0;
        duplicate->GetVolume(&was);
        duplicate->SetVolume(was == 0 ? 100 : 0);
        duplicate->SetVolume(was);
        voices[v] = duplicate;
        voiceIsDuplicate[v] = 1;
      } else {
        createVoiceBuffer(format, pcm.size, v);
      }
    }
    // One missing voice fails the whole load; fail releases those already created.
    if (!voices[v])
      return fail();
  }

  loaded = 1;
  for (int v = 0; v < count; v++) {
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = voices[v]->Lock(0, pcm.size, &p1, &n1, &p2, &n2, 0);
    if (FAILED(hr)) {
      KLog::log("Sound: Lock (sample) returned 0x%X, ERROR", static_cast<unsigned>(hr));
      return fail();
    }
    // Duplicates receive the same bytes in the same memory again, while a voice with its own
    // buffer gets its only sample data here.
    copyToLocked(p1, n1, p2, n2, pcm.data, pcm.size);
    voices[v]->Unlock(p1, n1, p2, n2);
    // The plain volume is enough for now; startVoice applies the global percentage when the voice
    // is played.
    setVoiceVolume(v, volume);
    setVoicePan(v, pan);
  }
  this->volume = volume;
  looping = loop ? 1 : 0;
  return true;
}

bool KSound::decodeWav(KSoundPcm *pcm) { return kSoundParseWav(fileData, fileSize, &format, pcm); }

// Passes this sound as the source of the callbacks, which read fileData from oggPosition; the
// position therefore has to be 0 before the decoder reads its first header.
bool KSound::openOgg() {
  if (!oggFile)
    return false;
  oggPosition = 0;
  return kSoundOggOpen(oggFile, this, oggCallbacks, &format);
}

bool KSound::decodeOgg(KSoundPcm *pcm) { return kSoundOggDecode(oggFile, halfBufferBytes, pcm); }

void KSound::closeOgg() {
  if (oggFile)
    ov_clear(oggFile);
  oggPosition = 0;
}

size_t KSound::oggRead(void *buffer, size_t size, size_t count, void *source) {
  KSound *s = static_cast<KSound *>(source);
  return kSoundMemoryRead(s->fileData, s->fileSize, &s->oggPosition, buffer, size, count);
}

int KSound::oggSeek(void *source, ogg_int64_t offset, int whence) {
  KSound *s = static_cast<KSound *>(source);
  return kSoundMemorySeek(s->fileData, s->fileSize, &s->oggPosition, offset, whence);
}

// The bytes are not freed here, since a reload needs them; freeSound releases them.
int KSound::oggClose(void *source) {
  static_cast<KSound *>(source)->oggPosition = 0;
  return 0;
}

long KSound::oggTell(void *source) { return static_cast<long>(static_cast<KSound *>(source)->oggPosition); }

// Reports through voices alone: the slot stays null when no buffer could be created, and callers
// test it. If only the lock fails, the buffer is kept without being cleared.
void KSound::createVoiceBuffer(const KSoundFormat &f, uint32_t bytes, int voice) {
  if (voice < 0 || voice >= maxVoices || !directSound)
    return;
  releaseVoice(voice);

  WAVEFORMATEX wave = toWaveFormat(f);
  DSBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = kVoiceCaps;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &wave;
  IDirectSoundBuffer *buffer = nullptr;
  HRESULT hr = directSound->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (FAILED(hr) || !buffer) {
    KLog::log("Sound: CreateSoundBuffer (secondary) returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }
  voices[voice] = buffer;

  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  hr = buffer->Lock(0, bytes, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) {
    KLog::log("Sound: Lock (create secondary) returned 0x%X, ERROR", static_cast<unsigned>(hr));
    return;
  }
  copyToLocked(p1, n1, p2, n2, nullptr, 0);
  buffer->Unlock(p1, n1, p2, n2);
}

// May be called for an empty slot or an index out of range. Each duplicate is a buffer object of
// its own and is released like the others.
void KSound::releaseVoice(int voice) {
  if (voice < 0 || voice >= maxVoices)
    return;
  if (voices[voice]) {
    voices[voice]->Stop();
    voices[voice]->Release();
    voices[voice] = nullptr;
  }
  voiceIsDuplicate[voice] = 0;
}

// The stream is stopped while its voice and buffers still exist. Volume, pan, pause state and
// round-robin position are left alone, which is what lets a reload carry on where the sound was.
// Calling it on an empty sound is harmless.
void KSound::freeSound() {
  if (isStream) {
    stopStream();
    isStream = 0;
  }
  for (int v = 0; v < maxVoices; v++)
    releaseVoice(v);
  loaded = 0;
  delete[] streamBuffer;
  streamBuffer = nullptr;
  delete[] fileData;
  fileData = nullptr;
  fileSize = 0;
  oggPosition = 0;
  resetCallback = nullptr;
  fillCallback = nullptr;
  callbackUserData = nullptr;
}

// ---------------------------------------------------------------- playback

int KSound::voicePercent() const { return isStream ? streamVolumePercent : sampleVolumePercent; }

// The caller must know that the voice exists. Volume and pan are set before Play so that the first
// samples already sound right, and Play's result is handed back for the buffer-lost check.
long KSound::startVoice(int v, uint32_t position, bool loop) {
  setVoiceVolume(v, KSoundTables::effectiveVolume(volume, voicePercent()));
  setVoicePan(v, pan);
  voices[v]->SetCurrentPosition(position);
  return voices[v]->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

// Passing fileData itself is what marks the call as a reload. If it fails the bytes are gone and
// loaded is 0, so callers have to test again before they touch a voice.
bool KSound::reloadFromKeptBytes() {
  return loadSampleFromMemory(fileData, fileSize, fileType, volume, reloadLooping != 0,
                              static_cast<int16_t>(reloadVoices));
}

// Uses the voices in turn: with three, four calls play 0, 1, 2 and 0 again, and the fourth
// restarts voice 0 even if it is still sounding.
void KSound::playSample() {
  if (!loaded || paused)
    return;
  if (nextVoice < 0 || nextVoice >= voiceCount)
    nextVoice = 0;
  int v = nextVoice;
  if (v < voiceCount && voices[v]) {
    HRESULT hr = startVoice(v, 0, looping != 0);
    if (hr == DSERR_BUFFERLOST) {
      KLog::log("Sound: buffer lost, reloading sample before playing");
      reloadFromKeptBytes();
      // The reload has replaced all buffers, or left none if it failed.
      if (loaded && v < voiceCount && voices[v])
        hr = startVoice(v, 0, looping != 0);
    }
    if (FAILED(hr))
      KLog::log("Sound: Play returned 0x%X for sample when playing, WARNING", static_cast<unsigned>(hr));
  }
  nextVoice++;
  if (nextVoice >= voiceCount)
    nextVoice = 0;
}

void KSound::stopSample() {
  if (!loaded)
    return;
  for (int v = 0; v < voiceCount && v < maxVoices; v++)
    if (voices[v])
      voices[v]->Stop();
  // Drops a pause as well, so a later pause(false) resumes nothing.
  paused = 0;
}

bool KSound::isPlaying() {
  if (!loaded || paused)
    return false;
  // A playing stream is judged by its flag, without asking the buffer for its status.
  if (isStream && streamPlaying)
    return true;
  for (int v = 0; v < voiceCount && v < maxVoices; v++) {
    DWORD status = 0;
    if (voices[v] && SUCCEEDED(voices[v]->GetStatus(&status)) && (status & kPlayingStatus))
      return true;
  }
  return false;
}

// Keeps the unscaled volume and sends only the scaled one to the voices, so scaling again later
// does not add up.
void KSound::setVolume(int newVolume) {
  volume = newVolume;
  if (!loaded)
    return;
  int effective = KSoundTables::effectiveVolume(volume, voicePercent());
  for (int v = 0; v < voiceCount && v < maxVoices; v++)
    setVoiceVolume(v, effective);
}

// Expects a volume that is already scaled. Missing voices are ignored and the value is clamped, so
// the table index stays in range.
void KSound::setVoiceVolume(int voice, int newVolume) {
  if (voice < 0 || voice >= maxVoices || !voices[voice])
    return;
  voices[voice]->SetVolume(volumeTable[KSoundTables::clampVolume(newVolume)]);
}

void KSound::setVoicePan(int voice, int newPan) {
  if (voice < 0 || voice >= maxVoices || !voices[voice])
    return;
  voices[voice]->SetPan(panTable[KSoundTables::clampPan(newPan) + 100]);
}

// Gives each sound its own volume again, which makes setVolume work out the effective one with the
// new percentages. The lock does not exist before the first sound is constructed.
void KSound::setGlobalVolumes(int streamPercent, int samplePercent) {
  if (streamLock)
    streamLock->acquire();
  streamVolumePercent = streamPercent;
  sampleVolumePercent = samplePercent;
  KSound *s = nullptr;
  if (playingStreamList.getFirst(&s)) {
    do
      s->setVolume(s->volume);
    while (KObjectList<KSound>::getNext(&s));
  }
  if (soundList.getFirst(&s)) {
    do
      s->setVolume(s->volume);
    while (KObjectList<KSound>::getNext(&s));
  }
  if (streamLock)
    streamLock->release();
}

// Streams and samples are handled apart. A stream has one voice and is changed under the lock; a
// sample saves one cursor for each voice that is sounding.
void KSound::pause(bool pausing) {
  if (isStream) {
    streamLock->acquire();
    if (pausing) {
      if (loaded && !paused && streamPlaying && voices[0]) {
        DWORD play = 0, write = 0;
        voices[0]->GetCurrentPosition(&play, &write);
        voices[0]->Stop();
        savedCursor[0] = play;
        paused = 1;
      }
    } else if (paused) {
      if (streamPlaying && voices[0]) {
        HRESULT hr = startStreamVoice(savedCursor[0]);
        if (hr == DSERR_BUFFERLOST) {
          KLog::log("Sound: buffer lost, re-creating for stream");
          recreateStreamVoice();
          // The re-created buffer no longer has the old contents, so the saved cursor means
          // nothing in it and playing starts at 0.
          savedCursor[0] = 0;
          hr = voices[0] ? startStreamVoice(0) : hr;
        }
        if (voices[0] && hr == DS_OK) {
          paused = 0;
          savedCursor[0] = 0xFFFFFFFFu;
        } else {
          KLog::log("Sound: Play returned 0x%X for stream, WARNING", static_cast<unsigned>(hr));
          // With no buffer to resume into the stream has stopped, instead of
          // staying paused in the playing list for ever.
          if (!voices[0])
            stopStream();
        }
      }
    }
    streamLock->release();
    return;
  }

  if (pausing) {
    if (!loaded || paused)
      return;
    // A sample that does not loop is stopped for good: stopSample leaves paused at 0, and there is
    // nothing to resume.
    if (!looping) {
      stopSample();
      return;
    }
    paused = 1;
    pausedVoices = 0;
    for (int v = 0; v < voiceCount && v < maxVoices; v++) {
      DWORD status = 0;
      if (voices[v] && SUCCEEDED(voices[v]->GetStatus(&status)) && (status & kPlayingStatus)) {
        DWORD play = 0, write = 0;
        voices[v]->GetCurrentPosition(&play, &write);
        savedCursor[v] = play;
        voices[v]->Stop();
        // One bit per voice: with voices 0 and 2 sounding the value is 5, and only those two are
        // started again on resuming.
        pausedVoices |= static_cast<uint16_t>(1u << v);
      }
    }
    return;
  }

  if (!paused)
    return;
  // Every voice gets its volume, pan and saved cursor back; the voices that
  // were sounding when paused start again where they were.
  HRESULT last = DS_OK;
  // The second pass happens only after a lost buffer. The reload replaces all voices but keeps
  // savedCursor and pausedVoices, so the whole loop can run again; a second loss is not retried.
  for (int pass = 0; pass < 2; pass++) {
    bool lost = false;
    last = DS_OK;
    for (int v = 0; v < voiceCount && v < maxVoices; v++) {
      if (!voices[v])
        continue;
      setVoiceVolume(v, KSoundTables::effectiveVolume(volume, sampleVolumePercent));
      setVoicePan(v, pan);
      voices[v]->SetCurrentPosition(savedCursor[v]);
      if (pausedVoices & (1u << v)) {
        // Looping is certain here, because only looping samples get as far as being paused.
        HRESULT hr = voices[v]->Play(0, 0, DSBPLAY_LOOPING);
        if (hr == DSERR_BUFFERLOST)
          lost = true;
        if (FAILED(hr))
          last = hr;
      }
    }
    if (!lost || pass == 1)
      break;
    KLog::log("Sound: buffer lost, reloading sample before resuming");
    if (!reloadFromKeptBytes()) {
      last = DSERR_BUFFERLOST;
      break;
    }
  }
  // The pause state stays as it is, so a later pause(false) can try again.
  if (FAILED(last)) {
    KLog::log("Sound: Play returned 0x%X for sample when resuming, WARNING", static_cast<unsigned>(last));
    return;
  }
  paused = 0;
  pausedVoices = 0;
}
