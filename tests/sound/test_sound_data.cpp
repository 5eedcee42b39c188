// The platform-free half of the sound: tables, file types, the WAV parser,
// the in-memory file behind the Ogg decoder and the decoder itself.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "KSoundData.h"
#include "KSoundTables.h"
#include "sound_fixtures.h"

using namespace soundtest;

namespace {

// Levels are DirectSound's hundredths of a decibel. From 1 to 100 the expected values follow a
// logarithm: the tenfold steps 100 to 10 and 10 to 1 cost 2761 and 2762. Entry 0 leaves that curve
// for -10000, DirectSound's silence.
TEST(SoundTables, VolumeTableValuesAndRange) {
  int t[101];
  KSoundTables::fillVolumeTable(t);
  EXPECT_EQ(t[0], -10000);
  EXPECT_EQ(t[1], -5523);
  EXPECT_EQ(t[10], -2761);
  EXPECT_EQ(t[50], -831);
  EXPECT_EQ(t[90], -126);
  EXPECT_EQ(t[99], -12);
  EXPECT_EQ(t[100], 0);
  for (int i = 1; i <= 100; i++) {
    EXPECT_GE(t[i], -10000) << i;
    EXPECT_GT(t[i], t[i - 1]) << "louder step by step at " << i;
  }
}

// Index 100 is the centre and the distance from it is the pan: entry 50 holds -1505, entry 150
// holds 1505. Negative is left in DirectSound.
TEST(SoundTables, PanTableValuesAndSymmetry) {
  int t[201];
  KSoundTables::fillPanTable(t);
  EXPECT_EQ(t[0], -10000);
  EXPECT_EQ(t[200], 10000);
  EXPECT_EQ(t[2], -8496);
  EXPECT_EQ(t[10], -5000);
  EXPECT_EQ(t[50], -1505);
  EXPECT_EQ(t[100], 0);
  EXPECT_EQ(t[150], 1505);
  for (int k = 0; k <= 100; k++) {
    // At k = 0 the centre is compared with its own negation, so it has to be 0. Through this
    // mirror, the lower bound on the next line also holds the right half to 10000 at most.
    EXPECT_EQ(t[100 + k], -t[100 - k]) << k;
    EXPECT_GE(t[100 - k], -10000);
  }
}

TEST(SoundTables, EffectiveVolumeAndClamps) {
  // 99 at 33 percent is 3267 / 100 = 32, rounded down. The largest product, INT_MAX squared, is
  // about 4.6e18 and needs 64 bits.
  struct Case {
    int volume, percent, expected;
  } cases[] = {
      {100, 100, 100}, {100, 50, 50}, {100, 0, 0},  {80, 50, 40},  {99, 33, 32}, // integer division
      {150, 100, 100}, {-5, 100, 0},  {100, 300, 100}, {50, -20, 0},
      {INT_MAX, INT_MAX, 100}, {INT_MIN, INT_MAX, 0}, // wide product: no overflow
  };
  for (const Case &c : cases)
    EXPECT_EQ(KSoundTables::effectiveVolume(c.volume, c.percent), c.expected) << c.volume << " " << c.percent;
  EXPECT_EQ(KSoundTables::clampVolume(150), 100);
  EXPECT_EQ(KSoundTables::clampVolume(-5), 0);
  EXPECT_EQ(KSoundTables::clampPan(-1000), -100);
  EXPECT_EQ(KSoundTables::clampPan(INT_MAX), 100);
  EXPECT_EQ(KSoundTables::clampPan(7), 7);
}

TEST(SoundFileType, ByLastExtensionInAnyCase) {
  // What follows the last dot decides, and it has to match whole: "a.b/music.Ogg" is Ogg, while
  // "music.ogg.bak" and "a.wave" are neither type.
  struct Case {
    const char *path;
    KSoundFileType type;
  } cases[] = {
      {"click.wav", K_SOUND_FILE_WAV}, {"SOUNDS/CLICK.WAV", K_SOUND_FILE_WAV}, {"a.b/music.Ogg", K_SOUND_FILE_OGG},
      {"music.ogg.bak", K_SOUND_FILE_NONE}, {"wav", K_SOUND_FILE_NONE}, {"a.wave", K_SOUND_FILE_NONE},
      {"a.wa", K_SOUND_FILE_NONE}, {"", K_SOUND_FILE_NONE}, {nullptr, K_SOUND_FILE_NONE},
  };
  for (const Case &c : cases)
    EXPECT_EQ(kSoundFileTypeOf(c.path), c.type) << (c.path ? c.path : "(null)");
}

// ---------------------------------------------------------------- WAV

struct WavResult {
  bool ok;
  KSoundFormat format;
  Bytes pcm;
};

WavResult parse(const Bytes &file) {
  WavResult r;
  memset(&r.format, 0, sizeof(r.format));
  KSoundPcm pcm;
  r.ok = kSoundParseWav(file.data(), static_cast<uint32_t>(file.size()), &r.format, &pcm);
  r.pcm.assign(pcm.data, pcm.data + pcm.size);
  return r;
}

TEST(SoundWav, FormatReadAndRecomputed) {
  // Tag 3 (float) and nonsense block align and byte rate in the file: the
  // tag is taken as PCM, the two are computed from channels, bits and rate.
  Bytes pcm = rampPcm(6);
  // An unknown chunk ahead of "fmt ", so the parser has to walk to the format instead of finding
  // it at a fixed offset.
  Bytes list = chunk("LIST", Bytes(10, 'x'));
  Bytes file = riff({list, chunk("fmt ", fmtBody(3, 2, 22050, 16)), chunk("data", pcm)});
  WavResult r = parse(file);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.format.formatTag, 1);
  EXPECT_EQ(r.format.channels, 2);
  EXPECT_EQ(r.format.samplesPerSecond, 22050u);
  EXPECT_EQ(r.format.bitsPerSample, 16);
  // 2 channels of 2 bytes give 4, and 4 * 22050 gives 88200; the file itself says 7 and 12345.
  EXPECT_EQ(r.format.blockAlign, 4);
  EXPECT_EQ(r.format.avgBytesPerSecond, 88200u);
  EXPECT_EQ(r.pcm, pcm);
}

