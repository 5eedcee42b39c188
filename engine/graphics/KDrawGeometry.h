#pragma once
// The device-free picture maths shared by every drawing back end: texture page
// sizing, tile intake, pixel preparation (colour key, mask, colour bleeding),
// the blend/factor/wrap/filter tables, quad corners and texture coordinates,
// flips and pivots, the tiled-blit walk, the 2D view and clipping, and the
// render-target stack. Everything is in game space (x right, y down); a back end
// only maps the finished points into its own vertex space and issues its calls.
#include <cstdint>

#include "KGraphic.h"

// The pieces of the tiles that cover the image (0, 0)-(width, height) without
// overlap, as tile records (image rectangle, page, top-left in the page), in
// row-band order. count is at most 16; answers the number written.
int getCoveringTiles(int count, const GraphicTile *tiles, float width, float height,
                     GraphicTile *out);

// Clips the triangle to the rectangle (edges included), keeping its winding.
// Writes 0 to 16 triangles to out (which must hold 16) and answers how many.
int clipTriangleToRect(float x0, float y0, float x1, float y1, float x2, float y2, float left,
                       float top, float right, float bottom, KTriangle *out);

// The barycentric combination of the value pairs V1..V3 that (px, py) has in
// the triangle (x1, y1), (x2, y2), (x3, y3) of doubled signed area `area`.
// Answers false, writing nothing, for a triangle without area.
bool interpolateBarycentric(float area, float x1, float y1, float x2, float y2, float x3, float y3,
                            float px, float py, float v1x, float v1y, float v2x, float v2y,
                            float v3x, float v3y, float *outX, float *outY);

