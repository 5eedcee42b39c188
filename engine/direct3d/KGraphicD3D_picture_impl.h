#pragma once
// The Direct3D pictures' texture side: the loads (through the shared load
// path), the upload onto managed textures, the format choice, texture
// creation and reuse, pixel conversion into every format, emptying and
// rebuilding. Included by the back end's .cpp after KGraphicD3D_impl.h.
#include <cstring>
#include <new>
#include <vector>

#include "KD3DTextureFormats.h"
#include "KGraphicLoad.h"
#include "KImage.h"

namespace kd3dpicture {

// Copies at most 259 characters and always terminates.
inline void copyName(char (&to)[260], const char *from) {
  // A null name becomes the empty one, which restore reads as no mask file or no file source.
  if (!from) {
    to[0] = 0;
    return;
  }
  std::strncpy(to, from, 259);
  to[259] = 0;
}

}  // namespace kd3dpicture

template <class T>
KGraphicD3DT<T>::KGraphicD3DT()
    : isRenderTarget(false), targetLost(false), targetWantsDepth(false), targetSurface(nullptr),
      depthSurface(nullptr), textureCount(0), colorKeyEnabled(0), colorKey(0),
      preferOneBitAlpha(0), mipmapping(0), callerPixels(nullptr), ownPixels(nullptr),
      ownWidth(0), ownHeight(0), width(0), height(0), hiQuality(0), hasAlpha(0),
      filter(kdraw::kDirect3DValues.nearest), blendSrc(D3DBLEND_SRCALPHA),
      blendDst(D3DBLEND_INVSRCALPHA), wrapMode(D3DTADDRESS_CLAMP), blitColorNotWhite(0),
      tileCount(0), clearRequested(0) {
  for (float &c : blitColor)
    c = 1;
  for (int i = 0; i < kdraw::kMaxPages; i++) {
    textures[i] = nullptr;
    // -1 marks a page without a texture, as releasePage leaves it. The sizes start at 1 rather
    // than 0 because the getTexCoordDivisor methods return them as divisors.
    textureFormats[i] = -1;
    textureWidths[i] = textureHeights[i] = 1;
  }
  std::memset(tiles, 0, sizeof(tiles));
  colorFileName[0] = maskFileName[0] = 0;
  // From here on releaseAll, restoreAll and flushAndRetry can reach the picture, so the members
  // are set before it joins the list.
  instanceList.append(this);
}

template <class T>
KGraphicD3DT<T>::~KGraphicD3DT() {
  // Must run while the object is whole: a target still begun is taken off the stack here, and the
  // hooks may read its members.
  freeGraphic();
  delete[] ownPixels;
  ownPixels = nullptr;
  // The caller's array is borrowed, so the pointer is dropped and not deleted.
  callerPixels = nullptr;
  instanceList.remove(this);
}

// ------------------------------------------------------------------- settings

