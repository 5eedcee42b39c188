#pragma once
// The Direct3D windows' 2D view and clipping as matrices, device-free. The
// vertex of game point (x, y) is (x, -y, 0) (textured ones shifted by half a
// pixel); the view moves the game area's top-left corner to the top-left of
// the drawing surface, the orthographic projection spans the surface.
#include <cstdint>

#include "KMatrix.h"

namespace kd3d {

struct ViewSurface {
  int32_t gameWidth, gameHeight;        // gw, gh
  int32_t currentWidth, currentHeight;  // cw, ch: the game, or the begun target
};

// setWorldView (dx, dy, angle in degrees, zoom): the kept 2D view matrix, the
// projection and the view handed to the device.
void worldViewTransforms(const KMatrixFamily &f, const ViewSurface &s, float dx, float dy,
                         float angle, float zoom, float view2D[16], float projection[16],
                         float view[16]);
// Projection and view of the whole surface from the kept 2D view matrix.
void surfaceTransforms(const KMatrixFamily &f, const ViewSurface &s, const float view2D[16],
                       float projection[16], float view[16]);
// Projection and view of a viewport narrowed to the clamped rectangle
// (x1, y1)-(x2, y2): the picture stays where it was.
void clipTransforms(const KMatrixFamily &f, const ViewSurface &s, const float view2D[16],
                    float x1, float y1, float x2, float y2, float projection[16],
                    float view[16]);
// A projection that puts every vertex outside the depth range: nothing is
// drawn (a clipping rectangle with nothing left in it).
void emptyClipProjection(float projection[16]);
// setViewMatrix (m): the kept 2D view matrix and the view, compensated for a
// clipping rectangle in force.
void viewMatrixTransforms(const KMatrixFamily &f, const ViewSurface &s, const float m[16],
                          bool clipping, const float clipRect[4], float view2D[16],
                          float view[16]);
// Drawing in back-buffer pixels (the letterbox bars): projection, view.
void backBufferTransforms(const KMatrixFamily &f, uint32_t width, uint32_t height,
                          float projection[16], float view[16]);
// setMatrix3D's projection: translation (-0.5, 0.5, 0) x m.
void projection3D(const float m[16], float out[16]);

}  // namespace kd3d
