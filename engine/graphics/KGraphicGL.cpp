// The OpenGL picture: loading, texture upload, drawing state and the module's
// hooks for the OpenGL window.
#include "KGraphicGL.h"

#include <cstring>
#include <new>
#include <vector>

#include "KGraphicLoad.h"
#include "KLog.h"
#include "KWindowGL.h"

namespace {

// Marks both "no texture" and "cached value unknown". Zero would not do: it is the name of
// OpenGL's default texture and also the value of GL_ZERO, a real blend factor.
const uint32_t kNone = 0xFFFFFFFFu;
// Rectangle textures are addressed in texels instead of the 0 to 1 range, which is why the texture
// coordinate divisors below depend on the target.
const uint32_t kTargetRect = 0x84F5;  // GL_TEXTURE_RECTANGLE_NV
const kdraw::BackendValues &gl = kdraw::kOpenGLValues;

// The sized formats ask for eight bits per channel; the unsized ones leave the depth to the
// driver. The result is also compared with textureFormats, so a change of quality or alpha forces
// a page to be defined anew.
int32_t internalFormat(bool hasAlpha, bool hiQuality) {
  if (hasAlpha)
    return hiQuality ? GL_RGBA8 : GL_RGBA;
  return hiQuality ? GL_RGB8 : GL_RGB;
}

// A zeroed page buffer; empty when the memory is not there.
std::vector<uint32_t> pageBuffer(int w, int h) {
  std::vector<uint32_t> buf;
  // Allocation failure is turned into an empty vector, which callers must test before writing. The
  // sides are widened to size_t before multiplying, so a large page does not overflow int. Texels
  // that no later write touches stay zero.
  try {
    buf.assign(size_t(w) * size_t(h), 0u);
  } catch (const std::bad_alloc &) {
    buf.clear();
  }
  return buf;
}

// An owned copy of some pixels as a KImage (for the mip chain).
bool copyImage(KImage &to, const uint32_t *pixels, int w, int h) {
  // The copy is needed because resample changes its image in place, while the source pixels are
  // const and may belong to the caller. If allocation fails, the target image is left as it was.
  uint32_t *p = KImage::allocPixels(w, h);
  if (!p)
    return false;
  std::memcpy(p, pixels, size_t(w) * size_t(h) * sizeof(uint32_t));
  to.freePixels();
  to.setPixels(w, h, true, p);
  return true;
}

}  // namespace

// These statics mirror the state of one OpenGL context and are shared by all pictures. Code that
// binds a texture, or changes blending or colour, must update or reset them, or a later draw may
// skip a call it needs.
KObjectList<KGraphicGL> KGraphicGL::instanceList;
KWindowGL *KGraphicGL::currentWindow = nullptr;
float KGraphicGL::yFlipHeight = 0;
kdraw::RenderTargets<KGraphicGL> KGraphicGL::renderTargetStack;
// attachWindow gives OpenGL the addresses of vertexArray and texCoordArray, so draws fill these
// arrays in place instead of passing new pointers.
float KGraphicGL::vertexArray[8];
float KGraphicGL::texCoordArray[8];
float KGraphicGL::maskTexCoordArray[8];
uint32_t KGraphicGL::cachedTexture = kNone;
uint32_t KGraphicGL::cachedTarget = kNone;
float KGraphicGL::cachedDivisorX = 1;
float KGraphicGL::cachedDivisorY = 1;
uint32_t KGraphicGL::cachedBlendSrc = kNone;
uint32_t KGraphicGL::cachedBlendDst = kNone;
uint8_t KGraphicGL::colorNotWhite = 0;
KGraphicGL::StateCalls KGraphicGL::stateCalls;


