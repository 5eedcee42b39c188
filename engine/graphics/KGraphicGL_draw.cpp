// OpenGL drawing: the three state setups with their cache, the primitives and
// the rectangle and tiled blits. The geometry comes from the shared core in
// game space; here it is only mapped to (x, yFlipHeight - y) and drawn.
#include <cstring>

#include "KGraphicGL.h"
#include "KWindowGL.h"

namespace {

// Draws points, lines, filled shapes and textured rectangles from static client arrays that are
// refilled before each draw. A textured blit first runs bindTextureOpaque or bindTextureBlended,
// which call bindPage to bind a page and set the cached divisors; only then can its texture
// coordinates be worked out. Untextured primitives go through setUntexturedBlend instead. The
// cached texture, target, divisors, blend pair and colour flag are shared by all pictures, so code
// that changes this OpenGL state directly must also correct the cache, as blitAlphaRectWithMask
// does.
const uint32_t kNone = 0xFFFFFFFFu;
const uint32_t kTargetRect = 0x84F5;  // GL_TEXTURE_RECTANGLE_NV
const kdraw::BackendValues &gl = kdraw::kOpenGLValues;

void setColor(float r, float g, float b, float a) {
  KGraphicGL::stateCalls.color++;
  glColor4f(r, g, b, a);
}

}  // namespace

// --------------------------------------------------------------- state setups

void KGraphicGL::sendBlendPair() {
  // The cache is shared, so two pictures with the same blend pair drawn in turn cost one
  // glBlendFunc.
  if (cachedBlendSrc != blendSrc || cachedBlendDst != blendDst) {
    cachedBlendSrc = blendSrc;
    cachedBlendDst = blendDst;
    stateCalls.blendFunc++;
    glBlendFunc(blendSrc, blendDst);
  }
}

void KGraphicGL::setUntexturedBlend(float r, float g, float b, float a) {
  untexture();
  glEnable(GL_BLEND);
  sendBlendPair();
  // Raised even for plain white: that costs the next untinted blit one extra colour call, while a
  // missed flag would leave it tinted.
  colorNotWhite = 1;
  setColor(r, g, b, a);
}

// A page at or past textureCount counts as kNone and drops the texture, so emitQuad then draws
// nothing.
void KGraphicGL::bindPage(int page) {
  const uint32_t name = page < textureCount ? textures[page] : kNone;
  const uint32_t target = textureTargets[page];
  if (name != cachedTexture) {
    if (name == kNone) {
      resetTextureCache();
    } else {
      // The coordinate array is off while nothing is bound, so it is switched on only when going
      // from no texture to one.
      if (cachedTexture == kNone)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      cachedTexture = name;
      // Both targets are disabled before one is enabled, because with both on the rectangle target
      // would win over GL_TEXTURE_2D.
      if (target != cachedTarget) {
        cachedTarget = target;
        glDisable(GL_TEXTURE_2D);
        glDisable(kTargetRect);
        glEnable(target);
      }
      stateCalls.bindTexture++;
      glBindTexture(target, name);
      // GL_TEXTURE_2D takes coordinates from 0 to 1, so pixel 64 on a page 256 wide becomes 0.25.
      // The rectangle target takes pixels, and divisor 1 leaves 64 as it is.
      if (target == GL_TEXTURE_2D) {
        cachedDivisorX = textureWidths[page];
        cachedDivisorY = textureHeights[page];
      } else {
        cachedDivisorX = cachedDivisorY = 1;
      }
    }
  }
  if (name == kNone)
    return;
  // Filter and wrap belong to the texture object. They are checked even when the bind was skipped,
  // since a setting can change while the page stays bound.
  if (filterDirty[page]) {
    filterDirty[page] = 0;
    const uint32_t minFilter = pageHasMips[page] ? filter : kdraw::minFilterWithoutMips(gl, filter);
    stateCalls.texParameter++;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(kdraw::magFilter(gl, filter)));
  }
  if (wrapDirty[page]) {
    wrapDirty[page] = 0;
    stateCalls.texParameter++;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(wrapMode));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(wrapMode));
  }
}

