/*
 * Checks the TGA codec with files assembled byte by byte, so that headers can be made wrong on
 * purpose. A test fills a TgaFixture, makeTga lays it out and decodeTga runs it through KImage;
 * then pixels or the logged reason are compared. Refused files must leave a marker set beforehand
 * in the image. Encoder output is checked both as raw bytes and by decoding it again.
 */
#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

// The defaults describe a 1 by 1 uncompressed true-colour image of 24 bits, stored from the bottom
// left. Nothing ties the declared sizes to map and pixels, so they can disagree.
struct TgaFixture {
  int idLength = 0, mapType = 0, imageType = 2, mapLength = 0, mapEntrySize = 0;
  int width = 1, height = 1, depth = 24, descriptor = 0;
  Bytes map, pixels; // colour map bytes and pixel data as stored
};

Bytes makeTga(const TgaFixture &s) {
  // Header bytes not set below stay 0: the first map index at 3 and the image origin at 8 to 11.
  // ID text, map and pixels follow in that fixed order.
  Bytes f(18, 0);
  f[0] = uint8_t(s.idLength);
  f[1] = uint8_t(s.mapType);
  f[2] = uint8_t(s.imageType);
  putLE16(f, 5, uint32_t(s.mapLength));
  f[7] = uint8_t(s.mapEntrySize);
  putLE16(f, 12, uint32_t(s.width));
  putLE16(f, 14, uint32_t(s.height));
  f[16] = uint8_t(s.depth);
  f[17] = uint8_t(s.descriptor);
  f.insert(f.end(), size_t(s.idLength), 'i');
  f.insert(f.end(), s.map.begin(), s.map.end());
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  return f;
}

bool decodeTga(const Bytes &file, KImage &image) {
  return image.decode(KImage::TGA, file.data(), uint32_t(file.size()));
}

TEST(TgaDecode, EachOriginCorner) {
  // File pixels A B / C D (B, G, R); where A lands for each descriptor.
  TgaFixture s;
  s.width = 2;
  s.height = 2;
  s.idLength = 3;
  // Only red differs. If the 3 ID bytes were not skipped, the picture would shift by exactly one
  // pixel.
  s.pixels = {0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 40};
  struct Case {
    int descriptor;
    uint8_t topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {0x00, 30, 40, 10, 20}, // bottom-up, left to right
      {0x20, 10, 20, 30, 40}, // top-down
      {0x10, 40, 30, 20, 10}, // bottom-up, right to left
      {0x30, 20, 10, 40, 30}, // top-down, right to left
  };
  for (const Case &c : cases) {
    // Bit 0x20 puts the first stored row at the top, bit 0x10 the first stored pixel at the right.
    // With 0x10 alone A lands bottom right, so the rows read 40, 30 and 20, 10.
    s.descriptor = c.descriptor;
    KImage image;
    char name[32];
    snprintf(name, sizeof(name), "origin-%02x.tga", c.descriptor);
    ASSERT_TRUE(decodeTga(saveFixture(name, makeTga(s)), image));
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{c.topLeft, 0, 0, 255})) << c.descriptor;
    EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{c.topRight, 0, 0, 255})) << c.descriptor;
    EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{c.bottomLeft, 0, 0, 255})) << c.descriptor;
    EXPECT_EQ(pixelAt(image, 1, 1), (Rgba{c.bottomRight, 0, 0, 255})) << c.descriptor;
  }
}

TEST(TgaDecode, PixelFormats) {
  KImage image;
  TgaFixture s;
  s.width = 3;
  s.descriptor = 0x20;
  for (int depth : {15, 16}) {
    s.depth = depth;
    // Five bits per channel in a little-endian word, red highest. 31 becomes 31 * 8 = 248, with
    // the low bits left empty. The top bit is not alpha: 0x8000 is opaque black at both depths.
    s.pixels = {0xFF, 0x7F, 0x00, 0x80, 0x1F, 0x7C}; // 0x7FFF, 0x8000, 0x7C1F
    ASSERT_TRUE(decodeTga(saveFixture("rgb16.tga", makeTga(s)), image));
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{248, 248, 248, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 2, 0), (Rgba{248, 0, 248, 255}));
  }
  s.depth = 32;
  s.pixels = {1, 2, 3, 4, 5, 6, 7, 0, 9, 9, 9, 255};
  ASSERT_TRUE(decodeTga(saveFixture("bgra.tga", makeTga(s)), image));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{3, 2, 1, 4}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{7, 6, 5, 0}));
}