template <class T>
void KGraphicD3DT<T>::setColorKey(bool enable, uint8_t c1, uint8_t c2, uint8_t c3) {
  // Takes effect at the next upload; textures already filled keep their pixels. A disabled key is
  // stored as 0, whatever colours were passed.
  colorKeyEnabled = enable;
  colorKey = enable ? kdraw::packColorKey(c1, c2, c3) : 0;
}
template <class T>
void KGraphicD3DT<T>::setPreferOneBitAlpha(bool prefer) {
  preferOneBitAlpha = prefer;
}
template <class T>
void KGraphicD3DT<T>::setMipmapping(bool on) {
  mipmapping = on;
}
template <class T>
void KGraphicD3DT<T>::setLinearFiltering(bool linear) {
  filter = kdraw::filterValue(kdraw::kDirect3DValues, linear, false);
  // The cached value is dropped, so it no longer claims that the device already has this picture's
  // filter. The blend setters do the same with their two values.
  cachedFilter = kUnset;
}
template <class T>
void KGraphicD3DT<T>::setBlendMode(int mode) {
  int s, d;
  // For a mode that is refused, s and d are not read and the earlier factors stay.
  if (kdraw::blendModeFactors(mode, &s, &d)) {
    blendSrc = kdraw::kDirect3DValues.factor[s];
    blendDst = kdraw::kDirect3DValues.factor[d];
  }
  cachedBlendSrc = cachedBlendDst = kUnset;
}
template <class T>
void KGraphicD3DT<T>::setBlendFactors(int src, int dst) {
  // The arguments go through sourceFactor and destFactor before they index the table, so the
  // caller's numbers are not used as indexes directly.
  blendSrc = kdraw::kDirect3DValues.factor[kdraw::sourceFactor(src)];
  blendDst = kdraw::kDirect3DValues.factor[kdraw::destFactor(dst)];
  cachedBlendSrc = cachedBlendDst = kUnset;
}
template <class T>
void KGraphicD3DT<T>::setWrapMode(int mode) {
  // The check guards the table index; a mode that fails it leaves the earlier wrap mode in place.
  if (kdraw::isWrapMode(mode))
    wrapMode = kdraw::kDirect3DValues.wrap[mode];
}
template <class T>
void KGraphicD3DT<T>::setBlitColor(float r, float g, float b, float a) {
  blitColorNotWhite = kdraw::clampBlitColor(r, g, b, a, blitColor);
}

template <class T>
float KGraphicD3DT<T>::getWidth() {
  // The size of the picture itself. The texture getters below give the size of page 0, which is
  // chosen separately, so the two need not agree.
  return width;
}
template <class T>
float KGraphicD3DT<T>::getHeight() {
  return height;
}
template <class T>
float KGraphicD3DT<T>::getTextureWidth() {
  return textureWidths[0];
}
template <class T>
float KGraphicD3DT<T>::getTextureHeight() {
  return textureHeights[0];
}
template <class T>
float KGraphicD3DT<T>::getTexCoordDivisorX() {
  return textureWidths[0];
}
template <class T>
float KGraphicD3DT<T>::getTexCoordDivisorY() {
  return textureHeights[0];
}
template <class T>
bool KGraphicD3DT<T>::isTiled() {
  return tileCount != 0;
}

// ---------------------------------------------------------------------- loads

template <class T>
void KGraphicD3DT<T>::forgetSources() {
  // Each load leaves the picture exactly one thing to rebuild from.
  callerPixels = nullptr;
  // Safe to call with no copy, since delete[] accepts null. The sizes go to 0 together with the
  // pointer so that they never describe a missing buffer.
  delete[] ownPixels;
  ownPixels = nullptr;
  ownWidth = ownHeight = 0;
  colorFileName[0] = maskFileName[0] = 0;
  // Only the flag is cleared. The target's textures and surfaces must already be gone through
  // dropTarget or freeGraphic, because dropTarget does nothing once the flag is false.
  isRenderTarget = false;
}

template <class T>
void KGraphicD3DT<T>::dropTarget() {
  // The loads that keep textures for reuse would otherwise keep the target's
  // default-pool texture and surfaces in an ordinary picture, which no
  // release before a Reset frees. Emptying also ends the target if begun.
  if (isRenderTarget) {
    // freeGraphic leaves isRenderTarget set so that restore can rebuild a target, which is why it
    // is cleared separately here.
    freeGraphic();
    isRenderTarget = false;
  }
}

template <class T>
void KGraphicD3DT<T>::rememberFiles(const char *colorName, const char *maskName) {
  kd3dpicture::copyName(colorFileName, colorName);
  kd3dpicture::copyName(maskFileName, maskName);
}

template <class T>
void KGraphicD3DT<T>::waitForDevice() {
  // While flushAndRetry has flushing set this returns at once, so its reloads cannot start a wait.
  if (currentWindow && !flushing)
    currentWindow->waitWhileDeviceLost();
}

template <class T>
const char *KGraphicD3DT<T>::logPrefix() {
  return KD3DOps<T>::prefix;
}

