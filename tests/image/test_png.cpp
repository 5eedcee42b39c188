/*
 * Checks PNG decoding and encoding through KImage, the CgBI variant, and the handler's libpng
 * callbacks on their own. makePng and makeCgbi turn descriptions into files, which are decoded and
 * compared by pixel; some are first cut or patched at fixed offsets. Failures must return false
 * and leave a previously marked image unchanged, and several are matched against the logged libpng
 * message. Some tests decode several files into one image, so a success has to replace what was
 * there.
 */
#include <gtest/gtest.h>

#include <csetjmp>

#include "KImageHandlerPng.h"
#include "image_test_util.h"
#include "png_fixtures.h"

namespace {

bool decodePng(const Bytes &file, KImage &image) {
  return image.decode(KImage::PNG, file.data(), uint32_t(file.size()));
}

TEST(PngDecode, SixteenBitRgbaKeepsTheHighBytes) {
  PngFixture s;
  s.width = 2;
  s.height = 1;
  s.depth = 16;
  s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Samples are 16 bits, high byte first, so the first pixel is 0x12FF, 0x3401, 0x5680, 0x787F.
  // The low byte is dropped: 0x12FF gives 0x12, where scaling to the nearest value would give
  // 0x13.
  s.rows = {0x12, 0xFF, 0x34, 0x01, 0x56, 0x80, 0x78, 0x7F, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x01, 0x9A, 0xBC};
  KImage image;
  ASSERT_TRUE(decodePng(saveFixture("rgba16.png", makePng(s)), image));
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{0xFF, 0x00, 0x00, 0x9A}));
}

TEST(PngDecode, PaletteWithAndWithoutTransparency) {
  PngFixture s;
  s.width = 3;
  s.depth = 4;
  s.colourType = PNG_COLOR_TYPE_PALETTE;
  s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  s.rows = {0x01, 0x20}; // indices 0, 1, 2 in nibbles
  KImage image;
  ASSERT_TRUE(decodePng(saveFixture("palette.png", makePng(s)), image));
  EXPECT_FALSE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{40, 50, 60, 255}));
  EXPECT_EQ(pixelAt(image, 2, 0), (Rgba{70, 80, 90, 255}));

  // The same picture with transparency: the list pairs with palette entries by position, and its
  // presence alone turns hasAlpha on.
  s.trns = {0, 128}; // entry 2 has no alpha value: opaque
  ASSERT_TRUE(decodePng(saveFixture("palette-trns.png", makePng(s)), image));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{10, 20, 30, 0}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{40, 50, 60, 128}));
  EXPECT_EQ(pixelAt(image, 2, 0), (Rgba{70, 80, 90, 255}));
}

TEST(PngDecode, GreyBecomesRgb) {
  PngFixture s;
  s.width = 10;
  s.depth = 1;
  s.colourType = PNG_COLOR_TYPE_GRAY;
  // Bits are used from the top of each byte, so pixels 8 and 9 are the two top bits of 0x80 and
  // the other six are padding. A set bit widens to 255, not 1.
  s.rows = {0xA5, 0x80}; // 1010 0101 10
  KImage image;
  ASSERT_TRUE(decodePng(saveFixture("grey1.png", makePng(s)), image));
  EXPECT_FALSE(image.hasAlpha());
  const int bits[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
  for (int x = 0; x < 10; x++) {
    uint8_t v = bits[x] ? 255 : 0;
    EXPECT_EQ(pixelAt(image, x, 0), (Rgba{v, v, v, 255})) << x;
  }

  // 8-bit grey with a tRNS grey key gains alpha.
  PngFixture g;
  g.width = 2;
  g.colourType = PNG_COLOR_TYPE_GRAY;
  g.rows = {7, 200};
  g.keyColour = true;
  // A pixel equal to the key turns fully transparent but keeps its grey.
  g.key.gray = 7;
  ASSERT_TRUE(decodePng(saveFixture("grey-key.png", makePng(g)), image));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{7, 7, 7, 0}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{200, 200, 200, 255}));
}

TEST(PngDecode, GreyWithAlphaIsRefused) {
  PngFixture s;
  s.width = 1;
  s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
  s.rows = {100, 50};
  KImage image;
  setMarker(image);
  clearLog();
  EXPECT_FALSE(decodePng(saveFixture("grey-alpha.png", makePng(s)), image));
  EXPECT_TRUE(logHas("PNG: unsupported number of channels (2)")) << logText();
  EXPECT_TRUE(hasMarker(image));
}