TEST(SoundWav, ChunkWalkCases) {
  Bytes fmt = chunk("fmt ", fmtBody(1, 1, 44100, 16));
  Bytes pcm = rampPcm(5);
  Bytes data = chunk("data", pcm);
  Bytes odd = Bytes(7, 'n');
  // With no pad byte, "data" starts right after the seven-byte body. A walk that skips a pad
  // regardless would land one byte late, on "ata".
  Bytes fileNoPad = riff({fmt, chunk("note", odd, false), data});

  // The odd sizes are worked out against the walk. A 14-byte "fmt " body ends just where the bits
  // field begins. 0xFFFFFFF8 plus the 8 header bytes is 2^32, which in 32 bits is 0 and would
  // leave the walk on the same chunk. 4 + 24 covers "WAVE" and the whole "fmt " chunk, 8 header
  // and 16 body bytes, so "data" falls outside and the sample is empty but accepted.
  struct Case {
    const char *name;
    Bytes file;
    bool ok;
    Bytes pcm;
  } cases[] = {
      {"plain", riff({fmt, data}), true, pcm},
      {"data before fmt", riff({data, fmt}), true, pcm},
      {"odd chunk padded with a zero", riff({fmt, chunk("note", odd, true), data}), true, pcm},
      {"odd chunk of a writer that does not pad", fileNoPad, true, pcm},
      {"no data chunk: an empty sample", riff({fmt}), true, {}},
      {"no fmt chunk", riff({data}), false, {}},
      {"fmt chunk too short for the bits", riff({chunk("fmt ", Bytes(14, 1)), data}), false, {}},
      {"data declares more than the file holds: cut at the end",
       riff({fmt, chunk("data", pcm, true, 1000)}), true, pcm},
      {"data declares 0xFFFFFFFF", riff({fmt, chunk("data", pcm, true, 0xFFFFFFFFll)}), true, pcm},
      {"a chunk size that would wrap the walk",
       riff({fmt, chunk("junk", Bytes(4, 0), true, 0xFFFFFFF8ll), data}), true, {}},
      {"RIFF size beyond the file", riff({fmt, data}, 0x7FFFFFFF), true, pcm},
      {"RIFF size ends before data", riff({fmt, data}, 4 + 24), true, {}},
      {"RIFF size zero", riff({fmt, data}, 0), false, {}},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, {}},
      {"not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false, {}},
      {"empty", Bytes{}, false, {}},
      {"largest channels and bits", riff({chunk("fmt ", fmtBody(1, 0xFFFF, 0xFFFFFFFF, 0xFFFF)), data}), true, pcm},
  };
  for (const Case &c : cases) {
    WavResult r = parse(c.file);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (r.ok) {
      EXPECT_EQ(r.pcm, c.pcm) << c.name;
    }
  }
}

