#pragma once
// The OpenGL picture and the OpenGL drawing module: texture upload, the state
// cache, primitives and blits, and the 2D view the OpenGL window delegates to.
#include <cstdint>

#include <windows.h>

#include "KDrawGeometry.h"
#include "KGraphic.h"
#include "KGraphicBlits.h"
#include "KImage.h"
#include "KObjectBase.h"
#include "KRenderTarget.h"

class KWindowGL;

class KGraphicGL : public KGraphicBlits<KGraphicGL> {
  friend class KGraphicBlits<KGraphicGL>;

public:
  KGraphicGL();
  ~KGraphicGL() override;

  // --- KGraphic
  KGRAPHIC_BACKEND_METHODS(, override)

  // Lays the image onto texture pages (the mask, when given, is read with the
  // image's size). Answers false only when no window is attached.
  bool uploadTextures(const uint32_t *pixels, const uint32_t *maskPixels, int width, int height,
                      bool tiled, GraphicTile *tiles);
  void preparePixels(const uint32_t *src, int srcWidth, int srcHeight, uint32_t *dst,
                     int dstPitch, int x1, int y1, int x2, int y2, int dstX, int dstY);
  void preparePixelsWithMask(const uint32_t *src, const uint32_t *mask, int srcWidth,
                             int srcHeight, uint32_t *dst, int dstPitch, int x1, int y1, int x2,
                             int y2, int dstX, int dstY);

  // ------------------------------------------------ hooks of the OpenGL window
  // At window creation and after each fullscreen toggle (context current).
  static void attachWindow(KWindowGL *window);
  // From the window's destructor: frees the textures of every picture.
  static void freeAll();
  // From flipBackBuffer after the swap: ends forgotten render targets and
  // resets the state cache.
  static void endFrame();
  // Whether the driver really makes a pbuffer that binds as a texture on dc.
  static bool canMakePbuffers(HDC dc);
  // After drawing behind the module's back (another context, a vertex
  // buffer): the state cache forgotten, the client arrays and colour as the
  // blits expect them.
  static void resetDrawingState();
  // Letterbox bars and the brightness overlay; uses no picture's settings.
  static void fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                             float a);

  // ------------------------------------------------------------ picture state
  uint8_t colorKeyEnabled;
  uint32_t colorKey;
  uint8_t preferOneBitAlpha;
  uint8_t mipmapping;
  KImage image;
  KImage maskImage;
  uint32_t *callerPixels;
  float width, height;
  uint8_t hiQuality;
  uint8_t hasAlpha;
  uint32_t filter;
  uint32_t blendSrc, blendDst;
  uint32_t wrapMode;
  uint8_t blitColorNotWhite;
  float blitColor[4];
  int32_t textureCount;
  uint32_t textures[kdraw::kMaxPages];
  int32_t textureFormats[kdraw::kMaxPages];
  float textureWidths[kdraw::kMaxPages], textureHeights[kdraw::kMaxPages];
  uint32_t textureTargets[kdraw::kMaxPages];
  uint8_t filterDirty[kdraw::kMaxPages], wrapDirty[kdraw::kMaxPages];
  int32_t tileCount;
  GraphicTile tiles[kdraw::kMaxTiles];
  uint8_t clearRequested;
  void *pbuffer;
  HDC pbufferDC;
  HGLRC pbufferContext;
  // Pages that carry a mip chain; the others must never be sampled with a
  // mipmap minification filter (OpenGL treats them as incomplete).
  uint8_t pageHasMips[kdraw::kMaxPages];

  // ------------------------------------------------------------ module state
  static KObjectList<KGraphicGL> instanceList;
  static KWindowGL *currentWindow;
  static float yFlipHeight;
  static kdraw::RenderTargets<KGraphicGL> renderTargetStack;
  static float vertexArray[8], texCoordArray[8], maskTexCoordArray[8];
  static uint32_t cachedTexture, cachedTarget;
  static float cachedDivisorX, cachedDivisorY;
  static uint32_t cachedBlendSrc, cachedBlendDst;
  static uint8_t colorNotWhite;
  // Counts of state sent to OpenGL, so tests can see the cache at work.
  struct StateCalls {
    uint32_t bindTexture, blendFunc, color, texParameter, draw;
  };
  static StateCalls stateCalls;

  // Hooks of the shared loads.
  static const char *logPrefix() { return "OpenGL: "; }
  void forgetSources() { callerPixels = nullptr; }
  void rememberFiles(const char *, const char *) {}
  void waitForDevice() {}
  bool uploadImpl(const uint32_t *pixels, int width, int height, const uint32_t *mask,
                  int maskWidth, int maskHeight, bool tiled, GraphicTile *tiles);

private:
  // Stops being a render target: off the stack, pbuffer and context freed.
  void releaseTarget();
  void setUntexturedBlend(float r, float g, float b, float a);
  void bindPage(int page);
  void bindTextureOpaque(int page);
  void bindTextureBlended(int page, float alpha);
  void sendBlendPair();
  void definePage(int page, int pageWidth, int pageHeight, uint32_t target, int32_t format,
                  const uint32_t *buffer, bool allowKeep);
  void deletePage(int page);
  void blitPlain(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                 bool flipY, bool blended);
  void blitTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                       float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                       float cy, bool blended);
  void blitTiled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                 float zoom, float alpha, bool flipX, bool flipY, float cx, float cy,
                 bool blended);
  static void emitQuad(const kdraw::TexturedQuad &q);
  static void resetTextureCache();
  static void resetCache();
  static void untexture();
};
