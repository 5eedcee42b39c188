// Device-free pieces of the game window: the fullscreen layout, the bars, the
// cursor clip, the frame limiter and averages, and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KWindowMath.h"

namespace {

// One row of the fullscreen table: the desktop size goes in, the other fields are what
// computeAspectLayout must return. x, y, w and h give the rectangle the game is shown in, while
// modeWidth and modeHeight are compared with windowWidth and windowHeight. The rows are filled by
// position, so a new field must go into each row at the same place.
struct LayoutCase {
  int desktopWidth, desktopHeight;
  int kind;
  float scale;
  int x, y, w, h;
  int modeWidth, modeHeight;
};

}  // namespace

TEST(AspectLayout, FullscreenTableForA640x480Game) {
  // The scale comes from the side that limits the picture. 1920x1080 is limited by height: 1080 /
  // 480 = 2.25, 640 * 2.25 = 1440 wide, and (1920 - 1440) / 2 = 240 on the left. 1280x1024 is
  // limited by width: 1280 / 640 = 2, 960 high, (1024 - 960) / 2 = 32 on top. For 1280x800 the
  // width 1066.67 is cut to 1066. An equal ratio (1024x768) counts as widescreen with no offset.
  const LayoutCase cases[] = {
      {1920, 1080, K_ASPECT_WIDESCREEN, 2.25f, 240, 0, 1440, 1080, 1920, 1080},
      {1280, 1024, K_ASPECT_NARROW, 2.0f, 0, 32, 1280, 960, 1280, 1024},
      {1024, 768, K_ASPECT_WIDESCREEN, 1.6f, 0, 0, 1024, 768, 1024, 768},
      {1280, 800, K_ASPECT_WIDESCREEN, 800.0f / 480.0f, 107, 0, 1066, 800, 1280, 800},
      {1366, 768, K_ASPECT_WIDESCREEN, 1.6f, 171, 0, 1024, 768, 1366, 768},
      {2560, 1080, K_ASPECT_NONE, 1.0f, 0, 0, 640, 480, 640, 480},
      {600, 800, K_ASPECT_NONE, 1.0f, 0, 0, 640, 480, 640, 480},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktopWidth << "x" << c.desktopHeight);
    KAspectLayout l = computeAspectLayout(640, 480, c.desktopWidth, c.desktopHeight, true, true);
    EXPECT_EQ(l.kind, c.kind);
    // Both flags follow from the kind, so the table holds no separate expectation for them.
    EXPECT_EQ(l.corrected, c.kind == K_ASPECT_WIDESCREEN || c.kind == K_ASPECT_NARROW);
    EXPECT_EQ(l.widescreen, c.kind == K_ASPECT_WIDESCREEN);
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.width, c.w);
    EXPECT_EQ(l.height, c.h);
    // A corrected layout takes over the desktop size as its window size; the K_ASPECT_NONE rows
    // stay at 640x480 even on a 600x800 desktop, which is narrower than the game.
    EXPECT_EQ(l.windowWidth, c.modeWidth);
    EXPECT_EQ(l.windowHeight, c.modeHeight);
  }
}

// The desktop would get a 2.25 scale if both flags were true, so each call turns off just one of
// them. The two kinds tell the reasons apart, while the sizes are the same for both.
TEST(AspectLayout, WindowedOrNotAllowedKeepsTheGameSize) {
  KAspectLayout windowed = computeAspectLayout(640, 480, 1920, 1080, false, true);
  EXPECT_EQ(windowed.kind, K_ASPECT_WINDOWED);
  KAspectLayout notAllowed = computeAspectLayout(640, 480, 1920, 1080, true, false);
  EXPECT_EQ(notAllowed.kind, K_ASPECT_NOT_ALLOWED);
  for (const KAspectLayout &l : {windowed, notAllowed}) {
    EXPECT_FALSE(l.corrected);
    EXPECT_FALSE(l.widescreen);
    EXPECT_EQ(l.width, 640);
    EXPECT_EQ(l.height, 480);
    EXPECT_EQ(l.windowWidth, 640);
    EXPECT_EQ(l.windowHeight, 480);
  }
}

