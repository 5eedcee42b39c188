#pragma once
// The Direct3D pictures' drawing module: KGraphicD3D9 (Direct3D 9) and
// KGraphicD3D (Direct3D 8), one body over a traits type. Its statics exist
// once per back end: the window and device it draws for, the back-buffer
// surfaces, the render-target stack and the device-state cache. The window
// drives it through the hooks below around every device reset.
#include <cstdint>

#include "KD3DTraits.h"
#include "KDrawGeometry.h"
#include "KGraphic.h"
#include "KGraphicBlits.h"
#include "KImage.h"
#include "KRenderTarget.h"
#include "KMatrix.h"
#include "KObjectBase.h"

template <class T>
class KWindowD3DT;

template <class T>
class KGraphicD3DT : public KGraphicBlits<KGraphicD3DT<T>> {
  friend class KGraphicBlits<KGraphicD3DT<T>>;

public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::Device Device;
  typedef typename T::Surface Surface;
  typedef typename T::Texture Texture;

  KGraphicD3DT();
  ~KGraphicD3DT() override;
  KGraphicD3DT(const KGraphicD3DT &) = delete;
  KGraphicD3DT &operator=(const KGraphicD3DT &) = delete;

  // --- KGraphic
  KGRAPHIC_BACKEND_METHODS(, override)

  // --- texture side
  // Lays the image onto texture pages (the mask, when given, has the image's
  // size). False when a page could not be made.
  bool uploadTextures(const uint32_t *pixels, const uint32_t *maskPixels, int width, int height,
                      bool tiled, GraphicTile *tiles);
  // Makes page index with the format chosen for the picture, or keeps the one
  // there when format, size and level count match.
  bool createTexture(int index, int width, int height, bool renderTarget, int levels);
  void preparePixels(const uint32_t *src, int srcWidth, int srcHeight, Texture *texture, int x1,
                     int y1, int x2, int y2, int dstX, int dstY, int level);
  void preparePixelsWithMask(const uint32_t *src, const uint32_t *mask, int srcWidth,
                             int srcHeight, Texture *texture, int x1, int y1, int x2, int y2,
                             int dstX, int dstY, int level);
  // Rebuilds the picture's device resources from what it kept.
  bool restore();
  bool buildRenderTarget(int width, int height, bool hiQuality, bool alpha, bool depth);
  // Builds a render target again with its size, quality, alpha and depth
  // wish. It stays a target when that fails, and either way what was drawn
  // into it is gone.
  bool rebuildTarget();
  // A target left without its surface (its rebuild after a Reset was
  // refused, video memory short even after the flush) is built again, flush
  // included, once the device is usable.
  void rebuildIfMissing();

  // Hooks of the shared loads.
  static const char *logPrefix();
  void forgetSources();
  // A render target about to take pixels of a load becomes an ordinary,
  // empty picture.
  void dropTarget();
  void rememberFiles(const char *colorName, const char *maskName);
  void waitForDevice();
  bool uploadImpl(const uint32_t *pixels, int width, int height, const uint32_t *mask,
                  int maskWidth, int maskHeight, bool tiled, GraphicTile *tiles);

  // --- picture state
  // A render target keeps the flag through freeGraphic, so a reset can drop
  // its default-pool texture and build it again.
  bool isRenderTarget;
  // The target's contents went with a release or a rebuild; a target
  // without its surface reports the loss until it has one again.
  bool targetLost;
  bool targetWantsDepth;
  Surface *targetSurface;
  Surface *depthSurface;
  int32_t textureCount;
  Texture *textures[kdraw::kMaxPages];
  uint8_t colorKeyEnabled;
  uint32_t colorKey;
  uint8_t preferOneBitAlpha;
  uint8_t mipmapping;
  KImage image;
  KImage maskImage;
  uint32_t *callerPixels;
  // The picture's own copy of the last loadPixels or grab, and its size.
  uint32_t *ownPixels;
  int32_t ownWidth, ownHeight;
  float width, height;
  uint8_t hiQuality;
  uint8_t hasAlpha;
  uint32_t filter;
  uint32_t blendSrc, blendDst;
  uint32_t wrapMode;
  uint8_t blitColorNotWhite;
  float blitColor[4];
  int32_t textureFormats[kdraw::kMaxPages];
  float textureWidths[kdraw::kMaxPages], textureHeights[kdraw::kMaxPages];
  int32_t tileCount;
  GraphicTile tiles[kdraw::kMaxTiles];
  uint8_t clearRequested;
  char colorFileName[260];
  char maskFileName[260];

