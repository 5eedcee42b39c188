#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

struct BmpFixture {
  uint32_t headerSize = 40;
  int32_t width = 1, height = 1;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  Bytes extra;  // palette or masks, right after the header
  Bytes pixels; // rows as stored
  int64_t pixelOffset = -1; // default: right after extra
};

Bytes makeBmp(const BmpFixture &s) {
  Bytes f(14 + s.headerSize, 0);
  f[0] = 'B';
  f[1] = 'M';
  uint32_t offset = s.pixelOffset >= 0 ? uint32_t(s.pixelOffset) : uint32_t(f.size() + s.extra.size());
  putLE32(f, 10, offset);
  putLE32(f, 14, s.headerSize);
  if (s.headerSize == 12) {
    putLE16(f, 18, uint32_t(s.width));
    putLE16(f, 20, uint32_t(s.height));
    putLE16(f, 22, 1);
    putLE16(f, 24, uint32_t(s.bits));
  } else {
    putLE32(f, 18, uint32_t(s.width));
    putLE32(f, 22, uint32_t(s.height));
    putLE16(f, 26, 1);
    putLE16(f, 28, uint32_t(s.bits));
    putLE32(f, 30, s.compression);
    putLE32(f, 46, s.coloursUsed);
  }
  f.insert(f.end(), s.extra.begin(), s.extra.end());
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  putLE32(f, 2, uint32_t(f.size()));
  return f;
}

// A palette whose entry i is (R i*10, G i, B 255 - i) as stored (B, G, R, 0).
Bytes palette(int entries, int entrySize = 4) {
  Bytes p;
  for (int i = 0; i < entries; i++) {
    p.insert(p.end(), {uint8_t(255 - i), uint8_t(i), uint8_t(i * 10)});
    if (entrySize == 4)
      p.push_back(0);
  }
  return p;
}

Rgba entry(int i) { return Rgba{uint8_t(i * 10), uint8_t(i), uint8_t(255 - i), 255}; }

Bytes masks(uint32_t r, uint32_t g, uint32_t b) {
  Bytes m(12);
  putLE32(m, 0, r);
  putLE32(m, 4, g);
  putLE32(m, 8, b);
  return m;
}

bool decodeBmp(const Bytes &file, KImage &image) {
  return image.decode(KImage::BMP, file.data(), uint32_t(file.size()));
}

TEST(BmpDecode, TrueColourRowsWithPadding) {
  // 3 x 2, 24-bit: 9 bytes of pixels and 3 of padding per row; the first
  // stored row is the bottom one.
  BmpFixture s;
  s.width = 3;
  s.height = 2;
  s.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
  KImage image;
  ASSERT_TRUE(decodeBmp(saveFixture("rgb24.bmp", makeBmp(s)), image));
  EXPECT_FALSE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{3, 2, 1, 255}));
  EXPECT_EQ(pixelAt(image, 2, 1), (Rgba{9, 8, 7, 255}));
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{12, 11, 10, 255}));
  EXPECT_EQ(pixelAt(image, 2, 0), (Rgba{18, 17, 16, 255}));

  // Height -2: the same rows read top-down.
  s.height = -2;
  ASSERT_TRUE(decodeBmp(saveFixture("topdown.bmp", makeBmp(s)), image));
  EXPECT_EQ(image.getHeight(), 2);
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{3, 2, 1, 255}));
  EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{12, 11, 10, 255}));

  // 32-bit rows are not padded and keep their alpha.
  BmpFixture a;
  a.width = 1;
  a.height = 2;
  a.bits = 32;
  a.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(decodeBmp(saveFixture("bgra.bmp", makeBmp(a)), image));
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 1), (Rgba{3, 2, 1, 4}));
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{7, 6, 5, 8}));

  // 16-bit uncompressed is 5-5-5.
  BmpFixture w;
  w.bits = 16;
  w.width = 2;
  w.pixels = {0xFF, 0x7F, 0x1F, 0x00};
  ASSERT_TRUE(decodeBmp(makeBmp(w), image));
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{248, 248, 248, 255}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{0, 0, 248, 255}));
}