template <class T>
bool KGraphicD3DT<T>::loadPixels(uint32_t *pixels, int w, int h, bool hiQ, bool alpha,
                                 bool tiled, GraphicTile *tileList) {
  // The product is taken in 64 bits: 70000 by 70000 gives 4,900,000,000, where 32 bits would wrap
  // to 605,032,704 and could pass the limit. A refusal here leaves the picture as it was.
  if (!pixels || w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > KImage::maxPixels)
    return false;
  const size_t count = size_t(w) * size_t(h);
  // The buffer is kept only if both sides match. Going from 64x32 to 32x64 allocates again
  // although the pixel count is the same.
  if (ownPixels && (ownWidth != w || ownHeight != h)) {
    delete[] ownPixels;
    ownPixels = nullptr;
  }
  if (!ownPixels) {
    ownPixels = new (std::nothrow) uint32_t[count];
    if (!ownPixels) {
      ownWidth = ownHeight = 0;
      return false;
    }
  }
  ownWidth = w;
  ownHeight = h;
  // The copy is made before dropTarget, so a failed allocation leaves a render target intact.
  std::memcpy(ownPixels, pixels, count * sizeof(uint32_t));
  // The own copy is now what the picture rebuilds from.
  dropTarget();
  // An earlier caller's array need not have the new size, and refreshPixels would read ownWidth
  // times ownHeight pixels from it.
  callerPixels = nullptr;
  colorFileName[0] = maskFileName[0] = 0;
  waitForDevice();
  return kload::uploadCallerPixels(*this, pixels, ownPixels, w, h, hiQ, alpha, tiled, tileList);
}

template <class T>
void KGraphicD3DT<T>::refreshPixels() {
  // Pictures loaded from files, captured or used as targets have no caller array and return here.
  // For the others the caller must keep its array alive for as long as it calls this.
  if (!callerPixels || !ownPixels)
    return;
  // The caller's array is the one the own copy was made from, of its size.
  std::memcpy(ownPixels, callerPixels, size_t(ownWidth) * size_t(ownHeight) * sizeof(uint32_t));
  kload::uploadAgain(*this, ownPixels, ownWidth, ownHeight);
}

// --------------------------------------------------------------------- upload

template <class T>
void KGraphicD3DT<T>::releasePage(int page) {
  if (textures[page]) {
    // The cache goes by address. If the pointer stayed, a new texture created at the same address
    // would look as if it were already bound, so the record and stage 0 are both emptied before
    // the release.
    if (textures[page] == cachedTexture) {
      cachedTexture = nullptr;
      cachedDivisorX = cachedDivisorY = 1;
      if (currentDevice)
        currentDevice->SetTexture(0, nullptr);
    }
    textures[page]->Release();
    textures[page] = nullptr;
  }
  // The page's width and height are left as they were; createTexture trusts them only while a
  // texture is present.
  textureFormats[page] = -1;
}

template <class T>
bool KGraphicD3DT<T>::uploadTextures(const uint32_t *pixels, const uint32_t *maskPixels, int w,
                                     int h, bool tiled, GraphicTile *tileList) {
  // The mask is taken to have the same size as the image; uploadImpl itself allows another size.
  return uploadImpl(pixels, w, h, maskPixels, w, h, tiled, tileList);
}