TEST(SoundWav, EveryTruncationIsSafe) {
  Bytes pcm = rampPcm(40);
  Bytes file = riff({chunk("LIST", Bytes(9, 'l')), chunk("fmt ", fmtBody(1, 2, 8000, 16)), chunk("data", pcm)});
  // 80 sample bytes close the 142-byte file, so they start at 62. A copy of 100 bytes must be
  // accepted with 38 of them; below 62 no result is checked, and the test is only for overreads.
  size_t dataStart = file.size() - pcm.size();
  for (size_t n = 0; n <= file.size(); n++) {
    // A copy of exactly n bytes, so that the sanitizer sees every overread.
    uint8_t *copy = new uint8_t[n ? n : 1];
    memcpy(copy, file.data(), n);
    KSoundFormat f;
    KSoundPcm out;
    bool ok = kSoundParseWav(copy, static_cast<uint32_t>(n), &f, &out);
    if (n >= dataStart) {
      EXPECT_TRUE(ok) << n;
      EXPECT_EQ(out.size, n - dataStart) << n;
    }
    delete[] copy;
  }
}

TEST(SoundPcm, GrowthBeyondTheDeviceLimitFailsWithoutThrowing) {
  KSoundPcm pcm;
  uint8_t b[4] = {1, 2, 3, 4};
  ASSERT_TRUE(pcm.append(b, 4));
  // Four bytes are already held, so maxBytes more passes the limit by four. b has only four bytes,
  // so the refusal must come before the copy.
  EXPECT_FALSE(pcm.append(b, KSoundPcm::maxBytes)); // would pass the limit; nothing is read
  EXPECT_EQ(pcm.size, 4u);
  EXPECT_EQ(memcmp(pcm.data, b, 4), 0);
}

// ---------------------------------------------------------------- memory file

TEST(SoundMemoryFile, ReadsAndSeeksStayInside) {
  const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  uint32_t pos = 0;
  uint8_t out[16] = {};
  // The result is in bytes, not items as with fread: 3 items of 2 bytes give 6.
  EXPECT_EQ(kSoundMemoryRead(data, 10, &pos, out, 2, 3), 6u);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(kSoundMemoryRead(data, 10, &pos, out, 1, 16), 4u);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(kSoundMemoryRead(data, 10, &pos, out, 1, 16), 0u);
  pos = 2;
  EXPECT_EQ(kSoundMemoryRead(data, 10, &pos, out, SIZE_MAX, 2), 8u) << "a wrapping product reads what is left";

  // Seeks out of range are clamped to 0 or 10 and still return 0. INT64_MAX from the end would
  // overflow a plain 64-bit sum with 10, yet has to stop at 10.
  struct Seek {
    uint32_t from;
    int64_t offset;
    int whence;
    uint32_t to;
  } seeks[] = {
      {5, 3, SEEK_SET, 3}, {5, -20, SEEK_SET, 0}, {5, 20, SEEK_SET, 10}, {5, 2, SEEK_CUR, 7},
      {5, -7, SEEK_CUR, 0}, {5, 0, SEEK_END, 10}, {5, -4, SEEK_END, 6}, {5, INT64_MIN, SEEK_CUR, 0},
      {5, INT64_MAX, SEEK_END, 10},
  };
  for (const Seek &s : seeks) {
    pos = s.from;
    EXPECT_EQ(kSoundMemorySeek(data, 10, &pos, s.offset, s.whence), 0);
    EXPECT_EQ(pos, s.to) << s.offset << " " << s.whence;
  }
  pos = 0;
  EXPECT_EQ(kSoundMemoryRead(nullptr, 0, &pos, out, 1, 4), 0u);
  EXPECT_EQ(kSoundMemorySeek(nullptr, 0, &pos, 5, SEEK_SET), 0);
}

// ---------------------------------------------------------------- Ogg Vorbis

struct MemorySource {
  const uint8_t *data;
  uint32_t size;
  uint32_t position;
  // Set by a seek to the very end; the first tell after it is kept in lastSeekEnd, which is -1
  // until then.
  bool sawEndQuery;
  int64_t lastSeekEnd;
};