TEST(AspectLayout, RatioJustBelowTheGamesGetsNoCorrection) {
  // 1.3243 lies within 0.01 below 4:3; 1.3 lies further below it.
  EXPECT_EQ(computeAspectLayout(640, 480, 1324, 1000, true, true).kind, K_ASPECT_NONE);
  // 1300 / 1000 is about 0.033 below 4:3 and is corrected, whereas 1324 / 1000 is only 0.0093
  // below and is left alone.
  EXPECT_EQ(computeAspectLayout(640, 480, 1300, 1000, true, true).kind, K_ASPECT_NARROW);
  // Exactly 2.0 and exactly 1.0 are outside both layouts.
  EXPECT_EQ(computeAspectLayout(640, 480, 2000, 1000, true, true).kind, K_ASPECT_NONE);
  EXPECT_EQ(computeAspectLayout(640, 480, 1000, 1000, true, true).kind, K_ASPECT_NONE);
  // A zero-sized desktop is no division by zero.
  EXPECT_EQ(computeAspectLayout(640, 480, 0, 0, true, true).kind, K_ASPECT_NONE);
}

TEST(Letterbox, BarsBesideOrAboveTheGame) {
  // The array is filled again by the second call, so the checks on the first result must come
  // before it.
  KRectF bars[2];
  // 1280x800 widescreen: bars left and right.
  ASSERT_EQ(computeLetterboxBars(107, 0, 1066, 800, bars), 2);
  // The bars reach one unit past the screen on the outer sides: they start at -1 and end at 801
  // for a height of 800.
  EXPECT_FLOAT_EQ(bars[0].x1, -1);
  EXPECT_FLOAT_EQ(bars[0].y1, -1);
  EXPECT_FLOAT_EQ(bars[0].x2, 107);
  EXPECT_FLOAT_EQ(bars[0].y2, 801);
  EXPECT_FLOAT_EQ(bars[1].x1, 1173);
  // The screen width is rebuilt from the offset and the game width: 107 + 1066 + 107 = 1280, plus
  // the extra unit gives 1281. The inner edge above is 107 + 1066 = 1173, directly where the game
  // ends.
  EXPECT_FLOAT_EQ(bars[1].x2, 2 * 107 + 1066 + 1);
  EXPECT_FLOAT_EQ(bars[1].y2, 801);
  // 1280x1024 narrow: bars above and below.
  ASSERT_EQ(computeLetterboxBars(0, 32, 1280, 960, bars), 2);
  EXPECT_FLOAT_EQ(bars[0].x2, 1281);
  EXPECT_FLOAT_EQ(bars[0].y2, 32);
  // The lower bar starts at 32 + 960 = 992 and ends at 2 * 32 + 960 + 1 = 1025.
  EXPECT_FLOAT_EQ(bars[1].y1, 992);
  EXPECT_FLOAT_EQ(bars[1].y2, 1025);
  // An equal ratio leaves only the edge strips.
  EXPECT_EQ(computeLetterboxBars(0, 0, 1024, 768, bars), 0);

  KRectF strips[2];
  computeEdgeStrips(640, 480, strips);
  // Each strip starts half a unit inside the game's right or bottom edge and ends two units beyond
  // it: 640 - 0.5 and 640 + 2 here.
  EXPECT_FLOAT_EQ(strips[0].x1, 639.5f);
  EXPECT_FLOAT_EQ(strips[0].x2, 642);
  EXPECT_FLOAT_EQ(strips[1].y1, 479.5f);
  EXPECT_FLOAT_EQ(strips[1].y2, 482);
}

TEST(Letterbox, BrightnessOverlay) {
  float alpha = -1;
  // The alpha is 1 - brightness, so 0.25 gives 0.75. From a brightness of 1 upwards there is
  // nothing to darken and the function returns false.
  EXPECT_TRUE(brightnessOverlayAlpha(0.25f, &alpha));
  EXPECT_FLOAT_EQ(alpha, 0.75f);
  EXPECT_TRUE(brightnessOverlayAlpha(-1.0f, &alpha));  // not clamped
  EXPECT_FLOAT_EQ(alpha, 2.0f);
  EXPECT_FALSE(brightnessOverlayAlpha(1.0f, &alpha));
  EXPECT_FALSE(brightnessOverlayAlpha(3.0f, &alpha));
  // A NaN compares false with every number, yet it has to end up on the side without an overlay.
  EXPECT_FALSE(brightnessOverlayAlpha(std::numeric_limits<float>::quiet_NaN(), &alpha));
}

