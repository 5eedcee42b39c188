#pragma once
// Sound files made in the test: RIFF/WAVE files chunk by chunk, and Ogg
// Vorbis files encoded from a tone.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "../fixture_output.h"

namespace soundtest {

typedef std::vector<uint8_t> Bytes;

inline void putU32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; i++)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void putU16(Bytes &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// One chunk: id, declared size (the body's length unless given), body, and
// a pad byte after an odd body when pad is set.
inline Bytes chunk(const char *id, const Bytes &body, bool pad = true, int64_t declared = -1) {
  Bytes b(id, id + 4);
  putU32(b, declared < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declared));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && (body.size() & 1))
    b.push_back(0);
  return b;
}

inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes b;
  putU16(b, tag);
  putU16(b, channels);
  putU32(b, rate);
  putU32(b, 12345);  // byte rate: never read
  putU16(b, 7);      // block align: never read
  putU16(b, bits);
  return b;
}

// "RIFF" size "WAVE" and the chunks; the RIFF size is the true one unless given.
inline Bytes riff(const std::vector<Bytes> &chunks, int64_t declared = -1) {
  Bytes body;
  for (const Bytes &c : chunks)
    body.insert(body.end(), c.begin(), c.end());
  Bytes b = {'R', 'I', 'F', 'F'};
  putU32(b, declared < 0 ? static_cast<uint32_t>(body.size() + 4) : static_cast<uint32_t>(declared));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// 16-bit samples counting up from start, so every byte's place is known.
inline Bytes rampPcm(size_t samples, int16_t start = 1) {
  Bytes b;
  for (size_t i = 0; i < samples; i++)
    putU16(b, static_cast<uint16_t>(start + i));
  return b;
}

inline Bytes simpleWav(uint16_t channels, uint32_t rate, const Bytes &pcm) {
  return riff({chunk("fmt ", fmtBody(1, channels, rate, 16)), chunk("data", pcm)});
}

// An Ogg Vorbis file of a 440 Hz tone, frames per channel at rate.
inline Bytes encodeOgg(int channels, long rate, long frames) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto emit = [&](const ogg_page &p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &page))
    emit(page);

  long done = 0;
  bool eos = false;
  while (!eos) {
    long n = frames - done < 1024 ? frames - done : 1024;
    if (n > 0) {
      float **buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; i++)
        for (int c = 0; c < channels; c++)
          buf[c][i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 440.0 * (done + i) / rate));
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &page)) {
          emit(page);
          if (ogg_page_eos(&page))
            eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

} // namespace soundtest
