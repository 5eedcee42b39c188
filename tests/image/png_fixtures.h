/*
 * Builds PNG files in memory for the image tests, by two routes. makePng passes a PngFixture to
 * libpng, whose output is gathered in a byte vector through a write callback. makeCgbi assembles
 * its file by hand: it lays out unfiltered rows, compresses them with deflateBytes and frames each
 * piece with addChunk. Both return the whole file by value.
 */
#pragma once
// PNG fixtures written by libpng and zlib themselves.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image_test_util.h"

// The defaults describe a 1 x 1 8-bit RGB image. rows must hold height equal rows, each rounded up
// to whole bytes: 10 pixels at 1 bit take 2 bytes.
struct PngFixture {
  int width = 1, height = 1, depth = 8, colourType = PNG_COLOR_TYPE_RGB;
  bool interlace = false;
  Bytes rows; // all rows, packed as the file stores them, without filter bytes
  std::vector<png_color> palette;
  Bytes trns;              // palette alpha values
  bool keyColour = false;  // tRNS colour key instead
  png_color_16 key = {};
};

// libpng delivers the file in pieces, so each call appends; the io pointer is the vector given to
// png_set_write_fn.
inline void fixtureWrite(png_structp png, png_bytep data, size_t n) {
  Bytes *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Nothing is buffered here, but a null flush callback would select libpng's stdio default, which
// treats the io pointer as a FILE.
inline void fixtureFlush(png_structp) {}

inline Bytes makePng(const PngFixture &s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a rejected fixture gives an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, fixtureWrite, fixtureFlush);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trns.empty())
    png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
  if (s.keyColour) {
    png_color_16 key = s.key;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // The stride comes from the data, not from width and depth: 12 bytes over height 2 give 6 per
  // row.
  size_t rowBytes = s.rows.size() / size_t(s.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.height; y++)
    rows.push_back(const_cast<png_bytep>(s.rows.data()) + y * rowBytes);
  // Takes full-size rows even when interlaced; libpng picks out the Adam7 passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Appends length, type, data and CRC, numbers in big-endian order. The length counts the data
// alone.
inline void addChunk(Bytes &file, const char *type, const Bytes &data) {
  uint8_t head[8] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16),
                     uint8_t(data.size() >> 8), uint8_t(data.size())};
  memcpy(head + 4, type, 4);
  file.insert(file.end(), head, head + 8);
  file.insert(file.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, hence the start at head + 4.
  uLong crc = crc32(0, head + 4, 4);
  if (!data.empty()) // a null buffer would restart the CRC
    crc = crc32(crc, data.data(), uInt(data.size()));
  uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  file.insert(file.end(), tail, tail + 4);
}

inline Bytes deflateBytes(const Bytes &in, bool raw) {
  z_stream z;
  memset(&z, 0, sizeof(z));
  // Negative window bits leave out the zlib header and checksum; the window size is the same
  // either way.
  deflateInit2(&z, 9, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case lets a single Z_FINISH call complete the stream; the vector is then
  // cut to the bytes written.
  Bytes out(deflateBound(&z, uLong(in.size())) + 16);
  z.next_in = const_cast<Bytef *>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A non-interlaced 8-bit PNG in the CgBI layout: the CgBI chunk first, then
// the header and image data deflated raw (or zlib-wrapped when raw is false),
// split into `parts` IDAT chunks. Pixels are given in file order (BGR[A]).
inline Bytes makeCgbi(int width, int height, bool alpha, const Bytes &pixelBytes, bool raw = true,
                      int parts = 1, uint32_t cgbiLength = 4, bool interlace = false) {
  Bytes file = {137, 80, 78, 71, 13, 10, 26, 10};
  addChunk(file, "CgBI", Bytes(cgbiLength, 0x50));
  Bytes ihdr = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                8, uint8_t(alpha ? 6 : 2), 0, 0, uint8_t(interlace ? 1 : 0)};
  addChunk(file, "IHDR", ihdr);
  const size_t bytes = alpha ? 4 : 3;
  Bytes filtered;
  // The seven Adam7 passes, or one pass over every pixel.
  static const int xs[7] = {0, 4, 0, 2, 0, 1, 0}, xd[7] = {8, 8, 4, 4, 2, 2, 1};
  static const int ys[7] = {0, 0, 4, 0, 2, 0, 1}, yd[7] = {8, 8, 8, 4, 4, 2, 2};
  for (int p = 0; p < (interlace ? 7 : 1); p++) {
    const int x0 = interlace ? xs[p] : 0, dx = interlace ? xd[p] : 1;
    const int y0 = interlace ? ys[p] : 0, dy = interlace ? yd[p] : 1;
    // A pass without columns must not emit filter bytes either. At width 1, the pass starting at
    // column 4 would otherwise add a stray zero per row.
    if (x0 >= width)
      continue;
    for (int y = y0; y < height; y += dy) {
      // Filter type 0: the row's bytes follow unchanged.
      filtered.push_back(0);
      for (int x = x0; x < width; x += dx)
        filtered.insert(filtered.end(), pixelBytes.begin() + (size_t(y) * width + x) * bytes,
                        pixelBytes.begin() + (size_t(y) * width + x + 1) * bytes);
    }
  }
  Bytes z = deflateBytes(filtered, raw);
  // Rounded up, so the last chunk may be shorter: 10 bytes in 3 parts give 4, 4 and 2. Very short
  // data can give fewer chunks than asked for.
  size_t step = (z.size() + parts - 1) / parts;
  for (size_t at = 0; at < z.size(); at += step)
    addChunk(file, "IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + step)));
  addChunk(file, "IEND", Bytes());
  return file;
}