template <class T>
bool KGraphicD3DT<T>::uploadImpl(const uint32_t *pixels, int w, int h, const uint32_t *mask,
                                 int maskWidth, int maskHeight, bool tiled,
                                 GraphicTile *tileList) {
  if (!currentWindow || !currentDevice || !pixels || w <= 0 || h <= 0)
    return false;
  // Decides whether the mipmap path below copies and resamples the mask as well.
  const bool withMask = mask && hasAlpha;
  const kdraw::PixelSource src = kload::pixelSource(*this, pixels, w, h, mask, maskWidth,
                                                    maskHeight);
  const bool nonSquare = currentWindow->nonSquareTextures;
  bool ok = true;
  if (!tiled) {
    const kdraw::PageSize ps =
        kload::untiledPage(*this, w, h, nonSquare, [this](int page) { releasePage(page); });
    // One level means the base image alone, which is written straight from the source without
    // working copies.
    const int levels = mipmapping ? kd3d::mipLevelCount(ps.width) : 1;
    if (!createTexture(0, ps.width, ps.height, false, levels)) {
      // createTexture has released page 0 before it fails at this point, so there is no page left
      // to count.
      textureCount = 0;
      return false;
    }
    // Set only after createTexture, whose reuse test compares the old sizes with the new ones.
    // Storing them earlier would make a texture of the wrong size look like a match.
    textureWidths[0] = float(ps.width);
    textureHeights[0] = float(ps.height);
    if (levels == 1) {
      preparePixelsFrom(src, textures[0], 0, 0, w, h, 0, 0, 0);
    } else {
      // Each level below the first holds the image resampled to half the
      // size of the one above.
      KImage level, levelMask;
      // Resampling replaces the image it works on, so it needs copies: the input is const and may
      // be ownPixels, from which restore uploads later.
      uint32_t *copy = KImage::allocPixels(w, h);
      uint32_t *maskCopy = withMask ? KImage::allocPixels(maskWidth, maskHeight) : nullptr;
      // Either copy may be missing, and delete[] accepts null. The first level is still filled,
      // but the result is false because the chain is incomplete.
      if (!copy || (withMask && !maskCopy)) {
        delete[] copy;
        delete[] maskCopy;
        preparePixelsFrom(src, textures[0], 0, 0, w, h, 0, 0, 0);
        return false;
      }
      std::memcpy(copy, pixels, size_t(w) * size_t(h) * sizeof(uint32_t));
      level.setPixels(w, h, true, copy);
      if (withMask) {
        std::memcpy(maskCopy, mask, size_t(maskWidth) * size_t(maskHeight) * sizeof(uint32_t));
        levelMask.setPixels(maskWidth, maskHeight, true, maskCopy);
      }
      for (int l = 0; l < levels; l++) {
        const kdraw::PixelSource ls = kload::pixelSource(
            *this, level.getPixels(), level.getWidth(), level.getHeight(),
            withMask ? levelMask.getPixels() : nullptr, levelMask.getWidth(),
            levelMask.getHeight());
        // Each pass writes the level's whole image and then shrinks it for the next one. The last
        // pass skips the shrinking, so three levels mean three writes and two resamples.
        preparePixelsFrom(ls, textures[0], 0, 0, ls.width, ls.height, 0, 0, l);
        if (l + 1 < levels) {
          const int nw = kload::nextLevelSide(level.getWidth());
          const int nh = kload::nextLevelSide(level.getHeight());
          level.resample(nw, nh);
          if (withMask)
            levelMask.resample(nw, nh);
        }
      }
    }
  } else {
    kload::tiledPages(
        *this, tileList, w, h, currentWindow->maxTextureWidth, nonSquare,
        [this](int page) { releasePage(page); },
        [&](int page, const kdraw::PageSize &ps) {
          // The callback returns nothing, so a failed page is noted in ok and loses only its own
          // tiles. The upload can therefore return false with other pages filled.
          if (!createTexture(page, ps.width, ps.height, false, 1)) {
            ok = false;
            return;
          }
          textureWidths[page] = float(ps.width);
          textureHeights[page] = float(ps.height);
          kload::eachTileOn(*this, page, [&](const GraphicTile &t) {
            // x1 to y2 select the part of the image, with x2 and y2 just past its end, and x and y
            // place it on the page. With x1 = 256, x2 = 300 and x = 0, 44 image columns land at
            // the page's left edge.
            preparePixelsFrom(src, textures[page], int(t.x1), int(t.y1), int(t.x2), int(t.y2),
                              int(t.x), int(t.y), 0);
          });
        });
  }
  return ok;
}

