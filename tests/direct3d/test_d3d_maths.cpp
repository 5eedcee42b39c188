// The Direct3D back ends' device-free decisions and maths: format searches,
// presentation columns, vertex processing, memory figures, back-buffer
// readers, the matrix families and the view and clipping matrices, which must
// put every game point on the pixel where the OpenGL maths puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "KD3DFormats.h"
#include "KD3DView.h"
#include "KDrawGeometry.h"
#include "KMatrix.h"

using namespace kd3d;

namespace {

// The format searches take a plain function plus an untyped context, so the set of accepted
// formats travels through the void pointer. The cast requires each caller to pass the address of a
// std::set of uint32_t.
bool acceptsFrom(uint32_t format, void *context) {
  return static_cast<std::set<uint32_t> *>(context)->count(format) != 0;
}

// The desktop format passed in is A8R8G8B8, which no accepted set contains, so that result can
// only come from the fallback. Depth -1 goes to the 16-bit formats even when X8R8G8B8 is accepted,
// and falls back to the desktop format rather than take a 32-bit one.
TEST(D3DFormats, BackBufferSearch) {
  struct Case {
    int depth;
    std::set<uint32_t> accepted;
    uint32_t expected;
  } cases[] = {
      {32, {FMT_X8R8G8B8, FMT_R5G6B5}, FMT_X8R8G8B8},
      {24, {FMT_R8G8B8, FMT_R5G6B5}, FMT_R8G8B8},
      {24, {FMT_R5G6B5}, FMT_R5G6B5},
      {32, {FMT_X1R5G5B5}, FMT_X1R5G5B5},
      {-1, {FMT_X8R8G8B8, FMT_R5G6B5}, FMT_R5G6B5},
      {-1, {FMT_X8R8G8B8, FMT_X1R5G5B5}, FMT_X1R5G5B5},
      {16, {FMT_R5G6B5}, FMT_R5G6B5},
      // Nothing accepted: the desktop's own format, not an unchecked 16-bit one.
      {32, {}, FMT_A8R8G8B8},
      {-1, {FMT_X8R8G8B8}, FMT_A8R8G8B8},
  };
  // The reference is not const because the address of c.accepted has to convert to a plain void
  // pointer.
  for (Case &c : cases)
    EXPECT_EQ(chooseBackBufferFormat(c.depth, FMT_A8R8G8B8, acceptsFrom, &c.accepted), c.expected)
        << "depth " << c.depth;
}

// The sets with two entries pin the search order: D16 before D32, D24X8 before D32 and D24S8
// before D24X4S4. The bit count covers depth alone, so D24S8 gives 24 and D15S1 gives 15. An empty
// set yields format 0 with 0 bits.
TEST(D3DFormats, DepthSearchAndBits) {
  struct Case {
    std::set<uint32_t> accepted;
    uint32_t format;
    int bits;
  } cases[] = {
      {{FMT_D16, FMT_D32}, FMT_D16, 16},
      {{FMT_D15S1}, FMT_D15S1, 15},
      {{FMT_D24X8, FMT_D32}, FMT_D24X8, 24},
      {{FMT_D32}, FMT_D32, 32},
      {{FMT_D24X4S4, FMT_D24S8}, FMT_D24S8, 24},
      {{FMT_D24X4S4}, FMT_D24X4S4, 24},
      {{}, 0, 0},
  };
  for (Case &c : cases) {
    DepthFormat d = chooseDepthFormat(acceptsFrom, &c.accepted);
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.bits, c.bits);
  }
  EXPECT_EQ(colorDepthOf(FMT_X8R8G8B8), 32);
  // The three-byte format also reports 32, so this figure must not be used to work out bytes per
  // pixel.
  EXPECT_EQ(colorDepthOf(FMT_R8G8B8), 32);
  EXPECT_EQ(colorDepthOf(FMT_A8R8G8B8), 16);  // as the back ends report it
  EXPECT_EQ(colorDepthOf(FMT_R5G6B5), 16);
  // The index is a position in textureFormatNames, so the two must keep the same order. A format
  // that is not a texture format gives -1, which a caller has to rule out before indexing.
  EXPECT_STREQ(textureFormatNames[textureFormatIndex(FMT_A4R4G4B4)], "A4R4G4B4");
  EXPECT_EQ(textureFormatIndex(FMT_D16), -1);
}

