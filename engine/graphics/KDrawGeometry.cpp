/*
 * Works out picture geometry and texels as plain numbers, keeping no state between calls beyond
 * constant tables. For a tiled upload, intakeTiles settles the tile list, countPages and
 * tiledPageFor size the pages from it, and writeRows or writeRect fills them. For drawing,
 * coverRect scans the same list and walkTiles turns its pieces into pivot-relative quads, while
 * getCoveringTiles turns them into tiles that quadPieceTriangles can clip a free quad against. The
 * remaining functions translate blend, filter and colour choices into device values, and turn a
 * clipping rectangle into a scissor box or a viewport.
 */
#include "KDrawGeometry.h"

#include <cmath>
#include <cstring>

namespace {

// Each row is the image rectangle x1, y1, x2, y2, then the page, then the top-left inside that
// page. Seven tiles fill two pages and share a pixel row or column with neighbours; the third
// holds image rows 0 to 422 at page row 90, so it ends exactly at 512. The zero row ends the list,
// because its x1 is not below its x2.
const GraphicTile kTiles800x600[8] = {
    {0, 0, 512, 512, 0, 0, 0},       {0, 511, 512, 600, 1, 0, 0},
    {511, 0, 800, 422, 1, 0, 90},    {511, 421, 733, 600, 1, 290, 91},
    {511, 421, 733, 422, 1, 290, 90}, {732, 421, 800, 600, 1, 290, 272},
    {732, 421, 800, 422, 1, 290, 271}, {0, 0, 0, 0, 0, 0, 0},
};

// Four quadrants, one page each; the lower two are only 256 rows high.
const GraphicTile kTiles1024x768[5] = {
    {0, 0, 512, 512, 0, 0, 0},     {512, 0, 1024, 512, 1, 0, 0},
    {0, 512, 512, 768, 2, 0, 0},   {512, 512, 1024, 768, 3, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};

inline float clampf(float v, float lo, float hi) {
  if (!(v > lo))  // also NaN
    return lo;
  return v > hi ? hi : v;
}

// Truncation of a float that may be out of int range or NaN.
inline int truncInt(float v) {
  // NaN is the one value that differs from itself.
  if (!(v == v))
    return 0;
  // 2147483520 is the largest float below 2^31. Converting anything above it to int would be
  // undefined, so both ends saturate first.
  if (v >= 2147483520.0f)
    return 2147483647;
  if (v <= -2147483520.0f)
    return -2147483647;
  return int(v);
}

}  // namespace

// The two fixed layouts are copied with their closing zero row, so out needs room for 8 entries
// even though at most 7 are counted. The single-tile fallback writes no closing row, so callers
// must go by the returned count.
int getDefaultTiles(int width, int height, GraphicTile *out) {
  if (width == 800 && height == 600) {
    std::memcpy(out, kTiles800x600, sizeof(kTiles800x600));
    return 7;
  }
  if (width == 1024 && height == 768) {
    std::memcpy(out, kTiles1024x768, sizeof(kTiles1024x768));
    return 4;
  }
  out[0] = GraphicTile{0, 0, float(width), float(height), 0, 0, 0};
  return 1;
}

// Runs coverRect over the whole image and rewrites each piece as a tile of its own. Rows in skip
// are cut from the top of both the image rectangle and the page position, so the two stay aligned.
int getCoveringTiles(int count, const GraphicTile *tiles, float width, float height,
                     GraphicTile *out) {
  kdraw::CoverPiece cover[kdraw::kMaxTiles];
  const int n = kdraw::coverRect(tiles, count, 0, 0, width, height, cover);
  for (int k = 0; k < n; k++) {
    const kdraw::CoverPiece &c = cover[k];
    const GraphicTile &t = tiles[c.tile];
    out[k] = GraphicTile{c.x,         c.y + c.skip,         c.x + c.w, c.y + c.h, t.textureIndex,
                         c.x - t.x1 + t.x, c.y - t.y1 + t.y + c.skip};
  }
  return n;
}

namespace {

// Meeting point of the edge from u (outside) to v (inside or on the line)
// with a clip line; the coordinate on the line is set exactly.
KPoint2D meetHorizontal(const KPoint2D &u, const KPoint2D &v, float e) {
  // The division cannot be by zero: u lies strictly outside the line and v inside or on it, so
  // their y values differ. From (0, -10) to (10, 10) with e = 0 this gives x = 10 * 10 / 20 + 0 =
  // 5.
  return KPoint2D((v.x - u.x) * (e - u.y) / (v.y - u.y) + u.x, e);
}
KPoint2D meetVertical(const KPoint2D &u, const KPoint2D &v, float e) {
  return KPoint2D(e, (v.y - u.y) * (e - u.x) / (v.x - u.x) + u.y);
}

// One clipping pass: edge 0 top (y >= e), 1 bottom (y <= e), 2 left (x >= e),
// 3 right (x <= e). Answers the length of out.
int clipPass(const KTriangle *in, int count, int edge, float e, KTriangle *out) {
  // The comparisons include the line itself, so a triangle that only touches the edge is kept
  // whole and meet is only called across a real crossing.
  auto inside = [edge, e](const KPoint2D &p) {
    switch (edge) {
    case 0: return p.y >= e;
    case 1: return p.y <= e;
    case 2: return p.x >= e;
    default: return p.x <= e;
    }
  };
  auto meet = [edge, e](const KPoint2D &u, const KPoint2D &v) {
    return edge < 2 ? meetHorizontal(u, v, e) : meetVertical(u, v, e);
  };
  int n = 0;
  for (int i = 0; i < count; i++) {
    const KPoint2D p[3] = {in[i].p0, in[i].p1, in[i].p2};
    const bool ins[3] = {inside(p[0]), inside(p[1]), inside(p[2])};
    const int inCount = int(ins[0]) + int(ins[1]) + int(ins[2]);
    if (inCount == 3) {
      out[n++] = in[i];
    } else if (inCount == 1) {
      // One corner inside: the triangle shrinks towards it. The other two corners move along their
      // edges to the line but keep their slots, which preserves the winding.
      const int k = ins[0] ? 0 : ins[1] ? 1 : 2;
      KPoint2D q[3];
      for (int j = 0; j < 3; j++)
        q[j] = j == k ? p[k] : meet(p[j], p[k]);
      out[n++] = KTriangle(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
    } else if (inCount == 2) {
      // One corner outside leaves a four-sided shape, split into two triangles in the original
      // winding. Clipping (0, -10), (10, 10), (-10, 10) at top 0 gives a = (-5, 0) and b = (5, 0),
      // then the triangles a, b, (10, 10) and a, (10, 10), (-10, 10).
      const int o = !ins[0] ? 0 : !ins[1] ? 1 : 2;
      const KPoint2D &pn = p[(o + 1) % 3], &pp = p[(o + 2) % 3];
      const KPoint2D a = meet(p[o], pp), b = meet(p[o], pn);
      out[n++] = KTriangle(a.x, a.y, b.x, b.y, pn.x, pn.y);
      out[n++] = KTriangle(a.x, a.y, pn.x, pn.y, pp.x, pp.y);
    }
  }
  return n;
}

}  // namespace

int clipTriangleToRect(float x0, float y0, float x1, float y1, float x2, float y2, float left,
                       float top, float right, float bottom, KTriangle *out) {
  // Each pass at most doubles the list: 1, 2, 4, 8, 16.
  KTriangle a[kdraw::kMaxQuadTriangles], b[kdraw::kMaxQuadTriangles];
  a[0] = KTriangle(x0, y0, x1, y1, x2, y2);
  int n = 1;
  // The passes swap the two buffers, each reading what the one before wrote, so after four of them
  // the result is back in a.
  n = clipPass(a, n, 0, top, b);
  n = clipPass(b, n, 1, bottom, a);
  n = clipPass(a, n, 2, left, b);
  n = clipPass(b, n, 3, right, a);
  for (int i = 0; i < n; i++)
    out[i] = a[i];
  return n;
}

bool interpolateBarycentric(float area, float x1, float y1, float x2, float y2, float x3, float y3,
                            float px, float py, float v1x, float v1y, float v2x, float v2y,
                            float v3x, float v3y, float *outX, float *outY) {
  // Written as a negation so that a NaN area is refused along with zero; an infinite one would
  // make all the weights 0.
  if (!(area != 0) || !std::isfinite(area))
    return false;
  // Each n is the doubled signed area of the triangle that the point forms with the side opposite
  // that corner. For (0, 0), (10, 0), (0, 10) and the point (2, 3) they are 50, 20 and 30, which
  // add up to the area 100 and give weights 0.5, 0.2 and 0.3. The area must therefore be taken
  // with the corners in the same order, or the signs disagree.
  const float n1 = x2 * y3 - x3 * y2 + px * (y2 - y3) + py * (x3 - x2);
  const float n2 = x1 * py - x1 * y3 - px * y1 + px * y3 + x3 * y1 - x3 * py;
  const float n3 = x1 * y2 - x1 * py - x2 * y1 + x2 * py + px * y1 - px * y2;
  const float b1 = n1 / area, b2 = n2 / area, b3 = n3 / area;
  *outX = b1 * v1x + b2 * v2x + b3 * v3x;
  *outY = b1 * v1y + b2 * v2y + b3 * v3y;
  return true;
}

namespace kdraw {

int pow2(int n) {
  int p = 1;
  // The cap stops the shift before it overflows an int; a larger n gets 2^30, which is then below
  // n.
  while (p < n && p < (1 << 30))
    p <<= 1;
  return p;
}

// A 300 x 200 image gets 512 x 512, or 512 x 256 when non-square pages are allowed and no mip
// chain is wanted.
PageSize untiledPageSize(int w, int h, bool nonSquare, bool mipmapping) {
  if (!nonSquare || mipmapping) {
    int s = pow2(w > h ? w : h);
    return PageSize{s, s};
  }
  return PageSize{pow2(w), pow2(h)};
}

PageSize tiledPageSize(int w, int h, bool nonSquare) {
  if (!nonSquare) {
    int m = w > h ? w : h;
    int s = pow2(m > 64 ? m : 64);
    return PageSize{s, s};
  }
  // 300 x 20 becomes 512 x 64 here, while the square rule above gives 512 x 512.
  int pw = pow2(w), ph = pow2(h);
  return PageSize{pw > 64 ? pw : 64, ph > 64 ? ph : 64};
}

int takeTiles(const GraphicTile *list, int imageWidth, int imageHeight, int maxPageSide,
              GraphicTile out[kMaxTiles]) {
  int n = 0;
  const float W = float(imageWidth > 0 ? imageWidth : 0);
  const float H = float(imageHeight > 0 ? imageHeight : 0);
  for (int i = 0; i < kMaxTiles && n < kMaxTiles; i++) {
    const GraphicTile &t = list[i];
    // The negated test also ends the list at a NaN corner. A list without an end marker is read
    // for at most kMaxTiles entries.
    if (!(t.x1 < t.x2))
      break;
    if (t.textureIndex >= uint32_t(kMaxPages))
      continue;
    // Works on a copy, so the caller's list stays unchanged.
    GraphicTile c = t;
    c.x1 = clampf(c.x1, 0, W);
    c.x2 = clampf(c.x2, 0, W);
    c.y1 = clampf(c.y1, 0, H);
    c.y2 = clampf(c.y2, 0, H);
    if (!(c.x1 < c.x2) || !(c.y1 < c.y2))
      continue;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || c.x < 0 || c.y < 0)
      continue;
    // The sum is the tile's right or bottom edge inside its page, not its own size: a 300 wide
    // tile placed at x = 800 needs a page side of 1100. A maxPageSide of 0 or below switches the
    // test off here, which is why intakeTiles replaces it with 8192.
    if (maxPageSide > 0 &&
        (c.x2 - c.x1 + c.x > float(maxPageSide) || c.y2 - c.y1 + c.y > float(maxPageSide)))
      continue;
    out[n++] = c;
  }
  return n;
}

int intakeTiles(const GraphicTile *list, int imageWidth, int imageHeight, int maxPageSide,
                GraphicTile out[kMaxTiles]) {
  if (!list)
    return getDefaultTiles(imageWidth, imageHeight, out);
  return takeTiles(list, imageWidth, imageHeight, maxPageSide > 0 ? maxPageSide : 8192, out);
}

// A page index that no tile uses has extent 0 x 0 and still comes out as 64 x 64.
PageSize tiledPageFor(const GraphicTile *tiles, int count, int page, bool nonSquare) {
  const PageSize e = pageExtent(tiles, count, page);
  return tiledPageSize(e.width, e.height, nonSquare);
}

// Counts up to the highest index, so unused pages in between are included: tiles on pages 0 and 3
// give 4.
int countPages(const GraphicTile *tiles, int count) {
  int pages = 0;
  for (int i = 0; i < count; i++)
    if (int(tiles[i].textureIndex) + 1 > pages)
      pages = int(tiles[i].textureIndex) + 1;
  return pages;
}

// Width and height are maximised separately and may come from different tiles. On page 1 of the
// 800x600 layout one tile sets the width, 222 + 290 = 512, and another the height, 422 + 90 = 512.
PageSize pageExtent(const GraphicTile *tiles, int count, int page) {
  PageSize s{0, 0};
  for (int i = 0; i < count; i++) {
    const GraphicTile &t = tiles[i];
    if (int(t.textureIndex) != page)
      continue;
    int w = truncInt(t.x2 - t.x1 + t.x);
    int h = truncInt(t.y2 - t.y1 + t.y);
    if (w > s.width)
      s.width = w;
    if (h > s.height)
      s.height = h;
  }
  return s;
}

// --------------------------------------------------------------------- pixels

namespace {

// Places beyond the mask count as transparent. Negative coordinates are not tested, so the caller
// must rule them out first.
inline bool maskOpaqueAt(const PixelSource &s, int x, int y) {
  if (x >= s.maskWidth || y >= s.maskHeight)
    return false;
  return greenOf(s.mask[size_t(y) * size_t(s.maskWidth) + size_t(x)]) != 0;
}

inline bool opaqueAt(const PixelSource &s, int x, int y) {
  if (s.mask)
    return maskOpaqueAt(s, x, y);
  return alphaOf(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]) != 0;
}

}  // namespace

uint32_t preparedPixel(const PixelSource &s, int x, int y) {
  const uint32_t p = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
  uint32_t a;
  // A mask replaces the pixel's own alpha entirely, and a mask smaller than the image leaves the
  // rest at 0.
  if (s.mask)
    a = (x < s.maskWidth && y < s.maskHeight)
            ? greenOf(s.mask[size_t(y) * size_t(s.maskWidth) + size_t(x)])
            : 0;
  else
    a = alphaOf(p);
  // Comes after the mask, so a keyed pixel becomes transparent even where the mask is opaque.
  if (s.keyEnabled && matchesKey(p, s.key))
    a = 0;
  if (a != 0)
    return (p & 0xFFFFFFu) | (a << 24);
  // Filtering at the edge of an opaque area samples its transparent
  // neighbours too; give them an opaque neighbour's colour so no key colour
  // fringe appears.
  static const int ndx[8] = {0, 0, -1, 1, -1, 1, -1, 1};
  static const int ndy[8] = {1, -1, -1, -1, 1, 1, 0, 0};
  // The borrowed colour is returned with alpha 0, so the pixel itself stays invisible. Direct
  // vertical neighbours are tried first, and the first match wins.
  for (int k = 0; k < 8; k++) {
    int nx = x + ndx[k], ny = y + ndy[k];
    if (nx < 0 || ny < 0 || nx >= s.width || ny >= s.height)
      continue;
    if (opaqueAt(s, nx, ny))
      return s.pixels[size_t(ny) * size_t(s.width) + size_t(nx)] & 0xFFFFFFu;
  }
  return p & 0xFFFFFFu;
}

void writeRows(const PixelSource &s, Keying keying, RowPacker pack, int bytesPerPixel,
               uint8_t *dst, int pitch, int dstWidth, int dstHeight, int x1, int y1, int x2,
               int y2, int dstX, int dstY) {
  // Clip to the image, then to the destination.
  if (x1 < 0) {
    // Cutting columns off the left of the source moves the target right by the same number, so the
    // remaining pixels land where they would have: x1 = -5 with dstX = 10 becomes 0 and 15.
    dstX -= x1;
    x1 = 0;
  }
  if (y1 < 0) {
    dstY -= y1;
    y1 = 0;
  }
  if (x2 > s.width)
    x2 = s.width;
  if (y2 > s.height)
    y2 = s.height;
  if (dstX < 0) {
    // The reverse case: a target start of -4 drops the first four source columns.
    x1 -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    y1 -= dstY;
    dstY = 0;
  }
  // Must follow the left and top adjustments, because it measures the room left from the final
  // dstX. A start beyond the surface makes that room negative, and the empty test below then
  // returns.
  if (x2 - x1 > dstWidth - dstX)
    x2 = x1 + (dstWidth - dstX);
  if (y2 - y1 > dstHeight - dstY)
    y2 = y1 + (dstHeight - dstY);
  if (x1 >= x2 || y1 >= y2)
    return;
  // Rows are prepared in runs of a fixed buffer, so nothing is allocated.
  const int kRun = 256;
  uint32_t run[kRun];
  for (int y = y1; y < y2; y++) {
    // The pitch is in bytes and may exceed the width times the pixel size, so rows are addressed
    // through it rather than by running on.
    uint8_t *row = dst + size_t(y - y1 + dstY) * size_t(pitch) + size_t(dstX) * size_t(bytesPerPixel);
    const uint32_t *in = s.pixels + size_t(y) * size_t(s.width);
    // A row 600 pixels wide goes out as runs of 256, 256 and 88.
    for (int x0 = x1; x0 < x2; x0 += kRun) {
      const int n = x2 - x0 < kRun ? x2 - x0 : kRun;
      for (int i = 0; i < n; i++) {
        const int x = x0 + i;
        switch (keying) {
        case Keying::None:
          run[i] = in[x];
          break;
        case Keying::KeyClearsAlpha:
          // The mask has no part in this mode, and a keyed pixel keeps its colour bits.
          run[i] = s.keyEnabled && matchesKey(in[x], s.key) ? in[x] & 0xFFFFFFu : in[x];
          break;
        case Keying::KeyAndBleed:
          // Takes image coordinates, not run positions: the neighbours it looks at may lie outside
          // the rectangle being written, so a tile's border pixels can take colour from across the
          // tile edge.
          run[i] = preparedPixel(s, x, y);
          break;
        }
      }
      pack(run, n, row + size_t(x0 - x1) * size_t(bytesPerPixel));
    }
  }
}

namespace {
void packSame(const uint32_t *px, int n, uint8_t *out) {
  std::memcpy(out, px, size_t(n) * sizeof(uint32_t));
}
}  // namespace

void writeRect(const PixelSource &s, bool withAlpha, uint32_t *dst, int dstWidth, int dstHeight,
               int x1, int y1, int x2, int y2, int dstX, int dstY) {
  // Without alpha both the key and the mask are ignored. The pitch is converted from pixels to
  // bytes, four for each.
  writeRows(s, withAlpha ? Keying::KeyAndBleed : Keying::None, packSame, 4,
            reinterpret_cast<uint8_t *>(dst), dstWidth * 4, dstWidth, dstHeight, x1, y1, x2, y2,
            dstX, dstY);
}

// ---------------------------------------------------------------- state tables

const BackendValues kOpenGLValues = {
    {0x0000, 0x0001, 0x0306, 0x0307, 0x0302, 0x0303, 0x0304, 0x0305, 0x0308, 0x0300, 0x0301},
    {0x812F, 0x2901, 0x8370},
    0x2600,
    0x2601,
    0x2701,
    0x2703,
};

// Rows and columns follow the same order as the OpenGL table, since both are indexed by the same
// abstract values. The mip fields repeat the plain ones, so the filter functions give the same
// answer with or without mipmapping.
const BackendValues kDirect3DValues = {
    {1, 2, 9, 10, 5, 6, 7, 8, 11, 3, 4},
    {3, 1, 2},
    1,
    2,
    1,
    2,
};

bool blendModeFactors(int mode, int *src, int *dst) {
  static const int pairs[6][2] = {
      {K_FACTOR_SRC_ALPHA, K_FACTOR_ONE},
      {K_FACTOR_SRC_ALPHA, K_FACTOR_ONE_MINUS_SRC_ALPHA},
      {K_FACTOR_ONE, K_FACTOR_ONE_MINUS_SRC_ALPHA},
      {K_FACTOR_ZERO, K_FACTOR_ONE_MINUS_SRC_ALPHA},
      {K_FACTOR_SRC_ALPHA, K_FACTOR_ONE},
      {K_FACTOR_ZERO, K_FACTOR_SRC_COLOR},
  };
  // The cast turns negative modes into very large numbers, so one comparison refuses both ends and
  // protects the table lookup.
  if (unsigned(mode) > 5u)
    return false;
  *src = pairs[mode][0];
  *dst = pairs[mode][1];
  return true;
}

int sourceFactor(int value) { return unsigned(value) <= 10u ? value : K_FACTOR_SRC_ALPHA; }
int destFactor(int value) { return unsigned(value) <= 10u ? value : K_FACTOR_ONE; }

uint32_t filterValue(const BackendValues &v, bool linear, bool mipmapping) {
  if (mipmapping)
    return linear ? v.linearMip : v.nearestMip;
  return linear ? v.linear : v.nearest;
}

// Moves a stored filter between the plain and mip columns and keeps its linear or nearest choice.
// A value found in neither column passes through unchanged.
uint32_t filterForMipmapping(const BackendValues &v, uint32_t filter, bool mipmapping) {
  if (mipmapping) {
    if (filter == v.linear)
      return v.linearMip;
    if (filter == v.nearest)
      return v.nearestMip;
  } else {
    if (filter == v.linearMip)
      return v.linear;
    if (filter == v.nearestMip)
      return v.nearest;
  }
  return filter;
}

uint32_t minFilterWithoutMips(const BackendValues &v, uint32_t filter) {
  if (filter == v.linearMip)
    return v.linear;
  if (filter == v.nearestMip)
    return v.nearest;
  return filter;
}

// Anything that is not one of the two linear forms becomes nearest, unknown values included.
uint32_t magFilter(const BackendValues &v, uint32_t filter) {
  return (filter == v.linear || filter == v.linearMip) ? v.linear : v.nearest;
}

// (1.5, 1, 1, 1) clamps to all ones and answers false; (1, 1, 1, 0.5) answers true. NaN fails both
// range tests, becomes 0 and so counts as below 1.
bool clampBlitColor(float r, float g, float b, float a, float out[4]) {
  const float in[4] = {r, g, b, a};
  bool notWhite = false;
  for (int i = 0; i < 4; i++) {
    float c = in[i];
    if (c < 0)
      c = 0;
    else if (c > 1)
      c = 1;
    else if (!(c == c))
      c = 0;
    out[i] = c;
    if (c < 1)
      notWhite = true;
  }
  return notWhite;
}

uint32_t packDeviceColor(float r, float g, float b, float a) {
  // Out-of-range components saturate: wrapping the byte would turn 1.5 into
  // a dark 126 and -0.5 into 129.
  auto byteOf = [](float c) -> uint32_t {
    if (!(c > 0))
      return 0;
    if (c >= 1)
      return 255;
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. Red 1, green 0.5, blue 0, alpha 1
    // pack to 0xFFFF7F00.
    return uint32_t(int64_t(c * 255.0f)) & 0xFFu;
  };
  return (byteOf(a) << 24) | (byteOf(r) << 16) | (byteOf(g) << 8) | byteOf(b);
}

// ------------------------------------------------------------------------ quads

TexturedQuad rectQuad(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                      bool flipY, float divX, float divY) {
  return stretchedQuad(sx1, sy1, sx2, sy2, dx, dy, dx + (sx2 - sx1), dy + (sy2 - sy1), flipX,
                       flipY, divX, divY);
}

TexturedQuad stretchedQuad(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1,
                           float dx2, float dy2, bool flipX, bool flipY, float divX, float divY) {
  // Only the positions are exchanged. With dx1 = 10 and dx2 = 42 the source's left edge is drawn
  // at 42 and its right edge at 10, which mirrors the image; it also reverses the quad's winding
  // unless both flips are set.
  if (flipX) {
    float t = dx1;
    dx1 = dx2;
    dx2 = t;
  }
  if (flipY) {
    float t = dy1;
    dy1 = dy2;
    dy2 = t;
  }
  TexturedQuad q;
  q.pos[0] = Point{dx1, dy1};
  q.pos[1] = Point{dx2, dy1};
  q.pos[2] = Point{dx1, dy2};
  q.pos[3] = Point{dx2, dy2};
  // With the page's side as divisor the coordinates become fractions of the page, so pixel 32 of
  // 256 gives 0.125. The divisors must not be zero.
  q.tex[0] = Point{sx1 / divX, sy1 / divY};
  q.tex[1] = Point{sx2 / divX, sy1 / divY};
  q.tex[2] = Point{sx1 / divX, sy2 / divY};
  q.tex[3] = Point{sx2 / divX, sy2 / divY};
  return q;
}

// Only positions are mapped; texture coordinates do not depend on the back end's vertex space.
void mapQuad(const VertexMap &m, TexturedQuad *q) {
  for (Point &p : q->pos)
    p = m.apply(p);
}

// ----------------------------------------------------------------------- pivots

Pivot rectPivot(float dx, float dy, float w, float h, float cx, float cy) {
  Pivot p;
  // The offset is added to the position and later subtracted from the corner, so moving the pivot
  // alone does not shift an unturned, unzoomed picture: dx = 100, w = 50, cx = 5 give ox = 30 and
  // x = 130, and the left edge is back at 100.
  p.ox = w / 2 + cx;
  p.oy = h / 2 + cy;
  p.x = dx + p.ox;
  p.y = dy + p.oy;
  return p;
}

Point transformAboutPivot(const Pivot &p, Point local, float angle, float zoom) {
  const double t = double(angle) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const double lx = double(local.x) * zoom, ly = double(local.y) * zoom;
  // The signs suit a y axis that points down: the local point (10, 0) turned by 90 degrees lands
  // 10 above the pivot.
  return Point{float(p.x + lx * c + ly * s), float(p.y - lx * s + ly * c)};
}

// ------------------------------------------------------------------ tiled walk

int coverRect(const GraphicTile *tiles, int tileCount, float x1, float y1, float x2, float y2,
              CoverPiece out[kMaxTiles]) {
  // The count is limited because drawnTo has one slot for each possible tile.
  if (tileCount > kMaxTiles)
    tileCount = kMaxTiles;
  if (tileCount < 0)
    tileCount = 0;
  float drawnTo[kMaxTiles];  // page row down to which each tile is taken
  for (float &d : drawnTo)
    d = 0;
  int n = 0;
  float curY = y1;
  // Each pass of this loop is one row band, as high as the shortest remaining tile part it met.
  // Over the 800x600 layout the bands start at 0, 422 and 512 and yield pieces of tiles 0, 2, 3, 5
  // and 1, in that order.
  while (curY < y2) {
    // Starts taller than the whole rectangle, so a band that meets no tile steps past y2 and ends
    // the scan.
    float stepY = (y2 - y1) + 1;
    float curX = x1;
    while (curX < x2) {
      bool found = false;
      // curX moves on inside this loop, so a later tile that adjoins the one just taken is found
      // in the same pass; the outer loop starts over for tiles with a lower index.
      for (int i = 0; i < tileCount; i++) {
        const GraphicTile &t = tiles[i];
        if (!(t.x1 <= curX && curX < t.x2 && t.y1 <= curY && curY < t.y2))
          continue;
        const float ty = curY - t.y1 + t.y;
        const float pw = (t.x2 < x2 ? t.x2 : x2) - curX;
        const float ph = (t.y2 < y2 ? t.y2 : y2) - curY;
        // ph reaches down to the tile's end, not the band's, so a piece is taken at full height
        // when first met. In later bands drawnTo shows those rows as done, and the tile then only
        // moves curX along. The pw test drops a tile met once curX has already reached x2.
        if (drawnTo[i] < ty + ph && pw > 0 && n < kMaxTiles) {
          const float skip = drawnTo[i] > ty ? drawnTo[i] - ty : 0;
          out[n++] = CoverPiece{i, curX, curY, pw, ph, skip};
          drawnTo[i] = ty + ph;
        }
        curX += pw;
        if (pw > 0)
          found = true;
        if (ph < stepY)
          stepY = ph;
      }
      if (!found)
        curX = x2;
    }
    curY += stepY;
    // A step that is not positive would repeat the same band forever.
    if (!(stepY > 0))
      curY = y2;
  }
  return n;
}

int walkTiles(const GraphicTile *tiles, int tileCount, float sx1, float sy1, float sx2, float sy2,
              bool flipX, bool flipY, float cx, float cy, float *ox, float *oy,
              TiledPiece out[kMaxTiles]) {
  // Taken before the negative start is cut off below, so the pivot stays at the centre of the
  // rectangle the caller asked for.
  const float offX = (sx2 - sx1) / 2 + cx;
  const float offY = (sy2 - sy1) / 2 + cy;
  *ox = offX;
  *oy = offY;
  float leadX = 0, leadY = 0;
  if (sx1 < 0) {
    // Remembers the cut-off part so an unflipped piece keeps its place: sx1 = -10 and sx2 = 40
    // give offX = 25, and the piece from image column 0 is placed at 10 - 25 = -15 instead of -25.
    leadX = -sx1;
    sx1 = 0;
  }
  if (sy1 < 0) {
    leadY = -sy1;
    sy1 = 0;
  }
  CoverPiece cover[kMaxTiles];
  const int n = coverRect(tiles, tileCount, sx1, sy1, sx2, sy2, cover);
  for (int k = 0; k < n; k++) {
    const CoverPiece &c = cover[k];
    const GraphicTile &t = tiles[c.tile];
    const float tx = c.x - t.x1 + t.x, ty = c.y - t.y1 + t.y;
    // Flipping reverses the order of the pieces as well as each piece's contents. For a source 800
    // wide cut at 512, the first piece moves to 800 - 512 = 288 and the second to 0, before offX
    // is subtracted.
    const float px = flipX ? leadX + (sx2 - sx1) - (c.x - sx1) - c.w - offX
                           : leadX + (c.x - sx1) - offX;
    const float py = flipY ? leadY + (sy2 - sy1) - (c.y - sy1) - c.h - offY
                           : leadY + (c.y - sy1) - offY;
    out[k] = TiledPiece{c.tile, t.textureIndex, tx, ty + c.skip, tx + c.w, ty + c.h, px,
                        py + c.skip};
  }
  return n;
}

// ------------------------------------------------------------------ quad blits

TexturedQuad quadStrip(const Point s[4], const Point d[4], float divX, float divY) {
  // Corners 1, 2, 4, 3: the strip's shared edge runs from corner 2 to corner 4.
  static const int order[4] = {0, 1, 3, 2};
  TexturedQuad q;
  // Source and destination corners go through the same reordering, so each texture point stays
  // with its position.
  for (int i = 0; i < 4; i++) {
    q.pos[i] = d[order[i]];
    q.tex[i] = Point{s[order[i]].x / divX, s[order[i]].y / divY};
  }
  return q;
}

int quadPieceTriangles(const GraphicTile &piece, const Point s[4], const Point d[4],
                       QuadTriangle out[kMaxQuadTriangles]) {
  if (!(piece.x2 > piece.x1 + 1) || !(piece.y2 > piece.y1 + 1))
    return 0;
  KTriangle clipped[kMaxQuadTriangles];
  // The tiled path splits along the diagonal from corner 1 to corner 3.
  const int n1 = clipTriangleToRect(s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y, piece.x1,
                                    piece.y1, piece.x2, piece.y2, clipped);
  // Appended behind the first half's results. Each half writes at most 16 triangles, which is what
  // the buffer of 32 allows for.
  const int n2 = clipTriangleToRect(s[0].x, s[0].y, s[2].x, s[2].y, s[3].x, s[3].y, piece.x1,
                                    piece.y1, piece.x2, piece.y2, clipped + n1);
  // Doubled signed areas of the two unclipped source halves, with the corners in the order
  // interpolateBarycentric receives them.
  const float a1 = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
  const float a2 = (s[2].x - s[0].x) * (s[3].y - s[0].y) - (s[3].x - s[0].x) * (s[2].y - s[0].y);
  int n = 0;
  for (int k = 0; k < n1 + n2; k++) {
    // The index tells which half a clipped triangle came from, and so which corners and area to
    // interpolate with.
    const bool first = k < n1;
    const Point &sa = s[0], &sb = first ? s[1] : s[2], &sc = first ? s[2] : s[3];
    const Point &da = d[0], &db = first ? d[1] : d[2], &dc = first ? d[2] : d[3];
    const KPoint2D *q[3] = {&clipped[k].p0, &clipped[k].p1, &clipped[k].p2};
    // The slot is filled in place and only counted when all three corners succeed; otherwise the
    // next triangle overwrites it.
    QuadTriangle &t = out[n];
    bool ok = true;
    for (int v = 0; v < 3 && ok; v++) {
      t.tex[v] = Point{q[v]->x - piece.x1 + piece.x, q[v]->y - piece.y1 + piece.y};
      ok = interpolateBarycentric(first ? a1 : a2, sa.x, sa.y, sb.x, sb.y, sc.x, sc.y, q[v]->x,
                                  q[v]->y, da.x, da.y, db.x, db.y, dc.x, dc.y, &t.pos[v].x,
                                  &t.pos[v].y);
    }
    // A source triangle without area maps to no destination: leave it out.
    if (ok)
      n++;
  }
  return n;
}

// ------------------------------------------------------------- view, clipping

Point worldViewPoint(int gameWidth, int gameHeight, float dx, float dy, float angle, float zoom,
                     Point p) {
  const double cx = halfSize(gameWidth), cy = halfSize(gameHeight);
  const double t = double(angle) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const double x = p.x - cx, y = p.y - cy;
  // For an 800 x 600 area with dx = 10, dy = 20, no turn and zoom 2, the point (500, 300) is 100
  // right of the centre and lands at (400 + 200 + 10, 300 - 20) = (610, 280). The shift is added
  // after the zoom and is not scaled by it.
  return Point{float(cx + zoom * (x * c + y * s) + dx), float(cy + zoom * (y * c - x * s) - dy)};
}

Point viewMatrixPoint(const float m[16], Point p) {
  const double x = p.x, y = -double(p.y);
  // Elements 12 and 13 are the translation, as fits a row vector. Only x and y are computed, with
  // no division by w, so a perspective matrix has no such effect here.
  const double rx = x * m[0] + y * m[4] + m[12];
  const double ry = x * m[1] + y * m[5] + m[13];
  return Point{float(rx), float(-ry)};
}

namespace {
// The clipping rectangle clamped to the surface and truncated; with
// toTarget false x is scaled onto the actual rectangle and y scaled by the
// actual height (products first, then the truncating division, in 64 bits),
// both still without the y offset.
struct ClipBox {
  int x1, y1, x2, y2;
  // The clamped corners in game units, never scaled, which clipViewport passes on beside the pixel
  // box.
  float fx1, fy1, fx2, fy2;
};
ClipBox clampClip(const ClipSurface &s, float x1, float y1, float x2, float y2) {
  const float cw = float(s.currentWidth), ch = float(s.currentHeight);
  ClipBox b;
  b.fx1 = clampf(x1, 0, cw);
  b.fx2 = clampf(x2, 0, cw);
  b.fy1 = clampf(y1, 0, ch);
  b.fy2 = clampf(y2, 0, ch);
  b.x1 = truncInt(b.fx1);
  b.x2 = truncInt(b.fx2);
  b.y1 = truncInt(b.fy1);
  b.y2 = truncInt(b.fy2);
  if (!s.toTarget) {
    // Multiplying first keeps the precision: 100 * 1000 / 800 is 125, while 100 / 800 would
    // already be 0. A surface size of 0 leaves the value as it is instead of dividing by it.
    auto scale = [](int v, int num, int den) -> int {
      return den > 0 ? int(int64_t(v) * num / den) : v;
    };
    b.x1 = scale(b.x1, s.actualWidth, s.currentWidth) + s.actualX;
    b.x2 = scale(b.x2, s.actualWidth, s.currentWidth) + s.actualX;
    b.y1 = scale(b.y1, s.actualHeight, s.currentHeight);
    b.y2 = scale(b.y2, s.actualHeight, s.currentHeight);
  }
  return b;
}
// Nothing of the rectangle is left: reversed, or no width or height.
bool clipBoxEmpty(const ClipBox &b) {
  // Tested after truncation too: a rectangle from 10.2 to 10.8 has some width, but covers 10 to 10
  // in pixels and counts as empty.
  return !(b.x2 > b.x1 && b.y2 > b.y1 && b.fx2 > b.fx1 && b.fy2 > b.fy1);
}
}  // namespace

Scissor clipScissor(const ClipSurface &s, float x1, float y1, float x2, float y2) {
  ClipBox b = clampClip(s, x1, y1, x2, y2);
  int bottom = b.y1, top = b.y2;
  if (!s.toTarget) {
    // Window scissors count up from the bottom, so the edges swap roles. With 800 x 600 shown on
    // 1600 x 1200 at (0, 0), the rectangle (100, 50)-(300, 150) becomes x 200, y 1200 - 300 = 900,
    // size 400 x 200. For a target the rows are used unturned.
    bottom = s.actualY + s.actualHeight - b.y2;
    top = s.actualY + s.actualHeight - b.y1;
  }
  // A negative size would be refused and leave the previous box in force.
  if (clipBoxEmpty(b))
    return Scissor{b.x1, bottom, 0, 0};
  return Scissor{b.x1, bottom, b.x2 - b.x1, top - bottom};
}

ClipViewport clipViewport(const ClipSurface &s, float x1, float y1, float x2, float y2) {
  ClipBox b = clampClip(s, x1, y1, x2, y2);
  const int offsetY = s.toTarget ? 0 : s.actualY;
  ClipViewport v;
  v.x = b.x1;
  v.y = b.y1 + offsetY;
  // Unlike clipScissor, the size is not forced to 0: a reversed rectangle leaves it negative, so
  // callers must look at empty before using it.
  v.width = b.x2 - b.x1;
  v.height = b.y2 - b.y1;
  v.x1 = b.fx1;
  v.y1 = b.fy1;
  v.x2 = b.fx2;
  v.y2 = b.fy2;
  v.empty = clipBoxEmpty(b);
  return v;
}

}  // namespace kdraw