// Starts with no pages, nearest filtering, ordinary alpha blending and clamped edges. Construction
// makes no OpenGL call itself.
KGraphicGL::KGraphicGL()
    : colorKeyEnabled(0), colorKey(0), preferOneBitAlpha(0), mipmapping(0), callerPixels(nullptr),
      width(0), height(0), hiQuality(0), hasAlpha(0), filter(GL_NEAREST), blendSrc(GL_SRC_ALPHA),
      blendDst(GL_ONE_MINUS_SRC_ALPHA), wrapMode(GL_CLAMP_TO_EDGE), blitColorNotWhite(0),
      textureCount(0), tileCount(0), clearRequested(0), pbuffer(nullptr), pbufferDC(nullptr),
      pbufferContext(nullptr) {
  for (float &c : blitColor)
    c = 1;
  // Format -1 matches no real format, so the first upload defines the page. Sizes start at 1 to
  // keep the divisors from being zero, and the dirty flags make the filter and wrap settings
  // pending from the start.
  for (int i = 0; i < kdraw::kMaxPages; i++) {
    textures[i] = kNone;
    textureFormats[i] = -1;
    textureWidths[i] = textureHeights[i] = 1;
    textureTargets[i] = GL_TEXTURE_2D;
    filterDirty[i] = wrapDirty[i] = 1;
    pageHasMips[i] = 0;
  }
  std::memset(tiles, 0, sizeof(tiles));
  instanceList.append(this);
}

// Pages are released while the picture is still in instanceList. callerPixels is dropped without
// being freed because the array belongs to the caller.
KGraphicGL::~KGraphicGL() {
  freeGraphic();
  callerPixels = nullptr;
  width = height = 0;
  instanceList.remove(this);
}

// ------------------------------------------------------------------- settings

void KGraphicGL::setColorKey(bool enable, uint8_t c1, uint8_t c2, uint8_t c3) {
  // Enabled flag and key are stored apart, so a key of 0 stays usable: disabled also stores 0, but
  // the flag tells the two cases apart.
  colorKeyEnabled = enable;
  colorKey = enable ? kdraw::packColorKey(c1, c2, c3) : 0;
}

void KGraphicGL::setPreferOneBitAlpha(bool prefer) { preferOneBitAlpha = prefer; }

// The filter is converted only when the setting changes. Existing pages are marked dirty for the
// new filter, but the smaller levels themselves are built in uploadImpl, so turning this on
// creates none for a page already uploaded.
void KGraphicGL::setMipmapping(bool on) {
  if (bool(mipmapping) != on) {
    filter = kdraw::filterForMipmapping(gl, filter, on);
    for (int i = 0; i < textureCount; i++)
      filterDirty[i] = 1;
  }
  mipmapping = on;
}

// Takes the current mipmapping flag into account, so the chosen filter matches it; the change is
// recorded here without an OpenGL call.
void KGraphicGL::setLinearFiltering(bool linear) {
  filter = kdraw::filterValue(gl, linear, mipmapping != 0);
  for (int i = 0; i < textureCount; i++)
    filterDirty[i] = 1;
}

// An unknown mode leaves the current pair untouched. For K_BLEND_ALPHA the table lookup gives
// GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA. Only this picture's fields change, not the shared blend
// cache.
void KGraphicGL::setBlendMode(int mode) {
  int s, d;
  if (!kdraw::blendModeFactors(mode, &s, &d))
    return;
  blendSrc = gl.factor[s];
  blendDst = gl.factor[d];
}

void KGraphicGL::setBlendFactors(int src, int dst) {
  blendSrc = gl.factor[kdraw::sourceFactor(src)];
  blendDst = gl.factor[kdraw::destFactor(dst)];
}

// The check guards the index into gl.wrap; an invalid mode keeps the old wrap, and marking the
// pages dirty then merely repeats it.
void KGraphicGL::setWrapMode(int mode) {
  if (kdraw::isWrapMode(mode))
    wrapMode = gl.wrap[mode];
  for (int i = 0; i < textureCount; i++)
    wrapDirty[i] = 1;
}

void KGraphicGL::setBlitColor(float r, float g, float b, float a) {
  blitColorNotWhite = kdraw::clampBlitColor(r, g, b, a, blitColor);
}

float KGraphicGL::getWidth() { return width; }
float KGraphicGL::getHeight() { return height; }
float KGraphicGL::getTextureWidth() { return textureWidths[0]; }
float KGraphicGL::getTextureHeight() { return textureHeights[0]; }
// Image pixels divided by this give texture coordinates. On a 256x256 page, x = 128 becomes 0.5;
// on a 640x480 rectangle page the divisor is 1 and x stays 128. It describes page 0 alone.
float KGraphicGL::getTexCoordDivisorX() {
  return textureTargets[0] == GL_TEXTURE_2D ? textureWidths[0] : 1.0f;
}
float KGraphicGL::getTexCoordDivisorY() {
  return textureTargets[0] == GL_TEXTURE_2D ? textureHeights[0] : 1.0f;
}
bool KGraphicGL::isTiled() { return tileCount != 0; }

