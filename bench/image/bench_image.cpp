// Decode, encode and resample timings of a 1024 x 1024 picture in each format.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KImage.h"

namespace {

// A picture with smooth areas and edges, like a sheet of sprites.
void fill(KImage &image, int w, int h, bool alpha) {
  // fill never deletes this buffer. It passes the pointer to setPixels and does not touch it
  // again.
  uint32_t *p = new uint32_t[size_t(w) * h];
  uint8_t *b = reinterpret_cast<uint8_t *>(p);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++, b += 4) {
      // The picture is a grid of 64-pixel squares, and a square lies outside when its column plus
      // row divides by 3. Pixel (0, 0) has sum 0 and is outside, while (64, 0) has sum 1 and is
      // inside.
      bool inside = ((x / 64) + (y / 64)) % 3 != 0;
      // At a width of 1024, x / 4 runs from 0 to 255, so the ramp just fills a byte without
      // wrapping.
      b[0] = uint8_t(inside ? x / 4 : 255);
      b[1] = uint8_t(inside ? y / 4 : 0);
      b[2] = uint8_t(inside ? (x ^ y) & 0xF0 : 255);
      b[3] = uint8_t(alpha ? (inside ? 255 : 0) : 255);
    }
  image.setPixels(w, h, alpha, p);
}

// Gives an empty vector when encoding fails. The encoder's buffer must be released with delete[],
// so it is copied into the vector first.
std::vector<uint8_t> encoded(int format, bool alpha) {
  KImage image;
  fill(image, 1024, 1024, alpha);
  uint8_t *out;
  uint32_t size;
  if (!image.encode(format, &out, &size, 94))
    return {};
  std::vector<uint8_t> file(out, out + size);
  delete[] out;
  return file;
}

// The file is made once before the loop, so encoding is not timed. Each pass uses a new KImage,
// whose construction and destruction are part of the figure.
void decode(benchmark::State &state, int format, bool alpha) {
  std::vector<uint8_t> file = encoded(format, alpha);
  for (auto _ : state) {
    KImage image;
    if (!image.decode(format, file.data(), uint32_t(file.size())))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.getPixels());
  }
  state.counters["file_bytes"] = double(file.size());
  // An item is one pixel, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void encode(benchmark::State &state, int format, bool alpha) {
  KImage image;
  fill(image, 1024, 1024, alpha);
  for (auto _ : state) {
    uint8_t *out;
    uint32_t size;
    if (!image.encode(format, &out, &size, 94))
      state.SkipWithError("encode failed");
    delete[] out;
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// Resampling changes the image it works on, so each pass needs a fresh 1024 x 1024 source, which
// is filled with the clock paused.
void resample(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    KImage image;
    fill(image, 1024, 1024, true);
    state.ResumeTiming();
    image.resample(640, 480);
  }
  // Counts output pixels, 640 * 480 = 307200 a pass, not source pixels.
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

BENCHMARK_CAPTURE(decode, png_rgba, KImage::PNG, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, jpeg_q94, KImage::JPEG, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, tga_rgba, KImage::TGA, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, bmp_rgb, KImage::BMP, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, png_rgba, KImage::PNG, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, jpeg_q94, KImage::JPEG, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, tga_rgba, KImage::TGA, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, bmp_rgb, KImage::BMP, false)->Unit(benchmark::kMillisecond);
BENCHMARK(resample)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
