// The Direct3D pictures' texture formats without a device: the format choice,
// mip level counts and the packing of pixels into each format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KD3DTextureFormats.h"

using namespace kd3d;

namespace {

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

const uint32_t kMagenta = rgba(255, 0, 255, 255);
// setColorKey (true, 255, 0, 255)
const uint32_t kKey = kdraw::packColorKey(255, 0, 255);

// The first texel of a one-row level written from a 2x1 image whose second
// pixel is an opaque neighbour to bleed from.
uint32_t firstTexel(uint32_t format, uint32_t pixel, bool key, const uint32_t *mask = nullptr,
                    bool *ok = nullptr) {
  const uint32_t img[2] = {pixel, rgba(0x10, 0x20, 0x30, 0xFF)};
  const kdraw::PixelSource src{img, 2, 1, mask, mask ? 2 : 0, mask ? 1 : 0, key, kKey};
  uint8_t level[8] = {0};
  const bool wrote = writeTextureRect(src, format, level, 8, 2, 1, 0, 0, 2, 1, 0, 0);
  if (ok)
    *ok = wrote;
  uint32_t v = 0;
  std::memcpy(&v, level, size_t(textureBytesPerPixel(format)));
  return v;
}

}  // namespace

TEST(TextureFormats, FormatChoiceFollowsTheProbes) {
  // Flags in probe order: X1R5G5B5, R5G6B5, A1R5G5B5, A4R4G4B4, R8G8B8,
  // X8R8G8B8, A8R8G8B8.
  const uint8_t all[7] = {1, 1, 1, 1, 1, 1, 1}, none[7] = {0, 0, 0, 0, 0, 0, 0};
  const uint8_t no24[7] = {1, 1, 1, 1, 0, 1, 0};
  struct Case {
    const uint8_t *flags;
    bool hiQ, alpha, oneBit;
    uint32_t want;
  } cases[] = {
      {all, true, true, false, FMT_A8R8G8B8},    {no24, true, true, false, FMT_A4R4G4B4},
      {no24, true, true, true, FMT_A1R5G5B5},    {all, false, true, false, FMT_A4R4G4B4},
      {all, false, true, true, FMT_A1R5G5B5},    {none, false, true, true, FMT_A4R4G4B4},
      {all, false, false, false, FMT_R5G6B5},    {none, false, false, false, FMT_X1R5G5B5},
      {all, true, false, false, FMT_R8G8B8},     {no24, true, false, false, FMT_X8R8G8B8},
      {none, true, false, false, FMT_X1R5G5B5},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(chooseTextureFormat(c.flags, c.hiQ, c.alpha, c.oneBit), c.want)
        << "hiQuality " << c.hiQ << " alpha " << c.alpha << " one bit " << c.oneBit;
  }
}

TEST(TextureFormats, MipLevelsStopAt64) {
  const int cases[][2] = {{1, 1}, {64, 1}, {128, 2}, {256, 3}, {512, 4}, {2048, 6}};
  for (auto &c : cases)
    EXPECT_EQ(mipLevelCount(c[0]), c[1]) << c[0];
}