// The sign of the rate picks the column, with 0 on the same side as 60. COPY appears only for
// full-screen Direct3D 8 with a rate of 0 or more; a negative rate there returns to DISCARD with
// immediate presentation.
TEST(D3DFormats, PresentationColumnsAndFrameRateTransitions) {
  struct Case {
    bool d3d8, fullScreen;
    int rate;
    uint32_t swap, interval;
  } cases[] = {
      {false, false, 60, SWAP_DISCARD, INTERVAL_ONE},
      {false, true, 0, SWAP_DISCARD, INTERVAL_ONE},
      {false, true, -1, SWAP_DISCARD, INTERVAL_IMMEDIATE},
      {false, false, -1, SWAP_DISCARD, INTERVAL_IMMEDIATE},
      {true, true, 60, SWAP_COPY, INTERVAL_ONE},
      {true, true, 0, SWAP_COPY, INTERVAL_ONE},
      {true, true, -1, SWAP_DISCARD, INTERVAL_IMMEDIATE},
      // Windowed Direct3D 8 keeps DISCARD and DEFAULT whatever the rate.
      {true, false, 60, SWAP_DISCARD, INTERVAL_DEFAULT},
      {true, false, -1, SWAP_DISCARD, INTERVAL_DEFAULT},
  };
  for (const Case &c : cases) {
    PresentChoice p = presentChoice(c.d3d8, c.fullScreen, c.rate);
    EXPECT_EQ(p.swapEffect, c.swap) << c.d3d8 << c.fullScreen << c.rate;
    EXPECT_EQ(p.interval, c.interval) << c.d3d8 << c.fullScreen << c.rate;
  }
  // 60 -> 30 only limits; 60 -> -1 and -1 -> 0 reset the device.
  EXPECT_FALSE(frameRateSignChanged(60, 30));
  EXPECT_TRUE(frameRateSignChanged(60, -1));
  EXPECT_TRUE(frameRateSignChanged(-1, 0));
  // Zero counts as non-negative, so 0 to 60 stays within one column of the table above. Two
  // different negative rates also count as unchanged.
  EXPECT_FALSE(frameRateSignChanged(0, 60));
  EXPECT_FALSE(frameRateSignChanged(-5, -1));
}

TEST(D3DFormats, VertexProcessingAndMemoryFigures) {
  EXPECT_EQ(vertexProcessingFor(0x1FF, "Some Adapter"), (uint32_t)VERTEXPROCESSING_HARDWARE);
  EXPECT_EQ(vertexProcessingFor(0, "Some Adapter"), (uint32_t)VERTEXPROCESSING_SOFTWARE);
  // The adapter name can force software processing although the first argument is non-zero. The
  // match works behind a leading word and is case-sensitive, as the lower-case name below shows. A
  // null name is accepted and leaves the decision to the first argument.
  EXPECT_EQ(vertexProcessingFor(0x1FF, "The Mobile Intel(R) 965 Express"),
            (uint32_t)VERTEXPROCESSING_SOFTWARE);
  EXPECT_EQ(vertexProcessingFor(0x1FF, "mobile intel(r) 965"), (uint32_t)VERTEXPROCESSING_HARDWARE);
  EXPECT_EQ(vertexProcessingFor(0x1FF, nullptr), (uint32_t)VERTEXPROCESSING_HARDWARE);

  // The last two rows guard against wrap-around. Adding 1048575 before dividing would overflow 32
  // bits for both and give 0 instead of 4096. 0xFFF00001 is 4095 megabytes plus one byte, the
  // smallest count that rounds up to 4096.
  struct Case {
    uint32_t bytes, megabytes;
  } cases[] = {{0, 0}, {1, 1}, {1048576, 1}, {1048577, 2}, {4194304, 4},
               {0xFFFFFFFFu, 4096}, {0xFFF00001u, 4096}};
  for (const Case &c : cases)
    EXPECT_EQ(bytesToMegabytesRoundedUp(c.bytes), c.megabytes) << c.bytes;
}

