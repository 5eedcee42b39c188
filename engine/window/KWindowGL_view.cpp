// The OpenGL window's 2D view and clipping, and the 3D, pixel-shader and
// screenshot operations until the drawing modules provide them.
#include "KDrawGeometry.h"
#include "KWindowGL.h"
#include "KWindowLinks.h"

void KWindowGL::setClearColor(float r, float g, float b, float a) {
  clearColor[0] = r;
  clearColor[1] = g;
  clearColor[2] = b;
  clearColor[3] = a;
}

void KWindowGL::setWorldView(float dx, float dy, float angle, float zoom, bool clear) {
  if (clippingEnabled)
    setClipping(false, 0, 0, 0, 0);
  const float cw = (float)currentWidth, ch = (float)currentHeight;
  const float halfCw = (float)(currentWidth / 2), halfCh = (float)(currentHeight / 2);
  const float halfGw = (float)(gameWidth / 2), halfGh = (float)(gameHeight / 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!renderingToTarget)
    glOrtho(0, cw, 0, ch, -100, 100);
  else
    glOrtho(0, cw, ch, 0, -100, 100);
  if (clear) {
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (!renderingToTarget) {
    glTranslatef(halfCw + dx, halfCh + dy, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 1);
    glTranslatef(-halfCw, -halfCh, 0);
  } else {
    glTranslatef(0, ch - (float)gameHeight, 0);
    glTranslatef(dx, dy, 0);
    glTranslatef(halfGw, halfGh, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 1);
    glTranslatef(-halfGw, -halfGh, 0);
    glTranslatef(0, (float)gameHeight, 0);
  }
}

void KWindowGL::resetWorldView() { setWorldView(0, 0, 0, 1.0f, false); }

void KWindowGL::setViewMatrix(const float m[16]) {
  const float flip = KWindowLinks::graphicGetYFlipHeight();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (renderingToTarget)
    glTranslatef(0, (float)currentHeight, 0);
  glTranslatef(0, flip, 0);
  glMultMatrixf(m);
  glTranslatef(0, -flip, 0);
}

void KWindowGL::setClipping(bool enable, float x1, float y1, float x2, float y2) {
  if (enable) {
    kdraw::ClipSurface surface = {currentWidth, currentHeight, actualX,         actualY,
                                  actualWidth,  actualHeight,  renderingToTarget};
    kdraw::Scissor box = kdraw::clipScissor(surface, x1, y1, x2, y2);
    glScissor(box.x, box.y, box.width, box.height);
    glEnable(GL_SCISSOR_TEST);
    clippingEnabled = true;
    return;
  }
  if (!clippingEnabled)
    return;
  if (renderingToTarget) {
    glDisable(GL_SCISSOR_TEST);
  } else if (aspectCorrected) {
    glScissor(actualX, actualY, actualWidth, actualHeight);
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  clippingEnabled = false;
}

// 3D state and pixel shaders belong to the drawing modules; until
// they provide them these do nothing.
void KWindowGL::beginRender3D(bool, bool, int) {}
void KWindowGL::setMatrix3D(int, const float[16]) {}
void KWindowGL::setAmbientLight(float, float, float, float) {}
void KWindowGL::setLight(int, const KLight *) {}
void KWindowGL::setMaterialColor(float, float, float, float) {}
void KWindowGL::endRender3D() {}
void KWindowGL::setPixelShader(KPixelShader *shader) { pixelShader = shader; }
void KWindowGL::setPixelShaderConstant(int, const float[4]) {}