TEST(TextureFormats, PackersAndKeying) {
  const uint32_t p = rgba(0x12, 0x34, 0x56, 0x78);
  struct Case {
    uint32_t format;
    uint32_t pixel;
    bool key;
    uint32_t want;
  } cases[] = {
      {FMT_A8R8G8B8, p, false, 0x78123456},
      {FMT_X8R8G8B8, p, false, 0x78123456},
      {FMT_R8G8B8, p, false, 0x123456},  // bytes B, G, R
      {FMT_R5G6B5, p, false, (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | 0x56u >> 3},
      {FMT_X1R5G5B5, rgba(0x12, 0x34, 0x56, 0xFF), false,
       (0x12u >> 3) << 10 | (0x34u >> 3) << 5 | 0x56u >> 3},
      {FMT_A1R5G5B5, rgba(0x12, 0x34, 0x56, 0x80), false,
       0x8000u | (0x12u >> 3) << 10 | (0x34u >> 3) << 5 | 0x56u >> 3},
      {FMT_A4R4G4B4, p, false, 0x7135},
      // The key: bleeding formats take alpha 0 and the neighbour's colour...
      {FMT_A8R8G8B8, kMagenta, true, 0x00102030},
      {FMT_A1R5G5B5, kMagenta, true, (0x10u >> 3) << 10 | (0x20u >> 3) << 5 | 0x30u >> 3},
      {FMT_A4R4G4B4, kMagenta, true, 0x0123},
      // ... X8R8G8B8 only clears alpha, the opaque formats stay magenta.
      {FMT_X8R8G8B8, kMagenta, true, 0x00FF00FF},
      {FMT_R5G6B5, kMagenta, true, 0xF81F},
      {FMT_X1R5G5B5, kMagenta, true, 0x7C1F},
      {FMT_R8G8B8, kMagenta, true, 0xFF00FF},
      // Without the key magenta is a colour like any other.
      {FMT_A4R4G4B4, kMagenta, false, 0xFF0F},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(firstTexel(c.format, c.pixel, c.key), c.want)
        << "format " << c.format << " key " << c.key << std::hex << " pixel " << c.pixel;
  }
  bool ok = true;
  firstTexel(50, p, false, nullptr, &ok);
  EXPECT_FALSE(ok) << "a format outside the seven is not written";
}

TEST(TextureFormats, MaskForms) {
  const uint32_t p = rgba(0x12, 0x34, 0x56, 0x00);
  struct Case {
    uint32_t format;
    uint32_t maskGreen;
    bool key;
    uint32_t pixel;
    uint32_t want;
    bool writable;
  } cases[] = {
      {FMT_A8R8G8B8, 0x9A, false, p, 0x9A123456, true},
      {FMT_X8R8G8B8, 0x9A, false, p, 0x9A123456, true},
      {FMT_R8G8B8, 0x9A, false, p, 0x123456, true},
      {FMT_A4R4G4B4, 0x9A, false, p, 0x9135, true},
      {FMT_A1R5G5B5, 0x80, false, p, 0x8000u | (0x12u >> 3) << 10 | (0x34u >> 3) << 5 | 0x56u >> 3,
       true},
      // X1R5G5B5 carries the mask in its top bit.
      {FMT_X1R5G5B5, 0xFF, false, p, 0x8000u | (0x12u >> 3) << 10 | (0x34u >> 3) << 5 | 0x56u >> 3,
       true},
      // A keyed pixel gets no alpha whatever the mask says, and bleeds.
      {FMT_A4R4G4B4, 0xFF, true, kMagenta, 0x0123, true},
      // A zero mask bleeds too.
      {FMT_A8R8G8B8, 0x00, false, p, 0x00102030, true},
      {FMT_R5G6B5, 0xFF, false, p, 0, false},
  };
  for (const Case &c : cases) {
    const uint32_t mask[2] = {rgba(0, c.maskGreen, 0, 0), rgba(0, 0xFF, 0, 0)};
    bool ok = false;
    const uint32_t got = firstTexel(c.format, c.pixel, c.key, mask, &ok);
    EXPECT_EQ(ok, c.writable) << "format " << c.format;
    if (c.writable) {
      EXPECT_EQ(got, c.want) << "format " << c.format << std::hex << " got " << got;
    }
  }
}

TEST(TextureFormats, WritesStayInsideTheLevelAndTheImage) {
  // A 4x3 image into a 3x2 level of 2-byte texels with a 10-byte pitch and
  // guard bytes around: only the level's texels change.
  std::vector<uint32_t> img(12, rgba(0xFF, 0xFF, 0xFF, 0xFF));
  const kdraw::PixelSource src{img.data(), 4, 3, nullptr, 0, 0, false, 0};
  std::vector<uint8_t> mem(4 + 2 * 10 + 4, 0xEE);
  uint8_t *bits = mem.data() + 4;
  ASSERT_TRUE(writeTextureRect(src, FMT_R5G6B5, bits, 10, 3, 2, -1, -1, 9, 9, 1, 0));
  // The rectangle starting at (-1, -1) moves its target to (2, 1); the level
  // then leaves room for image pixel (0, 0) alone. Every other byte keeps
  // its guard value.
  for (size_t i = 0; i < mem.size(); i++) {
    const long off = long(i) - 4;
    if (off == 10 + 4 || off == 10 + 5)
      continue;
    EXPECT_EQ(mem[i], 0xEE) << "byte " << off << " was written";
  }
  // The texel for image (0, 0) sits at level (2, 1).
  uint16_t t;
  std::memcpy(&t, bits + 10 + 4, 2);
  EXPECT_EQ(t, 0xFFFF);
}