TEST(D3DFormats, BackBufferReaders) {
  // One pixel of each readable format, little-endian in memory.
  struct Case {
    uint32_t format;
    uint8_t bytes[4];
    // Five- and six-bit channels are shifted up with their low bits left at zero, so full
    // intensity reads as 0xF8 or 0xFC, not 0xFF. Bytes 1F F8 form 0xF81F: red 31 becomes 0xF8,
    // green 0 stays 0 and blue 31 becomes 0xF8.
    uint32_t r, g, b;
  } cases[] = {
      {FMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0x10, 0x20, 0x30},
      {FMT_A8R8G8B8, {0x03, 0x02, 0x01, 0x80}, 0x01, 0x02, 0x03},
      {FMT_R8G8B8, {0xCC, 0xBB, 0xAA}, 0xAA, 0xBB, 0xCC},
      {FMT_R5G6B5, {0xFF, 0xFF}, 0xF8, 0xFC, 0xF8},
      {FMT_R5G6B5, {0x1F, 0xF8}, 0xF8, 0x00, 0xF8},
      {FMT_X1R5G5B5, {0xE0, 0x03}, 0x00, 0xF8, 0x00},
      {FMT_A1R5G5B5, {0x00, 0xFC}, 0xF8, 0x00, 0x00},
  };
  for (const Case &c : cases) {
    uint32_t out = 0;
    ASSERT_TRUE(unpackBackBuffer(c.format, c.bytes, 4, 1, 1, 0, 0, 1, 1, &out)) << c.format;
    // The output holds red in the low byte and alpha forced to 255, whatever the source's top byte
    // was: 0x00 in the first case and 0x80 in the second.
    EXPECT_EQ(out, c.r | (c.g << 8) | (c.b << 16) | 0xFF000000u) << c.format;
  }
  // A rectangle inside a pitched surface: rows start at row x pitch.
  uint8_t surface[3 * 8];
  // Each byte holds its own offset, so a value read back tells where it came from.
  for (int i = 0; i < 24; i++)
    surface[i] = (uint8_t)i;
  uint32_t two[2];
  // After the pitch of 8 come the surface size, 2 by 3, then the rectangle: origin (1, 1), one
  // pixel wide and two high. Its first pixel lies at 1 x 8 + 1 x 4 = 12.
  ASSERT_TRUE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, 1, 1, 1, 2, two));
  EXPECT_EQ(two[0] & 0xFFFFFF, 0x0C0D0Eu);  // bytes 12..14 read as B, G, R
  // The second row starts at 2 x 8 + 4 = 20, which is 0x14. Output rows are packed with no pitch,
  // so it lands directly after the first pixel.
  EXPECT_EQ(two[1] & 0xFFFFFF, 0x141516u);

  // Refused: other formats, empty rectangles and any that leave the surface.
  uint32_t sink[4] = {7, 7, 7, 7};
  EXPECT_FALSE(unpackBackBuffer(FMT_A4R4G4B4, surface, 8, 2, 3, 0, 0, 1, 1, sink));
  EXPECT_FALSE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, 0, 0, 0, 1, sink));
  EXPECT_FALSE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, 1, 0, 2, 1, sink));
  EXPECT_FALSE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, 0, 2, 1, 2, sink));
  EXPECT_FALSE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, -1, 0, 1, 1, sink));
  // Here x + width overflows a 32-bit int; a sum that wrapped to a negative number would pass as
  // lying inside the surface.
  EXPECT_FALSE(unpackBackBuffer(FMT_X8R8G8B8, surface, 8, 2, 3, 0x7FFFFFFF, 0, 2, 1, sink));
  // A refused call leaves the output as it was.
  EXPECT_EQ(sink[0], 7u);
}

