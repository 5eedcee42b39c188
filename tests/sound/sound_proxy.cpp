/*
 * Wraps the real DirectSound device and its buffers in recording objects, and reads back the lines
 * the sound writes to its log. Once installed, the hook in KSound leads to a wrapper device, which
 * wraps each buffer it creates or duplicates and lists it. Buffers share one event counter, so
 * events on different buffers can be put in order. Wrappers are not deleted here, so a test can
 * read them after the sound has let go. Log capture works by an offset: mark the end first, read
 * from there later.
 */
#include "sound_proxy.h"

#include <cstdio>
#include <cstring>

#include "KLog.h"
#include "KSound.h"

namespace soundtest {

namespace {
ProxyDevice *theProxy = nullptr;
int creations = 0;
int bufferCount = 0;
int eventCount = 0;

// The count goes up before the real call, so failed attempts are in it. On failure theProxy keeps
// its earlier value; on success it points at the newest device.
HRESULT WINAPI createThroughProxy(LPCGUID guid, LPDIRECTSOUND *out, LPUNKNOWN outer) {
  creations++;
  IDirectSound *real = nullptr;
  HRESULT hr = DirectSoundCreate(guid, &real, outer);
  if (FAILED(hr)) {
    *out = nullptr;
    return hr;
  }
  theProxy = new ProxyDevice(real);
  *out = theProxy;
  return hr;
}

ProxyBuffer *wrap(IDirectSoundBuffer *real, ProxyDevice *device) {
  ProxyBuffer *b = new ProxyBuffer(real);
  b->index = bufferCount++;
  device->buffers.push_back(b);
  return b;
}
} // namespace

void installProxy() { KSound::createDirectSound = &createThroughProxy; }
ProxyDevice *proxy() { return theProxy; }
int deviceCreations() { return creations; }

// ---------------------------------------------------------------- buffer

ProxyBuffer::ProxyBuffer(IDirectSoundBuffer *r)
    : real(r), refs(1), index(0), primary(false), duplicate(false), original(nullptr), flags(0), bytes(0),
      released(false), lastPlay(0), travelled(0), travelledAtStop(0), failNextPlay(0), failNextLock(0),
      locksBeforeFailure(0) {
  memset(&format, 0, sizeof(format));
}

std::vector<long> ProxyBuffer::values(char what) const {
  std::vector<long> out;
  for (const BufferEvent &e : events)
    if (e.what == what)
      out.push_back(e.value);
  return out;
}

// -99999 lies outside DirectSound's volume and pan ranges, which reach down to -10000, so it
// cannot pass for a recorded level.
long ProxyBuffer::last(char what) const {
  std::vector<long> v = values(what);
  return v.empty() ? -99999 : v.back();
}

HRESULT WINAPI ProxyBuffer::QueryInterface(REFIID riid, void **out) { return real->QueryInterface(riid, out); }
ULONG WINAPI ProxyBuffer::AddRef() {
  real->AddRef();
  return ++refs;
}
ULONG WINAPI ProxyBuffer::Release() {
  real->Release();
  // refs is unsigned: without the check for zero, one Release too many would wrap it to a huge
  // count.
  if (refs > 0 && --refs == 0)
    released = true; // kept for the test to inspect
  return refs;
}
HRESULT WINAPI ProxyBuffer::GetCaps(LPDSBCAPS caps) { return real->GetCaps(caps); }
HRESULT WINAPI ProxyBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  HRESULT hr = real->GetCurrentPosition(play, write);
  // bytes is the divisor below, so a buffer described with size zero, as a primary one is, must be
  // left out.
  if (SUCCEEDED(hr) && play && bytes) {
    // Adding bytes before the subtraction handles a cursor that went round: with bytes 1000, a
    // move from 900 to 100 gives (100 + 1000 - 900) % 1000 = 200. Whole laps between two reads go
    // uncounted, so the position must be read more than once per lap.
    travelled += (*play + bytes - lastPlay) % bytes;
    lastPlay = *play;
  }
  return hr;
}
HRESULT WINAPI ProxyBuffer::GetFormat(LPWAVEFORMATEX f, DWORD size, LPDWORD written) {
  return real->GetFormat(f, size, written);
}
HRESULT WINAPI ProxyBuffer::GetVolume(LPLONG v) { return real->GetVolume(v); }
HRESULT WINAPI ProxyBuffer::GetPan(LPLONG p) { return real->GetPan(p); }
HRESULT WINAPI ProxyBuffer::GetFrequency(LPDWORD f) { return real->GetFrequency(f); }
HRESULT WINAPI ProxyBuffer::GetStatus(LPDWORD s) { return real->GetStatus(s); }
HRESULT WINAPI ProxyBuffer::Initialize(LPDIRECTSOUND ds, LPCDSBUFFERDESC d) { return real->Initialize(ds, d); }
HRESULT WINAPI ProxyBuffer::Lock(DWORD offset, DWORD count, LPVOID *p1, LPDWORD n1, LPVOID *p2, LPDWORD n2,
                                 DWORD lockFlags) {
  // With locksBeforeFailure at 2, two Locks go through while it counts down and the third answers
  // the failure, which is then cleared so the fourth reaches the real buffer.
  if (failNextLock && locksBeforeFailure > 0) {
    locksBeforeFailure--;
  } else if (failNextLock) {
    HRESULT hr = failNextLock;
    failNextLock = 0;
    return hr;
  }
  return real->Lock(offset, count, p1, n1, p2, n2, lockFlags);
}
HRESULT WINAPI ProxyBuffer::Play(DWORD r1, DWORD r2, DWORD playFlags) {
  // Recorded before the failure check, so a Play that is made to fail still leaves an 'S' event.
  events.push_back({'S', static_cast<long>(playFlags), eventCount++});
  if (failNextPlay) {
    HRESULT hr = failNextPlay;
    failNextPlay = 0;
    return hr;
  }
  return real->Play(r1, r2, playFlags);
}
HRESULT WINAPI ProxyBuffer::SetCurrentPosition(DWORD position) {
  events.push_back({'C', static_cast<long>(position), eventCount++});
  // Moves the starting point of the next measurement, so the jump itself is not added to
  // travelled.
  lastPlay = position;
  return real->SetCurrentPosition(position);
}
HRESULT WINAPI ProxyBuffer::SetFormat(LPCWAVEFORMATEX f) {
  if (f)
    format = *f;
  return real->SetFormat(f);
}
HRESULT WINAPI ProxyBuffer::SetVolume(LONG v) {
  events.push_back({'V', v, eventCount++});
  return real->SetVolume(v);
}
HRESULT WINAPI ProxyBuffer::SetPan(LONG p) {
  events.push_back({'P', p, eventCount++});
  return real->SetPan(p);
}
HRESULT WINAPI ProxyBuffer::SetFrequency(DWORD f) { return real->SetFrequency(f); }
HRESULT WINAPI ProxyBuffer::Stop() {
  events.push_back({'T', 0, eventCount++});
  DWORD play = 0, write = 0;
  // Goes through the wrapper's own method, which brings travelled up to date before the total is
  // saved; both happen before the real Stop.
  GetCurrentPosition(&play, &write);
  travelledAtStop = travelled;
  return real->Stop();
}
HRESULT WINAPI ProxyBuffer::Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) { return real->Unlock(p1, n1, p2, n2); }
HRESULT WINAPI ProxyBuffer::Restore() { return real->Restore(); }