TEST(BmpDecode, PalettedRows) {
  KImage image;
  // 10 wide, 1-bit: 2 bytes of pixels, 4 per row.
  BmpFixture one;
  one.bits = 1;
  one.width = 10;
  one.extra = palette(2);
  one.pixels = {0xA5, 0x40, 0xFF, 0xFF};
  ASSERT_TRUE(decodeBmp(saveFixture("pal1.bmp", makeBmp(one)), image));
  const int bits[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  for (int x = 0; x < 10; x++)
    EXPECT_EQ(pixelAt(image, x, 0), entry(bits[x])) << x;

  BmpFixture four;
  four.bits = 4;
  four.width = 3;
  four.extra = palette(16);
  four.pixels = {0x1F, 0x70, 0, 0};
  ASSERT_TRUE(decodeBmp(saveFixture("pal4.bmp", makeBmp(four)), image));
  EXPECT_EQ(pixelAt(image, 0, 0), entry(1));
  EXPECT_EQ(pixelAt(image, 1, 0), entry(15));
  EXPECT_EQ(pixelAt(image, 2, 0), entry(7));

  // 8-bit with a short declared palette: entries past the data are black.
  BmpFixture eight;
  eight.bits = 8;
  eight.width = 2;
  eight.height = 2;
  eight.coloursUsed = 3;
  eight.extra = palette(3);
  eight.pixels = {2, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_TRUE(decodeBmp(saveFixture("pal8.bmp", makeBmp(eight)), image));
  EXPECT_FALSE(image.hasAlpha());
  EXPECT_EQ(pixelAt(image, 0, 1), entry(2));
  EXPECT_EQ(pixelAt(image, 1, 1), entry(0));
  EXPECT_EQ(pixelAt(image, 0, 0), entry(1));

  // OS/2: 3-byte palette entries right after the 12-byte header.
  BmpFixture os2;
  os2.headerSize = 12;
  os2.bits = 8;
  os2.width = 2;
  os2.extra = palette(256, 3);
  os2.pixels = {200, 9, 0, 0};
  ASSERT_TRUE(decodeBmp(saveFixture("os2.bmp", makeBmp(os2)), image));
  EXPECT_EQ(pixelAt(image, 0, 0), entry(200));
  EXPECT_EQ(pixelAt(image, 1, 0), entry(9));
}

TEST(BmpDecode, RunLengthStreams) {
  KImage image;
  // RLE8, 4 x 3: on row 0 a run of 1 of index 1 and a delta of (2, 1); on row
  // 1 at column 3 an absolute run of 3 that wraps into row 2; end of line.
  BmpFixture r8;
  r8.bits = 8;
  r8.compression = 1;
  r8.width = 4;
  r8.height = 3;
  r8.extra = palette(256);
  r8.pixels = {1, 1, 0, 2, 2, 1, 0, 3, 5, 6, 7, 0, 0, 0, 0, 1};
  ASSERT_TRUE(decodeBmp(saveFixture("rle8.bmp", makeBmp(r8)), image));
  // Stored row 0 is the bottom row (image row 2).
  const int expected[3][4] = {{6, 7, 0, 0}, {0, 0, 0, 5}, {1, 0, 0, 0}};
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(pixelAt(image, x, y), entry(expected[y][x])) << x << "," << y;

  // RLE4: (5, 0x12) gives 1, 2, 1, 2, 1; an absolute run of 3 nibbles.
  BmpFixture r4;
  r4.bits = 4;
  r4.compression = 2;
  r4.width = 8;
  r4.height = 1;
  r4.extra = palette(16);
  r4.pixels = {5, 0x12, 0, 3, 0xAB, 0xC0, 0, 1};
  ASSERT_TRUE(decodeBmp(saveFixture("rle4.bmp", makeBmp(r4)), image));
  const int row[8] = {1, 2, 1, 2, 1, 10, 11, 12};
  for (int x = 0; x < 8; x++)
    EXPECT_EQ(pixelAt(image, x, 0), entry(row[x])) << x;

  // An odd absolute run is followed by a padding byte; what comes after it is
  // the next pair, here a run of one 9, then the end of the bitmap.
  BmpFixture odd = r8;
  odd.width = 5;
  odd.height = 1;
  odd.pixels = {0, 3, 5, 6, 7, 0, 1, 9, 0, 1};
  ASSERT_TRUE(decodeBmp(makeBmp(odd), image));
  const int oddRow[5] = {5, 6, 7, 9, 0};
  for (int x = 0; x < 5; x++)
    EXPECT_EQ(pixelAt(image, x, 0), entry(oddRow[x])) << x;

  // Runs and deltas past the last row stop the stream.
  BmpFixture past = r8;
  past.pixels = {0, 2, 0, 200, 255, 3, 0, 0, 255, 4};
  ASSERT_TRUE(decodeBmp(makeBmp(past), image));
}

TEST(BmpDecode, BitFields) {
  KImage image;
  struct Case {
    int bits;
    Bytes masks, pixel;
    Rgba expected;
    bool alpha;
  } cases[] = {
      {16, masks(0xF800, 0x7E0, 0x1F), {0xFF, 0xFF, 0, 0}, {248, 252, 248, 255}, false},
      {16, masks(0xF800, 0x7E0, 0x1F), {0x1F, 0xF8, 0, 0}, {248, 0, 248, 255}, false},
      {16, masks(0x7C00, 0x3E0, 0x1F), {0x00, 0x7C, 0, 0}, {248, 0, 0, 255}, false},
      {32, masks(0xFF000000u, 0xFF0000, 0xFF00), {9, 1, 2, 3}, {3, 2, 1, 255}, false},
      {32, masks(0xFF0000, 0xFF00, 0xFF), {1, 2, 3, 4}, {3, 2, 1, 4}, true},
  };
  for (const Case &c : cases) {
    BmpFixture s;
    s.bits = c.bits;
    s.compression = 3;
    s.extra = c.masks;
    s.pixels = c.pixel;
    ASSERT_TRUE(decodeBmp(saveFixture("bitfields.bmp", makeBmp(s)), image)) << c.expected;
    EXPECT_EQ(pixelAt(image, 0, 0), c.expected);
    EXPECT_EQ(image.hasAlpha(), c.alpha);
  }
  BmpFixture odd;
  odd.bits = 16;
  odd.compression = 3;
  odd.extra = masks(0xF00, 0xF0, 0xF);
  odd.pixels = {0, 0, 0, 0};
  EXPECT_FALSE(decodeBmp(makeBmp(odd), image));
}

TEST(BmpDecode, UnsupportedCombinationsAreLogged) {
  struct Case {
    int bits;
    uint32_t compression;
    const char *message;
  } cases[] = {
      {8, 2, "BMP: unsupported bit depth of 8 for RLE4 method"},
      {4, 1, "BMP: unsupported bit depth of 4 for RLE8 method"},
      {2, 0, "BMP: unsupported bit depth of 2 for uncompressed data"},
      {24, 3, "BMP: unsupported bit depth of 24 for bitfields method"},
      {24, 4, "BMP: unsupported compression method 4"},
  };
  for (const Case &c : cases) {
    BmpFixture s;
    s.bits = c.bits;
    s.compression = c.compression;
    s.extra = palette(256);
    s.pixels = Bytes(4, 0);
    KImage image;
    setMarker(image);
    clearLog();
    EXPECT_FALSE(decodeBmp(makeBmp(s), image));
    EXPECT_TRUE(logHas(c.message)) << logText();
    EXPECT_TRUE(hasMarker(image));
  }
}

TEST(BmpDecode, DamagedFilesAreRefused) {
  BmpFixture good;
  good.width = 3;
  good.height = 3;
  good.pixels = Bytes(36, 7);
  BmpFixture truncated = good;
  truncated.pixels.resize(24 + 8); // the last row lacks one byte of pixels
  BmpFixture offsetPast = good;
  offsetPast.pixelOffset = 1000;
  BmpFixture paletteOutside;
  paletteOutside.bits = 8;
  paletteOutside.coloursUsed = 100; // 400 bytes declared, 8 present
  paletteOutside.extra = palette(2);
  BmpFixture headerHuge = good;
  headerHuge.headerSize = 40;
  Bytes hugeHeader = makeBmp(headerHuge);
  putLE32(hugeHeader, 14, 0xFFFFFFF0u);
  hugeHeader[28] = 8; // paletted: the palette would start far past the data
  BmpFixture zeroWidth = good, negativeWidth = good, zeroHeight = good, wideRow = good;
  zeroWidth.width = 0;
  negativeWidth.width = -3;
  zeroHeight.height = 0;
  wideRow.width = 0x40000000; // row bytes x height wraps in 32 bits
  BmpFixture rleCut;
  rleCut.bits = 8;
  rleCut.compression = 1;
  rleCut.width = 4;
  rleCut.height = 2;
  rleCut.extra = palette(256);
  rleCut.pixels = {4, 1, 0, 0, 0, 5, 1, 2};
  BmpFixture minInt = good;
  minInt.height = INT32_MIN;

  struct Case {
    const char *name;
    Bytes file;
  } cases[] = {
      {"truncated.bmp", makeBmp(truncated)},
      {"offset-past-end.bmp", makeBmp(offsetPast)},
      {"palette-outside.bmp", makeBmp(paletteOutside)},
      {"huge-header.bmp", hugeHeader},
      {"zero-width.bmp", makeBmp(zeroWidth)},
      {"negative-width.bmp", makeBmp(negativeWidth)},
      {"zero-height.bmp", makeBmp(zeroHeight)},
      {"wide-row.bmp", makeBmp(wideRow)},
      {"min-height.bmp", makeBmp(minInt)},
      {"rle8-cut.bmp", makeBmp(rleCut)},
      {"header-size-20.bmp", [] {
         BmpFixture s;
         Bytes f = makeBmp(s);
         putLE32(f, 14, 20);
         return f;
       }()},
      {"header-longer-than-data.bmp", [] {
         BmpFixture s;
         s.pixels = {1, 2, 3, 0};
         Bytes f = makeBmp(s);
         putLE32(f, 14, 108); // a 108-byte header in a 58-byte file
         return f;
       }()},
      {"not-bm.bmp", Bytes{'B', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}},
      {"short.bmp", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    KImage image;
    setMarker(image);
    clearLog();
    EXPECT_FALSE(decodeBmp(saveFixture(c.name, c.file), image)) << c.name;
    EXPECT_TRUE(hasMarker(image)) << c.name;
    EXPECT_EQ(logText(), "") << c.name; // headers are refused silently
  }
  // The good file decodes, also without the padding of its last row; every
  // shorter prefix fails.
  Bytes file = makeBmp(good);
  KImage image;
  EXPECT_TRUE(decodeBmp(file, image));
  EXPECT_TRUE(decodeBmp(Bytes(file.begin(), file.end() - 3), image));
  for (size_t n = 0; n + 3 < file.size(); n++) {
    Bytes prefix(file.begin(), file.begin() + n);
    EXPECT_FALSE(decodeBmp(prefix, image)) << n;
  }
}

Bytes encodeBmp(const KImage &image) {
  uint8_t *out = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(image.encode(KImage::BMP, &out, &size, 0));
  Bytes file(out, out + size);
  delete[] out;
  return file;
}

TEST(BmpEncode, HeaderAndRoundTrips) {
  KImage small;
  small.setPixels(3, 1, false, makePixels({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
  Bytes file = encodeBmp(small);
  ASSERT_EQ(file.size(), 66u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[2], 66);
  EXPECT_EQ(file[10], 54);
  EXPECT_EQ(file[14], 40);
  EXPECT_EQ(file[26], 1);
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(file[38] | (file[39] << 8), 2835);
  EXPECT_EQ(file[42] | (file[43] << 8), 2835);
  EXPECT_EQ((Bytes(file.begin() + 54, file.end())), (Bytes{3, 2, 1, 7, 6, 5, 11, 10, 9, 0, 0, 0}));

  for (bool alpha : {false, true}) {
    KImage image;
    fillPattern(image, 5, 4, alpha);
    Bytes f = encodeBmp(image);
    EXPECT_EQ(f[28], alpha ? 32 : 24);
    KImage back;
    ASSERT_TRUE(decodeBmp(f, back));
    EXPECT_EQ(back.hasAlpha(), alpha);
    EXPECT_TRUE(samePixels(image, back)) << alpha;
  }
  KImage empty;
  uint8_t *out = nullptr;
  uint32_t size;
  EXPECT_FALSE(empty.encode(KImage::BMP, &out, &size, 0));
}

} // namespace
