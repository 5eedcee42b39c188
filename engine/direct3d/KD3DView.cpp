/*
 * Composes the 2D view and projection matrices through the caller's KMatrixFamily. Factors are
 * multiplied on the right, so a later step acts on the vertex after the earlier ones.
 * worldViewTransforms and viewMatrixTransforms write view2D, which the caller keeps;
 * surfaceTransforms and clipTransforms start from it without changing it.
 */
#include "KD3DView.h"

#include <cstring>

namespace kd3d {

namespace {
// out = a x translation (x, y, 0).
void translated(const KMatrixFamily &f, const float *a, float x, float y, float *out) {
  float t[16];
  f.translation(t, x, y, 0);
  f.multiply(out, a, t);
}
// The final alignment of the game area with the surface's top-left corner.
void alignToSurface(const KMatrixFamily &f, const ViewSurface &s, const float *a, float *out) {
  // For an 800 x 600 game on a 400 x 300 target the shift is (200, -150), taking the corner (-400,
  // 300) to (-200, 150).
  translated(f, a, (float)(s.gameWidth / 2 - s.currentWidth / 2),
             (float)(s.currentHeight / 2 - s.gameHeight / 2), out);
}
}  // namespace

void worldViewTransforms(const KMatrixFamily &f, const ViewSurface &s, float dx, float dy,
                         float angle, float zoom, float view2D[16], float projection[16],
                         float view[16]) {
  // Centring comes first so that rotation and zoom act around the middle of the game area; dx and
  // dy follow and are not scaled.
  f.translation(view2D, (float)-(s.gameWidth / 2), (float)(s.gameHeight / 2), 0);
  float m[16];
  f.rotationZ(m, (float)((double)angle * (double)3.1415927410125732 / 180.0));
  // view2D is input and output at once, so the family's multiply has to allow that.
  f.multiply(view2D, view2D, m);
  f.scaling(m, zoom, zoom, 1);
  f.multiply(view2D, view2D, m);
  translated(f, view2D, dx, dy, view2D);
  surfaceTransforms(f, s, view2D, projection, view);
}

void surfaceTransforms(const KMatrixFamily &f, const ViewSurface &s, const float view2D[16],
                       float projection[16], float view[16]) {
  f.orthoLH(projection, (float)s.currentWidth, (float)s.currentHeight, 0, 1);
  alignToSurface(f, s, view2D, view);
}

void clipTransforms(const KMatrixFamily &f, const ViewSurface &s, const float view2D[16],
                    float x1, float y1, float x2, float y2, float projection[16],
                    float view[16]) {
  f.orthoLH(projection, x2 - x1, y2 - y1, 0, 1);
  float v[16];
  // With an 800 x 600 game and the rectangle (100, 50)-(300, 250), the shifts (-100, 50) and (300,
  // -200) take its corner from (-300, 250) to (-100, 100), the top left of a 200 x 200 projection.
  translated(f, view2D, -x1, y1, v);
  translated(f, v, (float)(s.gameWidth / 2) - (x2 - x1) / 2,
             (y2 - y1) / 2 - (float)(s.gameHeight / 2), view);
}

void emptyClipProjection(float projection[16]) {
  std::memset(projection, 0, 16 * sizeof(float));
  // A vertex with w 1 becomes (0, 0, 2, 1), and depth 2 lies beyond the range 0 to 1.
  projection[14] = 2.0f;
  projection[15] = 1.0f;
}

void viewMatrixTransforms(const KMatrixFamily &f, const ViewSurface &s, const float m[16],
                          bool clipping, const float clipRect[4], float view2D[16],
                          float view[16]) {
  // The copy lets m be the same array as view2D.
  float copy[16];
  std::memcpy(copy, m, sizeof copy);
  translated(f, copy, (float)-(s.gameWidth / 2), (float)(s.gameHeight / 2), view2D);
  float v[16];
  if (clipping) {
    // For that rectangle on an 800 x 600 surface this gives (200, -150), the sum of the two shifts
    // in clipTransforms.
    const float x1 = clipRect[0], y1 = clipRect[1], x2 = clipRect[2], y2 = clipRect[3];
    translated(f, view2D, -x1 / 2 + ((float)s.currentWidth - x2) / 2,
               y1 / 2 - ((float)s.currentHeight - y2) / 2, v);
  } else {
    std::memcpy(v, view2D, sizeof v);
  }
  alignToSurface(f, s, v, view);
}

void backBufferTransforms(const KMatrixFamily &f, uint32_t width, uint32_t height,
                          float projection[16], float view[16]) {
  f.orthoLH(projection, (float)width, (float)height, 0, 1);
  f.translation(view, -(float)(width >> 1), (float)(height >> 1), 0);
}

void projection3D(const float m[16], float out[16]) {
  KMatrix shift, given;
  shift.setTranslation(-0.5f, 0.5f, 0);
  std::memcpy(given.m, m, sizeof given.m);
  // The shift is the left factor, so it moves vertices before m applies.
  KMatrix r = shift * given;
  std::memcpy(out, r.m, sizeof r.m);
}

}  // namespace kd3d
