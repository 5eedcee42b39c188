/*
 * Converts between TGA files in memory and images of four bytes per pixel in R, G, B, A order.
 * Decoding moves one position through the header, ID field, colour map and pixel data, and checks
 * each part against the file size before reading it. readPixel turns every supported depth into
 * the same four bytes, so raw and run-length data differ only in how pixels are fetched. Encoding
 * writes raw pixels behind a mostly zero header.
 */
#include "KImageHandlerTga.h"

#include <cstring>
#include <new>

#include "KLog.h"

namespace {

// Low byte first on any host. Bytes FF FF give -1, which decode refuses as a width or height and
// treats as an empty map.
int16_t readSigned16(const uint8_t *p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

void writeLittle16(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// One file pixel of the given depth into R, G, B, A bytes.
inline void readPixel(const uint8_t *in, int depth, const uint8_t (*table)[4], uint8_t *out) {
  switch (depth) {
  case 8:
    memcpy(out, table[in[0]], 4);
    break;
  case 15:
  case 16: {
    // Five bits per channel, red highest, moved to the top of the byte, so 31 becomes 248 and not
    // 255. Bytes 00 7C give the word 0x7C00: R 248, G 0, B 0. The top bit is ignored.
    unsigned word = in[0] | (in[1] << 8);
    out[0] = uint8_t(((word >> 10) & 31) << 3);
    out[1] = uint8_t(((word >> 5) & 31) << 3);
    out[2] = uint8_t((word & 31) << 3);
    out[3] = 255;
    break;
  }
  case 24:
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = 255;
    break;
  default: // 32
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = in[3];
    break;
  }
}

} // namespace

bool KImageHandlerTga::decode(const uint8_t *data, uint32_t size, KImage *image) {
  if (!image)
    return false;
  if (!data || size < 18) {
    KLog::log("TGA: file is too short");
    return false;
  }
  const unsigned idLength = data[0];
  const unsigned mapType = data[1];
  const bool runLength = (data[2] & 8) != 0;
  const int mapLength = readSigned16(data + 5);
  const int mapEntrySize = data[7];
  const int width = readSigned16(data + 12);
  const int height = readSigned16(data + 14);
  const int depth = data[16];
  const unsigned descriptor = data[17];

  // 64 bits keep the sums below from wrapping, whatever counts the header holds.
  uint64_t pos = 18 + uint64_t(idLength);
  if (size < pos) {
    KLog::log("TGA: file is too short");
    return false;
  }

  // The colour table belongs to this call; entries no map fills stay zero.
  uint8_t table[256][4];
  memset(table, 0, sizeof(table));
  if (mapType != 0) {
    if (mapEntrySize != 24) {
      KLog::log("TGA: unsupported color map entry size of %d bits", mapEntrySize);
      return false;
    }
    const uint64_t entries = mapLength > 0 ? uint64_t(mapLength) : 0;
    if (pos + entries * 3 > size) {
      KLog::log("TGA: file is too short");
      return false;
    }
    // Indices are 8-bit: entries past 256 can never be used, so only their
    // bytes are skipped.
    for (uint64_t i = 0; i < entries && i < 256; i++) {
      const uint8_t *e = data + pos + i * 3;
      table[i][0] = e[2];
      table[i][1] = e[1];
      table[i][2] = e[0];
      table[i][3] = 255;
    }
    pos += entries * 3;
  }

  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
    KLog::log("TGA: unsupported pixel depth of %d", depth);
    return false;
  }
  if (width <= 0 || height <= 0) {
    KLog::log("TGA: unsupported image size of %dx%d", width, height);
    return false;
  }
  const unsigned bytesPerPixel = unsigned(depth + 7) / 8;
  // Raw data has a known length, so this one check covers every read in the loop below. Run-length
  // data is checked packet by packet instead.
  if (!runLength && pos + uint64_t(width) * height * bytesPerPixel > size) {
    KLog::log("TGA: file is too short");
    return false;
  }
  uint32_t *pixels = KImage::allocPixels(width, height);
  if (!pixels) {
    KLog::log("TGA: unsupported image size of %dx%d", width, height);
    return false;
  }

  const bool topDown = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  uint8_t *out = reinterpret_cast<uint8_t *>(pixels);
  // Where pixel x of file row r goes.
  auto target = [&](int x, int r) {
    // Rows are stored bottom-up unless bit 0x20 is set: with a height of 4, file row 0 lands in
    // image row 3.
    int row = topDown ? r : height - 1 - r;
    int column = rightToLeft ? width - 1 - x : x;
    return out + (size_t(row) * size_t(width) + size_t(column)) * 4;
  };

  for (int r = 0; r < height; r++) {
    if (!runLength) {
      for (int x = 0; x < width; x++, pos += bytesPerPixel)
        readPixel(data + pos, depth, table, target(x, r));
      continue;
    }
    int x = 0;
    while (x < width) {
      if (pos >= size) {
        KLog::log("TGA: end of file met while decompressing");
        delete[] pixels;
        return false;
      }
      const unsigned head = data[pos++];
      // The low seven bits hold the count less one, and bit 7 marks a run. 0x83 repeats one pixel
      // 4 times; 0x02 is followed by 3 separate pixels, 9 bytes at 24-bit depth.
      const int count = int(head & 127) + 1;
      // A packet must end within its row; otherwise target would get columns outside it.
      if (x + count > width) {
        KLog::log("TGA: decompressing past the end of the current scanline at %d,%d; length was %d",
                  x, r, count);
        delete[] pixels;
        return false;
      }
      const uint64_t need = head < 128 ? uint64_t(count) * bytesPerPixel : bytesPerPixel;
      if (pos + need > size) {
        KLog::log("TGA: end of file met while decompressing");
        delete[] pixels;
        return false;
      }
      if (head < 128) {
        for (int i = 0; i < count; i++, pos += bytesPerPixel)
          readPixel(data + pos, depth, table, target(x++, r));
      } else {
        uint8_t value[4];
        readPixel(data + pos, depth, table, value);
        pos += bytesPerPixel;
        for (int i = 0; i < count; i++)
          memcpy(target(x++, r), value, 4);
      }
    }
  }

  // The old pixels go only now, so a failed decode leaves the image as it was.
  image->freePixels();
  image->setPixels(width, height, depth == 32, pixels);
  return true;
}

// The file is built in a new[] array that passes to the caller. outData and outSize are written
// only on success, and quality is not used.
bool KImageHandlerTga::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  if (!image || !image->getPixels())
    return false;
  const int32_t width = image->getWidth(), height = image->getHeight();
  // The header holds 16-bit sizes.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return false;
  const bool alpha = image->hasAlpha();
  const unsigned bytesPerPixel = alpha ? 4 : 3;
  // Rows have no padding: 2 by 2 pixels without alpha take 3 * 2 * 2 + 18 = 30 bytes. The 64-bit
  // sum lets the limit test see the true size.
  const uint64_t size = uint64_t(bytesPerPixel) * uint64_t(width) * uint64_t(height) + 18;
  if (size > 0xFFFFFFFFu || size > SIZE_MAX)
    return false;
  uint8_t *file = new (std::nothrow) uint8_t[size_t(size)];
  if (!file)
    return false;
  memset(file, 0, 18);
  file[2] = 2;
  writeLittle16(file + 12, uint32_t(width));
  writeLittle16(file + 14, uint32_t(height));
  file[16] = uint8_t(alpha ? 32 : 24);
  uint8_t *out = file + 18;
  const uint8_t *pixels = reinterpret_cast<const uint8_t *>(image->getPixels());
  // The zero descriptor means bottom-up, so the last image row is written first.
  for (int32_t y = height - 1; y >= 0; y--) {
    const uint8_t *in = pixels + size_t(y) * size_t(width) * 4;
    for (int32_t x = 0; x < width; x++, in += 4) {
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
      if (alpha)
        *out++ = in[3];
    }
  }
  *outData = file;
  *outSize = uint32_t(size);
  return true;
}