TEST(TgaDecode, ColourMaps) {
  TgaFixture s;
  s.mapType = 1;
  s.imageType = 1;
  s.mapEntrySize = 24;
  s.depth = 8;
  s.width = 3;
  s.descriptor = 0x20;
  // 300 entries: more than the 256 an 8-bit index reaches. Entry i is (i, 1, 2)
  // as blue, green, red; the pixels follow all 900 bytes.
  s.mapLength = 300;
  for (int i = 0; i < 300; i++)
    s.map.insert(s.map.end(), {2, 1, uint8_t(i)});
  // Entry 7 is stored as 2, 1, 7 and comes back as red 7, green 1, blue 2. If just 256 entries
  // were skipped, the indices would be taken from the 132 map bytes left over.
  s.pixels = {0, 7, 255};
  KImage image;
  ASSERT_TRUE(decodeTga(saveFixture("map300.tga", makeTga(s)), image));
  EXPECT_FALSE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{0, 1, 2, 255}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{7, 1, 2, 255}));
  EXPECT_EQ(pixelAt(image, 2, 0), (Rgba{255, 1, 2, 255}));

  // A later file without a map does not see this one's colours.
  TgaFixture plain = s;
  plain.mapType = 0;
  plain.mapLength = 0;
  plain.mapEntrySize = 0;
  plain.map.clear();
  ASSERT_TRUE(decodeTga(makeTga(plain), image));
  // The image type still asks for a map, so index 7 without one gives transparent black.
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{0, 0, 0, 0}));

  // 16-bit map entries are refused; so is a map that the file does not hold.
  TgaFixture map16 = s;
  map16.mapEntrySize = 16;
  setMarker(image);
  clearLog();
  EXPECT_FALSE(decodeTga(saveFixture("map16.tga", makeTga(map16)), image));
  EXPECT_TRUE(logHas("TGA: unsupported color map entry size of 16 bits")) << logText();
  TgaFixture shortMap = s;
  // 1000 entries need 3000 bytes; 903 follow the header.
  shortMap.mapLength = 1000;
  clearLog();
  EXPECT_FALSE(decodeTga(makeTga(shortMap), image));
  EXPECT_TRUE(logHas("TGA: file is too short")) << logText();
  EXPECT_TRUE(hasMarker(image));
}

TEST(TgaDecode, RunLengthPackets) {
  TgaFixture s;
  // Type 10 is run-length true colour. In a packet's first byte the top bit marks a run and the
  // low seven bits hold the count less one: 0x82 repeats one pixel 3 times, 0x01 is followed by 2
  // raw pixels.
  s.imageType = 10;
  s.depth = 32;
  s.width = 4;
  s.height = 2;
  s.descriptor = 0x20;
  // Row 0: a run of 3, then 1 raw pixel. Row 1: 2 raw, a run of 2.
  s.pixels = {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8,
              0x01, 9, 9, 9, 9, 10, 10, 10, 10, 0x81, 0, 0, 255, 128};
  KImage image;
  ASSERT_TRUE(decodeTga(saveFixture("rle32.tga", makeTga(s)), image));
  EXPECT_TRUE(image.hasAlpha());
  for (int x = 0; x < 3; x++)
    EXPECT_EQ(pixelAt(image, x, 0), (Rgba{3, 2, 1, 4}));
  EXPECT_EQ(pixelAt(image, 3, 0), (Rgba{7, 6, 5, 8}));
  EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{9, 9, 9, 9}));
  EXPECT_EQ(pixelAt(image, 1, 1), (Rgba{10, 10, 10, 10}));
  EXPECT_EQ(pixelAt(image, 2, 1), (Rgba{255, 0, 0, 128}));
  EXPECT_EQ(pixelAt(image, 3, 1), (Rgba{255, 0, 0, 128}));
}