TEST(D3DColour, PackingSaturates) {
  EXPECT_EQ(kdraw::packDeviceColor(1, 0, 0, 1), 0xFFFF0000u);
  // Scaling truncates: 0.5 x 255 = 127.5 becomes 127, or 0x7F. The packed order is alpha, red,
  // green, blue from the top byte down.
  EXPECT_EQ(kdraw::packDeviceColor(0.5f, 0.5f, 0.5f, 0.5f), 0x7F7F7F7Fu);
  EXPECT_EQ(kdraw::packDeviceColor(1.5f, -0.5f, 2, 1), 0xFFFF00FFu);
  // NaN becomes 0 and a huge value 255. Both must be caught before the conversion to an integer,
  // which is undefined in C++ for values the integer type cannot hold.
  EXPECT_EQ(kdraw::packDeviceColor(NAN, 0, 0, 1e30f), 0xFF000000u);
}

// ------------------------------------------------------------------ matrices

void expectMatrixNear(const float *a, const float *b, float tolerance = 1e-6f) {
  // The tolerance is absolute and applies to each element; passing 0 demands exact equality.
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// A row vector times a matrix.
void transform(const float *m, const float in[4], float out[4]) {
  // With row vectors the translation sits in elements 12 to 14, and the left factor of a product
  // acts first. The output must not be the input array, since every column reads all four input
  // values.
  for (int j = 0; j < 4; j++)
    out[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j];
}

const KMatrixFamily *const kFamilies[2] = {&kMatrixFamily9, &kMatrixFamily8};

TEST(D3DMatrix, FamiliesAgreeOnTheRoutines) {
  for (const KMatrixFamily *f : kFamilies) {
    float t[16], s[16], ts[16], st[16];
    f->translation(t, 1, 2, 3);
    f->scaling(s, 2, 2, 2);
    f->multiply(ts, t, s);
    f->multiply(st, s, t);
    // This fixes the operand order. Translating by (1, 2, 3) and then scaling by 2 doubles the
    // offset to (2, 4, 6), while scaling first leaves it at (1, 2, 3).
    EXPECT_EQ(ts[12], 2);
    EXPECT_EQ(ts[13], 4);
    EXPECT_EQ(ts[14], 6);
    EXPECT_EQ(st[12], 1);
    EXPECT_EQ(st[13], 2);
    EXPECT_EQ(st[14], 3);

    float r[16], out[4];
    const float v[4] = {1, 0, 0, 1};
    // The angle is in radians, and a positive quarter turn carries the x axis onto the y axis.
    f->rotationZ(r, 3.14159265f / 2);
    transform(r, v, out);
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[1], 1, 1e-6);

    float o[16];
    // Half of 640 by 480 must land on the clip-space corner (1, 1). With depth limits 0 and 1, z
    // passes through unchanged.
    const float p[4] = {320, 240, 0.5f, 1};
    f->orthoLH(o, 640, 480, 0, 1);
    transform(o, p, out);
    EXPECT_NEAR(out[0], 1, 1e-6);
    EXPECT_NEAR(out[1], 1, 1e-6);
    EXPECT_NEAR(out[2], 0.5f, 1e-6);
    // Limits other than 0 and 1 show that the near plane maps to 0 and the far plane to 1,
    // Direct3D's depth range rather than OpenGL's -1 to 1.
    f->orthoLH(o, 100, 50, 0.25f, 4);
    const float near[4] = {0, 0, 0.25f, 1}, far[4] = {0, 0, 4, 1};
    transform(o, near, out);
    EXPECT_NEAR(out[2], 0, 1e-6);
    transform(o, far, out);
    EXPECT_NEAR(out[2], 1, 1e-6);
  }
  float a9[16], a8[16];
  matrixRotationZ(a9, 0.7f);
  mat4RotationZ(a8, 0.7f);
  expectMatrixNear(a9, a8);
  matrixOrthoLH(a9, 800, 600, 0.5f, 10);
  mat4OrthoLH(a8, 800, 600, 0.5f, 10);
  expectMatrixNear(a9, a8);
}

