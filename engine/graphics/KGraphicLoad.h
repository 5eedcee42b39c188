#pragma once
// The loads of a picture as every back end runs them: read the file through
// the resource layer, decode the image (and its mask), decide on alpha, check
// the mask's size, then hand the pixels to the back end's upload. A back end
// supplies the upload and a few hooks:
//   bool uploadImpl(pixels, w, h, mask, maskW, maskH, tiled, tiles)
//   void forgetSources()   another load replaces what the picture came from
//   void rememberFiles(colorName, maskName)   the files it can be reloaded from
//   void waitForDevice()   before an upload from memory
//   static const char *logPrefix()
// and the fields image, maskImage, hiQuality, hasAlpha, width, height,
// colorKeyEnabled, callerPixels.
//
// The upload itself shares its page bookkeeping through the helpers at the end
// (pixelSource, untiledPage, tiledPages, eachTileOn, nextLevelSide): a back end
// only creates and fills its textures. They also read colorKey, mipmapping,
// tileCount, tiles and textureCount.
#include <cstdint>
#include <cstring>

#include "KDrawGeometry.h"

#include "KGraphic.h"
#include "KImage.h"
#include "KLog.h"
#include "KResource.h"

namespace kload {

inline bool validMode(int loadMode) { return loadMode >= 0 && loadMode <= 2; }

template <class G>
bool uploadDecoded(G &g, bool tiled, GraphicTile *tiles) {
  if (!g.image.getPixels())
    return false;  // an upload with nothing decoded
  bool ok = g.uploadImpl(g.image.getPixels(), g.image.getWidth(), g.image.getHeight(),
                         g.maskImage.getPixels(), g.maskImage.getWidth(),
                         g.maskImage.getHeight(), tiled, tiles);
  g.image.freePixels();
  g.maskImage.freePixels();
  return ok;
}

template <class G>
bool fromMemory(G &g, const char *name, const uint8_t *data, uint32_t size, bool hiQ, bool alpha,
                bool tiled, int loadMode, GraphicTile *tiles) {
  if (!validMode(loadMode))
    return false;
  if (loadMode != K_LOAD_UPLOAD_ONLY) {
    g.freeGraphic();
    g.forgetSources();
    if (!g.image.decode(KImage::getFormatFromFileName(name), data, size))
      return false;
    g.hiQuality = hiQ;
    g.hasAlpha = alpha;
    g.width = float(g.image.getWidth());
    g.height = float(g.image.getHeight());
    if (loadMode == K_LOAD_DECODE_ONLY)
      return true;
  }
  // An image without alpha, no mask and no key: an opaque format will do.
  if (!g.image.hasAlpha() && !g.maskImage.hasAlpha() && !g.colorKeyEnabled)
    g.hasAlpha = false;
  g.waitForDevice();
  return uploadDecoded(g, tiled, tiles);
}

template <class G>
bool fromFile(G &g, const char *fileName, bool hiQ, bool alpha, bool tiled, int loadMode,
              GraphicTile *tiles) {
  if (!validMode(loadMode))
    return false;
  uint8_t *data = nullptr;
  uint32_t size = 0;
  if (loadMode != K_LOAD_UPLOAD_ONLY && !KResource::loadResource(fileName, &data, &size))
    return false;
  const bool ok = fromMemory(g, fileName, data, size, hiQ, alpha, tiled, loadMode, tiles);
  delete[] data;
  if (ok && loadMode != K_LOAD_UPLOAD_ONLY)
    g.rememberFiles(fileName, nullptr);
  return ok;
}

template <class G>
bool withMaskFromMemory(G &g, const char *colorName, const uint8_t *colorData, uint32_t colorSize,
                        const char *maskName, const uint8_t *maskData, uint32_t maskSize,
                        bool hiQ, bool tiled, int loadMode, GraphicTile *tiles) {
  if (!validMode(loadMode))
    return false;
  if (loadMode != K_LOAD_UPLOAD_ONLY) {
    g.freeGraphic();
    g.forgetSources();
    if (!g.image.decode(KImage::getFormatFromFileName(colorName), colorData, colorSize))
      return false;
    if (!g.maskImage.decode(KImage::getFormatFromFileName(maskName), maskData, maskSize)) {
      g.image.freePixels();
      return false;
    }
    // The mask's alpha is read at each colour pixel; a smaller mask has no
    // alpha for part of the picture.
    if (g.maskImage.getWidth() < g.image.getWidth() ||
        g.maskImage.getHeight() < g.image.getHeight()) {
      KLog::log("%smask %s is smaller than %s", G::logPrefix(), maskName ? maskName : "",
                colorName ? colorName : "");
      g.image.freePixels();
      g.maskImage.freePixels();
      return false;
    }
    g.hiQuality = hiQ;
    g.hasAlpha = true;
    g.width = float(g.image.getWidth());
    g.height = float(g.image.getHeight());
    if (loadMode == K_LOAD_DECODE_ONLY)
      return true;
  }
  g.waitForDevice();
  return uploadDecoded(g, tiled, tiles);
}

template <class G>
bool withMaskFromFiles(G &g, const char *colorFile, const char *maskFile, bool hiQ, bool tiled,
                       int loadMode, GraphicTile *tiles) {
  if (!validMode(loadMode))
    return false;
  uint8_t *colorData = nullptr, *maskData = nullptr;
  uint32_t colorSize = 0, maskSize = 0;
  if (loadMode != K_LOAD_UPLOAD_ONLY) {
    if (!KResource::loadResource(colorFile, &colorData, &colorSize))
      return false;
    if (!KResource::loadResource(maskFile, &maskData, &maskSize)) {
      delete[] colorData;
      return false;
    }
  }
  const bool ok = withMaskFromMemory(g, colorFile, colorData, colorSize, maskFile, maskData,
                                     maskSize, hiQ, tiled, loadMode, tiles);
  delete[] colorData;
  delete[] maskData;
  if (ok && loadMode != K_LOAD_UPLOAD_ONLY)
    g.rememberFiles(colorFile, maskFile);
  return ok;
}

// ------------------------------------------------------------------ upload

// What the page writers read of an upload: the mask only when the picture has
// alpha, the colour key as the picture holds it.
template <class G>
kdraw::PixelSource pixelSource(const G &g, const uint32_t *pixels, int w, int h,
                               const uint32_t *mask, int maskWidth, int maskHeight) {
  const bool withMask = mask && g.hasAlpha;
  return kdraw::PixelSource{pixels,
                            w,
                            h,
                            withMask ? mask : nullptr,
                            withMask ? maskWidth : 0,
                            withMask ? maskHeight : 0,
                            g.colorKeyEnabled != 0,
                            g.colorKey};
}

// The end of loadPixels: the picture takes the caller's settings and size,
// uploads from (the caller's array or a copy of it) and, when that worked,
// remembers the caller's array for refreshPixels.
template <class G>
bool uploadCallerPixels(G &g, uint32_t *pixels, const uint32_t *from, int w, int h, bool hiQ,
                        bool alpha, bool tiled, GraphicTile *tiles) {
  g.hiQuality = hiQ;
  g.hasAlpha = alpha;
  g.width = float(w);
  g.height = float(h);
  if (!g.uploadImpl(from, w, h, nullptr, 0, 0, tiled, tiles))
    return false;
  g.callerPixels = pixels;
  return true;
}

// refreshPixels: uploads pixels again with the picture's own tiles. The upload
// rewrites that list while it reads its argument, so it reads a copy (ended by
// an all-zero tile).
template <class G>
bool uploadAgain(G &g, const uint32_t *pixels, int w, int h) {
  static GraphicTile scratch[kdraw::kMaxTiles + 1];
  std::memcpy(scratch, g.tiles, sizeof(GraphicTile) * size_t(g.tileCount));
  std::memset(&scratch[g.tileCount], 0, sizeof(GraphicTile));
  return g.uploadImpl(pixels, w, h, nullptr, 0, 0, g.tileCount != 0, scratch);
}

// The side of the next mip level: half, never below one pixel.
inline int nextLevelSide(int side) { return side / 2 > 0 ? side / 2 : 1; }

// Readies an untiled upload: the pages beyond the first go (releasePage(i)),
// an earlier upload's tiles are forgotten, one page is in use. Answers the
// size that page must have.
template <class G, class Release>
kdraw::PageSize untiledPage(G &g, int w, int h, bool nonSquare, Release releasePage) {
  const kdraw::PageSize ps = kdraw::untiledPageSize(w, h, nonSquare, g.mipmapping != 0);
  for (int i = 1; i < kdraw::kMaxPages; i++)
    releasePage(i);
  g.tileCount = 0;
  g.textureCount = 1;
  return ps;
}

// A tiled upload's layout: the list taken in (or the default one) and kept as
// the picture's tiles, the pages beyond those the tiles use released, then
// makePage(page, size) once for each page in use, in order.
template <class G, class Release, class MakePage>
void tiledPages(G &g, const GraphicTile *tileList, int w, int h, int maxPageSide,
                bool nonSquare, Release releasePage, MakePage makePage) {
  GraphicTile taken[kdraw::kMaxTiles + 1];
  const int n = kdraw::intakeTiles(tileList, w, h, maxPageSide, taken);
  g.tileCount = n;
  std::memcpy(g.tiles, taken, sizeof(GraphicTile) * size_t(n));
  const int pages = kdraw::countPages(g.tiles, n);
  for (int i = pages; i < kdraw::kMaxPages; i++)
    releasePage(i);
  g.textureCount = pages;
  for (int page = 0; page < pages; page++)
    makePage(page, kdraw::tiledPageFor(g.tiles, n, page, nonSquare));
}

// fn(tile) for each of the picture's tiles that lies on page.
template <class G, class Fn>
void eachTileOn(const G &g, int page, Fn fn) {
  for (int i = 0; i < g.tileCount; i++)
    if (int(g.tiles[i].textureIndex) == page)
      fn(g.tiles[i]);
}

}  // namespace kload

