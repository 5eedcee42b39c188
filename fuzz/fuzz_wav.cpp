// WAV parsing from memory: a file that parses has a consistent PCM format,
// and its sample bytes are a run of the file's own bytes.
#include <cstring>

#include "KSoundData.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > UINT32_MAX)
    return 0;
  KSoundFormat format;
  memset(&format, 0, sizeof format);
  KSoundPcm pcm;
  if (!kSoundParseWav(data, uint32_t(size), &format, &pcm))
    return 0;
  FUZZ_CHECK(format.formatTag == 1);
  FUZZ_CHECK(format.blockAlign == uint16_t(uint32_t(format.channels) * format.bitsPerSample / 8));
  FUZZ_CHECK(format.avgBytesPerSecond == uint32_t(uint32_t(format.blockAlign) * format.samplesPerSecond));
  FUZZ_CHECK(pcm.size <= size && pcm.size <= pcm.capacity);
  FUZZ_CHECK(pcm.size == 0 || pcm.data);
  if (pcm.size > 0 && pcm.size <= 4096)
    FUZZ_CHECK(memmem(data, size, pcm.data, pcm.size) != nullptr);
  return 0;
}