template <class T>
bool KGraphicD3DT<T>::createTexture(int index, int w, int h, bool renderTarget, int levels) {
  if (!currentWindow || !currentDevice)
    return false;
  // The window supplies separate format lists for targets and ordinary textures; the picture's
  // settings choose within the list.
  const uint32_t format = kd3d::chooseTextureFormat(
      renderTarget ? currentWindow->renderTargetFormats : currentWindow->textureFormats,
      hiQuality != 0, hasAlpha != 0, preferOneBitAlpha != 0);
  // Reuse needs the same format, size and number of levels: a chain of
  // another length would leave levels unwritten or missing.
  Texture *old = textures[index];
  if (!renderTarget && old && textureFormats[index] == int32_t(format) &&
      int(textureWidths[index]) == w && int(textureHeights[index]) == h &&
      int(old->GetLevelCount()) == levels)
    return true;
  // The old page goes before the new one is created, so both need not fit in memory at once. A
  // failure below therefore leaves this page empty.
  releasePage(index);
  Texture *tex = nullptr;
  // Direct3D requires render targets in the default pool, whose contents do not survive a Reset.
  // Managed textures have a system memory copy from which the runtime restores them.
  const DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : 0;
  const D3DPOOL pool = renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  HRESULT hr = KD3DOps<T>::createTexture(currentDevice, w, h, levels, usage, D3DFORMAT(format),
                                         pool, &tex);
  if (FAILED(hr) || !tex) {
    // Running out of video memory is the one failure worth a second try. flushAndRetry logs its
    // own failure, so nothing is logged here.
    if (renderTarget && hr == D3DERR_OUTOFVIDEOMEMORY) {
      hr = flushAndRetry(w, h, format, &tex);
      if (FAILED(hr) || !tex)
        return false;
    } else if (renderTarget) {
      KLog::log("%sCreateSurface returned 0x%08X for a render target, size %dx%d, pixel format "
                "%d, ERROR",
                KD3DOps<T>::prefix, unsigned(hr), w, h, int(format));
      return false;
    } else {
      KLog::log("%sCreateTexture returned 0x%08X for a texture, size %dx%d, pixel format %d, "
                "ERROR",
                KD3DOps<T>::prefix, unsigned(hr), w, h, int(format));
      return false;
    }
  }
  if (!renderTarget) {
    // A managed level starts undefined: clear it (a lock of flags 0; the
    // discard flag is for dynamic textures only).
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    // An image need not cover its whole page, and the clear gives the rest zeros instead of
    // leftover memory. Rows are Pitch bytes apart, which can exceed the width in bytes, so the
    // size is Pitch times Height. If either call fails, the texture is kept without the clear.
    if (SUCCEEDED(tex->GetLevelDesc(0, &desc)) && SUCCEEDED(tex->LockRect(0, &lr, nullptr, 0))) {
      std::memset(lr.pBits, 0, size_t(lr.Pitch) * size_t(desc.Height));
      tex->UnlockRect(0);
    }
  }
  // Recorded only on success. The page's size is left to the caller, which sets it once this
  // returns true.
  textures[index] = tex;
  textureFormats[index] = int32_t(format);
  return true;
}

