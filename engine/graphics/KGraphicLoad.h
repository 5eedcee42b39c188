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
#include <cstdint>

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

}  // namespace kload