// ---------------------------------------------------------------- device

ProxyDevice::ProxyDevice(IDirectSound *r)
    : real(r), refs(1), creates(0), cooperativeWindow(nullptr), cooperativeLevel(0), failNextDuplicate(0),
      failNextCreate(0), nextBufferLockFailure(0), nextBufferLocksBeforeFailure(0) {}

HRESULT WINAPI ProxyDevice::QueryInterface(REFIID riid, void **out) { return real->QueryInterface(riid, out); }
ULONG WINAPI ProxyDevice::AddRef() {
  real->AddRef();
  return ++refs;
}
ULONG WINAPI ProxyDevice::Release() {
  real->Release();
  return refs > 0 ? --refs : 0;
}
HRESULT WINAPI ProxyDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out, IUnknown *outer) {
  creates++;
  if (failNextCreate) {
    HRESULT hr = failNextCreate;
    failNextCreate = 0;
    *out = nullptr;
    return hr;
  }
  IDirectSoundBuffer *made = nullptr;
  HRESULT hr = real->CreateSoundBuffer(desc, &made, outer);
  if (FAILED(hr) || !made) {
    *out = nullptr;
    return hr;
  }
  ProxyBuffer *b = wrap(made, this);
  b->primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
  b->flags = desc->dwFlags;
  b->bytes = desc->dwBufferBytes;
  if (desc->lpwfxFormat)
    b->format = *desc->lpwfxFormat;
  // Handed over only after the real creation succeeded, so a failed attempt leaves the setting for
  // the next buffer. Clearing it then keeps later buffers free of it.
  b->failNextLock = nextBufferLockFailure;
  b->locksBeforeFailure = nextBufferLocksBeforeFailure;
  nextBufferLockFailure = 0;
  nextBufferLocksBeforeFailure = 0;
  *out = b;
  return hr;
}
HRESULT WINAPI ProxyDevice::GetCaps(LPDSCAPS caps) { return real->GetCaps(caps); }
HRESULT WINAPI ProxyDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) {
  if (failNextDuplicate) {
    HRESULT hr = failNextDuplicate;
    failNextDuplicate = 0;
    *out = nullptr;
    return hr;
  }
  // The real device must be given its own buffer, not the wrapper, hence the unwrapping. The cast
  // holds only for buffers that came from this proxy.
  ProxyBuffer *from = static_cast<ProxyBuffer *>(original);
  IDirectSoundBuffer *made = nullptr;
  HRESULT hr = real->DuplicateSoundBuffer(from->real, &made);
  if (FAILED(hr) || !made) {
    *out = nullptr;
    return hr;
  }
  ProxyBuffer *b = wrap(made, this);
  b->duplicate = true;
  b->original = from;
  b->flags = from->flags;
  b->bytes = from->bytes;
  b->format = from->format;
  *out = b;
  return hr;
}
HRESULT WINAPI ProxyDevice::SetCooperativeLevel(HWND window, DWORD level) {
  cooperativeWindow = window;
  cooperativeLevel = level;
  return real->SetCooperativeLevel(window, level);
}
HRESULT WINAPI ProxyDevice::Compact() { return real->Compact(); }
HRESULT WINAPI ProxyDevice::GetSpeakerConfig(LPDWORD config) { return real->GetSpeakerConfig(config); }
HRESULT WINAPI ProxyDevice::SetSpeakerConfig(DWORD config) { return real->SetSpeakerConfig(config); }
HRESULT WINAPI ProxyDevice::Initialize(LPCGUID guid) { return real->Initialize(guid); }

