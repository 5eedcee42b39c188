/*
 * Decodes PNG data into a KImage and encodes a KImage as PNG, with libpng doing the format work. A
 * decode first goes through convertCgbi, which either leaves the input alone or builds a standard
 * PNG in `converted`; libpng then pulls its bytes through readCallback, and readImage turns the
 * rows into RGBA. An encode pushes bytes through writeCallback into a buffer sized up front, which
 * goes to the caller at the end. Library errors leave by longjmp, so buffers that must be freed
 * after one are kept in members, and releaseDecode or releaseEncode clears them. Both directions
 * share `png` and `info`, so a handler can run one call at a time.
 */
#include "KImageHandlerPng.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "KLog.h"

namespace {

const uint8_t pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The casts come before the shifts because a uint8_t promotes to signed int, where a top byte of
// 128 or more shifted by 24 would not fit. Bytes 0, 0, 1, 2 give 258.
uint32_t readBig32(const uint8_t *p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeBig32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// A growing byte buffer that never throws.
struct ByteBuffer {
  uint8_t *data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  ~ByteBuffer() { free(data); }
  // Makes room for `more` bytes after `size` by doubling from 4096. With size 4000 and capacity
  // 4096, a request for 16384 grows the buffer to 32768, because 16384 in total would leave only
  // 12384 free.
  bool reserve(size_t more) {
    if (more <= capacity - size)
      return true;
    // Keeps size + more within half the range of size_t, so the doubling below cannot wrap to zero
    // and loop forever.
    if (more > SIZE_MAX / 2 - size)
      return false;
    size_t want = capacity ? capacity : 4096;
    while (want - size < more)
      want *= 2;
    // The result goes into its own pointer: when realloc fails, the old block is still valid and
    // `data` must keep it for the destructor.
    uint8_t *grown = static_cast<uint8_t *>(realloc(data, want));
    if (!grown)
      return false;
    data = grown;
    capacity = want;
    return true;
  }
  bool append(const void *p, size_t n) {
    if (!reserve(n))
      return false;
    // An empty chunk may come with a null pointer, which memcpy must not be given.
    if (n)
      memcpy(data + size, p, n);
    size += n;
    return true;
  }
};

// One chunk of a PNG file: its data lies at [data, data + length).
struct Chunk {
  uint32_t start;  // offset of the length field
  uint32_t length; // data bytes
  const uint8_t *type;
  const uint8_t *data;
  uint32_t end; // offset after the CRC
};

// The chunk at pos, when it lies wholly inside the file.
bool chunkAt(const uint8_t *file, uint32_t size, uint32_t pos, Chunk *chunk) {
  // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each. The sum is made
  // in 64 bits so that a position near 4 GB cannot wrap past the test.
  if (uint64_t(pos) + 12 > size)
    return false;
  uint32_t length = readBig32(file + pos);
  if (length > 0x7FFFFFFFu || uint64_t(pos) + 12 + length > size)
    return false;
  // From here on `end` is at most `size`, so it fits 32 bits, and it is at least 12 past `start`,
  // so a walk from end to end makes progress.
  chunk->start = pos;
  chunk->length = length;
  chunk->type = file + pos + 4;
  chunk->data = file + pos + 8;
  chunk->end = pos + 12 + length;
  return true;
}

// The CRC covers the type and the data but not the length field, and is stored right after the
// data.
bool chunkCrcMatches(const Chunk &chunk) {
  uLong crc = crc32(0, chunk.type, 4);
  if (chunk.length)
    crc = crc32(crc, chunk.data, chunk.length);
  return uint32_t(crc) == readBig32(chunk.data + chunk.length);
}

// Bytes of filtered image data that the header describes, or 0 when the header
// is unusable or the picture is larger than the codec accepts.
uint64_t imageDataSize(const uint8_t *ihdr) {
  uint64_t width = readBig32(ihdr), height = readBig32(ihdr + 4);
  unsigned depth = ihdr[8], colourType = ihdr[9], interlace = ihdr[12];
  unsigned channels;
  switch (colourType) {
  case 0: channels = 1; break;
  case 2: channels = 3; break;
  case 3: channels = 1; break;
  case 4: channels = 2; break;
  case 6: channels = 4; break;
  default: return 0;
  }
  // Both factors are below 2^32, so the 64-bit product cannot overflow before it is compared with
  // the limit.
  if (width == 0 || height == 0 || width * height > KImage::maxPixels || depth == 0 || depth > 16)
    return 0;
  const uint64_t bitsPerPixel = uint64_t(channels) * depth;
  // Rows are padded to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes.
  auto rowBytes = [&](uint64_t w) { return (w * bitsPerPixel + 7) / 8; };
  // Each row is preceded by one filter byte, so a 10 by 4 RGBA picture at 8 bits needs 4 * (1 +
  // 40) = 164 bytes.
  if (!interlace)
    return height * (1 + rowBytes(width));
  // Origin and spacing of the seven Adam7 passes, each of which is stored as a smaller picture
  // with its own filter bytes.
  static const unsigned xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
  static const unsigned yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
  uint64_t total = 0;
  for (int p = 0; p < 7; p++) {
    // Counts the columns a pass touches, rounded up: for width 5, the second pass starts at 4 and
    // has (5 - 4 + 7) / 8 = 1 column. The comparison keeps the unsigned subtraction from wrapping
    // on narrow pictures; an empty pass adds nothing, not even filter bytes.
    uint64_t w = width > xStart[p] ? (width - xStart[p] + xStep[p] - 1) / xStep[p] : 0;
    uint64_t h = height > yStart[p] ? (height - yStart[p] + yStep[p] - 1) / yStep[p] : 0;
    if (w && h)
      total += h * (1 + rowBytes(w));
  }
  return total;
}

// Writes length, type, data and CRC in file order. A failure can leave part of the chunk in `out`,
// so the caller has to give up the whole buffer then.
bool appendChunk(ByteBuffer &out, const char *type, const uint8_t *data, uint32_t length) {
  uint8_t head[8];
  writeBig32(head, length);
  memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (length) // a null buffer would restart the CRC
    crc = crc32(crc, data, length);
  uint8_t tail[4];
  writeBig32(tail, uint32_t(crc));
  return out.append(head, 8) && out.append(data, length) && out.append(tail, 4);
}

// Inflates the joined raw-deflate IDAT data [first, last) (at most `limit`
// bytes of it) and deflates it again with a zlib header into `out`. False with
// a message when the data is broken or memory runs out.
bool recompressImageData(const uint8_t *file, uint32_t size, uint32_t first, uint32_t last,
                         uint64_t limit, ByteBuffer &out, const char **failure) {
  // Zeroed streams select zlib's default allocator and give inflateInit2 the empty input it
  // expects to find set.
  z_stream in;
  memset(&in, 0, sizeof(in));
  z_stream def;
  memset(&def, 0, sizeof(def));
  // Negative window bits mean raw deflate without zlib header or checksum; deflateInit below
  // produces the wrapped form that libpng reads.
  if (inflateInit2(&in, -15) != Z_OK) {
    *failure = "IDAT: inflater failed to initialize";
    return false;
  }
  if (deflateInit(&def, 6) != Z_OK) {
    inflateEnd(&in);
    *failure = "IDAT: deflater failed to initialize";
    return false;
  }
  uint8_t inflated[16384];
  bool ok = true, streamEnd = false;
  // Counts inflated bytes against `limit`. With a limit of 0, from an unusable or absent header,
  // nothing is inflated and the result is an empty zlib stream.
  uint64_t produced = 0;
  for (uint32_t pos = first; ok && !streamEnd && pos < last;) {
    Chunk chunk;
    // The result needs no test because the caller has already walked these same chunks from
    // `first` to `last`.
    chunkAt(file, size, pos, &chunk);
    pos = chunk.end;
    in.next_in = const_cast<Bytef *>(chunk.data);
    in.avail_in = chunk.length;
    while (ok && !streamEnd && in.avail_in > 0 && produced < limit) {
      uint64_t room = limit - produced;
      in.next_out = inflated;
      // Offers no more room than the picture still needs, so surplus data is dropped. A limit of
      // 20000 gives one round of 16384 bytes and a last one of 3616.
      in.avail_out = uInt(room < sizeof(inflated) ? room : sizeof(inflated));
      uInt asked = in.avail_out;
      // Z_BUF_ERROR only says that no progress was possible, so it does not fail the call; the
      // other codes outside Z_OK and Z_STREAM_END do, including a request for a preset dictionary.
      int r = inflate(&in, Z_NO_FLUSH);
      if (r == Z_STREAM_END)
        streamEnd = true;
      else if (r != Z_OK && r != Z_BUF_ERROR) {
        *failure = (r == Z_MEM_ERROR) ? "IDAT: out of memory" : "IDAT: invalid compressed data";
        ok = false;
        break;
      }
      uInt got = asked - in.avail_out;
      produced += got;
      def.next_in = inflated;
      def.avail_in = got;
      // The compressor must take all of `inflated` before the next round overwrites it. The
      // reserve in each round leaves it free output space, so it can go on consuming.
      while (ok && def.avail_in > 0) {
        if (!out.reserve(16384)) {
          *failure = "IDAT: out of memory";
          ok = false;
          break;
        }
        def.next_out = out.data + out.size;
        def.avail_out = uInt(out.capacity - out.size);
        uInt room2 = def.avail_out;
        deflate(&def, Z_NO_FLUSH);
        out.size += room2 - def.avail_out;
      }
      if (r == Z_BUF_ERROR && got == 0)
        break; // needs the next chunk
    }
    if (produced >= limit)
      break;
  }
  // Closes the output stream, with more room each round until zlib reports the end. This also runs
  // when the input stopped before its own end mark, so the data recovered so far still forms a
  // complete zlib stream.
  while (ok) {
    if (!out.reserve(16384)) {
      *failure = "IDAT: out of memory";
      ok = false;
      break;
    }
    def.next_in = nullptr;
    def.avail_in = 0;
    def.next_out = out.data + out.size;
    def.avail_out = uInt(out.capacity - out.size);
    uInt room = def.avail_out;
    int r = deflate(&def, Z_FINISH);
    out.size += room - def.avail_out;
    if (r == Z_STREAM_END)
      break;
  }
  inflateEnd(&in);
  deflateEnd(&def);
  // A PNG chunk length may not exceed 2^31 - 1, the same bound that chunkAt applies, and
  // everything goes into one chunk.
  if (ok && out.size > 0x7FFFFFFFu) {
    *failure = "IDAT: image data too large";
    ok = false;
  }
  return ok;
}

} // namespace

// Null marks a resource as not held; the release functions depend on that from the first call on.
KImageHandlerPng::KImageHandlerPng()
    : inData(nullptr), inSize(0), inPosition(0), outBuffer(nullptr), outCapacity(0),
      outPosition(0), png(nullptr), info(nullptr), cgbi(false), converted(nullptr),
      convertedSize(0), pixels(nullptr), rowBlock(nullptr), rows(nullptr), row(nullptr) {}

// Every call releases what it holds before it returns.
KImageHandlerPng::~KImageHandlerPng() {}

void KImageHandlerPng::readCallback(png_structp png, png_bytep out, size_t length) {
  KImageHandlerPng *self = static_cast<KImageHandlerPng *>(png_get_io_ptr(png));
  // inPosition stays at or below inSize, so this subtraction cannot wrap.
  uint32_t left = self->inSize - self->inPosition;
  if (length > left) {
    // Never leave the library parsing bytes that were not read.
    if (left)
      memcpy(out, self->inData + self->inPosition, left);
    self->inPosition = self->inSize;
    png_error(png, "unexpected end of data");
  }
  memcpy(out, self->inData + self->inPosition, length);
  self->inPosition += uint32_t(length);
}

void KImageHandlerPng::writeCallback(png_structp png, png_bytep in, size_t length) {
  KImageHandlerPng *self = static_cast<KImageHandlerPng *>(png_get_io_ptr(png));
  uint32_t room = self->outCapacity - self->outPosition;
  // The error call does not return, so the copy below runs only when the bytes fit.
  if (length > room)
    png_error(png, "output buffer is full");
  memcpy(self->outBuffer + self->outPosition, in, length);
  self->outPosition += uint32_t(length);
}

// Output goes to memory, so there is nothing to flush.
void KImageHandlerPng::flushCallback(png_structp) {}

// Must not return to the library. The jump lands in decode or encode and skips the frames between,
// so readImage and writeImage must not hold memory in plain locals or use objects with
// destructors.
void KImageHandlerPng::errorCallback(png_structp png, png_const_charp message) {
  KLog::log("PNG: library error: %s", message);
  png_longjmp(png, 1);
}

void KImageHandlerPng::warningCallback(png_structp, png_const_charp message) {
  KLog::log("PNG: library warning: %s", message);
}

// Works in two walks: the first looks for a CgBI chunk ahead of the image data, the second copies
// the file without it. True with `converted` still null tells decode to use the caller's bytes
// directly.
bool KImageHandlerPng::convertCgbi(const uint8_t *data, uint32_t size) {
  if (size < 8 || memcmp(data, pngSignature, 8) != 0)
    return true; // the library will say what is wrong

  // Look for the CgBI chunk among the chunks before the image data.
  uint32_t pos = 8;
  Chunk chunk;
  bool found = false;
  Chunk cgbiChunk;
  while (chunkAt(data, size, pos, &chunk)) {
    if (!memcmp(chunk.type, "IDAT", 4))
      break;
    if (!memcmp(chunk.type, "CgBI", 4)) {
      cgbiChunk = chunk;
      found = true;
      break;
    }
    pos = chunk.end;
  }
  if (!found)
    return true;
  if (!chunkCrcMatches(cgbiChunk)) {
    KLog::log("PNG: library error: %s", "CgBI: CRC error");
    return false;
  }
  // Only a four-byte CgBI chunk switches on the raw-deflate and colour handling. With another
  // length the chunk is still dropped, but the IDAT chunks are copied as they are and the colours
  // are not swapped.
  const bool rawImageData = cgbiChunk.length == 4;
  if (!rawImageData)
    KLog::log("PNG: library warning: %s", "Incorrect CgBI chunk length");

  // Copy the file without the CgBI chunk; with a valid one, the run of IDAT
  // chunks becomes one IDAT holding a zlib stream.
  ByteBuffer out;
  if (!out.append(data, 8)) {
    KLog::log("PNG: library error: %s", "Out of memory");
    return false;
  }
  uint64_t limit = 0;
  pos = 8;
  bool ok = true;
  const char *failure = "Out of memory";
  while (ok && chunkAt(data, size, pos, &chunk)) {
    if (chunk.start == cgbiChunk.start) {
      pos = chunk.end;
      continue;
    }
    // The header has to come before the image data to be counted; otherwise `limit` stays 0.
    if (!memcmp(chunk.type, "IHDR", 4) && chunk.length == 13)
      limit = imageDataSize(chunk.data);
    if (rawImageData && !memcmp(chunk.type, "IDAT", 4)) {
      uint32_t first = pos;
      // Reads the first IDAT again and runs to the end of the consecutive ones. Afterwards `pos`
      // is the first byte behind the run, where the copy of the tail begins.
      while (chunkAt(data, size, pos, &chunk) && !memcmp(chunk.type, "IDAT", 4))
        pos = chunk.end;
      ByteBuffer idat;
      ok = recompressImageData(data, size, first, pos, limit, idat, &failure) &&
           appendChunk(out, "IDAT", idat.data, uint32_t(idat.size));
      break;
    }
    ok = out.append(data + chunk.start, chunk.end - chunk.start);
    pos = chunk.end;
  }
  // Whatever follows (the end chunk, or a cut-off chunk) goes on unchanged.
  if (ok)
    ok = out.append(data + pos, size - pos);
  // convertedSize and the read position are 32-bit.
  if (ok && out.size > 0xFFFFFFFFu) {
    failure = "image data too large";
    ok = false;
  }
  if (!ok) {
    KLog::log("PNG: library error: %s", failure);
    return false;
  }
  // The bytes move from the local realloc buffer into a new[] array held by a member, which
  // outlives this function and matches the delete[] in releaseDecode.
  converted = new (std::nothrow) uint8_t[out.size];
  if (!converted) {
    KLog::log("PNG: library error: %s", "Out of memory");
    return false;
  }
  memcpy(converted, out.data, out.size);
  convertedSize = uint32_t(out.size);
  cgbi = rawImageData;
  return true;
}

// Works from any stage of a decode, since members not yet set are null. It puts them back to null
// or zero, so calling it again does no harm.
void KImageHandlerPng::releaseDecode() {
  if (png)
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  png = nullptr;
  info = nullptr;
  delete[] rowBlock;
  rowBlock = nullptr;
  delete[] rows;
  rows = nullptr;
  delete[] pixels;
  pixels = nullptr;
  delete[] converted;
  converted = nullptr;
  convertedSize = 0;
  inData = nullptr;
  inSize = 0;
  inPosition = 0;
  cgbi = false;
}

bool KImageHandlerPng::decode(const uint8_t *data, uint32_t size, KImage *image) {
  if (!image)
    return false;
  // Null data counts as empty input and fails through the library's usual read error.
  if (!data)
    size = 0;
  if (!convertCgbi(data, size)) {
    releaseDecode();
    return false;
  }
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, errorCallback, warningCallback);
  if (!png) {
    KLog::log("PNG: k_png_create_read_struct failed to initialize for decoding");
    releaseDecode();
    return false;
  }
  info = png_create_info_struct(png);
  if (!info) {
    KLog::log("PNG: k_png_create_info_struct failed to initialize for decoding");
    releaseDecode();
    return false;
  }
  inData = converted ? converted : data;
  inSize = converted ? convertedSize : size;
  inPosition = 0;
  // Everything that must survive a library error lives in the handler.
  if (setjmp(png_jmpbuf(png))) {
    // Reached by a jump from a library error or from the checks in readImage.
    releaseDecode();
    return false;
  }
  png_set_read_fn(png, this, readCallback);
  readImage(image);
  releaseDecode();
  return true;
}

