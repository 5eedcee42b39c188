// OpenGL render targets: a pbuffer per target whose colour buffer is bound as
// the picture's texture, on the shared target discipline; and the capture of
// the window's back buffer into a picture.
#include <new>

#include "KAffinity.h"
#include "KGraphicGL.h"
#include "KLog.h"
#include "KWindowGL.h"

namespace {

// Makes a picture drawable by pairing its texture page with a pbuffer and an OpenGL context that
// shares texture names with the window. Begin and end calls go to renderTargetStack, which works
// through the hooks here to switch contexts, view and flip height. The pbuffer's colour buffer is
// either drawn into or bound as the texture, so entering a target releases it and leaving binds it
// again. Everything relies on currentWindow, and creation also needs a current device context.
// Capturing the back buffer takes another path, reading the window into an image and uploading
// that.
const uint32_t kTargetRect = 0x84F5;  // GL_TEXTURE_RECTANGLE_NV
const kdraw::BackendValues &gl = kdraw::kOpenGLValues;

// The device switches of the OpenGL back end.
class TargetHooksGL : public kdraw::TargetHooks<KGraphicGL> {
public:
  bool canBegin(KGraphicGL *t) override {
    return KGraphicGL::currentWindow && t->pbuffer && t->pbufferDC && t->pbufferContext;
  }
  void enterTarget(KGraphicGL *t) override {
    // A pbuffer must not be rendered to while its colour buffer is bound to a texture, so the
    // release comes before the switch.
    wglReleaseTexImageARB((HPBUFFERARB)t->pbuffer, WGL_FRONT_LEFT_ARB);
    wglMakeCurrent(t->pbufferDC, t->pbufferContext);
    // Covers the whole page, whose size can differ from the picture's width and height.
    glViewport(0, 0, GLsizei(t->textureWidths[0]), GLsizei(t->textureHeights[0]));
    glDisable(GL_SCISSOR_TEST);
  }
  void leaveTarget(KGraphicGL *t) override {
    KWindowGL *w = KGraphicGL::currentWindow;
    // Submits the target's drawing while its context is still current.
    glFlush();
    wglMakeCurrent(w->hdc, w->hglrc);
    glDisable(GL_TEXTURE_2D);
    glDisable(kTargetRect);
    glEnable(t->textureTargets[0]);
    // wglBindTexImageARB attaches the colour buffer to the texture bound in the current context,
    // so the window's context and this texture must both be in place first. The bind does not go
    // through the state cache.
    glBindTexture(t->textureTargets[0], t->textures[0]);
    wglBindTexImageARB((HPBUFFERARB)t->pbuffer, WGL_FRONT_LEFT_ARB);
    glViewport(w->actualX, w->actualY, w->actualWidth, w->actualHeight);
    // With aspect correction the scissor keeps drawing inside the game area and off the bars.
    if (w->aspectCorrected) {
      glScissor(w->actualX, w->actualY, w->actualWidth, w->actualHeight);
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }
  // Null stands for the window. Game y 10 then maps to 470 with a gameHeight of 480, but to -10 in
  // a target.
  void setDrawingSurface(KGraphicGL *t) override {
    KWindowGL *w = KGraphicGL::currentWindow;
    w->renderingToTarget = t != nullptr;
    w->currentWidth = t ? int32_t(t->textureWidths[0]) : w->gameWidth;
    w->currentHeight = t ? int32_t(t->textureHeights[0]) : w->gameHeight;
    KGraphicGL::yFlipHeight = t ? 0.0f : float(w->gameHeight);
  }
  void setTargetView(bool clear) override {
    KWindowGL *w = KGraphicGL::currentWindow;
    // The window's clear colour is zeroed for this call and put back after it, so a target is
    // cleared to transparent black without changing the window's own colour.
    float saved[4];
    for (int i = 0; i < 4; i++) {
      saved[i] = w->clearColor[i];
      w->clearColor[i] = 0;
    }
    w->setWorldView(0, 0, 0, 1.0f, clear);
    for (int i = 0; i < 4; i++)
      w->clearColor[i] = saved[i];
  }
  void setWindowView() override {
    KGraphicGL::currentWindow->setWorldView(0, 0, 0, 1.0f, false);
  }
  void resetDrawingState() override { KGraphicGL::resetDrawingState(); }
};

// One object serves all targets; it keeps no fields of its own, and each hook works on the target
// passed in or on currentWindow.
TargetHooksGL hooks;

// A pbuffer that can be bound as a texture, on the window's pixel format
// family. Null (with the failing step logged) when the driver refuses.
HPBUFFERARB makePbuffer(HDC dc, int w, int h, bool alpha, bool depth, bool rectangle) {
  // Pairs of attribute and value, ended by a single 0.
  const int formatAttributes[] = {WGL_SUPPORT_OPENGL_ARB,
                                  1,
                                  WGL_DRAW_TO_PBUFFER_ARB,
                                  1,
                                  WGL_BIND_TO_TEXTURE_RGBA_ARB,
                                  1,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  0,
                                  WGL_PIXEL_TYPE_ARB,
                                  WGL_TYPE_RGBA_ARB,
                                  WGL_RED_BITS_ARB,
                                  8,
                                  WGL_GREEN_BITS_ARB,
                                  8,
                                  WGL_BLUE_BITS_ARB,
                                  8,
                                  WGL_ALPHA_BITS_ARB,
                                  alpha ? 8 : 0,
                                  WGL_DEPTH_BITS_ARB,
                                  depth ? 16 : 0,
                                  0};
  int formats[2] = {0, 0};
  UINT found = 0;
  // The call can succeed and still find no format, so the count is tested too.
  if (!wglChoosePixelFormatARB(dc, formatAttributes, nullptr, 2, formats, &found) || !found) {
    KLog::log("OpenGL: wglChoosePixelFormatARB ERROR");
    return nullptr;
  }
  // The texture target must match the one the page's texture is created with, or the colour buffer
  // could not be bound to it.
  const int bufferAttributes[] = {
      WGL_TEXTURE_FORMAT_ARB,  alpha ? WGL_TEXTURE_RGBA_ARB : WGL_TEXTURE_RGB_ARB,
      WGL_TEXTURE_TARGET_ARB,  rectangle ? WGL_TEXTURE_RECTANGLE_NV : WGL_TEXTURE_2D_ARB,
      WGL_MIPMAP_TEXTURE_ARB,  0,
      0};
  HPBUFFERARB pbuffer = wglCreatePbufferARB(dc, formats[0], w, h, bufferAttributes);
  if (!pbuffer)
    KLog::log("OpenGL: wglCreatePbufferARB ERROR");
  return pbuffer;
}

}  // namespace

// Client array state belongs to a context, so the pointers are set again after a switch. The
// coordinate array is left off because bindPage turns it on when it goes from no texture to one.
void KGraphicGL::resetDrawingState() {
  resetCache();
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertexArray);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);
  glColor4f(1, 1, 1, 1);
}