// ---------------------------------------------------------------- log

namespace {
long logStart = 0;
}

void startLogCapture() {
  if (!KLog::logFile)
    KLog::logFile = fopen("sound_test_log.txt", "w+b");
  fflush(KLog::logFile);
  fseek(KLog::logFile, 0, SEEK_END);
  logStart = ftell(KLog::logFile);
}

std::vector<std::string> capturedLog() {
  std::vector<std::string> lines;
  if (!KLog::logFile)
    return lines;
  fflush(KLog::logFile);
  // Relies on the stream standing at its end, where startLogCapture and the writes since have left
  // it.
  long end = ftell(KLog::logFile);
  fseek(KLog::logFile, logStart, SEEK_SET);
  std::string text(static_cast<size_t>(end - logStart), '\0');
  size_t got = fread(&text[0], 1, text.size(), KLog::logFile);
  text.resize(got);
  // Puts the stream back at its end for the next log write; C also requires a reposition between
  // reading and writing on one stream.
  fseek(KLog::logFile, 0, SEEK_END);
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    std::string line = text.substr(at, nl - at);
    // The stamp is 8 characters plus ": ", ten in all. A line of ten or fewer is kept whole.
    if (line.size() > 10)
      line = line.substr(10); // "hh:mm:ss: "
    lines.push_back(line);
    at = nl + 1;
  }
  return lines;
}

bool logHas(const std::string &line) {
  for (const std::string &l : capturedLog())
    if (l == line)
      return true;
  return false;
}

} // namespace soundtest