TEST(TgaDecode, DamagedFilesAreRefused) {
  TgaFixture across; // width 6; on row 1 a run of 5 starts at x 3
  across.imageType = 10;
  across.width = 6;
  across.height = 2;
  // 0x85 fills row 0 with a run of 6. On row 1, runs of 2 and 1 lead to x 3, where 0x84 asks for
  // 5: 3 + 5 = 8 is past the width of 6.
  across.pixels = {0x85, 1, 1, 1, 0x81, 2, 2, 2, 0x80, 3, 3, 3, 0x84, 4, 4, 4};
  TgaFixture cutRun = across; // ends inside a raw packet
  // 0x05 promises 6 raw pixels, 18 bytes, but 5 bytes follow.
  cutRun.pixels = {0x05, 1, 1, 1, 2, 2};
  TgaFixture shortRaw;
  shortRaw.width = 4;
  shortRaw.height = 4;
  shortRaw.pixels = Bytes(4 * 4 * 3 - 1, 7);
  TgaFixture depth12 = shortRaw;
  depth12.depth = 12;
  TgaFixture zeroWidth = shortRaw;
  zeroWidth.width = 0;
  TgaFixture negativeHeight = shortRaw;
  negativeHeight.height = 0x8000; // -32768 as a signed value
  TgaFixture huge; // 32767 x 32767 run-length: refused before it is allocated
  huge.imageType = 10;
  huge.width = 32767;
  huge.height = 32767;
  // 32767 * 32767 * 4 is 4294705156 bytes, just below 2^32, so a test for unsigned 32-bit overflow
  // alone would let it through.
  huge.pixels = {0xFF, 1, 2, 3};
  TgaFixture longId = shortRaw;
  Bytes longIdFile = makeTga(longId);
  longIdFile.resize(30);
  // The file ends at byte 30, while its ID now claims to run to 18 + 200 = 218.
  longIdFile[0] = 200;

  struct Case {
    const char *name;
    Bytes file;
    const char *message;
  } cases[] = {
      {"rle-across-row.tga", makeTga(across),
       "TGA: decompressing past the end of the current scanline at 3,1; length was 5"},
      {"rle-cut.tga", makeTga(cutRun), "TGA: end of file met while decompressing"},
      {"short-raw.tga", makeTga(shortRaw), "TGA: file is too short"},
      {"depth12.tga", makeTga(depth12), "TGA: unsupported pixel depth of 12"},
      {"zero-width.tga", makeTga(zeroWidth), "TGA: unsupported image size of 0x4"},
      {"negative-height.tga", makeTga(negativeHeight), "TGA: unsupported image size of 4x-32768"},
      {"long-id.tga", longIdFile, "TGA: file is too short"},
      {"huge.tga", makeTga(huge), "TGA: unsupported image size of 32767x32767"},
      {"header.tga", Bytes(17, 0), "TGA: file is too short"},
  };
  for (const Case &c : cases) {
    // A new image and a cleared log keep an earlier case from satisfying the checks of a later
    // one.
    KImage image;
    setMarker(image);
    clearLog();
    EXPECT_FALSE(decodeTga(saveFixture(c.name, c.file), image)) << c.name;
    EXPECT_TRUE(logHas(c.message)) << c.name << ": " << logText();
    EXPECT_TRUE(hasMarker(image)) << c.name;
  }
}

Bytes encodeTga(const KImage &image) {
  uint8_t *out = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(image.encode(KImage::TGA, &out, &size, 0));
  Bytes file(out, out + size);
  delete[] out;
  return file;
}

TEST(TgaEncode, RoundTrips) {
  KImage image;
  fillPattern(image, 7, 5, true);
  Bytes file = encodeTga(image);
  // An exact size, so nothing such as a footer may follow the pixels.
  ASSERT_EQ(file.size(), 18u + 7 * 5 * 4);
  EXPECT_EQ(file[2], 2);
  EXPECT_EQ(file[16], 32);
  EXPECT_EQ(file[17], 0);
  // Bottom row first, as blue, green, red, alpha.
  Rgba bottomLeft = pixelAt(image, 0, 4);
  EXPECT_EQ((Rgba{file[20], file[19], file[18], file[21]}), bottomLeft);
  KImage back;
  ASSERT_TRUE(decodeTga(file, back));
  EXPECT_TRUE(back.hasAlpha());
  EXPECT_TRUE(samePixels(image, back));

  // Without alpha 24-bit pixels are written and alpha comes back as 255.
  KImage opaque;
  opaque.setPixels(2, 1, false, makePixels({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  Bytes file24 = encodeTga(opaque);
  EXPECT_EQ(file24.size(), 18u + 6);
  EXPECT_EQ(file24[16], 24);
  ASSERT_TRUE(decodeTga(file24, back));
  EXPECT_FALSE(back.hasAlpha());
  EXPECT_EQ(pixelAt(back, 0, 0), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(pixelAt(back, 1, 0), (Rgba{5, 6, 7, 255}));

  KImage empty;
  uint8_t *out = nullptr;
  uint32_t size;
  EXPECT_FALSE(empty.encode(KImage::TGA, &out, &size, 0));
}

TEST(TgaDecode, EveryPrefixFailsCleanly) {
  KImage image;
  fillPattern(image, 5, 3, true);
  Bytes file = encodeTga(image);
  // The file has 18 + 5 * 3 * 4 = 78 bytes; the longest prefix lacks just the last alpha byte and
  // must still fail.
  for (size_t n = 0; n < file.size(); n++) {
    Bytes prefix(file.begin(), file.begin() + n);
    EXPECT_FALSE(decodeTga(prefix, image)) << n;
  }
}

} // namespace
