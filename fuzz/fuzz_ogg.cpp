// Ogg Vorbis decoding from memory through the decoder's callbacks: a stream
// that opens gives a 16-bit PCM format of its channels and rate, and decodes
// to whole 16-bit samples or fails with the decoder cleared.
#include <cstdio>
#include <cstring>

#include "KSoundData.h"
#include "fuzz_util.h"

namespace {

struct Source {
  const uint8_t *data;
  uint32_t size;
  uint32_t position;
};

size_t readFn(void *buffer, size_t size, size_t count, void *s) {
  Source *m = static_cast<Source *>(s);
  return kSoundMemoryRead(m->data, m->size, &m->position, buffer, size, count);
}
int seekFn(void *s, ogg_int64_t offset, int whence) {
  Source *m = static_cast<Source *>(s);
  return kSoundMemorySeek(m->data, m->size, &m->position, offset, whence);
}
int closeFn(void *) { return 0; }
long tellFn(void *s) { return long(static_cast<Source *>(s)->position); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20)
    return 0;
  Source source{data, uint32_t(size), 0};
  ov_callbacks callbacks = {readFn, seekFn, closeFn, tellFn};
  OggVorbis_File file;
  KSoundFormat format;
  memset(&format, 0, sizeof format);
  if (!kSoundOggOpen(&file, &source, callbacks, &format))
    return 0;
  FUZZ_CHECK(format.formatTag == 1 && format.bitsPerSample == 16);
  FUZZ_CHECK(format.channels >= 1 && format.blockAlign == 2 * format.channels);
  FUZZ_CHECK(format.avgBytesPerSecond == uint32_t(format.blockAlign) * format.samplesPerSecond);
  KSoundPcm pcm;
  if (kSoundOggDecode(&file, 4096, &pcm)) {
    FUZZ_CHECK(pcm.size % 2 == 0 && pcm.size <= pcm.capacity);
    ov_clear(&file);
  }
  return 0;
}