TEST(D3DMatrix, ProductsAreSafeWhenTheOutputIsAnInput) {
  float a[16], b[16];
  for (int i = 0; i < 16; i++) {
    // All entries are small multiples of 0.5, so the products and sums are exact in float. That is
    // why the comparison with tolerance 0 further down can hold whatever the order of summation.
    a[i] = (float)(i * 3 % 7) - 2.5f;
    b[i] = (float)(i * 5 % 11) * 0.5f - 1;
  }
  for (const KMatrixFamily *f : kFamilies) {
    float ab[16], aa[16];
    // These two products use a separate output and serve as the reference for the in-place calls.
    f->multiply(ab, a, b);
    f->multiply(aa, a, a);
    float x[16], y[16], z[16];
    std::memcpy(x, a, sizeof x);
    // Writing directly into the output would overwrite an element of a row that the rest of that
    // row still needs. With the output as b, later rows would read changed columns instead.
    f->multiply(x, x, b);  // out is a
    expectMatrixNear(x, ab);
    std::memcpy(y, b, sizeof y);
    f->multiply(y, a, y);  // out is b
    expectMatrixNear(y, ab);
    std::memcpy(z, a, sizeof z);
    f->multiply(z, z, z);  // all three
    expectMatrixNear(z, aa);
  }
  float m9[16], m8[16];
  matrixMultiply(m9, a, b);
  mat4Multiply(m8, a, b);
  expectMatrixNear(m9, m8, 1e-5f);

  KMatrix k;
  k.setTranslation(-0.5f, 0.5f, 0);
  // A default KMatrix has to be the identity for the translation to come through unchanged.
  KMatrix product = k * KMatrix();
  EXPECT_EQ(product.m[12], -0.5f);
  EXPECT_EQ(product.m[13], 0.5f);
  EXPECT_EQ(product.m[0], 1.0f);
  KRawMatrix ra, rb;
  std::memcpy(ra.m, a, sizeof a);
  std::memcpy(rb.m, b, sizeof b);
  KRawMatrix rp = ra.matrixProduct(rb);
  expectMatrixNear(rp.m, m9, 0);
  float p3[16];
  float identity[16];
  matrixIdentity(identity);
  // An identity input isolates what projection3D adds: the same (-0.5, 0.5) translation as k
  // above.
  projection3D(identity, p3);
  EXPECT_EQ(p3[12], -0.5f);
  EXPECT_EQ(p3[13], 0.5f);
}

// ------------------------------------------------------------- view maths

struct Viewport {
  float x, y, w, h;
};

// Where the device draws game point (x, y): vertex (x, -y, 0), view, then
// projection, then the viewport (y downwards).
kdraw::Point devicePixel(const float *view, const float *projection, const Viewport &vp,
                         kdraw::Point p) {
  const float in[4] = {p.x, -p.y, 0, 1};
  float v[4], c[4];
  transform(view, in, v);
  transform(projection, v, c);
  // After the divide by w, -1 to 1 spans the viewport. With x 240 and width 1440, clip x 0 lands
  // at 240 + 720 = 960; clip y 1 is the top edge.
  return kdraw::Point{vp.x + (c[0] / c[3] + 1) / 2 * vp.w, vp.y + (1 - c[1] / c[3]) / 2 * vp.h};
}

TEST(D3DView, WorldViewPutsGamePointsWhereOpenGLDoes) {
  struct Layout {
    int gw, gh;
    Viewport actual;  // the window's actual rectangle
  } layouts[] = {
      {640, 480, {0, 0, 640, 480}},
      {640, 480, {240, 0, 1440, 1080}},  // aspect corrected on a 1920x1080 desktop
      {800, 600, {0, 60, 800, 600}},
  };
  struct View {
    float dx, dy, angle, zoom;
  } views[] = {{0, 0, 0, 1}, {15, -7, 0, 1}, {0, 0, 90, 1}, {3, 4, 33, 1.5f}, {-20, 10, 200, 0.5f}};
  const kdraw::Point points[] = {{0, 0}, {320, 240}, {639, 10}, {100.5f, 400.25f}};
  for (const Layout &l : layouts)
    for (const View &v : views)
      for (const KMatrixFamily *f : kFamilies) {
        // The matrices are built from the game size alone. Stretching and offset for the actual
        // rectangle come only from the viewport given to devicePixel.
        const ViewSurface s = {l.gw, l.gh, l.gw, l.gh};
        float view2D[16], projection[16], view[16];
        worldViewTransforms(*f, s, v.dx, v.dy, v.angle, v.zoom, view2D, projection, view);
        for (kdraw::Point p : points) {
          kdraw::Point g = kdraw::worldViewPoint(l.gw, l.gh, v.dx, v.dy, v.angle, v.zoom, p);
          // In the corrected layout a transformed point (320, 240) is expected at 240 + 320 x 1440
          // / 640 = 960 and 240 x 1080 / 480 = 540.
          kdraw::Point expected = {l.actual.x + g.x * l.actual.w / l.gw,
                                   l.actual.y + g.y * l.actual.h / l.gh};
          kdraw::Point got = devicePixel(view, projection, l.actual, p);
          // The tolerance grows with the stretch, so the allowed error is the same in game units
          // for each layout.
          EXPECT_NEAR(got.x, expected.x, 2e-3 * l.actual.w / l.gw) << v.angle << " " << p.x;
          EXPECT_NEAR(got.y, expected.y, 2e-3 * l.actual.h / l.gh) << v.angle << " " << p.y;
        }
      }
}