TEST(PngDecode, InterlacedEqualsProgressive) {
  PngFixture s;
  s.width = 11;
  s.height = 9;
  // 11 by 9 is no multiple of Adam7's 8 by 8 tile, so the passes also meet partial tiles.
  for (int i = 0; i < s.width * s.height * 3; i++)
    s.rows.push_back(uint8_t(i * 7 + i / 5));
  KImage flat, adam7;
  ASSERT_TRUE(decodePng(makePng(s), flat));
  s.interlace = true;
  clearLog();
  ASSERT_TRUE(decodePng(saveFixture("adam7.png", makePng(s)), adam7));
  EXPECT_TRUE(samePixels(flat, adam7));
  // Pixel (10, 8) is number 8 * 11 + 10 = 98, the last of 99. Comparing it with the source catches
  // both decodes being wrong in the same way.
  EXPECT_EQ(pixelAt(adam7, 10, 8), (Rgba{s.rows[98 * 3], s.rows[98 * 3 + 1], s.rows[98 * 3 + 2], 255}));
  EXPECT_EQ(logText(), ""); // no warning either
}

Bytes patternPng(int w, int h) {
  KImage image;
  fillPattern(image, w, h, true);
  uint8_t *out;
  uint32_t size;
  EXPECT_TRUE(image.encode(KImage::PNG, &out, &size, 0));
  Bytes file(out, out + size);
  delete[] out;
  return file;
}

TEST(PngDecode, DamagedFilesFailCleanly) {
  Bytes good = saveFixture("pattern.png", patternPng(20, 20));
  KImage image;
  setMarker(image);

  // Cut in the middle of the image data.
  clearLog();
  // The header is intact here, so decoding starts and fails on the way; even then no partial
  // picture may reach image.
  Bytes cut(good.begin(), good.begin() + good.size() / 2);
  EXPECT_FALSE(decodePng(saveFixture("truncated.png", cut), image));
  EXPECT_TRUE(logHas("PNG: library error: ")) << logText();
  EXPECT_TRUE(hasMarker(image));

  // A broken CRC on the image data; garbage; nothing.
  Bytes crc = good;
  // The closing IEND chunk takes 12 bytes (length, type, CRC), so the CRC of the chunk before it
  // lies at size - 16 to size - 13. Flipping one bit there leaves the compressed data intact, yet
  // the decode must fail.
  crc[good.size() - 14] ^= 0x40; // last byte of the IDAT CRC
  clearLog();
  EXPECT_FALSE(decodePng(crc, image));
  EXPECT_TRUE(logHas("PNG: library error: ")) << logText();
  Bytes garbage(100, 0x42);
  EXPECT_FALSE(decodePng(garbage, image));
  EXPECT_FALSE(image.decode(KImage::PNG, nullptr, 0));
  EXPECT_TRUE(hasMarker(image));

  // Every prefix of the file fails, none reads past its end.
  for (size_t n = 0; n < good.size(); n++) {
    Bytes prefix(good.begin(), good.begin() + n);
    EXPECT_FALSE(decodePng(prefix, image)) << n;
  }
  EXPECT_TRUE(hasMarker(image));
}

TEST(PngDecode, HugeHeaderIsRefusedBeforeAllocation) {
  // 100000 x 100000 RGBA is within the library's limits but not the codec's.
  PngFixture s;
  s.rows = {1, 2, 3};
  Bytes file = makePng(s);
  // The signature takes 8 bytes and the IHDR length and type 8 more, so width starts at 16 and
  // height at 20, high byte first: 0x000186A0 is 100000.
  file[16] = 0x00, file[17] = 0x01, file[18] = 0x86, file[19] = 0xA0; // width 100000
  file[20] = 0x00, file[21] = 0x01, file[22] = 0x86, file[23] = 0xA0; // height 100000
  // The CRC covers the chunk type and 13 data bytes, 17 from offset 12. Left stale, it would get
  // the header rejected for the CRC and the size check would not be what is tested.
  uLong crc = crc32(0, file.data() + 12, 17);
  file[29] = uint8_t(crc >> 24), file[30] = uint8_t(crc >> 16), file[31] = uint8_t(crc >> 8),
  file[32] = uint8_t(crc);
  KImage image;
  clearLog();
  EXPECT_FALSE(decodePng(file, image));
  EXPECT_TRUE(logHas("PNG: library error: Image is too large")) << logText();
}

