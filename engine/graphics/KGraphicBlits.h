/*
 * Sixteen-bit and float versions of a blit meet here: the destination is widened to float and the
 * call is reduced to one argument list with a blended flag, false for the opaque forms and true
 * for the alpha ones. The plain and transformed entry points then pass through a private chooser
 * that reads the back end's tileCount for that call, while the explicitly tiled ones go straight
 * to the tile walk. No drawing state is held or changed in this class, so colour, blending and
 * texture binding remain the back end's business. The same picture can therefore take a different
 * route after a reload that changes its tileCount.
 */
#pragma once
// The rectangle-blit family as every back end exposes it: the integer and
// float forms, opaque and alpha, plain, transformed and tiled, each handed to
// the back end's three workers (blitPlain, blitTransformed, blitTiled), which
// D declares and makes reachable to this class. A tiled picture always goes to
// blitTiled, so the other two draw one untiled page.
#include <cstdint>

#include "KGraphic.h"
#include "KGraphicLoad.h"

// D is the back end itself and must derive from KGraphicBlits<D>, since self() casts down to it.
// The virtual call ends in this class; the step from here to the worker is resolved at compile
// time through D.
template <class D>
class KGraphicBlits : public KGraphicLoads<D> {
public:
  // Widening int16_t to float is exact, as a float holds every 16-bit integer, so this gives the
  // same picture as blitRectF at the same whole position.
  void blitRect(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy,
                bool flipX = false, bool flipY = false) override {
    plain(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), flipX, flipY, false);
  }
  // The position goes on unrounded: 10.5 reaches the worker as 10.5, which the 16-bit form cannot
  // express.
  void blitRectF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                 bool flipX = false, bool flipY = false) override {
    plain(sx1, sy1, sx2, sy2, dx, dy, flipX, flipY, false);
  }
  // Differs from blitRect in the last argument alone, which tells the worker to blend.
  void blitAlphaRect(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy,
                     bool flipX = false, bool flipY = false) override {
    plain(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), flipX, flipY, true);
  }
  void blitAlphaRectF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                      bool flipX = false, bool flipY = false) override {
    plain(sx1, sy1, sx2, sy2, dx, dy, flipX, flipY, true);
  }
  // The opaque form has no alpha parameter, so it hands on 1 together with blended false.
  void blitRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy,
                           float angle, float zoom, bool flipX = false, bool flipY = false,
                           float cx = 0, float cy = 0) override {
    transformed(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), angle, zoom, 1,
                flipX, flipY, cx, cy, false);
  }
  void blitRectTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                            float angle, float zoom, bool flipX = false, bool flipY = false,
                            float cx = 0, float cy = 0) override {
    transformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, flipX, flipY, cx, cy,
                false);
  }
  // Here the caller's alpha travels with blended true; it is passed as given, without clamping.
  void blitAlphaRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx,
                                int16_t dy, float angle, float zoom, float alpha,
                                bool flipX = false, bool flipY = false, float cx = 0,
                                float cy = 0) override {
    transformed(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), angle, zoom,
                alpha, flipX, flipY, cx, cy, true);
  }
  void blitAlphaRectTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                 float angle, float zoom, float alpha, bool flipX = false,
                                 bool flipY = false, float cx = 0, float cy = 0) override {
    transformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy,
                true);
  }
  // Skips the tileCount test that the untiled names make, so blitTiled can also be entered with a
  // tileCount of 0. Flips and the centre have no defaults here and must be spelled out by the
  // caller.
  void blitTiledRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx,
                                int16_t dy, float angle, float zoom, bool flipX, bool flipY,
                                float cx, float cy) override {
    self()->blitTiled(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), angle, zoom, 1, flipX,
                      flipY, cx, cy, false);
  }
  void blitTiledAlphaRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx,
                                     int16_t dy, float angle, float zoom, float alpha, bool flipX,
                                     bool flipY, float cx, float cy) override {
    self()->blitTiled(sx1, sy1, sx2, sy2, float(int(dx)), float(int(dy)), angle, zoom, alpha,
                      flipX, flipY, cx, cy, true);
  }
  void blitTiledRectTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                 float angle, float zoom, bool flipX, bool flipY, float cx,
                                 float cy) override {
    self()->blitTiled(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, flipX, flipY, cx, cy, false);
  }
  void blitTiledAlphaRectTransformedF(float sx1, float sy1, float sx2, float sy2, float dx,
                                      float dy, float angle, float zoom, float alpha, bool flipX,
                                      bool flipY, float cx, float cy) override {
    self()->blitTiled(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy, true);
  }

private:
  // Valid once D is constructed; calling it from a base constructor would reach members of D that
  // do not exist yet.
  D *self() { return static_cast<D *>(this); }
  // A tiled picture draws through its tile walk, whatever the blit.
  void plain(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
             bool flipY, bool blended) {
    // A plain blit has no transform, so the tile walk gets neutral values: angle 0, zoom 1, alpha
    // 1 and centre (0, 0). A picture with seven tiles thus goes to blitTiled even for a simple
    // blitRect, and one with tileCount 0 goes to blitPlain.
    if (self()->tileCount != 0)
      self()->blitTiled(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0, blended);
    else
      self()->blitPlain(sx1, sy1, sx2, sy2, dx, dy, flipX, flipY, blended);
  }
  void transformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                   float zoom, float alpha, bool flipX, bool flipY, float cx, float cy,
                   bool blended) {
    // Both branches receive the same arguments in the same order, so a change to the parameters of
    // one worker has to be made in the other as well.
    if (self()->tileCount != 0)
      self()->blitTiled(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy,
                        blended);
    else
      self()->blitTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx,
                              cy, blended);
  }
};
