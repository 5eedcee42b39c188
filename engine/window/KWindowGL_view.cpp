// The OpenGL window's 2D view and clipping, its 3D state and lights, and the
// window side of pixel shaders.
#include "KDrawGeometry.h"
#include "KPixelShader.h"
#include "KWindowGL.h"
#include "KWindowLinks.h"

// Sets the fixed-function GL state for 2D views, clipping, 3D scenes and lights. For 2D,
// setWorldView loads both matrices and drops a clipping rectangle, while setViewMatrix replaces
// only the model-view. A 3D scene runs from beginRender3D through setMatrix3D and the light calls
// to endRender3D. Both kinds of drawing share the same two matrix stacks and endRender3D does not
// restore them, so 2D drawing needs its view set again afterwards.
void KWindowGL::setClearColor(float r, float g, float b, float a) {
  clearColor[0] = r;
  clearColor[1] = g;
  clearColor[2] = b;
  clearColor[3] = a;
}

void KWindowGL::setWorldView(float dx, float dy, float angle, float zoom, bool clear) {
  // A clipping rectangle left on would also limit the glClear below. Turning it off brings back
  // the game-area scissor when the layout is aspect corrected, so a clear in the window still
  // spares the bars.
  if (clippingEnabled)
    setClipping(false, 0, 0, 0, 0);
  const float cw = (float)currentWidth, ch = (float)currentHeight;
  // Integer halving keeps the pivot on a whole pixel: a width of 641 gives 320.
  const float halfCw = (float)(currentWidth / 2), halfCh = (float)(currentHeight / 2);
  const float halfGw = (float)(gameWidth / 2), halfGh = (float)(gameHeight / 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The window has y = 0 at the bottom; a render target is projected with y reversed.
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
    // GL applies these to a vertex from the last call to the first: centre to origin, zoom,
    // rotate, then back with the offset. With width 640, zoom 2 and no rotation or offset, x = 420
    // becomes (420 - 320) * 2 + 320 = 520.
    glTranslatef(halfCw + dx, halfCh + dy, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 1);
    glTranslatef(-halfCw, -halfCh, 0);
  } else {
    // On a target the pivot is the centre of the game size, not of the target. In a neutral view
    // the shifts add up to the target height: with target height 256 and game height 600, -344 +
    // 600 = 256, the same shift setViewMatrix uses.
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
  // Makes m work around the line y = flip instead of y = 0. With a flip height of 600, a vertex at
  // y = 600 reaches m as 0 and is moved back up by 600 afterwards.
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
  // Without an active clipping rectangle the scissor state is left as it is.
  if (!clippingEnabled)
    return;
  if (renderingToTarget) {
    // The game-area rectangle is in window pixels and means nothing on a target, so the scissor
    // test simply goes off there.
    glDisable(GL_SCISSOR_TEST);
  } else if (aspectCorrected) {
    glScissor(actualX, actualY, actualWidth, actualHeight);
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  clippingEnabled = false;
}

// --- 3D state: OpenGL's projection stack holds projection times view and its
// model-view the world matrix alone, so lights set with an identity
// model-view sit in world coordinates as on Direct3D.
void KWindowGL::beginRender3D(bool clearDepth, bool writeDepth, int cullMode) {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
  if (cullMode != K_CULL_NONE) {
    glEnable(GL_CULL_FACE);
    glFrontFace(cullMode == K_CULL_CCW ? GL_CCW : GL_CW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glClearDepth(1.0);
  if (clearDepth)
    glClear(GL_DEPTH_BUFFER_BIT);
  // Lifts a clipping rectangle for the 3D drawing; clippingEnabled stays.
  glDisable(GL_SCISSOR_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void KWindowGL::setMatrix3D(int slot, const float m[16]) {
  float copy[16];
  for (int i = 0; i < 16; i++)
    copy[i] = m[i];
  switch (slot) {
  case K_MATRIX_PROJECTION:
  case K_MATRIX_VIEW:
    for (int i = 0; i < 16; i++)
      (slot == K_MATRIX_PROJECTION ? projectionMatrix : viewMatrix)[i] = copy[i];
    // Setting either matrix reloads the product of both stored ones, so projection and view may
    // come in any order.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projectionMatrix);
    glMultMatrixf(viewMatrix);
    glMatrixMode(GL_MODELVIEW);
    break;
  case K_MATRIX_WORLD:
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(copy);
    break;
  default:
    break;
  }
}

void KWindowGL::setAmbientLight(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
}

void KWindowGL::setLight(int index, const KLight *light) {
  // GL_LIGHT0 + index past the eighth light names other capabilities.
  if (!isLightIndex(index))
    return;
  const GLenum l = GL_LIGHT0 + index;
  if (!light) {
    glDisable(l);
    return;
  }
  static const float black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1};
  // GL transforms a light position by the model-view current at the moment of the call. The push
  // and pop keep a world matrix that is already loaded.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glLightfv(l, GL_AMBIENT, black);
  glLightfv(l, GL_DIFFUSE, light->diffuse);
  glLightfv(l, GL_SPECULAR, white);
  float position[4];
  if (light->type == K_LIGHT_DIRECTIONAL) {
    position[0] = light->direction[0];
    position[1] = light->direction[1];
    position[2] = light->direction[2];
    // With w = 0 GL takes the vector as a direction and ignores attenuation; with w = 1 it is a
    // point and distance counts.
    position[3] = 0;
  } else {
    position[0] = light->position[0];
    position[1] = light->position[1];
    position[2] = light->position[2];
    position[3] = 1;
  }
  glLightfv(l, GL_POSITION, position);
  glLightfv(l, GL_CONSTANT_ATTENUATION, &light->attenuation[0]);
  glLightfv(l, GL_LINEAR_ATTENUATION, &light->attenuation[1]);
  glLightfv(l, GL_QUADRATIC_ATTENUATION, &light->attenuation[2]);
  // This resets the diffuse material to white, so setMaterialColor has to come after the lights
  // are set.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glEnable(l);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void KWindowGL::setMaterialColor(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
}

void KWindowGL::endRender3D() {
  static const float black[4] = {0, 0, 0, 0};
  // Turns off lighting as a whole; a single light keeps its own enable state until setLight gets a
  // null light for it.
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
}

// Pixel shaders: the window only remembers and binds; the constants go to
// the shader it holds.
void KWindowGL::setPixelShader(KPixelShader *shader) {
  KPixelShader::select(pixelShader, shader, &KWindowLinks::pixelShaderUnbind);
}
void KWindowGL::setPixelShaderConstant(int index, const float v[4]) {
  KPixelShader::sendConstant(pixelShader, index, v, nullptr);
}