// The decoding loads as every back end exposes them; D is the back end, which
// supplies the hooks above.
template <class D>
class KGraphicLoads : public KGraphic {
public:
  bool loadImage(const char *fileName, bool hiQ, bool alpha, bool tiled = false,
                 int loadMode = K_LOAD_DECODE_AND_UPLOAD, GraphicTile *tiles = nullptr) override {
    return kload::fromFile(self(), fileName, hiQ, alpha, tiled, loadMode, tiles);
  }
  bool loadImageFromMemory(const char *nameForFormat, const uint8_t *data, uint32_t size,
                           bool hiQ, bool alpha, bool tiled = false,
                           int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                           GraphicTile *tiles = nullptr) override {
    return kload::fromMemory(self(), nameForFormat, data, size, hiQ, alpha, tiled, loadMode,
                             tiles);
  }
  bool loadImageWithMask(const char *colorFile, const char *maskFile, bool hiQ,
                         bool tiled = false, int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                         GraphicTile *tiles = nullptr) override {
    return kload::withMaskFromFiles(self(), colorFile, maskFile, hiQ, tiled, loadMode, tiles);
  }
  bool loadImageWithMaskFromMemory(const char *colorName, const uint8_t *colorData,
                                   uint32_t colorSize, const char *maskName,
                                   const uint8_t *maskData, uint32_t maskSize, bool hiQ,
                                   bool tiled = false, int loadMode = K_LOAD_DECODE_AND_UPLOAD,
                                   GraphicTile *tiles = nullptr) override {
    return kload::withMaskFromMemory(self(), colorName, colorData, colorSize, maskName, maskData,
                                     maskSize, hiQ, tiled, loadMode, tiles);
  }

private:
  D &self() { return static_cast<D &>(*this); }
};