void KGraphicGL::bindTextureOpaque(int page) {
  bindPage(page);
  glDisable(GL_BLEND);
  if (blitColorNotWhite) {
    colorNotWhite = 1;
    setColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3]);
  } else if (colorNotWhite) {
    // White is sent only when an earlier draw left another colour, so a run of untinted blits
    // sends none.
    colorNotWhite = 0;
    setColor(1, 1, 1, 1);
  }
}

void KGraphicGL::bindTextureBlended(int page, float alpha) {
  bindPage(page);
  glEnable(GL_BLEND);
  sendBlendPair();
  if (blitColorNotWhite) {
    colorNotWhite = 1;
    // The two alphas multiply: a blitColor alpha of 0.5 drawn with alpha 0.5 gives 0.25.
    setColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3] * alpha);
  } else if (alpha < 1) {
    // White with a reduced alpha raises the flag too, so that the next blit at full alpha puts 1
    // back.
    colorNotWhite = 1;
    setColor(1, 1, 1, alpha);
  } else if (colorNotWhite) {
    colorNotWhite = 0;
    setColor(1, 1, 1, 1);
  }
}

// A quad already in OpenGL vertex space; nothing without a bound texture.
void KGraphicGL::emitQuad(const kdraw::TexturedQuad &q) {
  if (cachedTexture == kNone)
    return;
  // glDrawArrays reads the client arrays during the call, so the same floats can be overwritten
  // for the next quad.
  for (int i = 0; i < 4; i++) {
    vertexArray[2 * i] = q.pos[i].x;
    vertexArray[2 * i + 1] = q.pos[i].y;
    texCoordArray[2 * i] = q.tex[i].x;
    texCoordArray[2 * i + 1] = q.tex[i].y;
  }
  stateCalls.draw++;
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// ----------------------------------------------------------------- primitives

void KGraphicGL::drawPixel(float x, float y, float r, float g, float b, float a) {
  // Written as a negation so that a NaN alpha is dropped as well, before any state changes.
  if (!(a > 0))
    return;
  setUntexturedBlend(r, g, b, a);
  vertexArray[0] = x;
  // With yFlipHeight 480, game y 10 becomes 470. While a render target is active yFlipHeight is 0
  // and y 10 becomes -10.
  vertexArray[1] = yFlipHeight - y;
  stateCalls.draw++;
  glDrawArrays(GL_POINTS, 0, 1);
}

void KGraphicGL::drawLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                          float a) {
  if (!(a > 0))
    return;
  setUntexturedBlend(r, g, b, a);
  const float F = yFlipHeight;
  const float v[4] = {x1, F - y1, x2, F - y2};
  std::memcpy(vertexArray, v, sizeof v);
  stateCalls.draw++;
  glDrawArrays(GL_LINES, 0, 2);
}

void KGraphicGL::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                          float a) {
  // The corners go round the perimeter, as fillQuad expects.
  fillQuad(x1, y1, x2, y1, x2, y2, x1, y2, r, g, b, a);
}

