/*
 * Turns a sample file's bytes into plain PCM plus a format record, reporting failure through
 * return values. A WAV image is walked chunk by chunk and its data copied into the growable
 * buffer. An Ogg Vorbis source is first opened, which fills the format, and then decoded in pieces
 * into the same kind of buffer, so the open has to succeed before the decode. The memory read and
 * seek functions keep no state of their own: the caller passes in the position, and each call
 * moves it.
 */
#include "KSoundData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

KSoundFileType kSoundFileTypeOf(const char *path) {
  if (!path)
    return K_SOUND_FILE_NONE;
  const char *dot = strrchr(path, '.');
  if (!dot)
    return K_SOUND_FILE_NONE;
  // Folds case in the first argument alone, so the second has to be lower case. Both strings must
  // end together, so ".wave" does not match ".wav".
  auto same = [](const char *a, const char *b) {
    for (; *a && *b; a++, b++) {
      char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
      if (ca != *b)
        return false;
    }
    return *a == 0 && *b == 0;
  };
  if (same(dot, ".wav"))
    return K_SOUND_FILE_WAV;
  if (same(dot, ".ogg"))
    return K_SOUND_FILE_OGG;
  return K_SOUND_FILE_NONE;
}

void kSoundMakePcmFormat(KSoundFormat *format, uint16_t channels, uint16_t bitsPerSample,
                         uint32_t samplesPerSecond) {
  format->formatTag = 1;
  format->channels = channels;
  format->samplesPerSecond = samplesPerSecond;
  format->bitsPerSample = bitsPerSample;
  // Unsigned 32-bit: two 16-bit fields from a file must not overflow an int.
  format->blockAlign = static_cast<uint16_t>(static_cast<uint32_t>(channels) * bitsPerSample / 8);
  // For example, 2 channels of 16 bits at 44100 give a blockAlign of 4 and 176400 bytes per
  // second.
  format->avgBytesPerSecond = format->blockAlign * samplesPerSecond;
}

// ---------------------------------------------------------------- PCM buffer

KSoundPcm::~KSoundPcm() { clear(); }

void KSoundPcm::clear() {
  free(data);
  data = nullptr;
  size = 0;
  capacity = 0;
}

bool KSoundPcm::append(const uint8_t *bytes, uint32_t count) {
  if (count == 0)
    return true;
  // Compared by subtraction, which cannot wrap because size never passes maxBytes; size + count
  // could.
  if (count > maxBytes - size)
    return false;
  uint32_t needed = size + count;
  if (needed > capacity) {
    // Doubling keeps repeated small appends cheap. With capacity 4096 and size 4000, adding 5000
    // bytes needs 9000, more than the doubled 8192, so 9000 is taken.
    uint64_t grown = capacity < 4096 ? 4096 : static_cast<uint64_t>(capacity) * 2;
    if (grown < needed)
      grown = needed;
    if (grown > maxBytes)
      grown = maxBytes;
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated; data and size then still describe it.
    void *moved = realloc(data, static_cast<size_t>(grown));
    if (!moved)
      return false;
    data = static_cast<uint8_t *>(moved);
    capacity = static_cast<uint32_t>(grown);
  }
  memcpy(data + size, bytes, count);
  size = needed;
  return true;
}

// ---------------------------------------------------------------- WAV