// Tries a small square pbuffer with alpha and destroys it at once, since having the entry points
// does not prove that the driver accepts the format.
bool KGraphicGL::canMakePbuffers(HDC dc) {
  if (!wglChoosePixelFormatARB || !wglCreatePbufferARB || !wglDestroyPbufferARB)
    return false;
  HPBUFFERARB probe = makePbuffer(dc, 64, 64, true, false, false);
  if (!probe)
    return false;
  wglDestroyPbufferARB(probe);
  return true;
}

bool KGraphicGL::createRenderTarget(int w, int h, bool hiQ, bool alpha, bool depth) {
  KWindowGL *win = currentWindow;
  if (!win || !win->renderTargetsSupported)
    return false;
  // The old contents go before anything is created, so a later failure does not bring them back.
  freeGraphic();
  const kdraw::PageSize ps = kdraw::targetPageSize(w, h, win->nonSquareTextures);
  // A 256 by 256 page uses GL_TEXTURE_2D, a 256 by 128 one the rectangle target with pixel
  // coordinates.
  const uint32_t target = ps.width == ps.height ? GL_TEXTURE_2D : kTargetRect;

  // Page 0: one level only, so it is sampled with the non-mip form of the
  // filter (a mip form would leave it incomplete and drawn as nothing).
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  glGenTextures(1, &name);
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glEnable(target);
  glBindTexture(target, name);
  // The null pointer reserves the page without filling it.
  glTexImage2D(target, 0, alpha ? GL_RGBA : GL_RGB, ps.width, ps.height, 0, GL_RGBA, GL_FLOAT,
               nullptr);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(kdraw::minFilterWithoutMips(gl, filter)));
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(kdraw::magFilter(gl, filter)));
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(wrapMode));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(wrapMode));
  textures[0] = name;
  textureTargets[0] = target;
  textureFormats[0] = alpha ? GL_RGBA : GL_RGB;
  textureWidths[0] = float(ps.width);
  textureHeights[0] = float(ps.height);
  pageHasMips[0] = 0;
  // The parameters were just sent, so bindPage need not repeat them.
  filterDirty[0] = wrapDirty[0] = 0;
  textureCount = 1;
  // The bind above bypassed the cache, which would otherwise still name the previous texture.
  resetTextureCache();

  // Whatever fails from here on leaves the picture empty, its texture freed.
  HDC dc = wglGetCurrentDC();
  pbuffer = makePbuffer(dc, ps.width, ps.height, alpha, depth, target == kTargetRect);
  if (pbuffer) {
    pbufferDC = wglGetPbufferDCARB((HPBUFFERARB)pbuffer);
    if (pbufferDC) {
      // Lives to the end of the block, so it spans the context creation.
      KAffinityWiden widen;
      pbufferContext = wglCreateContext(pbufferDC);
    }
    if (!pbufferContext)
      KLog::log("OpenGL: wglCreateContext ERROR");
    else if (!wglShareLists(win->hglrc, pbufferContext)) {
      // Without shared names no picture could be drawn into the target.
      KLog::log("OpenGL: wglShareLists ERROR");
      // Dropping the context here lets the single test below handle this failure together with the
      // earlier ones.
      wglDeleteContext(pbufferContext);
      pbufferContext = nullptr;
    }
  }
  if (!pbufferContext) {
    freeGraphic();
    return false;
  }
  // The requested size stands if a query fails. The real size then feeds the divisors for texture
  // coordinates.
  int realWidth = ps.width, realHeight = ps.height;
  wglQueryPbufferARB((HPBUFFERARB)pbuffer, WGL_PBUFFER_WIDTH_ARB, &realWidth);
  wglQueryPbufferARB((HPBUFFERARB)pbuffer, WGL_PBUFFER_HEIGHT_ARB, &realHeight);
  width = float(w);
  height = float(h);
  hiQuality = hiQ;
  hasAlpha = alpha;
  textureWidths[0] = float(realWidth);
  textureHeights[0] = float(realHeight);
  // No tiles: blitAlphaQuad takes its single-page path.
  tileCount = 0;
  // A new pbuffer's pixels are undefined, so a clear is requested from the start.
  clearRequested = 1;
  return true;
}