TEST(D3DView, ViewMatrixPutsGamePointsWhereOpenGLDoes) {
  // A rotation with cosine 0.8 and sine 0.6, followed by a move of (12, -5).
  const float m[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 12, -5, 0, 1};
  const ViewSurface s = {640, 480, 640, 480};
  const Viewport vp = {0, 0, 640, 480};
  for (const KMatrixFamily *f : kFamilies) {
    float view2D[16], projection[16], view[16], unused[16];
    // Only view2D and the projection are wanted from this neutral view; viewMatrixTransforms then
    // builds the view under test from view2D.
    worldViewTransforms(*f, s, 0, 0, 0, 1, view2D, projection, unused);
    const float noClip[4] = {0, 0, 0, 0};
    viewMatrixTransforms(*f, s, m, false, noClip, view2D, view);
    for (kdraw::Point p : {kdraw::Point{0, 0}, kdraw::Point{200, 100}, kdraw::Point{640, 480}}) {
      kdraw::Point expected = kdraw::viewMatrixPoint(m, p);
      kdraw::Point got = devicePixel(view, projection, vp, p);
      EXPECT_NEAR(got.x, expected.x, 2e-3);
      EXPECT_NEAR(got.y, expected.y, 2e-3);
    }
  }
}

TEST(D3DView, ClippingNarrowsTheViewportAndKeepsThePicture) {
  // The example of the corrected layout: a quarter of the game area.
  const kdraw::ClipSurface window = {640, 480, 240, 0, 1440, 1080, false};
  kdraw::ClipViewport c = kdraw::clipViewport(window, 0, 0, 320, 240);
  // The scale is 1440 / 640 = 2.25 on both axes, so 320 by 240 becomes 720 by 540, shifted right
  // by the rectangle's 240.
  EXPECT_EQ(c.x, 240);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.width, 720);
  EXPECT_EQ(c.height, 540);
  EXPECT_FALSE(c.empty);
  // y grows downwards from the actual rectangle's top; OpenGL's scissor is the
  // same box counted from the bottom.
  const kdraw::ClipSurface narrow = {640, 480, 0, 60, 640, 480, false};
  c = kdraw::clipViewport(narrow, 10, 100, 200, 300);
  kdraw::Scissor sc = kdraw::clipScissor(narrow, 10, 100, 200, 300);
  // The arguments are two corners, not a corner and a size: the top is 60 + 100 = 160 and the
  // height 300 - 100 = 200.
  EXPECT_EQ(c.y, 160);
  EXPECT_EQ(c.height, 200);
  EXPECT_EQ(sc.x, c.x);
  EXPECT_EQ(sc.width, c.width);
  EXPECT_EQ(sc.height, c.height);
  // The box starts 100 below the rectangle's top, so counted from the bottom it ends at 60 + 480 -
  // 100 = 440 and starts at 240.
  EXPECT_EQ(sc.y + sc.height, 60 + 480 - (c.y - 60));
  // Clamped to the surface; into a target no mapping.
  const kdraw::ClipSurface target = {256, 128, 240, 0, 1440, 1080, true};
  c = kdraw::clipViewport(target, -10, 20.5f, 300, 100);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 20);
  EXPECT_EQ(c.width, 256);
  EXPECT_EQ(c.height, 80);
  // The float edges are clamped like the viewport but not rounded: y1 stays 20.5 while the integer
  // y is 20.
  EXPECT_EQ(c.x2, 256.0f);
  EXPECT_EQ(c.y1, 20.5f);
  // Reversed, empty or wholly outside: nothing is left.
  struct Empty {
    float x1, y1, x2, y2;
  } empties[] = {{100, 100, 50, 200}, {100, 100, 200, 50}, {10, 10, 10, 20}, {700, 0, 800, 10},
                 {0, -50, 10, -1}};
  for (const Empty &e : empties)
    EXPECT_TRUE(kdraw::clipViewport(window, e.x1, e.y1, e.x2, e.y2).empty) << e.x1 << "," << e.y1;

  // Game points inside the rectangle land on the same pixel with the narrowed
  // viewport as without clipping, on both families and with a turned view.
  for (const KMatrixFamily *f : kFamilies) {
    const ViewSurface s = {640, 480, 640, 480};
    float view2D[16], projection[16], view[16], clipProjection[16], clipView[16];
    worldViewTransforms(*f, s, 5, -3, 30, 1.25f, view2D, projection, view);
    // At scale 2.25 this gives x 240 + 225 = 465, y 180, width 720 and height 495, all whole, so
    // rounding plays no part in the comparison.
    kdraw::ClipViewport v = kdraw::clipViewport(window, 100, 80, 420, 300);
    // The edges come from the clipped result, so projection and viewport describe the same clamped
    // rectangle.
    clipTransforms(*f, s, view2D, v.x1, v.y1, v.x2, v.y2, clipProjection, clipView);
    const Viewport full = {240, 0, 1440, 1080};
    const Viewport narrowed = {(float)v.x, (float)v.y, (float)v.width, (float)v.height};
    for (kdraw::Point p : {kdraw::Point{200, 150}, kdraw::Point{320, 240}, kdraw::Point{100, 80}}) {
      kdraw::Point a = devicePixel(view, projection, full, p);
      kdraw::Point b = devicePixel(clipView, clipProjection, narrowed, p);
      EXPECT_NEAR(a.x, b.x, 1e-2);
      EXPECT_NEAR(a.y, b.y, 1e-2);
    }
    // setViewMatrix under a clip gives the same view as setClipping made.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float plain2D[16], unused[16], clipped[16], fromClip[16];
    worldViewTransforms(*f, s, 0, 0, 0, 1, plain2D, unused, unused);
    const float rect[4] = {v.x1, v.y1, v.x2, v.y2};
    // An identity view matrix equals the neutral view behind plain2D, so both routes must agree;
    // otherwise changing the view under an active clip would shift the picture.
    viewMatrixTransforms(*f, s, identity, true, rect, plain2D, clipped);
    clipTransforms(*f, s, plain2D, v.x1, v.y1, v.x2, v.y2, unused, fromClip);
    expectMatrixNear(clipped, fromClip, 1e-3f);
  }

  // The empty clip's projection throws every vertex out of the depth range.
  float none[16], out[4];
  emptyClipProjection(none);
  const float anything[4] = {123, -45, 0, 1};
  transform(none, anything, out);
  // Direct3D keeps depths from 0 to 1 after the divide, so a vertex beyond 1 is clipped away
  // without needing a zero-sized viewport.
  EXPECT_GT(out[2] / out[3], 1.0f);
}

TEST(D3DView, BackBufferPixelsForTheBars) {
  for (const KMatrixFamily *f : kFamilies) {
    float projection[16], view[16];
    backBufferTransforms(*f, 1280, 800, projection, view);
    const Viewport vp = {0, 0, 1280, 800};
    // Coordinates here are back-buffer pixels with no game scaling: 107 stays 107, and 800 is the
    // bottom edge.
    kdraw::Point corner = devicePixel(view, projection, vp, kdraw::Point{107, 800});
    EXPECT_NEAR(corner.x, 107, 1e-3);
    EXPECT_NEAR(corner.y, 800, 1e-3);
  }
}

}  // namespace
