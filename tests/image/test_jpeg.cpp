/*
 * Checks JPEG decoding and encoding through KImage, and the memory source manager that feeds
 * libjpeg. Inputs are compressed here by libjpeg or by KImage's own encoder, then cut or patched
 * at marker offsets. Refusal tests put a marker in the target image first and look for it
 * afterwards, so a failed decode has to leave the old picture alone. The log is cleared beforehand
 * where its text is compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "KImageHandlerJpg.h"
#include "image_test_util.h"

namespace {

// A JPEG written by libjpeg itself from raw samples.
Bytes makeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes &samples,
               int quality = 90) {
  // libjpeg's standard error handler ends the process on a fatal error, so samples must hold width
  // * height * components bytes in a layout that fits space.
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  c.in_color_space = space;
  // The defaults are chosen from in_color_space, so that field comes first; the quality then
  // rescales the tables installed here.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < height; y++) {
    JSAMPROW row = const_cast<JSAMPLE *>(samples.data()) + size_t(y) * width * components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Pointer and size are final only after jpeg_finish_compress, so the copy waits for it. The
  // memory destination allocates with malloc, hence free and not delete[].
  Bytes file(out, out + outSize);
  free(out);
  return file;
}

// A smooth colour picture, which JPEG keeps close.
void fillSmooth(KImage &image, int w, int h) {
  // Red runs from 0 to 255 across, green from 0 to 255 down, blue stays 128 and alpha is x. The
  // divisions need w and h of at least 2.
  std::vector<Rgba> v;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      v.push_back(Rgba{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t(128), uint8_t(x)});
  image.freePixels();
  image.setPixels(w, h, true, makePixels(v));
}

Bytes encodeJpeg(const KImage &image, uint32_t quality) {
  uint8_t *out = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(image.encode(KImage::JPEG, &out, &size, quality));
  Bytes file(out, out + size);
  delete[] out;
  return file;
}

bool decodeJpeg(const Bytes &file, KImage &image) {
  return image.decode(KImage::JPEG, file.data(), uint32_t(file.size()));
}

TEST(JpegDecode, GreyBecomesOpaqueRgb) {
  Bytes samples;
  for (int i = 0; i < 16 * 8; i++)
    samples.push_back(uint8_t(60 + (i % 16) * 4));
  KImage image;
  ASSERT_TRUE(decodeJpeg(saveFixture("grey.jpg", makeJpeg(16, 8, 1, JCS_GRAYSCALE, samples)), image));
  EXPECT_EQ(image.getWidth(), 16);
  EXPECT_EQ(image.getHeight(), 8);
  EXPECT_FALSE(image.hasAlpha());
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++) {
      Rgba p = pixelAt(image, x, y);
      EXPECT_EQ(p.r, p.g);
      EXPECT_EQ(p.r, p.b);
      EXPECT_EQ(p.a, 255);
      EXPECT_NEAR(p.r, 60 + x * 4, 4) << x << "," << y;
    }
}

TEST(JpegDecode, CmykIsRefused) {
  Bytes samples(8 * 8 * 4, 100);
  KImage image;
  setMarker(image);
  clearLog();
  EXPECT_FALSE(decodeJpeg(saveFixture("cmyk.jpg", makeJpeg(8, 8, 4, JCS_CMYK, samples)), image));
  EXPECT_TRUE(logHas("Jpeg: unsupported number of color components (4)")) << logText();
  EXPECT_TRUE(hasMarker(image));
}

TEST(JpegDecode, TruncatedFileStillDecodes) {
  KImage source;
  fillSmooth(source, 32, 32);
  Bytes file = saveFixture("smooth.jpg", encodeJpeg(source, 90));
  // 0 doubles as "not found": the start-of-image marker sits at offset 0, so no scan begins there.
  size_t scan = 0; // start of scan marker: the entropy-coded data follows
  for (size_t i = 0; i + 1 < file.size() && !scan; i++)
    if (file[i] == 0xFF && file[i + 1] == 0xDA)
      scan = i;
  ASSERT_GT(scan, 0u);
  // The first cut removes just the two-byte end-of-image marker; the second stops halfway between
  // the scan marker and the end.
  for (size_t keep : {file.size() - 2, (scan + file.size()) / 2}) {
    Bytes cut(file.begin(), file.begin() + keep);
    const Bytes before = cut;
    KImage image;
    EXPECT_TRUE(decodeJpeg(saveFixture("truncated.jpg", cut), image)) << keep;
    EXPECT_EQ(image.getWidth(), 32);
    EXPECT_EQ(cut, before); // the caller's bytes are never written
  }
}

TEST(JpegDecode, DamagedFilesFailWithoutAnEngineLine) {
  KImage image;
  setMarker(image);
  clearLog();
  Bytes text(200, 'x');
  EXPECT_FALSE(decodeJpeg(text, image));
  EXPECT_FALSE(image.decode(KImage::JPEG, nullptr, 0));
  // A huge declared size is refused before anything is allocated for it.
  KImage small;
  fillSmooth(small, 8, 8);
  Bytes file = encodeJpeg(small, 50);
  for (size_t i = 0; i + 8 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) { // start of frame: height, width at +5
      // 0xFFDC is 65500, libjpeg's own largest dimension, so that limit is not what refuses the
      // file. At 4 bytes a pixel the picture would take 65500 * 65500 * 4 = 17161000000 bytes.
      file[i + 5] = 0xFF, file[i + 6] = 0xDC, file[i + 7] = 0xFF, file[i + 8] = 0xDC;
      break;
    }
  EXPECT_FALSE(decodeJpeg(file, image));
  EXPECT_TRUE(hasMarker(image));
  EXPECT_EQ(logText(), "");
  // Every prefix is either refused or decodes; none reads out of bounds.
  Bytes good = encodeJpeg(small, 50);
  // The results are ignored because a prefix that reaches into the scan may well decode, as
  // TruncatedFileStillDecodes shows.
  for (size_t n = 0; n < good.size(); n += 3) {
    KImage any;
    decodeJpeg(Bytes(good.begin(), good.begin() + n), any);
  }
}

TEST(JpegEncode, QualityNinetyFourRoundTrip) {
  KImage source;
  fillSmooth(source, 40, 24);
  Bytes file = saveFixture("q94.jpg", encodeJpeg(source, 94));
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
  KImage back;
  ASSERT_TRUE(decodeJpeg(file, back));
  EXPECT_EQ(back.getWidth(), 40);
  EXPECT_EQ(back.getHeight(), 24);
  EXPECT_FALSE(back.hasAlpha());
  // Largest error in a colour channel. A red and blue swap would show at (0, 0), where red is 0
  // and blue 128: far over the limit of 8.
  int worst = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 40; x++) {
      Rgba a = pixelAt(source, x, y), b = pixelAt(back, x, y);
      EXPECT_EQ(b.a, 255);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 8); // colours in order, close at this quality
}

TEST(JpegEncode, LibraryErrorsAnswerFalse) {
  // Wider than the library's largest dimension: its fatal error returns here
  // instead of ending the program.
  KImage wide;
  wide.setPixels(70000, 1, false, new uint32_t[70000]());
  uint8_t *out = nullptr;
  uint32_t size = 0;
  EXPECT_FALSE(wide.encode(KImage::JPEG, &out, &size, 94));
  EXPECT_EQ(out, nullptr);
  KImage empty;
  EXPECT_FALSE(empty.encode(KImage::JPEG, &out, &size, 94));
}

TEST(JpegSource, SkipsAndEndMarker) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  jpeg_memory_src(&d, data, sizeof(data));
  jpeg_source_mgr *src = d.src;
  // The callbacks are called by hand, without reading a header, so init_source has to be called
  // here as libjpeg would do before its first read.
  src->init_source(&d);
  EXPECT_EQ(src->next_input_byte, data);
  src->skip_input_data(&d, 0);
  src->skip_input_data(&d, -4); // nothing, instead of moving backwards
  EXPECT_EQ(src->next_input_byte, data);
  EXPECT_EQ(src->bytes_in_buffer, 6u);
  src->skip_input_data(&d, 4);
  EXPECT_EQ(src->next_input_byte, data + 4);
  EXPECT_EQ(src->bytes_in_buffer, 2u);
  // Past the end: an end-of-image marker from the manager's own bytes.
  src->skip_input_data(&d, 3);
  // Two bytes were left and three are skipped, so the FF of the two-byte marker is used up and D9
  // remains.
  ASSERT_EQ(src->bytes_in_buffer, 1u);
  EXPECT_EQ(src->next_input_byte[0], JPEG_EOI);
  src->skip_input_data(&d, 100000);
  // The count fits refills of two bytes: one of the 100000 is the byte left over, and the other
  // 99999 are odd, so D9 remains again.
  ASSERT_EQ(src->bytes_in_buffer, 1u);
  EXPECT_EQ(src->next_input_byte[0], JPEG_EOI);
  EXPECT_TRUE(src->fill_input_buffer(&d));
  EXPECT_EQ(src->bytes_in_buffer, 2u);
  EXPECT_EQ(src->next_input_byte[0], 0xFF);
  // Installing again reuses the record.
  jpeg_memory_src(&d, data, 2);
  EXPECT_EQ(d.src, src);
  jpeg_destroy_decompress(&d);
  EXPECT_EQ(data[0], 1);
}

} // namespace