// A render target that finds video memory full: managed textures that can be
// reloaded from their files are emptied one at a time until the target fits,
// then exactly those are reloaded (into the managed pool, which the runtime
// may now page out). No device wait runs inside: a reset in the middle would
// release the target being built.
template <class T>
long KGraphicD3DT<T>::flushAndRetry(int w, int h, uint32_t format, Texture **out) {
  KLog::log("%sout of VRAM for render target, size %dx%d, pixel format %d, flushing",
            KD3DOps<T>::prefix, w, h, int(format));
  *out = nullptr;
  HRESULT hr = D3DERR_OUTOFVIDEOMEMORY;
  // Each flushed picture with its tile count: emptying forgets the count, and
  // the reload must lay the picture out as it was loaded.
  struct Flushed {
    KGraphicD3DT *picture;
    int32_t tileCount;
  };
  std::vector<Flushed> flushed;
  flushing = true;
  KGraphicD3DT *g;
  if (instanceList.getFirst(&g)) {
    do {
      // Tested before each picture, so flushing stops as soon as the target fits or another error
      // appears.
      if (hr != D3DERR_OUTOFVIDEOMEMORY)
        break;
      // Only a picture that holds textures and can reload them is flushed.
      if (g->isRenderTarget || !g->colorFileName[0] || g->textureCount < 1 || !g->textures[0])
        continue;
      // Saved before freeGraphic sets the count to 0. The tiles array itself is not touched by
      // freeGraphic and still holds the layout.
      flushed.push_back(Flushed{g, g->tileCount});
      g->freeGraphic();
      hr = KD3DOps<T>::createTexture(currentDevice, w, h, 1, D3DUSAGE_RENDERTARGET,
                                     D3DFORMAT(format), D3DPOOL_DEFAULT, out);
      if (FAILED(hr))
        *out = nullptr;
    } while (KObjectList<KGraphicD3DT>::getNext(&g));
  }
  // Runs after the target has had its chance at the freed memory, and also when it still did not
  // fit, so the flushed pictures get their reload either way.
  for (const Flushed &f : flushed) {
    f.picture->tileCount = f.tileCount;
    f.picture->restore();
  }
  flushing = false;
  if (FAILED(hr) || !*out) {
    KLog::log("%sCreateSurface (render target) returned 0x%X after flushing managed textures, "
              "size %dx%d, pixel format %d, ERROR",
              KD3DOps<T>::prefix, unsigned(hr), w, h, int(format));
    if (*out)
      (*out)->Release();
    *out = nullptr;
    // A success code without a texture becomes E_FAIL, so a caller that tests FAILED sees it. If
    // no picture could be flushed, the out of memory code comes back unchanged.
    return FAILED(hr) ? hr : E_FAIL;
  }
  KLog::log("%srender target created after flushing %d texture%s", KD3DOps<T>::prefix,
            int(flushed.size()), flushed.size() >= 2 ? "s" : "");
  return D3D_OK;
}

template <class T>
void KGraphicD3DT<T>::preparePixelsFrom(const kdraw::PixelSource &src, Texture *tex, int x1,
                                        int y1, int x2, int y2, int dstX, int dstY, int level) {
  const char *what = src.mask ? "preparePixelsWithMask" : "preparePixels";
  if (!tex)
    return;
  D3DSURFACE_DESC desc;
  // The format and size come from the texture level itself and not from the picture's fields, so
  // the writer matches the memory that gets locked.
  HRESULT hr = tex->GetLevelDesc(level, &desc);
  if (FAILED(hr)) {
    KLog::log("%sGetLevelDesc returned 0x%X for %s, ERROR", KD3DOps<T>::prefix, unsigned(hr),
              what);
    return;
  }
  D3DLOCKED_RECT lr;
  hr = tex->LockRect(level, &lr, nullptr, 0);
  // Failures here are logged but not returned, so uploadImpl can report success for a page that
  // was not filled.
  if (FAILED(hr)) {
    KLog::log("%sLockRect returned 0x%X for %s, ERROR", KD3DOps<T>::prefix, unsigned(hr), what);
    return;
  }
  if (!kd3d::writeTextureRect(src, uint32_t(desc.Format), static_cast<uint8_t *>(lr.pBits),
                              lr.Pitch, int(desc.Width), int(desc.Height), x1, y1, x2, y2, dstX,
                              dstY))
    KLog::log("%sunsupported texture format %d for %s, ERROR", KD3DOps<T>::prefix,
              int(desc.Format), what);
  // Reached for an unsupported format too; the level must not stay locked.
  tex->UnlockRect(level);
}

