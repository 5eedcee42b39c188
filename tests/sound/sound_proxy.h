#pragma once
// A recording proxy over the real DirectSound objects: every call is
// forwarded, the calls a test looks at are recorded, a buffer can be made to
// answer a failure (a lost buffer) to its next Play or Lock, and the device to
// its next duplicate or buffer creation.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

struct BufferEvent {
  char what; // 'V' SetVolume, 'P' SetPan, 'C' SetCurrentPosition, 'S' Play (flags), 'T' Stop
  long value;
  int seq; // order among the events of all buffers
};

class ProxyBuffer : public IDirectSoundBuffer {
public:
  explicit ProxyBuffer(IDirectSoundBuffer *real);

  HRESULT WINAPI QueryInterface(REFIID riid, void **out) override;
  ULONG WINAPI AddRef() override;
  ULONG WINAPI Release() override;
  HRESULT WINAPI GetCaps(LPDSBCAPS caps) override;
  HRESULT WINAPI GetCurrentPosition(LPDWORD play, LPDWORD write) override;
  HRESULT WINAPI GetFormat(LPWAVEFORMATEX f, DWORD size, LPDWORD written) override;
  HRESULT WINAPI GetVolume(LPLONG v) override;
  HRESULT WINAPI GetPan(LPLONG p) override;
  HRESULT WINAPI GetFrequency(LPDWORD f) override;
  HRESULT WINAPI GetStatus(LPDWORD s) override;
  HRESULT WINAPI Initialize(LPDIRECTSOUND ds, LPCDSBUFFERDESC d) override;
  HRESULT WINAPI Lock(DWORD offset, DWORD bytes, LPVOID *p1, LPDWORD n1, LPVOID *p2, LPDWORD n2,
                      DWORD flags) override;
  HRESULT WINAPI Play(DWORD r1, DWORD r2, DWORD flags) override;
  HRESULT WINAPI SetCurrentPosition(DWORD position) override;
  HRESULT WINAPI SetFormat(LPCWAVEFORMATEX f) override;
  HRESULT WINAPI SetVolume(LONG v) override;
  HRESULT WINAPI SetPan(LONG p) override;
  HRESULT WINAPI SetFrequency(DWORD f) override;
  HRESULT WINAPI Stop() override;
  HRESULT WINAPI Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) override;
  HRESULT WINAPI Restore() override;

  // Events of one kind, in order.
  std::vector<long> values(char what) const;
  long last(char what) const; // -99999 when there is none

  IDirectSoundBuffer *real;
  ULONG refs;
  int index;         // creation order among all buffers
  bool primary;
  bool duplicate;
  ProxyBuffer *original; // a duplicate's source
  DWORD flags;
  DWORD bytes;
  WAVEFORMATEX format;
  bool released;
  std::vector<BufferEvent> events;
  // Distance the play cursor has moved, as seen by the position reads, and
  // that distance when the buffer was last stopped.
  DWORD lastPlay;
  uint64_t travelled;
  uint64_t travelledAtStop;
  HRESULT failNextPlay; // answered (without playing) by the next Play, then 0
  HRESULT failNextLock;  // answered by the next Lock after locksBeforeFailure more
  int locksBeforeFailure;
};

class ProxyDevice : public IDirectSound {
public:
  explicit ProxyDevice(IDirectSound *real);

  HRESULT WINAPI QueryInterface(REFIID riid, void **out) override;
  ULONG WINAPI AddRef() override;
  ULONG WINAPI Release() override;
  HRESULT WINAPI CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out, IUnknown *outer) override;
  HRESULT WINAPI GetCaps(LPDSCAPS caps) override;
  HRESULT WINAPI DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) override;
  HRESULT WINAPI SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT WINAPI Compact() override;
  HRESULT WINAPI GetSpeakerConfig(LPDWORD config) override;
  HRESULT WINAPI SetSpeakerConfig(DWORD config) override;
  HRESULT WINAPI Initialize(LPCGUID guid) override;

  IDirectSound *real;
  ULONG refs;
  int creates;
  HWND cooperativeWindow;
  DWORD cooperativeLevel;
  HRESULT failNextDuplicate;
  HRESULT failNextCreate; // answered by the next CreateSoundBuffer, then 0
  // Given to the next buffer made by CreateSoundBuffer: its Lock number
  // nextBufferLocksBeforeFailure + 1 answers nextBufferLockFailure.
  HRESULT nextBufferLockFailure;
  int nextBufferLocksBeforeFailure;
  std::vector<ProxyBuffer *> buffers; // every buffer made, never freed
};

// Installs the proxy as the sound's device maker; call before the first sound.
void installProxy();
ProxyDevice *proxy(); // null until the sound has made its device
int deviceCreations();

// The log lines written from now on.
void startLogCapture();
std::vector<std::string> capturedLog(); // without the time stamps
bool logHas(const std::string &line);

} // namespace soundtest