// The image is changed only after the last library call, so a failed decode leaves its earlier
// content in place.
void KImageHandlerPng::readImage(KImage *image) {
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  const int fileDepth = png_get_bit_depth(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  // Scales the samples to the full range, so a 1-bit white becomes 255; unpacking alone would
  // leave it at 1.
  if (colourType == PNG_COLOR_TYPE_GRAY && fileDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (colourType == PNG_COLOR_TYPE_GRAY)
    png_set_gray_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  // Recomputes the header values for the transformations requested above. Those must therefore be
  // set earlier, and the size, depth and channel queries below must come later.
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const int channels = png_get_channels(png, info);
  if (depth != 8) {
    KLog::log("PNG: unsupported bit depth (%d)", depth);
    png_longjmp(png, 1);
  }
  // Grey with its own alpha channel is not widened above, so it arrives here with two channels and
  // is refused.
  if (channels != 3 && channels != 4) {
    KLog::log("PNG: unsupported number of channels (%d)", channels);
    png_longjmp(png, 1);
  }
  const uint64_t blockSize = uint64_t(rowBytes) * height;
  if (uint64_t(width) * height > KImage::maxPixels || width > 0x7FFFFFFFu ||
      height > 0x7FFFFFFFu || blockSize > SIZE_MAX || rowBytes < size_t(width) * channels)
    png_error(png, "Image is too large");
  pixels = KImage::allocPixels(width, height);
  rows = new (std::nothrow) png_bytep[height];
  rowBlock = new (std::nothrow) png_byte[size_t(blockSize)];
  if (!pixels || !rows || !rowBlock)
    png_error(png, "Out of memory");
  // An Adam7 picture fills its rows over several passes, so all rows have to stay in memory until
  // the read is finished.
  for (png_uint_32 y = 0; y < height; y++)
    rows[y] = rowBlock + size_t(y) * rowBytes;
  png_read_image(png, rows);

  bool alpha = channels == 4;
  uint8_t *out = reinterpret_cast<uint8_t *>(pixels);
  for (png_uint_32 y = 0; y < height; y++) {
    const png_byte *in = rows[y];
    for (png_uint_32 x = 0; x < width; x++, in += channels, out += 4) {
      if (!alpha) {
        if (cgbi) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        } else {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
        }
        out[3] = 255;
      } else if (!cgbi) {
        memcpy(out, in, 4);
      } else {
        // Blue, green, red, premultiplied by alpha.
        const unsigned a = in[3];
        unsigned c[3] = {in[0], in[1], in[2]};
        // A fully transparent pixel would divide by zero, so its colour stays as stored.
        if (a != 0) {
          for (unsigned &v : c) {
            // Undoes the premultiplication: 64 at alpha 128 becomes 64 * 255 / 128 = 127. A colour
            // larger than its alpha, such as 200 at 128, gives 398 and is held at 255 instead of
            // wrapping to 142 in a byte.
            v = v * 255 / a;
            if (v > 255)
              v = 255;
          }
        }
        out[0] = uint8_t(c[2]);
        out[1] = uint8_t(c[1]);
        out[2] = uint8_t(c[0]);
        out[3] = uint8_t(a);
      }
    }
  }
  // Reads the chunks behind the image data; an error there still fails the decode before the image
  // is touched.
  png_read_end(png, info);
  image->freePixels();
  image->setPixels(int32_t(width), int32_t(height), alpha, pixels);
  // Keeps releaseDecode from deleting the array just given to the image.
  pixels = nullptr;
}

void KImageHandlerPng::releaseEncode() {
  if (png)
    png_destroy_write_struct(&png, info ? &info : nullptr);
  png = nullptr;
  info = nullptr;
  delete[] row;
  row = nullptr;
  delete[] outBuffer;
  outBuffer = nullptr;
  outCapacity = 0;
  outPosition = 0;
}

// `quality` has no effect on PNG. On success the caller gets an array made with new[]; on failure
// the two outputs are not written.
bool KImageHandlerPng::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  if (!image || !image->getPixels() || image->getWidth() <= 0 || image->getHeight() <= 0)
    return false;
  // Six bytes a pixel leave room above the raw data, which takes at most five even for a
  // one-pixel-wide RGBA row with its filter byte. A 100 by 100 image gets 64096 bytes.
  const uint64_t capacity = uint64_t(image->getWidth()) * uint64_t(image->getHeight()) * 6 + 4096;
  if (capacity > 0xFFFFFFFFu || capacity > SIZE_MAX)
    return false;
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, errorCallback, warningCallback);
  if (!png) {
    KLog::log("PNG: k_png_create_write_struct failed to initialize for encoding");
    return false;
  }
  info = png_create_info_struct(png);
  if (!info) {
    KLog::log("PNG: k_png_create_info_struct failed to initialize for encoding");
    releaseEncode();
    return false;
  }
  // Set before the buffers are allocated, so that running out of memory here or in writeImage also
  // ends in releaseEncode.
  if (setjmp(png_jmpbuf(png))) {
    releaseEncode();
    return false;
  }
  outBuffer = new (std::nothrow) uint8_t[size_t(capacity)];
  if (!outBuffer)
    png_error(png, "Out of memory");
  memset(outBuffer, 0xFF, size_t(capacity));
  outCapacity = uint32_t(capacity);
  outPosition = 0;
  png_set_write_fn(png, this, writeCallback, flushCallback);
  writeImage(image);
  png_destroy_write_struct(&png, &info);
  png = nullptr;
  info = nullptr;
  *outData = outBuffer;
  *outSize = outPosition;
  // The caller owns the array now, so releaseEncode must not find it.
  outBuffer = nullptr;
  releaseEncode();
  return true;
}

void KImageHandlerPng::writeImage(const KImage *image) {
  const int32_t width = image->getWidth(), height = image->getHeight();
  const bool alpha = image->hasAlpha();
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int bytes = alpha ? 4 : 3;
  // Held in a member because an error from png_write_row would leave a local array behind.
  row = new (std::nothrow) png_byte[size_t(width) * bytes];
  if (!row)
    png_error(png, "Out of memory");
  const uint8_t *in = reinterpret_cast<const uint8_t *>(image->getPixels());
  for (int32_t y = 0; y < height; y++) {
    png_bytep out = row;
    // Pixels take four bytes in memory, red first; an opaque image copies three of them and skips
    // the alpha byte.
    for (int32_t x = 0; x < width; x++, in += 4, out += bytes)
      memcpy(out, in, size_t(bytes));
    png_write_row(png, row);
  }
  png_write_end(png, info);
}
