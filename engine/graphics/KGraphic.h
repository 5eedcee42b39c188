#pragma once
// The picture: one image held as one or more textures of the current renderer
// (its texture pages), drawn by a family of blits. Pictures are made by
// createGraphic, which picks the class of the renderer the window uses.
#include <cstdint>

#include "KObjectBase.h"

// One rectangle of a large picture and where it is stored. x1, y1 inclusive,
// x2, y2 exclusive, in image pixels; (x, y) is its top-left inside page
// textureIndex. A caller's list ends at the first entry whose x1 is not below
// its x2, or after 16 entries.
struct GraphicTile {
  float x1, y1;
  float x2, y2;
  uint32_t textureIndex;
  float x, y;
};

// A point and a triangle of the quad blit's clipping (image pixels).
struct KPoint2D {
  float x, y;
  KPoint2D() {}
  KPoint2D(float x_, float y_) : x(x_), y(y_) {}
};
struct KTriangle {
  KPoint2D p0, p1, p2;
  KTriangle() {}
  KTriangle(float x0, float y0, float x1, float y1, float x2, float y2)
      : p0(x0, y0), p1(x1, y1), p2(x2, y2) {}
};

// May change the colour of each pixel grabbed from the back buffer.
typedef void (*PixelCallback)(int x, int y, int *r, int *g, int *b);

// The loadMode argument of the loads.
enum GraphicLoadMode {
  K_LOAD_DECODE_AND_UPLOAD = 0,
  K_LOAD_DECODE_ONLY = 1,
  K_LOAD_UPLOAD_ONLY = 2,
};

enum BlendMode {
  K_BLEND_ADDITIVE = 0,       // source alpha, one
  K_BLEND_ALPHA = 1,          // source alpha, one minus source alpha (default)
  K_BLEND_PREMULTIPLIED = 2,  // one, one minus source alpha
  K_BLEND_ERASE = 3,          // zero, one minus source alpha
  K_BLEND_ADDITIVE_ALPHA = 4, // the same pair as K_BLEND_ADDITIVE
  K_BLEND_MULTIPLY = 5,       // zero, source colour
};

enum BlendFactor {
  K_FACTOR_ZERO = 0,
  K_FACTOR_ONE = 1,
  K_FACTOR_DST_COLOR = 2,
  K_FACTOR_ONE_MINUS_DST_COLOR = 3,
  K_FACTOR_SRC_ALPHA = 4,
  K_FACTOR_ONE_MINUS_SRC_ALPHA = 5,
  K_FACTOR_DST_ALPHA = 6,
  K_FACTOR_ONE_MINUS_DST_ALPHA = 7,
  K_FACTOR_SRC_ALPHA_SATURATE = 8,
  K_FACTOR_SRC_COLOR = 9,
  K_FACTOR_ONE_MINUS_SRC_COLOR = 10,
};

enum WrapMode {
  K_WRAP_CLAMP = 0,
  K_WRAP_REPEAT = 1,
  K_WRAP_MIRRORED_REPEAT = 2,
};

// Default tile layouts for a tiled load without a list: seven tiles on two
// pages for 800x600, four quadrants for 1024x768, one tile otherwise. The two
// tables end with an all-zero entry behind the last tile (so out must hold 8).
int getDefaultTiles(int width, int height, GraphicTile *out);

// The entry points every back end implements itself, listed once: the
// abstract class expands it as KGRAPHIC_BACKEND_METHODS(virtual, = 0), each
// back end as KGRAPHIC_BACKEND_METHODS(, override). The decoding loads and the
// blit family below them are implemented once, by KGraphicLoads and
// KGraphicBlits.
#define KGRAPHIC_BACKEND_METHODS(PRE, POST) \
  /* The key is c1<<16 | c2<<8 | c3: c1 is compared with a pixel's blue byte, */ \
  /* c2 with green, c3 with red. Takes effect at the next upload. */ \
  PRE void setColorKey(bool enable, uint8_t c1, uint8_t c2, uint8_t c3) POST; \
  PRE void setPreferOneBitAlpha(bool prefer) POST; \
  PRE void setMipmapping(bool on) POST; \
  /* The array is not copied: it must outlive every refreshPixels. */ \
  PRE bool loadPixels(uint32_t *pixels, int width, int height, bool hiQuality, \
      bool hasAlpha, bool tiled = false, GraphicTile *tiles = nullptr) POST; \
  PRE void refreshPixels() POST; \
  PRE void freeGraphic() POST; \
  PRE bool createRenderTarget(int width, int height, bool hiQuality, bool alpha, \
      bool depth) POST; \
  PRE void requestClear() POST; \
  PRE void beginRenderToTarget() POST; \
  PRE void endRenderToTarget() POST; \
  PRE bool isRenderTargetLost() POST; \
  PRE bool captureBackBuffer(PixelCallback callback, bool tiled = false, \
      GraphicTile *tiles = nullptr) POST; \
  PRE float getWidth() POST; \
  PRE float getHeight() POST; \
  PRE float getTextureWidth() POST; \
  PRE float getTextureHeight() POST; \
  PRE void setLinearFiltering(bool linear) POST; \
  PRE void setBlendMode(int mode) POST; \
  PRE void setBlendFactors(int src, int dst) POST; \
  PRE void setWrapMode(int mode) POST; \
  PRE void setBlitColor(float r, float g, float b, float a) POST; \
  PRE void drawPixel(float x, float y, float r, float g, float b, float a) POST; \
  PRE void drawLine(float x1, float y1, float x2, float y2, float r, float g, float b, \
      float a) POST; \
  PRE void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, \
      float a) POST; \
  PRE void fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, \
      float y4, float r, float g, float b, float a) POST; \
  PRE void blitAlphaQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, \
      float sx4, float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, \
      float dy3, float dx4, float dy4) POST; \
  PRE void blitAlphaRectStretched(float sx1, float sy1, float sx2, float sy2, float dx1, \
      float dy1, float dx2, float dy2, float alpha = 1, float angle = 0, \
      bool flipX = false, bool flipY = false, float cx = 0, float cy = 0) POST; \
  PRE void blitAlphaRectWithMask(float sx1, float sy1, float sx2, float sy2, \
      KGraphic *mask, float mx1, float my1, float mx2, float my2, float dx1, float dy1, \
      float dx2, float dy2, bool flipX = false, bool flipY = false) POST; \
  PRE float getTexCoordDivisorX() POST; \
  PRE float getTexCoordDivisorY() POST; \
  PRE bool isTiled() POST;