// ---------------------------------------------------------------------- loads

bool KGraphicGL::loadPixels(uint32_t *pixels, int w, int h, bool hiQ, bool alpha, bool tiled,
                            GraphicTile *tileList) {
  if (!pixels || w <= 0 || h <= 0)
    return false;
  return kload::uploadCallerPixels(*this, pixels, pixels, w, h, hiQ, alpha, tiled, tileList);
}

// Does nothing unless a caller's array is on record. The array is read again at the stored width
// and height, so it must still hold that many pixels.
void KGraphicGL::refreshPixels() {
  if (!callerPixels)
    return;
  kload::uploadAgain(*this, callerPixels, int(width), int(height));
}

// --------------------------------------------------------------------- upload

bool KGraphicGL::uploadTextures(const uint32_t *pixels, const uint32_t *maskPixels, int w, int h,
                                bool tiled, GraphicTile *tileList) {
  return uploadImpl(pixels, w, h, maskPixels, w, h, tiled, tileList);
}

// Writes the rectangle x1..x2, y1..y2 of src at (dstX, dstY). The destination height is derived
// from the last row written: 64 rows starting at dstY 2 give 66.
void KGraphicGL::preparePixels(const uint32_t *src, int srcWidth, int srcHeight, uint32_t *dst,
                               int dstPitch, int x1, int y1, int x2, int y2, int dstX, int dstY) {
  kdraw::PixelSource s{src, srcWidth, srcHeight, nullptr, 0, 0, colorKeyEnabled != 0, colorKey};
  // The caller's buffer holds at least the rows written.
  kdraw::writeRect(s, hasAlpha != 0, dst, dstPitch, dstY + (y2 - y1), x1, y1, x2, y2, dstX, dstY);
}

// Passes true for alpha whatever hasAlpha says, and takes the mask to be the same size as the
// colour image.
void KGraphicGL::preparePixelsWithMask(const uint32_t *src, const uint32_t *mask, int srcWidth,
                                       int srcHeight, uint32_t *dst, int dstPitch, int x1, int y1,
                                       int x2, int y2, int dstX, int dstY) {
  kdraw::PixelSource s{src,  srcWidth, srcHeight, mask, srcWidth, srcHeight, colorKeyEnabled != 0,
                       colorKey};
  kdraw::writeRect(s, true, dst, dstPitch, dstY + (y2 - y1), x1, y1, x2, y2, dstX, dstY);
}

void KGraphicGL::deletePage(int page) {
  if (textures[page] != kNone) {
    // OpenGL may hand a deleted name out again. If the cache still held it, a new texture with
    // that name would look already bound and its bind would be skipped.
    if (textures[page] == cachedTexture)
      resetTextureCache();
    GLuint name = textures[page];
    glDeleteTextures(1, &name);
  }
  textures[page] = kNone;
  textureFormats[page] = -1;
  textureWidths[page] = textureHeights[page] = 1;
  pageHasMips[page] = 0;
}

