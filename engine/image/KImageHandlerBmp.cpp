/*
 * Converts between Windows bitmap files held in memory and the engine's RGBA pixels. Decoding
 * gathers the header fields into a Layout, settles on one kind of row and checks palette and row
 * positions against the data size before it allocates anything. Run-length streams then go through
 * decodeRunLength, which checks its bounds as it reads; the other kinds share one loop over the
 * stored rows. Both place rows through Layout::imageRow, and the image is touched only once the
 * pixels are complete. Encoding fills a 54-byte header and writes the rows bottom-up into one new
 * array.
 */
#include "KImageHandlerBmp.h"

#include <cstring>
#include <new>

#include "KLog.h"

namespace {

// The little-endian helpers work byte by byte, so neither the alignment of p nor the host's byte
// order matters.
uint32_t readLittle16(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

uint32_t readLittle32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void writeLittle16(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void writeLittle32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(v >> (8 * i));
}

inline void put(uint8_t *out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

// Everything read from the headers of one file.
struct Layout {
  const uint8_t *data;
  uint32_t size;
  int64_t width, height; // height as a magnitude
  bool topDown;
  unsigned bits;
  uint32_t compression;
  uint64_t paletteAt;
  unsigned entrySize;    // 3 (OS/2) or 4
  uint64_t declaredColours; // palette entries the header says are present; 0 = all
  uint64_t pixelsAt;

  // Image row of stored row n.
  int64_t imageRow(int64_t n) const { return topDown ? n : height - 1 - n; }
};

// Reads `entries` palette entries into table. The entries the header declares
// must lie inside the data; entries after them that the data does not hold are
// opaque black.
bool readPalette(const Layout &f, unsigned entries, uint8_t (*table)[4]) {
  // A count of 0 or one above the table size means a full table. With 8-bit pixels and 16 declared
  // colours of 4 bytes, only 64 bytes must be present; entries 16 to 255 still take whatever bytes
  // follow while the data lasts.
  uint64_t declared = f.declaredColours;
  if (declared == 0 || declared > entries)
    declared = entries;
  if (f.paletteAt + declared * f.entrySize > f.size)
    return false;
  for (unsigned i = 0; i < entries; i++) {
    uint64_t at = f.paletteAt + uint64_t(i) * f.entrySize;
    if (at + 3 <= f.size) {
      const uint8_t *e = f.data + at;
      // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored.
      put(table[i], e[2], e[1], e[0], 255);
    } else {
      put(table[i], 0, 0, 0, 255);
    }
  }
  return true;
}

// Run-length encoded rows (RLE8 with 8-bit indices, RLE4 with 4-bit ones).
// False when the stream runs past the end of the data.
bool decodeRunLength(const Layout &f, bool fourBit, const uint8_t (*table)[4], uint8_t *out) {
  const uint8_t *data = f.data;
  const uint64_t size = f.size;
  const int64_t width = f.width, height = f.height;
  // Delta codes, short rows and an early end leave pixels unwritten, so everything starts as
  // palette colour 0.
  for (int64_t i = 0; i < width * height; i++)
    memcpy(out + i * 4, table[0], 4);
  uint64_t pos = f.pixelsAt;
  int64_t column = 0, row = 0;
  // Stores one index at the current place; false once the rows are done.
  auto store = [&](unsigned index) {
    // The wrap waits for the next pixel. With width 4, a run of 4 leaves column at 4 in the same
    // row, so an end-of-line code after it advances one row and not two.
    if (column >= width) {
      column = 0;
      row++;
    }
    if (row >= height)
      return false;
    memcpy(out + (size_t(f.imageRow(row)) * size_t(width) + size_t(column)) * 4, table[index], 4);
    column++;
    return true;
  };
  while (row < height) {
    // A code is two bytes: a count and a value, or 0 and an escape. Filling the last row does not
    // end the loop by itself; an end code or a further pixel must follow, or the stream counts as
    // cut off.
    if (pos + 2 > size)
      return false;
    const unsigned n = data[pos], value = data[pos + 1];
    pos += 2;
    if (n > 0) {
      for (unsigned i = 0; i < n; i++) {
        // In 4-bit runs the two nibbles alternate, high one first: count 3 with value 0x12 stores
        // 1, 2, 1.
        unsigned index = fourBit ? ((i & 1) ? (value & 15) : (value >> 4)) : value;
        if (!store(index))
          break;
      }
    } else if (value == 0) {
      row++;
      column = 0;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (pos + 2 > size)
        return false;
      // A delta moves right and up the stored rows without drawing. A column past the right edge
      // makes the next pixel start the following row; a row past the last ends the loop.
      column += data[pos];
      row += data[pos + 1];
      pos += 2;
    } else {
      // Literal pixels are padded to an even number of bytes: 5 four-bit pixels take 3 bytes and
      // pos moves by 4.
      const uint64_t bytes = fourBit ? (value + 1) / 2 : value;
      if (pos + bytes > size)
        return false;
      for (unsigned i = 0; i < value; i++) {
        unsigned index = fourBit ? ((i & 1) ? (data[pos + i / 2] & 15) : (data[pos + i / 2] >> 4))
                                 : data[pos + i];
        if (!store(index))
          break;
      }
      pos += bytes + (bytes & 1);
    }
  }
  return true;
}

} // namespace

bool KImageHandlerBmp::decode(const uint8_t *data, uint32_t size, KImage *image) {
  // Headers that are not bitmaps, or that the data does not hold, are refused
  // without a message.
  if (!data || !image || size < 18 || data[0] != 'B' || data[1] != 'M')
    return false;
  Layout f;
  f.data = data;
  f.size = size;
  f.pixelsAt = readLittle32(data + 10);
  const uint32_t headerSize = readLittle32(data + 14);
  int64_t height;
  // The 12-byte header has 16-bit signed sizes and no compression or colour count; its palette
  // starts at 14 + 12 = 26.
  if (headerSize == 12) {
    if (size < 26)
      return false;
    f.width = int16_t(readLittle16(data + 18));
    height = int16_t(readLittle16(data + 20));
    f.bits = readLittle16(data + 24);
    f.compression = 0;
    f.paletteAt = 26;
    f.entrySize = 3;
    f.declaredColours = 0;
  } else if (headerSize >= 40) {
    // With a header of at least 40 bytes this guarantees 54 bytes of data, which covers every
    // fixed field read below.
    if (uint64_t(size) < 14 + uint64_t(headerSize))
      return false;
    f.width = int32_t(readLittle32(data + 18));
    height = int32_t(readLittle32(data + 22));
    f.bits = readLittle16(data + 28);
    f.compression = readLittle32(data + 30);
    f.paletteAt = 14 + uint64_t(headerSize);
    f.entrySize = 4;
    f.declaredColours = readLittle32(data + 46);
  } else {
    return false;
  }
  if (f.width <= 0 || height == 0)
    return false;
  f.topDown = height < 0;
  // The height is held in 64 bits, so negating even the lowest 32-bit value cannot overflow, and
  // neither can the product below.
  f.height = height < 0 ? -height : height;
  if (uint64_t(f.width) * uint64_t(f.height) > KImage::maxPixels)
    return false;
  const int64_t width = f.width;

  uint8_t table[256][4];
  bool alpha = false;
  // Which kind of rows, and the bytes one row's pixels take.
  enum { Paletted, Rgb555, Rgb565, Bgr, Bgra, Xbgr, RunLength8, RunLength4 } kind;
  uint64_t rowPixelBytes = 0;
  switch (f.compression) {
  case 0:
    switch (f.bits) {
    case 1: case 4: case 8:
      kind = Paletted;
      // Bits are rounded up to whole bytes: 10 pixels at 1 bit take 2 bytes. The palette gets 2,
      // 16 or 256 entries, so no index a pixel can hold falls outside what was filled.
      rowPixelBytes = (uint64_t(width) * f.bits + 7) / 8;
      if (!readPalette(f, 1u << f.bits, table))
        return false;
      break;
    case 16: kind = Rgb555; rowPixelBytes = uint64_t(width) * 2; break;
    case 24: kind = Bgr; rowPixelBytes = uint64_t(width) * 3; break;
    case 32: kind = Bgra; rowPixelBytes = uint64_t(width) * 4; alpha = true; break;
    default:
      KLog::log("BMP: unsupported bit depth of %d for uncompressed data", int(f.bits));
      return false;
    }
    break;
  case 1:
    if (f.bits != 8) {
      KLog::log("BMP: unsupported bit depth of %d for RLE8 method", int(f.bits));
      return false;
    }
    kind = RunLength8;
    if (!readPalette(f, 256, table))
      return false;
    break;
  case 2:
    if (f.bits != 4) {
      KLog::log("BMP: unsupported bit depth of %d for RLE4 method", int(f.bits));
      return false;
    }
    kind = RunLength4;
    if (!readPalette(f, 16, table))
      return false;
    break;
  case 3: {
    if (f.bits != 16 && f.bits != 32) {
      KLog::log("BMP: unsupported bit depth of %d for bitfields method", int(f.bits));
      return false;
    }
    // The three masks occupy bytes 54 to 65, right after the first 40 header bytes.
    if (size < 66)
      return false;
    const uint32_t red = readLittle32(data + 54), green = readLittle32(data + 58),
                   blue = readLittle32(data + 62);
    // Masks are matched exactly against four known layouts, so the pixel loop can use fixed shifts
    // and byte positions.
    if (f.bits == 16 && red == 0x7C00 && green == 0x3E0 && blue == 0x1F)
      kind = Rgb555;
    else if (f.bits == 16 && red == 0xF800 && green == 0x7E0 && blue == 0x1F)
      kind = Rgb565;
    else if (f.bits == 32 && red == 0xFF000000u && green == 0xFF0000 && blue == 0xFF00)
      kind = Xbgr;
    else if (f.bits == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) {
      kind = Bgra;
      alpha = true;
    } else {
      return false; // masks this codec does not know
    }
    rowPixelBytes = uint64_t(width) * (f.bits / 8);
    break;
  }
  default:
    KLog::log("BMP: unsupported compression method %d", int(f.compression));
    return false;
  }

  const bool runLength = kind == RunLength8 || kind == RunLength4;
  // Stored rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and occupy
  // 12. Rows of 32-bit pixels already fit.
  const uint64_t rowBytes = (f.bits == 32) ? rowPixelBytes : (rowPixelBytes + 3) / 4 * 4;
  // Every stored row must lie inside the data (the last one may lack its
  // padding).
  if (f.pixelsAt > size)
    return false;
  // For a 3 x 2 picture at 24 bits with pixels at 54, 54 + 12 + 9 = 75 bytes are enough.
  // Run-length rows have no fixed size and are left to decodeRunLength.
  if (!runLength && f.pixelsAt + rowBytes * uint64_t(f.height - 1) + rowPixelBytes > size)
    return false;

  uint32_t *pixels = KImage::allocPixels(width, f.height);
  if (!pixels)
    return false;
  uint8_t *out = reinterpret_cast<uint8_t *>(pixels);

  if (runLength) {
    if (!decodeRunLength(f, kind == RunLength4, table, out)) {
      // The array belongs to this function until setPixels takes it, so a failed stream must
      // release it here.
      delete[] pixels;
      return false;
    }
  } else {
    for (int64_t n = 0; n < f.height; n++) {
      const uint8_t *in = data + f.pixelsAt + uint64_t(n) * rowBytes;
      uint8_t *o = out + size_t(f.imageRow(n)) * size_t(width) * 4;
      for (int64_t x = 0; x < width; x++, o += 4) {
        switch (kind) {
        // Packed indices run from the high bits down: at 4 bits pixel 0 is the high nibble, at 1
        // bit it is bit 7.
        case Paletted: {
          unsigned index;
          if (f.bits == 8)
            index = in[x];
          else if (f.bits == 4)
            index = (x & 1) ? (in[x / 2] & 15) : (in[x / 2] >> 4);
          else
            index = (in[x / 8] >> (7 - (x & 7))) & 1;
          memcpy(o, table[index], 4);
          break;
        }
        case Rgb555: {
          unsigned word = readLittle16(in + x * 2);
          // Channels are widened by shifting alone, so the low bits stay zero and a full 31
          // becomes 248, not 255.
          put(o, uint8_t(((word >> 10) & 31) << 3), uint8_t(((word >> 5) & 31) << 3),
              uint8_t((word & 31) << 3), 255);
          break;
        }
        case Rgb565: {
          unsigned word = readLittle16(in + x * 2);
          // Green has 6 bits here and shifts by 2, so its full value 63 becomes 252.
          put(o, uint8_t(((word >> 11) & 31) << 3), uint8_t(((word >> 5) & 63) << 2),
              uint8_t((word & 31) << 3), 255);
          break;
        }
        case Bgr:
          put(o, in[x * 3 + 2], in[x * 3 + 1], in[x * 3], 255);
          break;
        case Bgra:
          put(o, in[x * 4 + 2], in[x * 4 + 1], in[x * 4], in[x * 4 + 3]);
          break;
        case Xbgr:
          put(o, in[x * 4 + 3], in[x * 4 + 2], in[x * 4 + 1], 255);
          break;
        default:
          break;
        }
      }
    }
  }

  // setPixels does not release the array the image held, so freePixels must come first. Doing both
  // only now keeps the old picture through every failure above.
  image->freePixels();
  image->setPixels(int32_t(width), int32_t(f.height), alpha, pixels);
  return true;
}

bool KImageHandlerBmp::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  if (!image || !image->getPixels())
    return false;
  const int32_t width = image->getWidth(), height = image->getHeight();
  // The header keeps 16 bits of each size.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return false;
  const bool alpha = image->hasAlpha();
  // Without alpha, rows are padded to 4 bytes: 5 pixels take 15 bytes and are stored in 16.
  const uint64_t rowSize = alpha ? uint64_t(width) * 4 : (uint64_t(width) * 3 + 3) / 4 * 4;
  const uint64_t fileSize = 54 + rowSize * uint64_t(height);
  if (fileSize > 0xFFFFFFFFu || fileSize > SIZE_MAX)
    return false;
  uint8_t *file = new (std::nothrow) uint8_t[size_t(fileSize)];
  if (!file)
    return false;
  // Header fields not written below stay zero, among them the compression method, which thereby
  // says uncompressed.
  memset(file, 0, 54);
  file[0] = 'B';
  file[1] = 'M';
  writeLittle32(file + 2, uint32_t(fileSize));
  writeLittle32(file + 10, 54);
  writeLittle32(file + 14, 40);
  writeLittle32(file + 18, uint32_t(width) & 0xFFFF);
  writeLittle32(file + 22, uint32_t(height) & 0xFFFF);
  writeLittle16(file + 26, 1);
  writeLittle16(file + 28, alpha ? 32 : 24);
  // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 per inch.
  writeLittle32(file + 38, 2835);
  writeLittle32(file + 42, 2835);
  const uint8_t *pixels = reinterpret_cast<const uint8_t *>(image->getPixels());
  uint8_t *out = file + 54;
  // The positive height in the header promises the bottom row first, so the image is walked from
  // its last row up.
  for (int32_t y = height - 1; y >= 0; y--) {
    const uint8_t *in = pixels + size_t(y) * size_t(width) * 4;
    uint8_t *rowStart = out;
    for (int32_t x = 0; x < width; x++, in += 4) {
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
      if (alpha)
        *out++ = in[3];
    }
    // Only the header was cleared, so padding bytes have to be written explicitly. Rows with alpha
    // need none.
    while (uint64_t(out - rowStart) < rowSize)
      *out++ = 0;
  }
  *outData = file;
  *outSize = uint32_t(fileSize);
  return true;
}