namespace kdraw {

const int kMaxTiles = 16;
const int kMaxPages = 8;

struct Point {
  float x, y;
};

// ----------------------------------------------------------------- page sizing

// The smallest power of two not below n; 1 for n of 1 or less.
int pow2(int n);

struct PageSize {
  int width, height;
};

// An untiled upload of a w x h image: square unless the window takes
// non-square textures and no mip chain is wanted.
PageSize untiledPageSize(int w, int h, bool nonSquare, bool mipmapping);
// A tiled page or a render target: at least 64 on each side.
PageSize tiledPageSize(int w, int h, bool nonSquare);

// ------------------------------------------------------------------ tile intake

// Copies a caller's tile list into out (at most 16 entries; the list ends at
// the first entry whose x1 is not below its x2). Entries on a page of 8 or more
// are skipped. Each rectangle is clamped to the image; a tile that is empty
// after clamping, has a negative or non-finite page position, or would need a
// page side above maxPageSide is dropped. Answers the number kept.
int takeTiles(const GraphicTile *list, int imageWidth, int imageHeight, int maxPageSide,
              GraphicTile out[kMaxTiles]);

// The tiles of a tiled upload: the caller's list through takeTiles (pages no
// larger than maxPageSide, 8192 when it is 0 or below), or the default layout
// of the image's size without a list. Answers the count written to out.
int intakeTiles(const GraphicTile *list, int imageWidth, int imageHeight, int maxPageSide,
                GraphicTile out[kMaxTiles]);

// One more than the largest page index among the tiles (0 for none).
int countPages(const GraphicTile *tiles, int count);

// Size wanted by page `page`: the largest (x2 - x1 + x) and (y2 - y1 + y) of
// its tiles, truncated, before the power-of-two rule.
PageSize pageExtent(const GraphicTile *tiles, int count, int page);

// The size of page `page` of a tiled picture: its extent under the tiled rule.
PageSize tiledPageFor(const GraphicTile *tiles, int count, int page, bool nonSquare);

// ------------------------------------------------------------ pixel preparation

// Pixels are 32-bit values whose bytes in memory are red, green, blue, alpha:
// as an integer on this little-endian machine A<<24 | B<<16 | G<<8 | R.
inline uint32_t alphaOf(uint32_t p) { return p >> 24; }
inline uint32_t greenOf(uint32_t p) { return (p >> 8) & 0xFFu; }

// Packs setColorKey's three bytes.
inline uint32_t packColorKey(uint8_t c1, uint8_t c2, uint8_t c3) {
  return (uint32_t(c1) << 16) | (uint32_t(c2) << 8) | uint32_t(c3);
}
inline bool matchesKey(uint32_t pixel, uint32_t key) { return (pixel & 0xFFFFFFu) == key; }

// The image being written into pages. With a mask, a pixel's alpha is the mask
// pixel's green byte at the same place (the mask is read with its own width).
struct PixelSource {
  const uint32_t *pixels;
  int width, height;
  const uint32_t *mask;  // null: none
  int maskWidth, maskHeight;
  bool keyEnabled;
  uint32_t key;
};

// The pixel (x, y) as it goes into a page with alpha: keyed pixels get alpha 0,
// a mask gives the alpha, and a pixel left at alpha 0 takes the colour of the
// first opaque neighbour of: below, above, above-left, above-right, below-left,
// below-right, left, right.
uint32_t preparedPixel(const PixelSource &src, int x, int y);

// How the pixels of a rectangle are prepared before they are packed: copied
// as they are; the colour key only clearing alpha (no bleeding); or each one
// through preparedPixel (key, mask, bleeding).
enum class Keying { None, KeyClearsAlpha, KeyAndBleed };

// Packs n prepared pixels (bytes R, G, B, A in memory) into one row of a
// texture format.
typedef void (*RowPacker)(const uint32_t *pixels, int n, uint8_t *out);

// Writes the source rectangle [x1, x2) x [y1, y2) into dst, a surface of
// dstWidth x dstHeight texels of bytesPerPixel bytes each, rows pitch bytes
// apart, with its top-left at (dstX, dstY). Parts outside the image or outside
// the surface are not written.
void writeRows(const PixelSource &src, Keying keying, RowPacker pack, int bytesPerPixel,
               uint8_t *dst, int pitch, int dstWidth, int dstHeight, int x1, int y1, int x2,
               int y2, int dstX, int dstY);

// writeRows into 32-bit pixels of the source's own byte order, row pitch
// dstWidth: without alpha copied unchanged, with alpha through preparedPixel.
void writeRect(const PixelSource &src, bool withAlpha, uint32_t *dst, int dstWidth, int dstHeight,
               int x1, int y1, int x2, int y2, int dstX, int dstY);

// ----------------------------------------------------------------- state tables

// The values a back end stores for the abstract factors, wraps and filters.
struct BackendValues {
  uint32_t factor[11];  // by BlendFactor
  uint32_t wrap[3];     // by WrapMode
  uint32_t nearest, linear;        // filters without mip levels
  uint32_t nearestMip, linearMip;  // the mipmapping forms (OpenGL only)
};
extern const BackendValues kOpenGLValues;
extern const BackendValues kDirect3DValues;

// The factor pair of a BlendMode; false (pair untouched) for any other value.
bool blendModeFactors(int mode, int *src, int *dst);
// A BlendFactor argument, or the side's default (source alpha, one) when unknown.
int sourceFactor(int value);
int destFactor(int value);
inline bool isWrapMode(int mode) { return mode >= 0 && mode <= 2; }

// The filter value for the choice; OpenGL takes the mipmapping column when set.
uint32_t filterValue(const BackendValues &v, bool linear, bool mipmapping);
// The same choice after mipmapping was switched on or off.
uint32_t filterForMipmapping(const BackendValues &v, uint32_t filter, bool mipmapping);
// What a page without mip levels must use for minification: the non-mip form.
uint32_t minFilterWithoutMips(const BackendValues &v, uint32_t filter);
// Magnification never takes a mip form.
uint32_t magFilter(const BackendValues &v, uint32_t filter);

// Clamps each component to [0, 1] into out; answers whether any is below 1.
bool clampBlitColor(float r, float g, float b, float a, float out[4]);

// Direct3D's A8R8G8B8 colour: each byte is c x 255 truncated, components
// clamped to 0..1 first (not a number counts as 0).
uint32_t packDeviceColor(float r, float g, float b, float a);

// ------------------------------------------------------------------------ quads

// A textured quad as a four-vertex strip: left-top, right-top, left-bottom,
// right-bottom in source terms.
struct TexturedQuad {
  Point pos[4];
  Point tex[4];
};

// The source rectangle with its top-left corner at (dx, dy), in game space.
// flipX exchanges the left and right x, flipY the top and bottom y; the
// texture coordinates (source pixels over the divisors) stay, so the image is
// mirrored inside the same rectangle.
TexturedQuad rectQuad(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                      bool flipY, float divX, float divY);
// The same onto the destination rectangle (dx1, dy1)-(dx2, dy2).
TexturedQuad stretchedQuad(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1,
                           float dx2, float dy2, bool flipX, bool flipY, float divX, float divY);

// Maps game-space points into a back end's vertex space: (x + shiftX,
// flipHeight - y). OpenGL: shift 0, flip = the drawing module's flip height;
// Direct3D: (-0.5, 0.5) for textured draws, (0, 0) for untextured ones; points
// relative to a pivot: (0, 0).
struct VertexMap {
  float shiftX, flipHeight;
  Point apply(Point p) const { return Point{p.x + shiftX, flipHeight - p.y}; }
};
void mapQuad(const VertexMap &m, TexturedQuad *q);

// ----------------------------------------------------------------------- pivots

// A transformed blit turns and zooms about (x, y): the centre of the w x h
// destination at (dx, dy) moved by (cx, cy). Its quad's top-left corner sits
// at (-ox, -oy) relative to the pivot.
struct Pivot {
  float x, y;
  float ox, oy;
};
Pivot rectPivot(float dx, float dy, float w, float h, float cx, float cy);

// Where a point given relative to the pivot lands in game space after zoom and
// a counter-clockwise (on screen) turn by angle degrees.
Point transformAboutPivot(const Pivot &p, Point local, float angle, float zoom);

// ------------------------------------------------------------------ tiled walk

// One quad of a tiled blit: the page rectangle (tx1, ty1)-(tx2, ty2) on page
// `page`, drawn with its top-left at (px, py) relative to the pivot, in game
// orientation, with the call's flips.
struct TiledPiece {
  int tile;
  uint32_t page;
  float tx1, ty1, tx2, ty2;
  float px, py;
};

// Walks the source rectangle across the tiles in row bands and lists one piece
// per overlap (each tile at most once). ox, oy receive the pivot offsets taken
// from the rectangle as passed in. Answers the number of pieces (at most 16).
int walkTiles(const GraphicTile *tiles, int tileCount, float sx1, float sy1, float sx2, float sy2,
              bool flipX, bool flipY, float cx, float cy, float *ox, float *oy,
              TiledPiece out[kMaxTiles]);

// One rectangle of the scan of [x1, x2) x [y1, y2) across a tile list in row
// bands: the image rectangle (x, y)-(x + w, y + h) lies in tile `tile`; its
// first `skip` rows were already taken by an earlier piece of the same tile
// (so each tile contributes each page row at most once). A band that meets a
// gap ends at the gap; a band that meets no tile ends the scan.
struct CoverPiece {
  int tile;
  float x, y, w, h;
  float skip;
};
int coverRect(const GraphicTile *tiles, int tileCount, float x1, float y1, float x2, float y2,
              CoverPiece out[kMaxTiles]);

// ------------------------------------------------------------------ quad blits

const int kMaxQuadTriangles = 32;

// The quad blit of an untiled picture: source corners s over the divisors,
// destination corners d (game space), as the strip 1, 2, 4, 3.
TexturedQuad quadStrip(const Point s[4], const Point d[4], float divX, float divY);

// One covering piece of a tiled quad blit: the source triangles (1, 2, 3) and
// (1, 3, 4) clipped to the piece, with texture coordinates in page pixels and
// positions in game space. Pieces one pixel wide or high give nothing, and so
// do triangles of a source half without area. Answers the count.
struct QuadTriangle {
  Point pos[3];
  Point tex[3];
};
int quadPieceTriangles(const GraphicTile &piece, const Point s[4], const Point d[4],
                       QuadTriangle out[kMaxQuadTriangles]);

// ------------------------------------------------------------- view, clipping

// w/2 with integer truncation, as a float.
inline float halfSize(int w) { return float(w / 2); }

// Where setWorldView (dx, dy, angle, zoom) draws the game point p: turned
// counter-clockwise and zoomed about the centre of the game area, then moved
// dx right and dy up.
Point worldViewPoint(int gameWidth, int gameHeight, float dx, float dy, float angle, float zoom,
                     Point p);
// Where setViewMatrix (m) draws the game point p: the row vector (x, -y, 0, 1)
// times m, drawn at (x'', -y'').
Point viewMatrixPoint(const float m[16], Point p);

// The drawing surface the clipping maths works on.
struct ClipSurface {
  int currentWidth, currentHeight;  // game units of the surface
  int actualX, actualY, actualWidth, actualHeight;
  bool toTarget;
};
// A scissor rectangle in surface pixels, y up from the bottom, as OpenGL
// takes it.
struct Scissor {
  int x, y, width, height;
};
// The scissor of setClipping (true, x1, y1, x2, y2): coordinates clamped to the
// surface, truncated, scaled onto the actual rectangle when drawing into the
// window. A reversed or empty rectangle gives a box of no size: everything is
// clipped.
Scissor clipScissor(const ClipSurface &s, float x1, float y1, float x2, float y2);
// The same rectangle as a Direct3D viewport, y downwards: iy * actualHeight /
// currentHeight + actualY when drawing into the window, unmapped into a
// target; with the clamped float corners the projection is built from. empty:
// nothing of the rectangle is left (reversed, or no width or height).
struct ClipViewport {
  int x, y, width, height;
  float x1, y1, x2, y2;
  bool empty;
};
ClipViewport clipViewport(const ClipSurface &s, float x1, float y1, float x2, float y2);

// ------------------------------------------------------------ render targets

// The four-deep stack of begun render targets, top first. A fifth push drops
// the oldest.
template <class T>
struct TargetStack {
  T *entry[4] = {nullptr, nullptr, nullptr, nullptr};
  void clear() {
    for (T *&e : entry)
      e = nullptr;
  }
  T *top() const { return entry[0]; }
  void push(T *t) {
    entry[3] = entry[2];
    entry[2] = entry[1];
    entry[1] = entry[0];
    entry[0] = t;
  }
  T *pop() {
    T *t = entry[0];
    entry[0] = entry[1];
    entry[1] = entry[2];
    entry[2] = entry[3];
    entry[3] = nullptr;
    return t;
  }
  bool contains(const T *t) const {
    for (T *e : entry)
      if (t && e == t)
        return true;
    return false;
  }
  // Takes every entry of t out; the others keep their order.
  void remove(const T *t) {
    int kept = 0;
    for (int i = 0; i < 4; i++)
      if (entry[i] != t)
        entry[kept++] = entry[i];
    while (kept < 4)
      entry[kept++] = nullptr;
  }
};

// A render target's page: the tiled rule (at least 64 on each side).
inline PageSize targetPageSize(int w, int h, bool nonSquare) {
  return tiledPageSize(w, h, nonSquare);
}

}  // namespace kdraw