TEST(PngCgbi, SwapsChannelsAndUndoesPremultiplication) {
  KImage image;
  clearLog();
  // Blue 64, green 32, red 16, alpha 128.
  ASSERT_TRUE(decodePng(saveFixture("cgbi-1x1.png", makeCgbi(1, 1, true, {64, 32, 16, 128})), image))
      << logText();
  EXPECT_TRUE(image.hasAlpha());
  // Premultiplication is undone as value * 255 / alpha, rounded down: red 16 * 255 / 128 = 31,
  // green 32 gives 63, blue 64 gives 127.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{31, 63, 127, 128}));

  // Alpha 0 keeps the colour bytes (swapped); the image data split over three
  // IDAT chunks is joined.
  ASSERT_TRUE(decodePng(saveFixture("cgbi-alpha0.png",
                                    makeCgbi(2, 2, true,
                                             {10, 20, 30, 0, 255, 255, 255, 255, 0, 0, 0, 0, 1, 2, 200, 255},
                                             true, 3)),
                        image));
  // Alpha 0 cannot be divided by, so 10, 20, 30 is merely swapped. Alpha 255 changes no value: 1,
  // 2, 200 becomes 200, 2, 1.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{30, 20, 10, 0}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(image, 1, 1), (Rgba{200, 2, 1, 255}));

  // Without alpha only the order changes.
  ASSERT_TRUE(decodePng(saveFixture("cgbi-rgb.png", makeCgbi(2, 1, false, {1, 2, 3, 4, 5, 6})), image));
  EXPECT_FALSE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{3, 2, 1, 255}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{6, 5, 4, 255}));
}

TEST(PngCgbi, InterlacedEqualsProgressive) {
  Bytes pixels;
  // Every alpha is 255, so undoing the premultiplication changes nothing and the last check can
  // use the stored bytes directly.
  for (int i = 0; i < 9 * 7 * 4; i++)
    pixels.push_back(uint8_t(i % 4 == 3 ? 255 : i * 5));
  KImage flat, adam7;
  ASSERT_TRUE(decodePng(makeCgbi(9, 7, true, pixels), flat));
  ASSERT_TRUE(decodePng(saveFixture("cgbi-adam7.png", makeCgbi(9, 7, true, pixels, true, 2, 4, true)),
                        adam7));
  EXPECT_TRUE(samePixels(flat, adam7));
  EXPECT_EQ(pixelAt(adam7, 8, 6), (Rgba{pixels[62 * 4 + 2], pixels[62 * 4 + 1], pixels[62 * 4], 255}));
}

TEST(PngCgbi, WrongChunkLengthIsOnlyAWarning) {
  // A CgBI chunk of 5 bytes is skipped; the file is then read as a plain PNG.
  KImage image;
  clearLog();
  ASSERT_TRUE(decodePng(makeCgbi(1, 1, false, {1, 2, 3}, false, 1, 5), image));
  EXPECT_TRUE(logHas("PNG: library warning: Incorrect CgBI chunk length")) << logText();
  // The order 1, 2, 3 is kept, which shows that the channel swap was not switched on.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{1, 2, 3, 255}));
}

TEST(PngCgbi, DamagedFilesFailCleanly) {
  Bytes pixels;
  for (int i = 0; i < 16 * 16 * 4; i++)
    pixels.push_back(uint8_t(i * 13));
  // Colour may exceed alpha here: pixel 19 holds 220, 233, 246 with alpha 3. The whole file must
  // still decode, so the prefixes below fail for being short and not for their contents.
  Bytes good = makeCgbi(16, 16, true, pixels, true, 2);
  KImage image;
  ASSERT_TRUE(decodePng(good, image));
  setMarker(image);
  for (size_t n = 0; n < good.size(); n++) {
    Bytes prefix(good.begin(), good.begin() + n);
    EXPECT_FALSE(decodePng(prefix, image)) << n;
  }
  // Raw image data declared as zlib data, and garbage inside the raw stream.
  Bytes wrapped = makeCgbi(2, 2, true, Bytes(16, 9), false);
  clearLog();
  EXPECT_FALSE(decodePng(wrapped, image));
  EXPECT_TRUE(logHas("PNG: library error: ")) << logText();
  EXPECT_TRUE(hasMarker(image));
}