void KGraphicGL::requestClear() { clearRequested = 1; }

void KGraphicGL::beginRenderToTarget() { renderTargetStack.begin(this, hooks); }

void KGraphicGL::endRenderToTarget() { renderTargetStack.end(this, hooks); }

// A picture without a pbuffer or context answers false, and so does a failed query, because lost
// starts at 0.
bool KGraphicGL::isRenderTargetLost() {
  if (!pbufferContext || !pbuffer)
    return false;
  int lost = 0;
  wglQueryPbufferARB((HPBUFFERARB)pbuffer, WGL_PBUFFER_LOST_ARB, &lost);
  return lost != 0;
}

// Leaves the stack first, while the pbuffer and context still exist for the hooks. Each handle is
// nulled once freed, so a second call finds nothing left to free.
void KGraphicGL::releaseTarget() {
  renderTargetStack.forget(this, hooks);
  if (pbufferContext) {
    // The window's context takes over before the current one is deleted, so that later OpenGL
    // calls still have a context.
    if (wglGetCurrentContext() == pbufferContext && currentWindow)
      wglMakeCurrent(currentWindow->hdc, currentWindow->hglrc);
    wglDeleteContext(pbufferContext);
    pbufferContext = nullptr;
  }
  if (pbuffer) {
    // The device context belongs to the pbuffer, so it is released before the pbuffer is
    // destroyed.
    if (pbufferDC && wglReleasePbufferDCARB)
      wglReleasePbufferDCARB((HPBUFFERARB)pbuffer, pbufferDC);
    pbufferDC = nullptr;
    if (wglDestroyPbufferARB)
      wglDestroyPbufferARB((HPBUFFERARB)pbuffer);
    pbuffer = nullptr;
  }
}

void KGraphicGL::endFrame() { renderTargetStack.endFrame(hooks, "OpenGL: "); }

// The picture is emptied before the read, so a failed read leaves it empty.
bool KGraphicGL::captureBackBuffer(PixelCallback callback, bool tiled, GraphicTile *tileList) {
  KWindowGL *win = currentWindow;
  if (!win)
    return false;
  freeGraphic();
  KImage shot;
  if (!win->readGameArea(callback, &shot))
    return false;
  // Brings the shot to game size: an area of 1024 by 768 with a 640 by 480 game becomes 640 by
  // 480.
  if (win->aspectCorrected)
    shot.resample(win->gameWidth, win->gameHeight);
  hiQuality = true;
  hasAlpha = false;
  // Taken after the resample, so the picture's size matches the pixels uploaded.
  width = float(shot.getWidth());
  height = float(shot.getHeight());
  return uploadImpl(shot.getPixels(), shot.getWidth(), shot.getHeight(), nullptr, 0, 0, tiled,
                    tileList);
}