namespace {
uint32_t readU32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t readU16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

bool kSoundParseWav(const uint8_t *file, uint32_t fileSize, KSoundFormat *format, KSoundPcm *pcm) {
  if (!file || fileSize < 12 || memcmp(file, "RIFF", 4) != 0 || memcmp(file + 8, "WAVE", 4) != 0)
    return false;
  // 64-bit offsets throughout: no declared size can wrap the walk.
  uint64_t end = static_cast<uint64_t>(readU32(file + 4)) + 8;
  if (end > fileSize)
    end = fileSize;

  bool haveFormat = false, haveData = false;
  uint64_t at = 12;
  // Since end is at most fileSize, a whole chunk header is readable here and the subtraction for
  // available cannot go below zero.
  while (at + 8 <= end && !(haveFormat && haveData)) {
    const uint8_t *header = file + at;
    uint32_t chunkSize = readU32(header + 4);
    uint64_t body = at + 8;
    uint64_t available = fileSize - body; // the chunk's bytes that the file holds
    if (memcmp(header, "fmt ", 4) == 0) {
      // Bits are at offset 14: a shorter chunk (or one cut by the file's
      // end) has no format to read.
      if (chunkSize < 16 || available < 16)
        return false;
      const uint8_t *f = file + body;
      kSoundMakePcmFormat(format, readU16(f + 2), readU16(f + 14), readU32(f + 4));
      haveFormat = true;
    } else if (memcmp(header, "data", 4) == 0) {
      uint64_t count = chunkSize < available ? chunkSize : available;
      // Until a format chunk has been seen the walk goes on, so a later data chunk replaces an
      // earlier one instead of adding to it.
      pcm->clear();
      if (!pcm->append(file + body, static_cast<uint32_t>(count)))
        return false;
      haveData = true;
    }
    uint64_t next = body + chunkSize;
    // A nonzero byte here is taken as the start of the next chunk's name. A 5-byte chunk with its
    // body at 20 leads to 25, or to 26 if byte 25 is zero.
    if ((chunkSize & 1) && next < fileSize && file[next] == 0)
      next++;
    at = next;
  }
  return haveFormat;
}

// ---------------------------------------------------------------- memory file

size_t kSoundMemoryRead(const uint8_t *data, uint32_t size, uint32_t *position, void *buffer,
                        size_t elementSize, size_t count) {
  if (!data || *position >= size || elementSize == 0)
    return 0;
  uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
  if (count != 0 && wanted / count != elementSize)
    wanted = UINT64_MAX; // the product wrapped: as much as there is
  uint32_t left = size - *position;
  uint32_t n = wanted < left ? static_cast<uint32_t>(wanted) : left;
  memcpy(buffer, data + *position, n);
  *position += n;
  // The count is in bytes, which equals the number of elements when elementSize is 1.
  return n;
}

int kSoundMemorySeek(const uint8_t *data, uint32_t size, uint32_t *position, int64_t offset, int whence) {
  if (!data)
    return 0;
  int64_t base;
  switch (whence) {
  case SEEK_SET:
    base = 0;
    break;
  case SEEK_CUR:
    base = *position;
    break;
  case SEEK_END:
    base = size;
    break;
  default:
    return 0;
  }
  // offset is bounded so that the sum cannot overflow.
  if (offset < -static_cast<int64_t>(UINT32_MAX))
    offset = -static_cast<int64_t>(UINT32_MAX);
  if (offset > static_cast<int64_t>(UINT32_MAX))
    offset = UINT32_MAX;
  int64_t target = base + offset;
  if (target < 0)
    target = 0;
  // Seeking past the end parks the position at size, where the next read answers 0.
  if (target > size)
    target = size;
  *position = static_cast<uint32_t>(target);
  return 0;
}

// ---------------------------------------------------------------- Ogg Vorbis

bool kSoundOggOpen(OggVorbis_File *file, void *source, const ov_callbacks &callbacks, KSoundFormat *format) {
  memset(file, 0, sizeof(*file));
  if (ov_open_callbacks(source, file, nullptr, 0, callbacks) != 0)
    return false; // the library has already cleared the decoder
  vorbis_info *info = ov_info(file, -1);
  if (!info || info->channels < 1 || info->channels > 255 || info->rate < 1) {
    // The open has succeeded by now, so the decoder holds memory that must be released before
    // failing.
    ov_clear(file);
    return false;
  }
  kSoundMakePcmFormat(format, static_cast<uint16_t>(info->channels), 16, static_cast<uint32_t>(info->rate));
  return true;
}

bool kSoundOggDecode(OggVorbis_File *file, uint32_t chunkBytes, KSoundPcm *pcm) {
  // ov_read takes its length as an int, so zero or a value beyond the int range falls back to
  // 32768.
  if (chunkBytes == 0 || chunkBytes > 0x7FFFFFFF)
    chunkBytes = 32768;
  char *chunk = new (std::nothrow) char[chunkBytes];
  if (!chunk) {
    ov_clear(file);
    return false;
  }
  bool ok = true;
  for (;;) {
    int section = 0;
    // One call may give fewer bytes than asked for, so only 0 marks the end. The arguments 0, 2, 1
    // select little-endian, two-byte, signed samples.
    long n = ov_read(file, chunk, static_cast<int>(chunkBytes), 0, 2, 1, &section);
    if (n == 0)
      break;
    // Any negative result, even a gap in the data, ends the decode. Bytes appended earlier stay in
    // pcm, while after a success the decoder is still open for the caller to clear.
    if (n < 0 || !pcm->append(reinterpret_cast<uint8_t *>(chunk), static_cast<uint32_t>(n))) {
      ov_clear(file);
      ok = false;
      break;
    }
  }
  delete[] chunk;
  return ok;
}
