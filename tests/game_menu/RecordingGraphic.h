// A picture that records its draws (the operation, the source rectangle and
// the destination of each call), for drawing tests that need no device.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "KGraphic.h"

// One call on a picture: the operation, a source rectangle, a destination.
struct Draw {
  std::string op;  // "blit", "blitT" (transformed, alpha), "opaque", "fill", "colour"
  // Source corners are kept exactly as the caller passed them. Fill and colour entries have no
  // source, so theirs stay 0.
  float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  // Only fillRect sets dx2 and dy2. For a blit the far corner follows from the source size.
  float dx = 0, dy = 0, dx2 = 0, dy2 = 0;
  float alpha = 1;
  // The default is white, so a Draw with only its op set to "colour" stands for the tint being put
  // back.
  float r = 1, g = 1, b = 1;
  // Equality covers the operation, the source rectangle and the top-left destination. It leaves
  // out dx2, dy2, alpha and the colour, so two "colour" entries are equal whatever their tint. A
  // test that depends on those fields has to compare them separately.
  bool operator==(const Draw& o) const {
    return op == o.op && sx1 == o.sx1 && sy1 == o.sy1 && sx2 == o.sx2 && sy2 == o.sy2 && dx == o.dx &&
           dy == o.dy;
  }
};

// GoogleTest uses this to print entries when a comparison fails: blitAt(0, 0, 8, 21, 10, 20) reads
// "blit (0,0)-(8,21) at (10,20)". Alpha and colour are not printed.
inline std::ostream& operator<<(std::ostream& os, const Draw& d) {
  return os << d.op << " (" << d.sx1 << "," << d.sy1 << ")-(" << d.sx2 << "," << d.sy2 << ") at (" << d.dx
            << "," << d.dy << ")";
}

// Builds the same entry that blitAlphaRect records, so tests can write their expected draws with
// it. For the other blit kinds the caller overwrites op afterwards.
inline Draw blitAt(float sx1, float sy1, float sx2, float sy2, float dx, float dy) {
  Draw d;
  d.op = "blit";
  d.sx1 = sx1, d.sy1 = sy1, d.sx2 = sx2, d.sy2 = sy2, d.dx = dx, d.dy = dy;
  return d;
}

class RecordingGraphic : public KGraphic {
 public:
  // Entries stand in call order and pile up until cleared, so a test that draws twice clears in
  // between.
  std::vector<Draw> draws;
  void clear() { draws.clear(); }
  // Returns copies in call order, so the result stays valid after clear(). It is empty if nothing
  // matches.
  std::vector<Draw> only(const std::string& op) const {
    std::vector<Draw> out;
    for (const Draw& d : draws)
      if (d.op == op) out.push_back(d);
    return out;
  }