TEST(PngEncode, RoundTripsExactly) {
  for (bool alpha : {false, true}) {
    KImage image;
    fillPattern(image, 37, 23, alpha);
    uint8_t *file = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(image.encode(KImage::PNG, &file, &size, 0));
    // Offset 25 comes after the signature (8), chunk length and type (8), width and height (8) and
    // bit depth (1); 6 is RGBA, 2 is RGB.
    EXPECT_EQ(file[25], alpha ? 6 : 2); // colour type in the header
    KImage back;
    ASSERT_TRUE(back.decode(KImage::PNG, file, size));
    delete[] file;
    EXPECT_EQ(back.hasAlpha(), alpha);
    EXPECT_TRUE(samePixels(image, back)) << alpha;
  }
  // Without alpha the alpha bytes are not written: they come back as 255.
  KImage image;
  image.setPixels(1, 1, false, makePixels({{5, 6, 7, 8}}));
  uint8_t *file;
  uint32_t size;
  ASSERT_TRUE(image.encode(KImage::PNG, &file, &size, 0));
  KImage back;
  ASSERT_TRUE(back.decode(KImage::PNG, file, size));
  delete[] file;
  EXPECT_EQ(pixelAt(back, 0, 0), (Rgba{5, 6, 7, 255}));
}

TEST(PngEncode, ImageWithoutPixelsIsRefused) {
  KImage image;
  uint8_t *file = nullptr;
  uint32_t size = 0;
  EXPECT_FALSE(image.encode(KImage::PNG, &file, &size, 0));
  fillPattern(image, 4, 4, false);
  // With the size still 4 by 4, the encoder has to test for the pixels themselves.
  image.freePixels(); // width and height stay
  EXPECT_FALSE(image.encode(KImage::PNG, &file, &size, 0));
  EXPECT_EQ(file, nullptr);
}

// The callbacks on their own: a short read or a full output buffer raises the
// library error instead of going on with stale or lost bytes.
TEST(PngCallbacks, ShortReadAndFullBufferRaiseTheLibraryError) {
  // The handler is given to libpng both as error pointer and as I/O pointer, which is how static
  // callbacks can get back to it.
  KImageHandlerPng handler;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &handler,
                                            KImageHandlerPng::errorCallback,
                                            KImageHandlerPng::warningCallback);
  ASSERT_NE(png, nullptr);
  png_infop info = png_create_info_struct(png);
  uint8_t buffer[20];
  handler.outBuffer = buffer;
  handler.outCapacity = sizeof(buffer);
  handler.outPosition = 0;
  // After a longjmp, a plain local changed since setjmp has no dependable value; volatile rules
  // that out for this flag.
  volatile bool raised = false;
  clearLog();
  if (setjmp(png_jmpbuf(png))) {
    raised = true;
  } else {
    png_set_write_fn(png, &handler, KImageHandlerPng::writeCallback, KImageHandlerPng::flushCallback);
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The 8-byte signature fits into the 20 bytes but the 25-byte IHDR chunk after it does not, so
    // the write must be refused with outPosition no higher than 20.
    png_write_info(png, info); // signature and header: 33 bytes
  }
  EXPECT_TRUE(raised);
  EXPECT_LE(handler.outPosition, sizeof(buffer));
  EXPECT_TRUE(logHas("PNG: library error: ")) << logText();
  png_destroy_write_struct(&png, &info);
  // buffer is declared after handler and so goes out of scope first; the handler must not keep
  // pointing at it.
  handler.outBuffer = nullptr;

  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &handler,
                                              KImageHandlerPng::errorCallback,
                                              KImageHandlerPng::warningCallback);
  const uint8_t data[3] = {1, 2, 3};
  handler.inData = data;
  handler.inSize = 3;
  handler.inPosition = 0;
  uint8_t out[8] = {};
  raised = false;
  if (setjmp(png_jmpbuf(reader))) {
    raised = true;
  } else {
    png_set_read_fn(reader, &handler, KImageHandlerPng::readCallback);
    // Called directly, so no PNG parsing is involved. This takes 2 of the 3 bytes; the next call
    // asks for 8 with 1 left and must raise, with the position then at the end, 3.
    KImageHandlerPng::readCallback(reader, out, 2);
    EXPECT_EQ(out[1], 2);
    KImageHandlerPng::readCallback(reader, out, 8);
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(handler.inPosition, 3u);
  png_destroy_read_struct(&reader, nullptr, nullptr);
  handler.inData = nullptr;
}

} // namespace
