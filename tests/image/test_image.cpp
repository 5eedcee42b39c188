/*
 * Tests the parts of KImage that do not depend on a particular file format: choosing a format from
 * a file name, pixel ownership, refusal of unknown formats, allocation limits and resampling.
 * Pixel arrays come from makePixels and pass to the image through setPixels. Tests of refused
 * calls compare the image with its earlier state, by marker pixel or by array pointer.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "KImage.h"
#include "image_test_util.h"

namespace {

// Matching ignores case and looks only at what follows the last dot, so "archive.png.gz" is
// refused while a bare ".png" counts as PNG.
TEST(ImageFormat, ChosenByTheLastExtension) {
  struct Case {
    const char *name;
    int format;
  } cases[] = {
      {"tiles.png", KImage::PNG},     {"TILES.PNG", KImage::PNG},     {"shot.bmp", KImage::BMP},
      {"a.b.tga", KImage::TGA},       {"photo.jpg", KImage::JPEG},    {"photo.JpG", KImage::JPEG},
      {"photo.jpeg", -1},             {"noextension", -1},            {"dir.d/file", -1},
      {"archive.png.gz", -1},         {".png", KImage::PNG},          {"", -1},
      {"name.", -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KImage::getFormatFromFileName(c.name), c.format) << c.name;
  EXPECT_EQ(KImage::getFormatFromFileName(nullptr), -1);
}

TEST(ImageFormat, OnlyTheFirst259CharactersCount) {
  // 255 letters plus ".png" make exactly 259 characters; one more letter pushes the final "g" out
  // of range.
  std::string name(255, 'a');
  EXPECT_EQ(KImage::getFormatFromFileName((name + ".png").c_str()), KImage::PNG); // 259
  EXPECT_EQ(KImage::getFormatFromFileName((name + "a.png").c_str()), -1);         // cut to ".pn"
}

TEST(Image, OwnsItsPixelsAndCannotBeCopied) {
  static_assert(!std::is_copy_constructible<KImage>::value, "copies would free twice");
  static_assert(!std::is_copy_assignable<KImage>::value, "copies would free twice");
  KImage image;
  EXPECT_EQ(image.getWidth(), 0);
  EXPECT_EQ(image.getPixels(), nullptr);
  EXPECT_FALSE(image.hasAlpha());
  image.setPixels(2, 1, true, makePixels({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  // Only the array goes; width and alpha flag keep their old values, so a non-zero width does not
  // prove that pixels exist.
  image.freePixels(); // the leak checker sees the array released
  EXPECT_EQ(image.getPixels(), nullptr);
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_TRUE(image.hasAlpha());
  // Detaching hands the array over without releasing it.
  uint32_t *mine = makePixels({{9, 9, 9, 9}});
  image.setPixels(1, 1, false, mine);
  // setPixels does not release the array it replaces. If it did, the delete[] below would free it
  // twice; callers replacing an owned array need freePixels first.
  image.setPixels(0, 0, false, nullptr);
  delete[] mine;
}

TEST(Image, UnknownFormatIsRefusedAndTheImageKept) {
  KImage image;
  setMarker(image);
  const uint8_t data[4] = {0, 1, 2, 3};
  uint8_t *out = nullptr;
  uint32_t outSize = 0;
  // -1 is also what getFormatFromFileName returns for an unsupported name, so that result can be
  // passed on and is refused here.
  for (int format : {-1, 4, 100}) {
    EXPECT_FALSE(image.decode(format, data, sizeof(data)));
    EXPECT_FALSE(image.encode(format, &out, &outSize, 94));
  }
  EXPECT_TRUE(hasMarker(image));
  EXPECT_EQ(out, nullptr);
}

TEST(Image, AllocationRefusesSizesThatDoNotFit) {
  EXPECT_EQ(KImage::allocPixels(0, 10), nullptr);
  EXPECT_EQ(KImage::allocPixels(10, -1), nullptr);
  // 65536 x 65536 wraps to 0 in 32 bits; 2^31 x 2^31 x 4 wraps in 64.
  EXPECT_EQ(KImage::allocPixels(65536, 65536), nullptr);
  EXPECT_EQ(KImage::allocPixels(int64_t(1) << 31, int64_t(1) << 31), nullptr);
  // The caller owns the result and must release it with delete[].
  uint32_t *p = KImage::allocPixels(3, 2);
  ASSERT_NE(p, nullptr);
  delete[] p;
}

TEST(Resample, TwoByTwoToOneTakesTheTopLeftPixel) {
  KImage image;
  image.setPixels(2, 2, false,
                  makePixels({{10, 20, 30, 40}, {200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}}));
  image.resample(1, 1);
  ASSERT_EQ(image.getWidth(), 1);
  ASSERT_EQ(image.getHeight(), 1);
  // An average of all four pixels would give red (10 + 200 + 0 + 0) / 4 = 52. Alpha 40 is carried
  // over although the image is flagged as having none.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{10, 20, 30, 40}));
}

TEST(Resample, OneToTwoByTwoRepeatsThePixel) {
  KImage image;
  image.setPixels(1, 1, true, makePixels({{9, 8, 7, 6}}));
  image.resample(2, 2);
  ASSERT_EQ(image.getWidth(), 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++)
      EXPECT_EQ(pixelAt(image, x, y), (Rgba{9, 8, 7, 6}));
  EXPECT_TRUE(image.hasAlpha());
}

TEST(Resample, AveragesFourSamplesRoundedDown) {
  // 4 x 1 to 2 x 1: output 1 sits at source x 2; its samples are x 1 and 2 on
  // row 0, the row above falls back to the centre: (80 + 80 + 40 + 80) / 4 = 70.
  KImage image;
  image.setPixels(4, 1, false,
                  makePixels({{0, 0, 0, 0}, {40, 1, 2, 3}, {80, 3, 3, 3}, {120, 5, 5, 5}}));
  image.resample(2, 1);
  ASSERT_EQ(image.getWidth(), 2);
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{0, 0, 0, 0}));
  // Each channel is divided separately and truncated: blue is (3 + 3 + 2 + 3) / 4 = 11 / 4, giving
  // 2.
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{70, 2, 2, 3}));
  // Enlarging 2 x 1 to 3 x 1: step 43690. Output 1 (at 0.67) has x0 = 0 and
  // x1 = 1, but only D lies on a real row: (3 x p0 + p1) / 4.
  KImage wide;
  wide.setPixels(2, 1, false, makePixels({{0, 100, 0, 0}, {100, 0, 0, 0}}));
  wide.resample(3, 1);
  EXPECT_EQ(pixelAt(wide, 0, 0), (Rgba{0, 100, 0, 0}));
  EXPECT_EQ(pixelAt(wide, 1, 0), (Rgba{25, 75, 0, 0}));
  // Output 2 lies at 2 x 43690 / 65536 = 1.33, so p1 is now the centre and the weights swap: red
  // is (3 x 100 + 0) / 4 = 75.
  EXPECT_EQ(pixelAt(wide, 2, 0), (Rgba{75, 25, 0, 0}));
}

TEST(Resample, RefusedSizesChangeNothing) {
  KImage image;
  fillPattern(image, 3, 2, true);
  // Comparing the pointer, not just the pixels, shows that a refused call did not even reallocate.
  uint32_t *before = image.getPixels();
  // The first pair is the current size, which counts as nothing to do. The last would need 2^60
  // pixels of 4 bytes each.
  const std::vector<std::pair<int, int>> sizes = {{3, 2}, {0, 5}, {5, 0}, {-1, 2}, {2, -7}, {1 << 30, 1 << 30}};
  for (auto size : sizes) {
    image.resample(size.first, size.second);
    EXPECT_EQ(image.getPixels(), before);
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
  }
  // Without source pixels a valid target size is ignored too, and the width stays 0.
  KImage empty;
  empty.resample(4, 4);
  EXPECT_EQ(empty.getPixels(), nullptr);
  EXPECT_EQ(empty.getWidth(), 0);
}

} // namespace