template <class T>
void KGraphicD3DT<T>::preparePixels(const uint32_t *src, int srcWidth, int srcHeight,
                                    Texture *tex, int x1, int y1, int x2, int y2, int dstX,
                                    int dstY, int level) {
  const kdraw::PixelSource s{src, srcWidth, srcHeight, nullptr, 0, 0, colorKeyEnabled != 0,
                             colorKey};
  preparePixelsFrom(s, tex, x1, y1, x2, y2, dstX, dstY, level);
}

template <class T>
void KGraphicD3DT<T>::preparePixelsWithMask(const uint32_t *src, const uint32_t *mask,
                                            int srcWidth, int srcHeight, Texture *tex, int x1,
                                            int y1, int x2, int y2, int dstX, int dstY,
                                            int level) {
  // Gives the mask the image's own size, so both arrays must hold srcWidth times srcHeight pixels.
  const kdraw::PixelSource s{src,  srcWidth, srcHeight, mask, srcWidth, srcHeight,
                             colorKeyEnabled != 0, colorKey};
  preparePixelsFrom(s, tex, x1, y1, x2, y2, dstX, dstY, level);
}

// ---------------------------------------------------------------------- free

template <class T>
void KGraphicD3DT<T>::freeGraphic() {
  // A target freed (or deleted) while begun leaves the stack, and the drawing
  // goes back to where it was.
  if (renderTargetStack.contains(this)) {
    // Comes before any release, while the device may still be drawing into this target. The hooks
    // call the device, so without one the picture is just taken off the stack.
    if (currentWindow && currentDevice) {
      Hooks hooks;
      renderTargetStack.forget(this, hooks);
    } else {
      renderTargetStack.remove(this);
    }
  }
  if (targetSurface) {
    kd3dmodule::releaseAndClear(depthSurface);
    // Whatever was drawn is gone with the surface, and isRenderTargetLost reports that at the next
    // query.
    targetLost = true;
    kd3dmodule::releaseAndClear(targetSurface);
  }
  for (int i = 0; i < textureCount && i < kdraw::kMaxPages; i++)
    releasePage(i);
  textureCount = 0;
  // Only the count is forgotten. A later restore would lay the picture out untiled unless the
  // count is put back, as flushAndRetry does.
  tileCount = 0;
  image.freePixels();
  maskImage.freePixels();
}

template <class T>
bool KGraphicD3DT<T>::restore() {
  static GraphicTile scratch[kdraw::kMaxTiles + 1];
  static char colorName[260], maskName[260];
  const int n = tileCount < kdraw::kMaxTiles ? tileCount : kdraw::kMaxTiles;
  bool ok = false;
  if (isRenderTarget) {
    ok = rebuildTarget();
  } else if (ownPixels) {
    std::memcpy(scratch, tiles, sizeof(GraphicTile) * size_t(n));
    std::memset(&scratch[n], 0, sizeof(GraphicTile));
    freeGraphic();
    ok = uploadImpl(ownPixels, ownWidth, ownHeight, nullptr, 0, 0, n > 0, scratch);
  } else if (colorFileName[0]) {
    kd3dpicture::copyName(colorName, colorFileName);
    kd3dpicture::copyName(maskName, maskFileName);
    std::memcpy(scratch, tiles, sizeof(GraphicTile) * size_t(n));
    std::memset(&scratch[n], 0, sizeof(GraphicTile));
    freeGraphic();
    if (maskName[0])
      ok = this->loadImageWithMask(colorName, maskName, hiQuality != 0, n > 0, 0, scratch);
    else
      ok = this->loadImage(colorName, hiQuality != 0, hasAlpha != 0, n > 0, 0, scratch);
  }
  cachedTexture = nullptr;
  cachedDivisorX = cachedDivisorY = 1;
  if (currentDevice)
    currentDevice->SetTexture(0, nullptr);
  return ok;
}

template <class T>
KGraphic *KGraphicD3DT<T>::newPicture() {
  // Returns null when memory runs out; otherwise the caller owns the picture.
  return new (std::nothrow) KGraphicD3DT<T>();
}
