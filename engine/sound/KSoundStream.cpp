// Streams: one looping buffer of two halves, refilled by the streaming thread.
#include "KSound.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstring>
#include <new>

#include "KLock.h"
#include "KLog.h"
#include "KSoundTables.h"
#include "KThread.h"

void KSound::createStream(uint16_t channels, uint16_t bitsPerSample, uint32_t sampleRate,
                          KSoundResetCallback reset, KSoundFillCallback fill, void *userData,
                          int halfBytes) {
  freeSound();
  paused = 0;
  pausedVoices = 0;
  nextVoice = 0;
  if (!fill || halfBytes <= 0 || !directSound)
    return;
  fileType = K_SOUND_FILE_OGG;
  halfBufferBytes = static_cast<uint32_t>(halfBytes);
  resetCallback = reset;
  fillCallback = fill;
  callbackUserData = userData;
  kSoundMakePcmFormat(&format, channels, bitsPerSample, sampleRate);
  createStreamBuffer();
}

void KSound::createStreamBuffer() {
  if (!streamBuffer)
    streamBuffer = new (std::nothrow) uint8_t[halfBufferBytes];
  if (streamBuffer)
    createVoiceBuffer(format, 2 * halfBufferBytes, 0);
  if (streamBuffer && voices[0]) {
    loaded = 1;
    voiceCount = 1;
    isStream = 1;
    return;
  }
  releaseVoice(0);
  delete[] streamBuffer;
  streamBuffer = nullptr;
  loaded = 0;
}

long KSound::startStreamVoice(uint32_t position) {
  setVoiceVolume(0, KSoundTables::effectiveVolume(volume, streamVolumePercent));
  setVoicePan(0, pan);
  voices[0]->SetCurrentPosition(position);
  return voices[0]->Play(0, 0, DSBPLAY_LOOPING);
}

// A buffer whose memory was lost comes back empty: make a new one and give it
// the next two halves of data, so that the stream goes on sounding.
void KSound::recreateStreamVoice() {
  createVoiceBuffer(format, 2 * halfBufferBytes, 0);
  if (!voices[0])
    return;
  nextVoice = 0;
  fillStreamHalf(0);
  fillStreamHalf(1);
}

void KSound::playStream(bool loop) {
  if (paused)
    return;
  stopStream();
  if (!loaded || voiceCount == 0 || !voices[0])
    return;

  streamPlaying = 0;
  streamEnding = 0;
  nextVoice = 0;
  // The first fills loop like the later ones, so that looping data shorter
  // than the buffer still fills it.
  streamLoop = loop ? 1 : 0;
  if (resetCallback && fillCallback)
    resetCallback(callbackUserData);
  // Data that fits in the first half plays too; the second half is then silence.
  bool first = fillStreamHalf(0);
  bool second = first && fillStreamHalf(1);
  streamLoop = 0;
  if (!first)
    return;
  if (!second && !loop)
    streamEnding = 1;

  HRESULT hr = startStreamVoice(0);
  if (hr == DSERR_BUFFERLOST) {
    KLog::log("Sound: buffer lost, re-creating for stream");
    if (resetCallback)
      resetCallback(callbackUserData);
    streamLoop = loop ? 1 : 0;
    recreateStreamVoice();
    streamLoop = 0;
    if (voices[0])
      hr = startStreamVoice(0);
  }
  if (hr != DS_OK)
    KLog::log("Sound: Play returned 0x%X for stream, WARNING", static_cast<unsigned>(hr));
  // A stream that did not start (or whose lost buffer could not be made
  // again) is not sounding: listed as playing it would never end.
  if (FAILED(hr) || !voices[0]) {
    streamEnding = 0;
    return;
  }

  streamLock->acquire();
  soundList.remove(this);
  playingStreamList.append(this);
  streamPlaying = 1;
  streamLoop = loop ? 1 : 0;
  streamLock->release();
}

void KSound::stopStream() {
  streamLock->acquire();
  if (streamPlaying) {
    playingStreamList.remove(this);
    soundList.append(this);
  }
  if (loaded && voiceCount > 0 && voices[0])
    voices[0]->Stop();
  savedCursor[0] = 0xFFFFFFFFu;
  paused = 0;
  streamPlaying = 0;
  streamLoop = 0;
  streamEnding = 0;
  streamLock->release();
}

bool KSound::fillStreamHalf(int half) {
  if (!streamBuffer || !fillCallback || !voices[0] || half < 0 || half > 1)
    return false;
  uint32_t filled = 0;
  bool failed = false;
  while (filled < halfBufferBytes) {
    int room = static_cast<int>(halfBufferBytes - filled);
    int n = fillCallback(callbackUserData, streamBuffer + filled, room);
    if (n < 1 && streamLoop) {
      if (resetCallback)
        resetCallback(callbackUserData);
      n = fillCallback(callbackUserData, streamBuffer + filled, room);
    }
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0)
      break;
    filled += static_cast<uint32_t>(n > room ? room : n);
  }
  // A failed fill keeps none of its bytes, and the half goes silent rather
  // than replaying what it held before.
  if (failed)
    filled = 0;

  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  HRESULT hr = voices[0]->Lock(static_cast<DWORD>(half) * halfBufferBytes, halfBufferBytes, &p1, &n1, &p2, &n2, 0);
  if (SUCCEEDED(hr)) {
    uint32_t first = filled < n1 ? filled : n1;
    if (p1) {
      memcpy(p1, streamBuffer, first);
      memset(static_cast<uint8_t *>(p1) + first, 0, n1 - first);
    }
    if (p2) {
      uint32_t second = filled - first < n2 ? filled - first : n2;
      memcpy(p2, streamBuffer + first, second);
      memset(static_cast<uint8_t *>(p2) + second, 0, n2 - second);
    }
    voices[0]->Unlock(p1, n1, p2, n2);
  } else {
    KLog::log("Sound: Lock (stream) returned 0x%X, FAILED", static_cast<unsigned>(hr));
  }
  return !failed && filled > 0;
}

void KSound::updateStream() {
  if (!voices[0] || paused)
    return;
  DWORD play = 0, write = 0;
  if (FAILED(voices[0]->GetCurrentPosition(&play, &write)))
    return;
  bool ok;
  if (nextVoice == 0 && play >= halfBufferBytes) {
    ok = fillStreamHalf(0);
    nextVoice = 1;
  } else if (nextVoice != 0 && play < halfBufferBytes) {
    ok = fillStreamHalf(1);
    nextVoice = 0;
  } else {
    return;
  }
  if (ok) {
    streamEnding = 0; // a source that ran dry once has data again
    return;
  }
  if (streamLoop)
    return;
  // The data has run out: the half now playing still holds its last part,
  // so the stream stops at the next change of half.
  if (streamEnding)
    stopStream();
  else
    streamEnding = 1;
}

void KSound::streamThreadMain(void *, void *) {
  for (;;) {
    KThread::sleep(20);
    streamLock->acquire();
    KSound *s = nullptr;
    if (playingStreamList.getFirst(&s)) {
      for (;;) {
        s->updateStream();
        // A stream that stopped has left the list: the rest wait for the next wake.
        if (!s->streamPlaying || !KObjectList<KSound>::getNext(&s))
          break;
      }
    }
    streamLock->release();
  }
}