// The right and bottom edges of the clip are inclusive: a 640 wide rectangle at 0 ends at 639, and
// one of 1066 at 107 ends at 107 + 1066 - 1 = 1172. When the clip is mapped, the offsets are the
// origin of the actual rectangle and the scale is game height over actual height, 480 / 800 = 0.6.
// In these cases a hidden cursor keeps the game rectangle unless the actual height is below the
// game's, as with 440.
TEST(CursorClip, GameRectangleOrActualRectangle) {
  struct Case {
    const char *what;
    int32_t actualX, actualY, actualWidth, actualHeight;
    bool corrected, hidden;
    KCursorClip want;  // left, top, right, bottom, offsetX, offsetY, scale, mapped
  } cases[] = {
      {"uncorrected: the game rectangle, identity mapping", 0, 0, 640, 480, false, false,
       {0, 0, 639, 479, 0, 0, 1.0f, false}},
      {"corrected: the actual rectangle and its mapping", 107, 0, 1066, 800, true, false,
       {107, 0, 1172, 799, 107, 0, 480.0f / 800.0f, true}},
      {"hidden system cursor on an enlarged game keeps the game rectangle", 107, 0, 1066, 800,
       true, true, {0, 0, 639, 479, 0, 0, 1.0f, false}},
      // A letterbox as tall as the game (an 800x480 desktop): the hidden cursor
      // still keeps the game rectangle, the shown one gets the bars cut off.
      {"hidden cursor, actual height equal to the game's", 80, 0, 640, 480, true, true,
       {0, 0, 639, 479, 0, 0, 1.0f, false}},
      {"shown cursor, actual height equal to the game's", 80, 0, 640, 480, true, false,
       {80, 0, 719, 479, 80, 0, 1.0f, true}},
      // A game shown smaller than its size (a 600x440 desktop): the mapping,
      // whether the cursor is hidden or not.
      {"hidden cursor on a reduced game", 7, 0, 586, 440, true, true,
       {7, 0, 592, 439, 7, 0, 480.0f / 440.0f, true}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    KCursorClip got = computeCursorClip(640, 480, c.actualX, c.actualY, c.actualWidth,
                                        c.actualHeight, c.corrected, c.hidden);
    // Comparing the flag first shows which of the two rectangles was chosen, before the single
    // edges are checked.
    EXPECT_EQ(got.mapped, c.want.mapped);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
    EXPECT_EQ(got.offsetX, c.want.offsetX);
    EXPECT_EQ(got.offsetY, c.want.offsetY);
    EXPECT_FLOAT_EQ(got.scale, c.want.scale);
  }
}

namespace {
// A clock that moves only when the limiter sleeps.
struct FakeClock {
  uint32_t now = 1000;
  int sleeps = 0;
};
}  // namespace

// At 60 frames a second a frame lasts 16.667 ms, but the clock counts whole milliseconds. The
// first frame takes 16 and carries 0.667 over, the second then has 17.333 and takes 17, the third
// has about 17 and is expected to take 16.
TEST(FrameLimiter, SixtyFramesAlternateSixteenAndSeventeen) {
  FakeClock clock;
  float carry = 0.0f;
  // The first frame starts at the same time as its predecessor, so its whole duration has to be
  // waited. The time is signed because -1 stands for no previous frame.
  int32_t last = (int32_t)clock.now;
  std::vector<int> taken;
  for (int frame = 0; frame < 9; frame++) {
    uint32_t start = clock.now;
    uint32_t now = runFrameLimiter(
        60, last, &carry, clock.now, [&]() { return clock.now; },
        [&]() {
          // The sleep must advance the clock, since the limiter's wait can only end when time
          // passes.
          clock.now++;
          clock.sleeps++;
        });
    taken.push_back((int)(now - start));
    last = (int32_t)now;
  }
  EXPECT_EQ(taken, (std::vector<int>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
  // Three frames in a row add up to 50 ms, which is exactly 60 frames a second although no single
  // frame is exact.
  EXPECT_EQ(taken[1] + taken[2] + taken[3], 50);
}

TEST(FrameLimiter, NoRateOrNoPreviousFrameNeverSleeps) {
  // The carry starts at a value other than zero, so that a reset is noticed as well as an
  // addition.
  float carry = 0.5f;
  int sleeps = 0;
  auto clock = []() { return 5u; };
  auto sleep1 = [&]() { sleeps++; };
  EXPECT_EQ(runFrameLimiter(0, 0, &carry, 5, clock, sleep1), 5u);
  EXPECT_EQ(runFrameLimiter(-1, 0, &carry, 5, clock, sleep1), 5u);
  // Here the rate is valid and only the previous time of -1 prevents the wait.
  EXPECT_EQ(runFrameLimiter(60, -1, &carry, 5, clock, sleep1), 5u);
  EXPECT_EQ(sleeps, 0);
  EXPECT_FLOAT_EQ(carry, 0.5f);
}

TEST(FrameLimiter, ALongFrameIsMadeUpByTheNextOnes) {
  float carry = 0.0f;
  int sleeps = 0;
  uint32_t now = 0;
  auto clock = [&]() { return now; };
  auto sleep1 = [&]() {
    now++;
    sleeps++;
  };
  // A 100 ms frame drives the carry negative by the excess.
  now = 100;
  now = runFrameLimiter(60, 0, &carry, now, clock, sleep1);
  EXPECT_EQ(sleeps, 0);
  // The carry takes the frame's share less the time spent: 16.667 - 100 = -83.333. The tolerance
  // covers the rounded constant.
  EXPECT_NEAR(carry, 16.6667f - 100.0f, 1e-3);
  // The following frames run without waiting until it is made up.
  uint32_t start = now;
  // This frame took 5 ms, which pays back 16.667 - 5 = 11.667 of the debt. About 71.667 is still
  // owed, so there is no sleep.
  now = runFrameLimiter(60, (int32_t)start, &carry, now + 5, clock, sleep1);
  EXPECT_EQ(sleeps, 0);
}

TEST(FrameTiming, DurationsAndAverage) {
  EXPECT_EQ(frameDuration(500, -1), 0);
  EXPECT_EQ(frameDuration(500, 480), 20);
  EXPECT_EQ(frameDuration(10000, 10), 2000);   // long gaps are capped
  EXPECT_EQ(frameDuration(100, 200), 0);       // a clock that went back
  // As a signed number 0xFFFFFFF0 is -16, and 5 - (-16) = 21. A negative previous time is
  // therefore valid, except for -1.
  EXPECT_EQ(frameDuration(5, (int32_t)0xFFFFFFF0u), 21);  // wrap of the clock

  // The average runs over the entries recorded so far until the eight places are full: after 0 and
  // 20 it is 20 / 2 = 10.
  double times[8] = {0};
  int32_t count = 0;
  EXPECT_DOUBLE_EQ(recordFrameTime(times, &count, 0), 0.0);
  EXPECT_DOUBLE_EQ(averageFrameTimeOrDefault(0.0), 16.666666666666668);
  EXPECT_DOUBLE_EQ(recordFrameTime(times, &count, 20), 10.0);
  // Ten entries are more than the array holds, so the early 0 and 20 drop out and eight times 30
  // remain.
  for (int i = 0; i < 10; i++)
    recordFrameTime(times, &count, 30);
  // The count stops at the array's size; a higher value would spoil the divisor of the average.
  EXPECT_EQ(count, 8);
  // The new 70 replaces one of the 30s, giving 280 / 8 = 35.
  EXPECT_DOUBLE_EQ(recordFrameTime(times, &count, 70), (7 * 30 + 70) / 8.0);
  // An average of zero or NaN is replaced by 1000 / 60 ms, so later code can divide by the result.
  EXPECT_DOUBLE_EQ(averageFrameTimeOrDefault(std::nan("")), 16.666666666666668);
}

TEST(WindowHelpers, TitleWidening) {
  uint16_t title[256];
  // The array is filled with a pattern other than zero, so a zero found later must have been
  // written by widenTitle.
  std::memset(title, 0xAB, sizeof(title));
  widenTitle("Tobrel", title);
  EXPECT_EQ(title[0], 'T');
  EXPECT_EQ(title[6], 0);

  char longTitle[301];
  std::memset(longTitle, 'x', 300);
  longTitle[300] = 0;
  longTitle[10] = (char)0xE4;
  widenTitle(longTitle, title);
  // The title has 300 characters but the array 256 places: 255 characters are kept and the last
  // place holds the terminator.
  EXPECT_EQ(title[254], 'x');
  EXPECT_EQ(title[255], 0);
  // As a signed char 0xE4 is -28, which is 0xFFE4 in 16 bits.
  EXPECT_EQ(title[10], 0xFFE4);  // bytes above 127 are sign-extended

  widenTitle(nullptr, title);
  EXPECT_EQ(title[0], 0);
}

TEST(WindowHelpers, AdapterNameCopy) {
  char buffer[12];
  std::memset(buffer, '#', sizeof(buffer));
  copyAdapterName("ABCDEFGHIJKLMNOPQRST", buffer, 8);
  // The size includes the terminator, so 8 leaves room for seven letters, and the byte behind them
  // keeps its '#'.
  EXPECT_STREQ(buffer, "ABCDEFG");
  EXPECT_EQ(buffer[8], '#');
  copyAdapterName("AB", buffer, 6);
  // The buffer still holds letters of the earlier copy, and a string comparison would stop at the
  // first zero. Comparing the memory shows that they were overwritten.
  EXPECT_EQ(std::memcmp(buffer, "AB\0\0\0\0", 6), 0);  // padded with zeros
  // A size below 1 writes nothing at all (not before the buffer either).
  char guarded[3] = {'<', '=', '>'};
  // The target lies in the middle of the array, so that a write on either side shows. With a size
  // of 0, a terminator put at size - 1 would land on guarded[0].
  copyAdapterName("ABC", guarded + 1, 0);
  copyAdapterName("ABC", guarded + 1, -5);
  EXPECT_EQ(guarded[0], '<');
  EXPECT_EQ(guarded[1], '=');
  EXPECT_EQ(guarded[2], '>');
}

TEST(WindowHelpers, KilobytesRoundUpWithoutWrapping) {
  EXPECT_EQ(bytesToKilobytesRoundedUp(0), 0u);
  EXPECT_EQ(bytesToKilobytesRoundedUp(1), 1u);
  EXPECT_EQ(bytesToKilobytesRoundedUp(1024), 1u);
  EXPECT_EQ(bytesToKilobytesRoundedUp(1025), 2u);
  // Adding 1023 in 32 bits would wrap to 1022 and give 0. The right result is 2^32 / 1024 =
  // 4194304.
  EXPECT_EQ(bytesToKilobytesRoundedUp(0xFFFFFFFFu), 4194304u);
  // This is the smallest value for which adding 1023 wraps, since 0xFFFFFC01 + 1023 is exactly
  // 2^32.
  EXPECT_EQ(bytesToKilobytesRoundedUp(0xFFFFFC01u), 4194304u);
}

TEST(WindowHelpers, VersionAndExtensionProbes) {
  EXPECT_DOUBLE_EQ(parseGLVersion(nullptr), 1.0);
  // Only the leading number is read; the text behind it, or a second dot as in "1.1.0", ends it.
  EXPECT_DOUBLE_EQ(parseGLVersion("4.5 (Compatibility Profile) Mesa 22.3.6"), 4.5);
  EXPECT_DOUBLE_EQ(parseGLVersion("1.1.0"), 1.1);

  EXPECT_EQ(clampToEdgeModeFor(1.1, "GL_ARB_x GL_SGIS_texture_edge_clamp"), 1);
  // Mode 2 wins over mode 1 when both extensions are listed, whatever else the version would
  // allow.
  EXPECT_EQ(clampToEdgeModeFor(1.1, "GL_EXT_texture_edge_clamp GL_SGIS_texture_edge_clamp"), 2);
  // Clamping to the edge is part of OpenGL from 1.2 on, so no extension is needed.
  EXPECT_EQ(clampToEdgeModeFor(1.2, ""), 2);
  EXPECT_EQ(clampToEdgeModeFor(1.1, "GL_ARB_multitexture"), 0);

  EXPECT_TRUE(containsNoCase("GDI Generic", "gdi generic"));
  EXPECT_TRUE(containsNoCase("by MICROSOFT Corporation", "microsoft corporation"));
  EXPECT_FALSE(containsNoCase("llvmpipe (LLVM 15.0.6, 256 bits)", "gdi generic"));
  EXPECT_FALSE(containsNoCase(nullptr, "gdi generic"));
}

namespace {
// Entry points the fake driver has; every lookup is recorded.
struct FakeDriver {
  std::vector<std::string> missing;
  std::vector<std::string> asked;
};
// The driver's state arrives through the untyped context pointer, which must point to a FakeDriver
// that outlives the probe.
bool fakeLookup(const char *name, void *context) {
  FakeDriver *d = static_cast<FakeDriver *>(context);
  // The name is recorded before the search, so a failed lookup counts too.
  d->asked.push_back(name);
  for (const std::string &m : d->missing)
    if (m == name)
      return false;
  return true;
}
// No edge clamp extension is listed here, so a clamp mode of 2 with this string comes from the
// version.
const char kAllExtensions[] =
    "GL_ARB_multitexture GL_EXT_texture_rectangle GL_EXT_swap_control "
    "GL_ARB_vertex_buffer_object GL_ARB_shading_language_100 GL_ARB_shader_objects";
const char kWglExtensions[] = "WGL_ARB_pbuffer WGL_ARB_pixel_format WGL_ARB_render_texture";
}  // namespace

TEST(GLCapabilities, EverythingListedAndFound) {
  FakeDriver d;
  KGLCapabilities c = probeGLCapabilities("2.1 Mesa", "llvmpipe", "Mesa", kAllExtensions,
                                          kWglExtensions, 8192, &fakeLookup, &d);
  EXPECT_DOUBLE_EQ(c.version, 2.1);
  EXPECT_TRUE(c.hardwareAccelerated);
  EXPECT_FALSE(c.softwareRendering);
  EXPECT_EQ(c.maxTextureSize, 8192);
  EXPECT_TRUE(c.nonSquareTextures);
  EXPECT_TRUE(c.vsync);
  EXPECT_TRUE(c.multitexture);
  EXPECT_EQ(c.clampToEdgeMode, 2);
  EXPECT_TRUE(c.vertexBuffers);
  EXPECT_TRUE(c.pixelShaders);
  EXPECT_TRUE(c.renderTargets);
  // The sum is kept by group: swap control, multitexture, vertex buffers, shader programs and
  // pbuffers, 21 lookups together.
  EXPECT_EQ(d.asked.size(), 1u + 3u + 4u + 5u + 8u);
}

TEST(GLCapabilities, OldOrPartialDrivers) {
  // A missing entry point must switch off its own capability and leave the others as they were.
  // The software flag and the accelerated flag are separate expectations, because the second row
  // has both set.
  struct Case {
    const char *what;
    const char *renderer, *vendor, *version, *extensions;
    std::vector<std::string> missing;
    int maxTexture;
    bool accelerated, software, multitexture, vbo, vsync;
    int clamp;
  } cases[] = {
      {"gdi generic in any case", "GDI GENERIC", "Microsoft Corporation", "1.1.0",
       "GL_ARB_multitexture GL_SGIS_texture_edge_clamp", {}, 1024, false, true, true, false,
       false, 1},
      {"microsoft vendor only notes it", "Direct3D", "MICROSOFT CORPORATION", "1.1", "", {}, 0,
       true, true, false, false, false, 0},
      {"one multitexture entry missing", "r", "v", "1.3", kAllExtensions,
       {"glActiveTextureARB"}, 2048, true, false, false, true, true, 2},
      {"swap control without its entry point", "r", "v", "1.3", kAllExtensions,
       {"wglSwapIntervalEXT", "glBufferDataARB"}, 2048, true, false, true, false, false, 2},
      {"no extension string", "r", "v", nullptr, nullptr, {}, 4096, true, false, false, false,
       false, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // A new driver for each case keeps the missing names of one row out of the next.
    FakeDriver d;
    d.missing = k.missing;
    KGLCapabilities c = probeGLCapabilities(k.version, k.renderer, k.vendor, k.extensions,
                                            nullptr, k.maxTexture, &fakeLookup, &d);
    EXPECT_EQ(c.hardwareAccelerated, k.accelerated);
    EXPECT_EQ(c.softwareRendering, k.software);
    // A reported size of 0 falls back to 1024, which the second row covers.
    EXPECT_EQ(c.maxTextureSize, k.maxTexture ? k.maxTexture : 1024);
    EXPECT_EQ(c.multitexture, k.multitexture);
    EXPECT_EQ(c.vertexBuffers, k.vbo);
    EXPECT_EQ(c.vsync, k.vsync);
    EXPECT_EQ(c.clampToEdgeMode, k.clamp);
    EXPECT_FALSE(c.renderTargets);  // no WGL extensions offered
  }
  // A partial driver: the first entry point of every group is missing. The
  // capabilities are off, but every other entry point is still looked up, so
  // each one found is kept for the code that checks it alone.
  {
    FakeDriver partial;
    // One name from each of four groups; swap control is complete, so vsync stays on below.
    partial.missing = {"glMultiTexCoord2fARB", "glGenBuffersARB", "glProgramStringARB",
                       "wglChoosePixelFormatARB"};
    KGLCapabilities c = probeGLCapabilities("2.0", "r", "v", kAllExtensions, kWglExtensions, 0,
                                            &fakeLookup, &partial);
    EXPECT_FALSE(c.multitexture);
    EXPECT_FALSE(c.vertexBuffers);
    EXPECT_FALSE(c.pixelShaders);
    EXPECT_FALSE(c.renderTargets);
    EXPECT_TRUE(c.vsync);
    std::vector<std::string> asked = partial.asked;
    // Both lists are sorted, so the order of the lookups is free, but a name left out or asked
    // twice still makes them differ.
    std::sort(asked.begin(), asked.end());
    std::vector<std::string> every = {
        "wglSwapIntervalEXT",     "glMultiTexCoord2fARB",   "glActiveTextureARB",
        "glClientActiveTextureARB", "glGenBuffersARB",      "glBindBufferARB",
        "glBufferDataARB",        "glDeleteBuffersARB",     "glProgramStringARB",
        "glBindProgramARB",       "glGenProgramsARB",       "glDeleteProgramsARB",
        "glProgramLocalParameter4fARB", "wglChoosePixelFormatARB", "wglCreatePbufferARB",
        "wglGetPbufferDCARB",     "wglReleasePbufferDCARB", "wglDestroyPbufferARB",
        "wglBindTexImageARB",     "wglReleaseTexImageARB",  "wglQueryPbufferARB"};
    std::sort(every.begin(), every.end());
    EXPECT_EQ(asked, every);
  }

  // A version string that is missing reads as 1.0.
  FakeDriver d;
  EXPECT_DOUBLE_EQ(
      probeGLCapabilities(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &fakeLookup, &d).version,
      1.0);
  // Pixel shaders need both shader extensions listed.
  KGLCapabilities c = probeGLCapabilities("2.0", "r", "v", "GL_ARB_shader_objects", nullptr, 0,
                                          &fakeLookup, &d);
  // The driver has no missing names at this point, so the extension not listed is the only thing
  // that can turn the shaders off.
  EXPECT_FALSE(c.pixelShaders);
  // Render targets need all three WGL extensions and all eight entry points.
  d.missing = {"wglQueryPbufferARB"};
  c = probeGLCapabilities("2.0", "r", "v", "", kWglExtensions, 0, &fakeLookup, &d);
  EXPECT_FALSE(c.renderTargets);
  // With all entry points back, the next probe can fail only because WGL_ARB_render_texture is not
  // listed.
  d.missing.clear();
  c = probeGLCapabilities("2.0", "r", "v", "", "WGL_ARB_pbuffer WGL_ARB_pixel_format", 0,
                          &fakeLookup, &d);
  EXPECT_FALSE(c.renderTargets);
}
