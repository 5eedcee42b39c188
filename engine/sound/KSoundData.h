#pragma once
// The platform-free half of sample loading: file types, the PCM format
// record, a growable PCM buffer that never throws, the RIFF/WAVE parser, the
// in-memory file that the Ogg Vorbis decoder reads, and the decoder itself.
#include <cstddef>
#include <cstdint>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

enum KSoundFileType : int32_t {
  K_SOUND_FILE_NONE = -1,
  K_SOUND_FILE_WAV = 0,
  K_SOUND_FILE_OGG = 1, // Ogg Vorbis, and the callback streams
};

// The text from the last '.': ".wav" -> WAV, ".ogg" -> Ogg, in any case;
// anything else, no '.' or a null path -> none.
KSoundFileType kSoundFileTypeOf(const char *path);

// PCM wave format, laid out like the platform's wave format record.
struct KSoundFormat {
  uint16_t formatTag; // always 1 (PCM)
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t avgBytesPerSecond; // blockAlign * samplesPerSecond
  uint16_t blockAlign;        // channels * bitsPerSample / 8
  uint16_t bitsPerSample;
};

void kSoundMakePcmFormat(KSoundFormat *format, uint16_t channels, uint16_t bitsPerSample,
                         uint32_t samplesPerSecond);

// Decoded sample bytes. Growth that cannot be had (or would pass maxBytes,
// the largest buffer the device accepts) fails instead of throwing.
class KSoundPcm {
public:
  static const uint32_t maxBytes = 0x0FFFFFFF;

  KSoundPcm() : data(nullptr), size(0), capacity(0) {}
  ~KSoundPcm();
  KSoundPcm(const KSoundPcm &) = delete;
  KSoundPcm &operator=(const KSoundPcm &) = delete;

  bool append(const uint8_t *bytes, uint32_t count);
  void clear();

  uint8_t *data;
  uint32_t size;
  uint32_t capacity;
};

// Parses a RIFF/WAVE file held in memory. Of the "fmt " chunk only channels,
// rate and bits are read (the tag is taken as PCM, block align and byte rate
// are computed); the "data" chunk's bytes go to pcm, cut at the end of the
// file. Chunks are walked from offset 12 up to min(RIFF size + 8, fileSize);
// after an odd-sized chunk its pad byte is skipped when it is there (a zero
// byte), so files of writers that pad and of writers that don't both load.
// True when a whole "fmt " chunk was seen (pcm may then be empty).
bool kSoundParseWav(const uint8_t *file, uint32_t fileSize, KSoundFormat *format, KSoundPcm *pcm);

// The in-memory file behind the decoder's callbacks: data, size and a read
// position that stays within 0 .. size.
size_t kSoundMemoryRead(const uint8_t *data, uint32_t size, uint32_t *position, void *buffer,
                        size_t elementSize, size_t count);
// SEEK_SET, SEEK_CUR or SEEK_END, the result limited to 0 .. size; answers 0.
int kSoundMemorySeek(const uint8_t *data, uint32_t size, uint32_t *position, int64_t offset, int whence);

// Opens the decoder over source through callbacks; on success fills format
// (16-bit PCM with the stream's channels and rate). On failure the decoder
// holds nothing.
bool kSoundOggOpen(OggVorbis_File *file, void *source, const ov_callbacks &callbacks, KSoundFormat *format);
// Decodes the whole stream as 16-bit signed little-endian PCM, chunkBytes at
// a time, appending to pcm. A decoder error clears the decoder and fails.
bool kSoundOggDecode(OggVorbis_File *file, uint32_t chunkBytes, KSoundPcm *pcm);