  // --- hooks of the Direct3D window
  // At creation and after every reset; null detaches the module.
  static void attachWindow(Window *window);
  // The first release of a loss, before its first Reset attempt (false:
  // leaves a begun target for the back buffer, empties the texture stages,
  // lets go of the back-buffer surfaces and frees the render targets), and
  // at cleanup (true: every picture).
  static void releaseAll(bool final);
  // Frees the render targets' textures and surfaces and nothing else: no
  // device call but the Releases. Before each further Reset attempt of the
  // same loss, when the device is unreset after a failed one: only a target
  // made or rebuilt since still holds anything.
  static void releaseTargets();
  // After every Reset: render targets are built again.
  static void restoreAll();
  // From flipBackBuffer: ends forgotten targets, resets the state cache.
  static void endFrame();
  // The letterbox bars and the brightness overlay: an untextured blended
  // rectangle in the current view.
  static void fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                             float a);
  // A new, empty picture of this back end.
  static KGraphic *newPicture();

  // --- module state, one set per back end
  static KObjectList<KGraphicD3DT> instanceList;
  static Window *currentWindow;
  static Device *currentDevice;
  static Surface *backBufferSurface;
  static Surface *backBufferDepthSurface;
  static kdraw::RenderTargets<KGraphicD3DT> renderTargetStack;
  static KRawMatrix identityWorld;
  static Texture *cachedTexture;
  static float cachedDivisorX, cachedDivisorY;
  static uint32_t cachedFilter, cachedBlendSrc, cachedBlendDst, cachedAddress;
  static bool blendEnabled;
  static bool worldDirty;
  // A flush of video memory is reloading pictures: no device wait.
  static bool flushing;
  static const uint32_t kUnset = 0xFFFFFFFFu;

  // No texture, divisors 1, filter, blend pair and address unset.
  static void resetCache();
  // Stage 0 without texture, blending off, the identity world.
  static void neutralDeviceState();

private:
  struct Hooks;
  void releasePage(int page);
  long flushAndRetry(int width, int height, uint32_t format, Texture **out);
  void preparePixelsFrom(const kdraw::PixelSource &src, Texture *texture, int x1, int y1, int x2,
                         int y2, int dstX, int dstY, int level);
  // Drawing.
  static bool drawStep(int primitiveType, unsigned count, const void *vertices, unsigned stride,
                       unsigned long fvf);
  static void identityWorldIfDirty();
  static void setWorld(const float m[16]);
  static void pivotWorld(float px, float py, float angle, float zoom, float out[16]);
  // Blending on with the pair (src, dst), or off, through the cache.
  static void sendBlend(bool on, uint32_t src, uint32_t dst);
  // Stage 0 without texture, through the cache.
  static void unbindTexture();
  void setUntexturedBlend();
  void bindPage(int page);
  void bindTextureOpaque(int page);
  void bindTextureBlended(int page);
  uint32_t blitColour(float alpha) const;
  void emitQuad(const kdraw::TexturedQuad &q, float alpha);
  void drawUntextured(int primitiveType, unsigned count, const kdraw::Point *points, int n,
                      float r, float g, float b, float a);
  void blitPlain(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                 bool flipY, bool blended);
  void blitTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                       float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                       float cy, bool blended);
  void blitTiled(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                 float zoom, float alpha, bool flipX, bool flipY, float cx, float cy,
                 bool blended);
};

typedef KGraphicD3DT<D3D9Traits> KGraphicD3D9;
typedef KGraphicD3DT<D3D8Traits> KGraphicD3D;