void KGraphicGL::fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float r, float g, float b, float a) {
  if (!(a > 0))
    return;
  setUntexturedBlend(r, g, b, a);
  // The strip takes the corners in the order 1, 2, 4, 3.
  const float F = yFlipHeight;
  // A rectangle from (0, 0) to (10, 20) with F = 100 gives (0, 100), (10, 100), (0, 80), (10, 80).
  // In perimeter order the strip's two triangles would overlap and leave a gap.
  const float v[8] = {x1, F - y1, x2, F - y2, x4, F - y4, x3, F - y3};
  std::memcpy(vertexArray, v, sizeof v);
  stateCalls.draw++;
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// ---------------------------------------------------------------------- blits

void KGraphicGL::blitPlain(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                           bool flipX, bool flipY, bool blended) {
  // The bind must come before rectQuad, which takes the divisors it sets.
  if (blended)
    bindTextureBlended(0, 1);
  else
    bindTextureOpaque(0);
  kdraw::TexturedQuad q =
      kdraw::rectQuad(sx1, sy1, sx2, sy2, dx, dy, flipX, flipY, cachedDivisorX, cachedDivisorY);
  kdraw::mapQuad(kdraw::VertexMap{0, yFlipHeight}, &q);
  emitQuad(q);
}

// Builds the quad with its pivot at the origin and lets the matrix scale, turn and place it. With
// p.ox = 8 and a width of 16, x runs from -8 to 8, and zoom 2 makes that -16 to 16 about the same
// point.
void KGraphicGL::blitTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                 float angle, float zoom, float alpha, bool flipX, bool flipY,
                                 float cx, float cy, bool blended) {
  // Alpha is tested only for blended draws, because the opaque setup does not use it.
  if (!(zoom > 0) || (blended && !(alpha > 0)))
    return;
  const kdraw::Pivot p = kdraw::rectPivot(dx, dy, sx2 - sx1, sy2 - sy1, cx, cy);
  if (blended)
    bindTextureBlended(0, alpha);
  else
    bindTextureOpaque(0);
  kdraw::TexturedQuad q = kdraw::rectQuad(sx1, sy1, sx2, sy2, -p.ox, -p.oy, flipX, flipY,
                                          cachedDivisorX, cachedDivisorY);
  // Offset 0 only negates y. The flip height goes into the translation, since adding it here would
  // make the rotation swing the quad about a distant point.
  kdraw::mapQuad(kdraw::VertexMap{0, 0}, &q);
  glPushMatrix();
  // The last matrix call acts on the vertices first: scale, then rotate, then move to the pivot.
  glTranslatef(p.x, yFlipHeight - p.y, 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(zoom, zoom, 1);
  emitQuad(q);
  glPopMatrix();
}

void KGraphicGL::blitTiled(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                           float angle, float zoom, float alpha, bool flipX, bool flipY, float cx,
                           float cy, bool blended) {
  if (tileCount == 0 || !(zoom > 0) || (blended && !(alpha > 0)))
    return;
  kdraw::TiledPiece pieces[kdraw::kMaxTiles];
  float ox, oy;
  // Each piece gets its page, its rectangle on that page and its place relative to the pivot; ox
  // and oy lead from (dx, dy) to that pivot.
  const int n =
      kdraw::walkTiles(tiles, tileCount, sx1, sy1, sx2, sy2, flipX, flipY, cx, cy, &ox, &oy, pieces);
  // One matrix serves all the pieces, so they turn and zoom together as one picture.
  glPushMatrix();
  glTranslatef(dx + ox, yFlipHeight - (dy + oy), 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(zoom, zoom, 1);
  for (int i = 0; i < n; i++) {
    const kdraw::TiledPiece &pc = pieces[i];
    // Each piece binds its page before rectQuad, because pages can differ in size and so in
    // divisors. Consecutive pieces on one page cost no second bind.
    if (blended)
      bindTextureBlended(int(pc.page), alpha);
    else
      bindTextureOpaque(int(pc.page));
    kdraw::TexturedQuad q = kdraw::rectQuad(pc.tx1, pc.ty1, pc.tx2, pc.ty2, pc.px, pc.py, flipX,
                                            flipY, cachedDivisorX, cachedDivisorY);
    kdraw::mapQuad(kdraw::VertexMap{0, 0}, &q);
    emitQuad(q);
  }
  glPopMatrix();
}



// The destination rectangle sets the size, so there is no zoom. A width of 64 with p.ox = 16 puts
// x from -16 to 48 before the rotation about the pivot.
void KGraphicGL::blitAlphaRectStretched(float sx1, float sy1, float sx2, float sy2, float dx1,
                                        float dy1, float dx2, float dy2, float alpha, float angle,
                                        bool flipX, bool flipY, float cx, float cy) {
  if (!(alpha > 0))
    return;
  const float w = dx2 - dx1, h = dy2 - dy1;
  const kdraw::Pivot p = kdraw::rectPivot(dx1, dy1, w, h, cx, cy);
  bindTextureBlended(0, alpha);
  kdraw::TexturedQuad q = kdraw::stretchedQuad(sx1, sy1, sx2, sy2, -p.ox, -p.oy, w - p.ox,
                                               h - p.oy, flipX, flipY, cachedDivisorX,
                                               cachedDivisorY);
  kdraw::mapQuad(kdraw::VertexMap{0, 0}, &q);
  glPushMatrix();
  glTranslatef(p.x, yFlipHeight - p.y, 0);
  glRotatef(angle, 0, 0, 1);
  emitQuad(q);
  glPopMatrix();
}

// Maps four source corners onto four free destination corners. An untiled picture goes out as one
// strip from page 0; a tiled one is cut into triangles tile by tile.
void KGraphicGL::blitAlphaQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                               float sx4, float sy4, float dx1, float dy1, float dx2, float dy2,
                               float dx3, float dy3, float dx4, float dy4) {
  const kdraw::Point s[4] = {{sx1, sy1}, {sx2, sy2}, {sx3, sy3}, {sx4, sy4}};
  const kdraw::Point d[4] = {{dx1, dy1}, {dx2, dy2}, {dx3, dy3}, {dx4, dy4}};
  const kdraw::VertexMap map{0, yFlipHeight};
  if (tileCount == 0) {
    bindTextureBlended(0, 1);
    kdraw::TexturedQuad q = kdraw::quadStrip(s, d, cachedDivisorX, cachedDivisorY);
    kdraw::mapQuad(map, &q);
    emitQuad(q);
    return;
  }
  // Scratch tables shared by all calls and refilled each time, so two calls must not overlap.
  static GraphicTile cover[kdraw::kMaxTiles];
  static kdraw::QuadTriangle tri[kdraw::kMaxQuadTriangles];
  const int pieces = getCoveringTiles(tileCount, tiles, width, height, cover);
  for (int k = 0; k < pieces; k++) {
    const int n = kdraw::quadPieceTriangles(cover[k], s, d, tri);
    // A tile that yields no triangles is skipped before a texture is bound for it.
    if (n == 0)
      continue;
    bindTextureBlended(int(cover[k].textureIndex), 1);
    // These triangles do not pass through emitQuad, so its test for a bound texture is repeated.
    if (cachedTexture == kNone)
      continue;
    for (int i = 0; i < n; i++) {
      // Texture coordinates arrive in page pixels: 32 on a page 128 wide gives 0.25. The arrays
      // hold four vertices, so each triangle is drawn on its own.
      for (int v = 0; v < 3; v++) {
        const kdraw::Point p = map.apply(tri[i].pos[v]);
        vertexArray[2 * v] = p.x;
        vertexArray[2 * v + 1] = p.y;
        texCoordArray[2 * v] = tri[i].tex[v].x / cachedDivisorX;
        texCoordArray[2 * v + 1] = tri[i].tex[v].y / cachedDivisorY;
      }
      stateCalls.draw++;
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
}

// Draws in one pass with the picture on texture unit 0 and the mask on unit 1, each from its page
// 0.
void KGraphicGL::blitAlphaRectWithMask(float sx1, float sy1, float sx2, float sy2, KGraphic *mask,
                                       float mx1, float my1, float mx2, float my2, float dx1,
                                       float dy1, float dx2, float dy2, bool flipX, bool flipY) {
  // The cast gives null for a null mask or a picture of another back end, and nothing is drawn.
  KGraphicGL *m = dynamic_cast<KGraphicGL *>(mask);
  if (!m || !currentWindow || !currentWindow->multitextureSupported || !glActiveTextureARB ||
      !glClientActiveTextureARB)
    return;
  // Both pictures need a page 0 to sample: without one nothing would be bound
  // and the cache below would name a texture that is not there.
  if (textureCount < 1 || textures[0] == kNone || m->textureCount < 1 || m->textures[0] == kNone)
    return;

  const uint32_t target = textureTargets[0], maskTarget = m->textureTargets[0];
  // bindPage is not used here, so the divisors are worked out by its rule for both pictures.
  const float divX = target == GL_TEXTURE_2D ? textureWidths[0] : 1.0f;
  const float divY = target == GL_TEXTURE_2D ? textureHeights[0] : 1.0f;
  const float mdivX = maskTarget == GL_TEXTURE_2D ? m->textureWidths[0] : 1.0f;
  const float mdivY = maskTarget == GL_TEXTURE_2D ? m->textureHeights[0] : 1.0f;

  kdraw::TexturedQuad q =
      kdraw::stretchedQuad(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flipX, flipY, divX, divY);
  kdraw::mapQuad(kdraw::VertexMap{0, yFlipHeight}, &q);
  // The mask quad has the same destination, so only its texture coordinates are kept.
  kdraw::TexturedQuad mq =
      kdraw::stretchedQuad(mx1, my1, mx2, my2, dx1, dy1, dx2, dy2, flipX, flipY, mdivX, mdivY);
  for (int i = 0; i < 4; i++) {
    vertexArray[2 * i] = q.pos[i].x;
    vertexArray[2 * i + 1] = q.pos[i].y;
    texCoordArray[2 * i] = q.tex[i].x;
    texCoordArray[2 * i + 1] = q.tex[i].y;
    maskTexCoordArray[2 * i] = mq.tex[i].x;
    maskTexCoordArray[2 * i + 1] = mq.tex[i].y;
  }

  // The state below is set behind the cache's back, so the cache is written
  // to what it will be.
  cachedTexture = textures[0];
  cachedTarget = target;
  cachedDivisorX = divX;
  cachedDivisorY = divY;
  cachedBlendSrc = blendSrc;
  cachedBlendDst = blendDst;
  colorNotWhite = 0;

  // Dirty flags are neither read nor cleared; a raised one just sends the values again in the next
  // bindPage. The calls act on the active unit, so the page must already be bound there.
  auto pageParameters = [](KGraphicGL *g, uint32_t t) {
    const uint32_t minF = g->pageHasMips[0] ? g->filter : kdraw::minFilterWithoutMips(gl, g->filter);
    glTexParameteri(t, GL_TEXTURE_MIN_FILTER, GLint(minF));
    glTexParameteri(t, GL_TEXTURE_MAG_FILTER, GLint(kdraw::magFilter(gl, g->filter)));
    glTexParameteri(t, GL_TEXTURE_WRAP_S, GLint(g->wrapMode));
    glTexParameteri(t, GL_TEXTURE_WRAP_T, GLint(g->wrapMode));
  };

  // The client call steers the coordinate array and its pointer, the other one binding and
  // environment, so both must select the same unit.
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glEnable(target);
  glBindTexture(target, textures[0]);
  pageParameters(this, target);
  glEnable(GL_BLEND);
  glBlendFunc(blendSrc, blendDst);
  glColor4f(blitColor[0], blitColor[1], blitColor[2], blitColor[3]);
  // An enabled colour array would override the colour set by glColor4f.
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);

  glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  glDisable(kTargetRect);
  glEnable(maskTarget);
  glBindTexture(maskTarget, m->textures[0]);
  pageParameters(m, maskTarget);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, maskTexCoordArray);
  // Unit 1 passes on the colour of unit 0 and multiplies the alphas: mask alpha 0.5 with incoming
  // alpha 0.8 gives 0.4.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);

  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertexArray);
  stateCalls.draw++;
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  // Unit 1 is switched off so that later blits are not masked, and unit 0 is selected last because
  // the other drawing code never selects a unit.
  glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(maskTarget);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glVertexPointer(2, GL_FLOAT, 0, vertexArray);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);
  // Makes the cleared colorNotWhite true again.
  glColor4f(1, 1, 1, 1);
}