  // Overrides with an empty body leave no entry in draws, so a test cannot tell whether they were
  // called.
  void setColorKey(bool, uint8_t, uint8_t, uint8_t) override {}
  void setPreferOneBitAlpha(bool) override {}
  void setMipmapping(bool) override {}
  // The loaders report success without opening or reading anything, so code that checks the result
  // carries on as if the picture were there.
  bool loadImage(const char*, bool, bool, bool, int, GraphicTile*) override { return true; }
  bool loadImageFromMemory(const char*, const uint8_t*, uint32_t, bool, bool, bool, int, GraphicTile*) override {
    return true;
  }
  bool loadImageWithMask(const char*, const char*, bool, bool, int, GraphicTile*) override { return true; }
  bool loadImageWithMaskFromMemory(const char*, const uint8_t*, uint32_t, const char*, const uint8_t*, uint32_t,
                                   bool, bool, int, GraphicTile*) override {
    return true;
  }
  bool loadPixels(uint32_t*, int, int, bool, bool, bool, GraphicTile*) override { return true; }
  void refreshPixels() override {}
  void freeGraphic() override {}
  // Render targets are refused, as is captureBackBuffer below, which never calls its callback.
  bool createRenderTarget(int, int, bool, bool, bool) override { return false; }
  void requestClear() override {}
  void beginRenderToTarget() override {}
  void endRenderToTarget() override {}
  bool isRenderTargetLost() override { return false; }
  bool captureBackBuffer(PixelCallback, bool, GraphicTile*) override { return false; }
  // The size is fixed at 512 by 512 and matches the texture size and the divisors below. Recorded
  // rectangles are not clipped to it.
  float getWidth() override { return 512; }
  float getHeight() override { return 512; }
  float getTextureWidth() override { return 512; }
  float getTextureHeight() override { return 512; }
  void setLinearFiltering(bool) override {}
  void setBlendMode(int) override {}
  void setBlendFactors(int, int) override {}
  void setWrapMode(int) override {}
  // A tint is an entry of its own, so its place among the blits shows which of them it applies to.
  void setBlitColor(float r, float g, float b, float a) override {
    Draw d;
    d.op = "colour";
    d.r = r, d.g = g, d.b = b, d.alpha = a;
    draws.push_back(d);
  }
  void drawPixel(float, float, float, float, float, float) override {}
  void drawLine(float, float, float, float, float, float, float, float) override {}
  // A fill has no source, so both of its corners go into the destination fields.
  void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override {
    Draw d;
    d.op = "fill";
    d.dx = x1, d.dy = y1, d.dx2 = x2, d.dy2 = y2, d.r = r, d.g = g, d.b = b, d.alpha = a;
    draws.push_back(d);
  }
  void fillQuad(float, float, float, float, float, float, float, float, float, float, float, float) override {}
  // The op "opaque" keeps this apart from the alpha blit's "blit", though both record the same
  // coordinates. The two flags are dropped.
  void blitRect(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy, bool, bool) override {
    Draw d = blitAt(sx1, sy1, sx2, sy2, dx, dy);
    d.op = "opaque";
    draws.push_back(d);
  }
  void blitRectTransformed(float, float, float, float, int16_t, int16_t, float, float, bool, bool, float,
                           float) override {}
  void blitAlphaRect(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy, bool, bool) override {
    draws.push_back(blitAt(sx1, sy1, sx2, sy2, dx, dy));
  }
  // Of the extra arguments only alpha is kept. The unnamed floats and flags are dropped, so a test
  // cannot check them from the entry.
  void blitAlphaRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy, float,
                                float, float alpha, bool, bool, float, float) override {
    Draw d = blitAt(sx1, sy1, sx2, sy2, dx, dy);
    d.op = "blitT";
    d.alpha = alpha;
    draws.push_back(d);
  }
  void blitAlphaQuad(float, float, float, float, float, float, float, float, float, float, float, float, float,
                     float, float, float) override {}
  void blitAlphaRectStretched(float, float, float, float, float, float, float, float, float, float, bool, bool,
                              float, float) override {}
  // None of the float-coordinate blits record anything. Code under test that moves to them from
  // the int16_t versions would leave draws empty.
  void blitRectF(float, float, float, float, float, float, bool, bool) override {}
  void blitRectTransformedF(float, float, float, float, float, float, float, float, bool, bool, float,
                            float) override {}
  void blitAlphaRectF(float, float, float, float, float, float, bool, bool) override {}
  void blitAlphaRectTransformedF(float, float, float, float, float, float, float, float, float, bool, bool,
                                 float, float) override {}
  void blitAlphaRectWithMask(float, float, float, float, KGraphic*, float, float, float, float, float, float,
                             float, float, bool, bool) override {}
  float getTexCoordDivisorX() override { return 512; }
  float getTexCoordDivisorY() override { return 512; }
  // Reporting an untiled picture goes with the tiled blits below, which do nothing.
  bool isTiled() override { return false; }
  void blitTiledRectTransformed(float, float, float, float, int16_t, int16_t, float, float, bool, bool, float,
                                float) override {}
  void blitTiledAlphaRectTransformed(float, float, float, float, int16_t, int16_t, float, float, float, bool,
                                     bool, float, float) override {}
  void blitTiledRectTransformedF(float, float, float, float, float, float, float, float, bool, bool, float,
                                 float) override {}
  void blitTiledAlphaRectTransformedF(float, float, float, float, float, float, float, float, float, bool, bool,
                                      float, float) override {}
};