// Defines level 0 of a page, or replaces it in place when size, format and
// target are unchanged.
void KGraphicGL::definePage(int page, int pw, int ph, uint32_t target, int32_t format,
                            const uint32_t *buffer, bool allowKeep) {
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glEnable(target);
  // Filter and wrap belong to the texture object, so a new object starts with OpenGL's defaults
  // and needs them set again.
  filterDirty[page] = 1;
  wrapDirty[page] = 1;
  // Replacing the content in place avoids a new texture object, but is allowed only when storage
  // and target match exactly; otherwise the old name is deleted and a fresh one generated below.
  if (allowKeep && textures[page] != kNone && int(textureWidths[page]) == pw &&
      int(textureHeights[page]) == ph && textureFormats[page] == format &&
      textureTargets[page] == target) {
    glBindTexture(target, textures[page]);
    glTexSubImage2D(target, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    return;
  }
  textureTargets[page] = target;
  textureFormats[page] = format;
  textureWidths[page] = float(pw);
  textureHeights[page] = float(ph);
  if (textures[page] != kNone) {
    GLuint old = textures[page];
    glDeleteTextures(1, &old);
  }
  pageHasMips[page] = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  glGenTextures(1, &name);
  textures[page] = name;
  glBindTexture(target, name);
  glTexImage2D(target, 0, format, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
}

bool KGraphicGL::uploadImpl(const uint32_t *pixels, int w, int h, const uint32_t *mask,
                            int maskWidth, int maskHeight, bool tiled, GraphicTile *tileList) {
  // Done before the argument checks, so even a load that then fails ends the render target. The
  // target is released before page 0 is deleted.
  if (pbuffer || pbufferContext) {
    // Any load ends a render target; its page is made anew.
    releaseTarget();
    deletePage(0);
  }
  if (!currentWindow || !pixels || w <= 0 || h <= 0)
    return false;
  const bool nonSquare = currentWindow->nonSquareTextures;
  const bool withMask = mask && hasAlpha;
  const kdraw::PixelSource src = kload::pixelSource(*this, pixels, w, h, mask, maskWidth,
                                                    maskHeight);
  const bool withAlpha = hasAlpha || withMask;
  const int32_t format = internalFormat(hasAlpha != 0, hiQuality != 0);

  if (!tiled) {
    const kdraw::PageSize ps =
        kload::untiledPage(*this, w, h, nonSquare, [this](int page) { deletePage(page); });
    // A square page such as 256x256 uses the ordinary target, while 640x480 needs the rectangle
    // target.
    const uint32_t target = ps.width == ps.height ? GL_TEXTURE_2D : kTargetRect;
    std::vector<uint32_t> buf = pageBuffer(ps.width, ps.height);
    if (buf.empty()) {
      KLog::log("OpenGL: no memory for a %dx%d texture", ps.width, ps.height);
      deletePage(0);
      textureCount = 0;
      resetTextureCache();
      return false;
    }
    kdraw::writeRect(src, withAlpha, buf.data(), ps.width, ps.height, 0, 0, w, h, 0, 0);
    const bool wasDefined = textures[0] != kNone;
    // Must be worked out before definePage, which overwrites the very fields compared here. The
    // test mirrors definePage's own, so both agree on whether the page was kept.
    const bool kept = wasDefined && int(textureWidths[0]) == ps.width &&
                      int(textureHeights[0]) == ps.height && textureFormats[0] == format &&
                      textureTargets[0] == target;
    definePage(0, ps.width, ps.height, target, format, buf.data(), true);
    if (!kept && mipmapping) {
      // Each level halves the page and the image, never below one pixel.
      KImage level, levelMask;
      int iw = w, ih = h, lw = ps.width, lh = ps.height;
      bool ok = copyImage(level, pixels, w, h) &&
                (!withMask || copyImage(levelMask, mask, maskWidth, maskHeight));
      int mw = maskWidth, mh = maskHeight;
      // A 200x100 image on a 256x256 page gives 100x50 on 128x128 at level 1 and reaches a 1x1
      // page at level 8. Image and page shrink together so that the same texture coordinates fit
      // each level.
      for (int k = 1; ok && (lw > 1 || lh > 1); k++) {
        iw = kload::nextLevelSide(iw);
        ih = kload::nextLevelSide(ih);
        lw = kload::nextLevelSide(lw);
        lh = kload::nextLevelSide(lh);
        level.resample(iw, ih);
        if (withMask) {
          mw = kload::nextLevelSide(mw);
          mh = kload::nextLevelSide(mh);
          levelMask.resample(mw, mh);
        }
        std::vector<uint32_t> lb = pageBuffer(lw, lh);
        if (lb.empty())
          break;
        const kdraw::PixelSource ls = kload::pixelSource(
            *this, level.getPixels(), level.getWidth(), level.getHeight(),
            withMask ? levelMask.getPixels() : nullptr, levelMask.getWidth(),
            levelMask.getHeight());
        kdraw::writeRect(ls, withAlpha, lb.data(), lw, lh, 0, 0, level.getWidth(),
                         level.getHeight(), 0, 0);
        glTexImage2D(target, k, format, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, lb.data());
        // Set only once the chain reaches 1x1; if memory runs out earlier, the loop stops and the
        // flag stays 0.
        if (lw == 1 && lh == 1)
          pageHasMips[0] = 1;
      }
    }
  } else {
    kload::tiledPages(
        *this, tileList, w, h, currentWindow->maxTextureSize, nonSquare,
        [this](int page) { deletePage(page); },
        [&](int page, const kdraw::PageSize &ps) {
          const uint32_t target = ps.width == ps.height ? GL_TEXTURE_2D : kTargetRect;
          std::vector<uint32_t> buf = pageBuffer(ps.width, ps.height);
          if (buf.empty()) {
            KLog::log("OpenGL: no memory for a %dx%d texture", ps.width, ps.height);
            deletePage(page);
            return;
          }
          // Tiles that share a page are gathered in one buffer first, so the page is uploaded once
          // rather than once per tile.
          kload::eachTileOn(*this, page, [&](const GraphicTile &t) {
            kdraw::writeRect(src, withAlpha, buf.data(), ps.width, ps.height, int(t.x1),
                             int(t.y1), int(t.x2), int(t.y2), int(t.x), int(t.y));
          });
          definePage(page, ps.width, ps.height, target, format, buf.data(), true);
          pageHasMips[page] = 0;
        });
  }
  // Uploading binds textures without telling the cache, so it is cleared to make the next textured
  // draw bind again.
  resetTextureCache();
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  return true;
}

// ---------------------------------------------------------------------- free

void KGraphicGL::freeGraphic() {
  // callerPixels, width and height are kept, so refreshPixels still has its source after the pages
  // are gone. Calling this twice is harmless, as the counts are zero the second time.
  releaseTarget();
  for (int i = 0; i < textureCount && i < kdraw::kMaxPages; i++)
    deletePage(i);
  textureCount = 0;
  tileCount = 0;
  image.freePixels();
  maskImage.freePixels();
}

// --------------------------------------------------------------- module hooks

void KGraphicGL::resetTextureCache() {
  cachedTexture = kNone;
  cachedTarget = kNone;
  cachedDivisorX = cachedDivisorY = 1;
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Unknown blend factors make the next comparison fail, so the blend function is sent again. Colour
// is different: white is set at once, so the flag and OpenGL agree.
void KGraphicGL::resetCache() {
  resetTextureCache();
  cachedBlendSrc = cachedBlendDst = kNone;
  colorNotWhite = 0;
  glColor4f(1, 1, 1, 1);
}

// A null window just clears the shared pointers and the target stack, without OpenGL calls. With a
// window, its context must be current, since the client arrays and matrix are set here.
void KGraphicGL::attachWindow(KWindowGL *window) {
  currentWindow = window;
  yFlipHeight = window ? float(window->gameHeight) : 0;
  renderTargetStack.clear();
  if (!window)
    return;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertexArray);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);
  resetCache();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Frees textures but leaves the pictures in instanceList, so the walk stays valid while it runs.
void KGraphicGL::freeAll() {
  KGraphicGL *g;
  if (!instanceList.getFirst(&g))
    return;
  do
    g->freeGraphic();
  while (KObjectList<KGraphicGL>::getNext(&g));
}

void KGraphicGL::untexture() {
  if (cachedTexture != kNone)
    resetTextureCache();
}

void KGraphicGL::fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                                float a) {
  // Written as a negation so that a NaN alpha is rejected along with zero and negative ones.
  if (!(a > 0))
    return;
  untexture();
  glEnable(GL_BLEND);
  if (cachedBlendSrc != GL_SRC_ALPHA || cachedBlendDst != GL_ONE_MINUS_SRC_ALPHA) {
    cachedBlendSrc = GL_SRC_ALPHA;
    cachedBlendDst = GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Records that the current colour may no longer be white, so later draws know it cannot be
  // assumed.
  colorNotWhite = 1;
  glColor4f(r, g, b, a);
  const float F = yFlipHeight;
  // Screen y runs down and OpenGL's runs up: with a height of 600, y1 = 10 becomes 590. The
  // corners go top left, top right, bottom left, bottom right, the order a triangle strip needs to
  // cover the rectangle.
  const float v[8] = {x1, F - y1, x2, F - y1, x1, F - y2, x2, F - y2};
  std::memcpy(vertexArray, v, sizeof v);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