size_t srcRead(void *buffer, size_t size, size_t count, void *s) {
  MemorySource *m = static_cast<MemorySource *>(s);
  return kSoundMemoryRead(m->data, m->size, &m->position, buffer, size, count);
}
int srcSeek(void *s, ogg_int64_t offset, int whence) {
  MemorySource *m = static_cast<MemorySource *>(s);
  if (whence == SEEK_END && offset == 0)
    m->sawEndQuery = true;
  return kSoundMemorySeek(m->data, m->size, &m->position, offset, whence);
}
int srcClose(void *) { return 0; }
long srcTell(void *s) {
  MemorySource *m = static_cast<MemorySource *>(s);
  // Only the first answer after the end query is kept; later tells, made at other positions, must
  // not overwrite it.
  if (m->sawEndQuery && m->lastSeekEnd < 0)
    m->lastSeekEnd = m->position;
  return static_cast<long>(m->position);
}

bool decode(const Bytes &file, KSoundFormat *format, KSoundPcm *pcm, MemorySource *src) {
  *src = MemorySource{file.data(), static_cast<uint32_t>(file.size()), 0, false, -1};
  ov_callbacks cb = {srcRead, srcSeek, srcClose, srcTell};
  OggVorbis_File vf;
  if (!kSoundOggOpen(&vf, src, cb, format))
    return false;
  if (!kSoundOggDecode(&vf, 4096, pcm))
    return false;
  ov_clear(&vf);
  return true;
}

TEST(SoundOgg, DecodesToSixteenBitPcmOfTheFilesFormat) {
  struct Case {
    int channels;
    long rate;
    long frames;
  } cases[] = {{1, 22050, 11025}, {2, 44100, 30000}};
  for (const Case &c : cases) {
    Bytes file = encodeOgg(c.channels, c.rate, c.frames);
    if (c.channels == 1)
      saveFixture("tone-mono.ogg", file);
    ASSERT_FALSE(file.empty());
    KSoundFormat f;
    KSoundPcm pcm;
    MemorySource src;
    ASSERT_TRUE(decode(file, &f, &pcm, &src)) << c.channels;
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.samplesPerSecond, static_cast<uint32_t>(c.rate));
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign, 2 * c.channels);
    EXPECT_EQ(f.avgBytesPerSecond, static_cast<uint32_t>(2 * c.channels * c.rate));
    // 30000 stereo frames are 120000 bytes. The match is exact, so the filling the encoder adds to
    // its last block must be trimmed away.
    EXPECT_EQ(pcm.size, static_cast<uint32_t>(c.frames * c.channels * 2));
    // The tone is there, at about half of full scale, signed little-endian.
    int peak = 0;
    for (uint32_t i = 0; i + 1 < pcm.size; i += 2) {
      // The low byte comes first; the cast to 16 bits brings back the sign.
      int s = static_cast<int16_t>(pcm.data[i] | (pcm.data[i + 1] << 8));
      peak = s > peak ? s : peak;
    }
    // Half of full scale is about 16383; the wide margin allows for lossy coding.
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 22000);
    EXPECT_TRUE(src.sawEndQuery) << "the decoder asks for the end of the data";
    EXPECT_EQ(src.lastSeekEnd, static_cast<int64_t>(file.size()));
  }
}

TEST(SoundOgg, DamagedFilesAreRefusedOrCutNeverOverread) {
  Bytes file = saveFixture("tone-stereo.ogg", encodeOgg(2, 22050, 8000));
  ASSERT_GT(file.size(), 200u);
  // Truncations: the headers cut -> refused; the audio cut -> what is there.
  for (size_t n : {size_t(0), size_t(10), size_t(58), size_t(200), file.size() / 2, file.size() - 1}) {
    Bytes cut(file.begin(), file.begin() + n);
    KSoundFormat f;
    KSoundPcm pcm;
    MemorySource src;
    bool ok = decode(cut, &f, &pcm, &src);
    // 8000 stereo frames at 4 bytes are 32000; a cut file may give less but not more.
    EXPECT_LE(pcm.size, 8000u * 4) << n;
    if (n < 200) {
      EXPECT_FALSE(ok) << n;
    }
  }
  // Flipped bytes all through the file: any answer but a crash or a hang.
  for (size_t at = 0; at < file.size(); at += 37) {
    Bytes bad = file;
    bad[at] ^= 0x5A;
    KSoundFormat f;
    KSoundPcm pcm;
    MemorySource src;
    // The answer is dropped, since either is accepted; returning at all is the test.
    decode(bad, &f, &pcm, &src);
  }
  // 0x4F is "O", the first letter of the "OggS" mark that opens a page, so each byte looks like a
  // start and none is.
  Bytes garbage(3000, 0x4F);
  KSoundFormat f;
  KSoundPcm pcm;
  MemorySource src;
  EXPECT_FALSE(decode(garbage, &f, &pcm, &src));
}

} // namespace