class KGraphic : public KObjectListable {
public:
  KGraphic() {}
  virtual ~KGraphic() {}

  KGRAPHIC_BACKEND_METHODS(virtual, = 0)

  virtual bool loadImage(const char *fileName, bool hiQuality, bool hasAlpha, bool tiled = false,
                         int loadMode = K_LOAD_DECODE_AND_UPLOAD, GraphicTile *tiles = nullptr) = 0;
  virtual bool loadImageFromMemory(const char *nameForFormat, const uint8_t *data, uint32_t size,
                                   bool hiQuality, bool hasAlpha, bool tiled = false,
                                   int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                                   GraphicTile *tiles = nullptr) = 0;
  virtual bool loadImageWithMask(const char *colorFile, const char *maskFile, bool hiQuality,
                                 bool tiled = false, int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                                 GraphicTile *tiles = nullptr) = 0;
  virtual bool loadImageWithMaskFromMemory(const char *colorName, const uint8_t *colorData,
                                           uint32_t colorSize, const char *maskName,
                                           const uint8_t *maskData, uint32_t maskSize,
                                           bool hiQuality, bool tiled = false,
                                           int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                                           GraphicTile *tiles = nullptr) = 0;

  virtual void blitRect(float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy,
      bool flipX = false, bool flipY = false) = 0;
  virtual void blitRectTransformed(float sx1, float sy1, float sx2, float sy2, int16_t dx,
      int16_t dy, float angle, float zoom, bool flipX = false, bool flipY = false,
      float cx = 0, float cy = 0) = 0;
  virtual void blitAlphaRect(float sx1, float sy1, float sx2, float sy2, int16_t dx,
      int16_t dy, bool flipX = false, bool flipY = false) = 0;
  virtual void blitAlphaRectTransformed(float sx1, float sy1, float sx2, float sy2,
      int16_t dx, int16_t dy, float angle, float zoom, float alpha, bool flipX = false,
      bool flipY = false, float cx = 0, float cy = 0) = 0;
  virtual void blitRectF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
      bool flipX = false, bool flipY = false) = 0;
  virtual void blitRectTransformedF(float sx1, float sy1, float sx2, float sy2, float dx,
      float dy, float angle, float zoom, bool flipX = false, bool flipY = false,
      float cx = 0, float cy = 0) = 0;
  virtual void blitAlphaRectF(float sx1, float sy1, float sx2, float sy2, float dx,
      float dy, bool flipX = false, bool flipY = false) = 0;
  virtual void blitAlphaRectTransformedF(float sx1, float sy1, float sx2, float sy2,
      float dx, float dy, float angle, float zoom, float alpha, bool flipX = false,
      bool flipY = false, float cx = 0, float cy = 0) = 0;
  virtual void blitTiledRectTransformed(float sx1, float sy1, float sx2, float sy2,
      int16_t dx, int16_t dy, float angle, float zoom, bool flipX, bool flipY, float cx,
      float cy) = 0;
  virtual void blitTiledAlphaRectTransformed(float sx1, float sy1, float sx2, float sy2,
      int16_t dx, int16_t dy, float angle, float zoom, float alpha, bool flipX, bool flipY,
      float cx, float cy) = 0;
  virtual void blitTiledRectTransformedF(float sx1, float sy1, float sx2, float sy2,
      float dx, float dy, float angle, float zoom, bool flipX, bool flipY, float cx,
      float cy) = 0;
  virtual void blitTiledAlphaRectTransformedF(float sx1, float sy1, float sx2, float sy2,
      float dx, float dy, float angle, float zoom, float alpha, bool flipX, bool flipY,
      float cx, float cy) = 0;
};
