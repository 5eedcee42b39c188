/*
 * Turns picture draws into DrawPrimitiveUP calls while sending as few state changes as possible. A
 * blit binds its page and blend mode, sets a world matrix, builds a quad with the divisors the
 * bind left in the cache, and passes it through emitQuad to drawStep. That order matters, because
 * the divisors belong to the bound page. Plain draws use absolute positions under the identity
 * world; turned or zoomed ones use positions relative to a pivot that the world matrix places. The
 * cache is shared by all pictures of a back end, so stage 0 and blend changes must go through it.
 * Once drawStep finds the device lost, it sets deviceLost on the window and further draws are
 * dropped.
 */
#pragma once
// Direct3D drawing: the three state setups on the module's cache, the
// primitives, the rectangle, transformed, tiled, masked and quad blits. The
// geometry comes from the shared core in game space; here it is mapped to
// (x, -y), shifted half a pixel for textured draws, and handed to the device.

namespace kd3ddraw {

// The vertex of the 2D draws (format XYZ | DIFFUSE | TEX1).
struct DrawVertex {
  // The field order is fixed by the vertex format: position, diffuse colour, then texture
  // coordinates. It must change together with kFvf.
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
// The vertex of the mask blit (XYZ | DIFFUSE | TEX2).
struct DrawVertex2 {
  // Same layout with a second coordinate pair, read by stage 1 for the mask; it must match kFvf2.
  float x, y, z;
  uint32_t diffuse;
  float u, v, u2, v2;
};
const DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD kFvf2 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Textured draws sit half a pixel up and left of the untextured ones.
const kdraw::VertexMap kTextured{-0.5f, 0.5f};
const kdraw::VertexMap kUntextured{0, 0};
// No shift here, since pivotWorld already puts the half pixel into the move. Shifted in the
// vertices, it would be zoomed and turned along with the picture.
const kdraw::VertexMap kRelative{0, 0};

// Copies positions as they are, so the quad must already have gone through mapQuad.
inline void fill(DrawVertex *v, const kdraw::TexturedQuad &q, uint32_t colour) {
  for (int i = 0; i < 4; i++)
    v[i] = DrawVertex{q.pos[i].x, q.pos[i].y, 0, colour, q.tex[i].x, q.tex[i].y};
}

}  // namespace kd3ddraw

// --------------------------------------------------------------- state setups

template <class T>
bool KGraphicD3DT<T>::drawStep(int type, unsigned count, const void *vertices, unsigned stride,
                               unsigned long fvf) {
  // False tells the caller that nothing was drawn.
  if (!currentDevice || !currentWindow)
    return false;
  // The flag is tested first, so once it is set the device is no longer asked. The tile loops
  // watch the same flag to stop early.
  if (currentWindow->deviceLost || currentDevice->TestCooperativeLevel() != D3D_OK) {
    currentWindow->deviceLost = true;
    return false;
  }
  KD3DOps<T>::setVertexFormat(currentDevice, fvf);
  // DrawPrimitiveUP reads the vertices during the call, so callers can pass arrays from their own
  // stack.
  currentDevice->DrawPrimitiveUP(D3DPRIMITIVETYPE(type), count, vertices, stride);
  return true;
}

// Sends the identity only if setWorld ran since the last time, so a run of plain draws costs one
// SetTransform at most.
template <class T>
void KGraphicD3DT<T>::identityWorldIfDirty() {
  if (worldDirty && currentDevice) {
    currentDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX *>(identityWorld.m));
    worldDirty = false;
  }
}

// Marks the world dirty so that the next plain draw puts the identity back. The device is not
// checked here; callers do that first.
template <class T>
void KGraphicD3DT<T>::setWorld(const float m[16]) {
  currentDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX *>(m));
  worldDirty = true;
}

// The pair is compared and sent only while blending is on. Going from blended to opaque and back
// with the same pair therefore sends just the enable switch twice.
template <class T>
void KGraphicD3DT<T>::sendBlend(bool on, uint32_t src, uint32_t dst) {
  if (on != blendEnabled) {
    blendEnabled = on;
    currentDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
  }
  if (on && (cachedBlendSrc != src || cachedBlendDst != dst)) {
    cachedBlendSrc = src;
    cachedBlendDst = dst;
    currentDevice->SetRenderState(D3DRS_SRCBLEND, src);
    currentDevice->SetRenderState(D3DRS_DESTBLEND, dst);
  }
}

template <class T>
void KGraphicD3DT<T>::unbindTexture() {
  // The divisors go back to 1 together with the texture, as they describe the page that was bound.
  if (cachedTexture) {
    cachedTexture = nullptr;
    currentDevice->SetTexture(0, nullptr);
    cachedDivisorX = cachedDivisorY = 1;
  }
}

template <class T>
void KGraphicD3DT<T>::setUntexturedBlend() {
  unbindTexture();
  sendBlend(true, blendSrc, blendDst);
}

// An index out of range binds null with divisors of 1, so later divisions stay valid and emitQuad
// draws nothing.
template <class T>
void KGraphicD3DT<T>::bindPage(int page) {
  Texture *tex = page >= 0 && page < textureCount ? textures[page] : nullptr;
  if (tex != cachedTexture) {
    cachedTexture = tex;
    currentDevice->SetTexture(0, tex);
    // Divisors turn picture pixels into texture coordinates: on a page 256 wide, pixel 64 becomes
    // 64 / 256 = 0.25.
    cachedDivisorX = tex ? textureWidths[page] : 1.0f;
    cachedDivisorY = tex ? textureHeights[page] : 1.0f;
  }
  // Filter and wrap mode belong to the picture, not the texture, so they are compared on their own
  // even when the page stays bound.
  if (filter != cachedFilter) {
    cachedFilter = filter;
    KD3DOps<T>::setStageFilter(currentDevice, 0, filter, true);
  }
  if (wrapMode != cachedAddress) {
    cachedAddress = wrapMode;
    KD3DOps<T>::setStageAddress(currentDevice, 0, wrapMode);
  }
}

template <class T>
void KGraphicD3DT<T>::bindTextureOpaque(int page) {
  bindPage(page);
  // With blending off the pair is ignored and the cached pair stays as it was.
  sendBlend(false, blendSrc, blendDst);
}

template <class T>
void KGraphicD3DT<T>::bindTextureBlended(int page) {
  bindPage(page);
  sendBlend(true, blendSrc, blendDst);
}

// Only the fourth component is scaled: with blitColor[3] at 0.5, an alpha of 0.5 gives 0.25.
template <class T>
uint32_t KGraphicD3DT<T>::blitColour(float alpha) const {
  return kdraw::packDeviceColor(blitColor[0], blitColor[1], blitColor[2], blitColor[3] * alpha);
}

template <class T>
void KGraphicD3DT<T>::emitQuad(const kdraw::TexturedQuad &q, float alpha) {
  // A missing page would otherwise be drawn as a plain coloured rectangle.
  if (!cachedTexture)
    return;
  kd3ddraw::DrawVertex v[4];
  kd3ddraw::fill(v, q, blitColour(alpha));
  drawStep(D3DPT_TRIANGLESTRIP, 2, v, sizeof(kd3ddraw::DrawVertex), kd3ddraw::kFvf);
}

// ----------------------------------------------------------------- primitives

template <class T>
void KGraphicD3DT<T>::drawUntextured(int type, unsigned count, const kdraw::Point *p, int n,
                                     float r, float g, float b, float a) {
  // Written as !(a > 0) so that a NaN alpha is refused along with zero and negative ones.
  if (!(a > 0) || !currentDevice)
    return;
  setUntexturedBlend();
  identityWorldIfDirty();
  const uint32_t colour = kdraw::packDeviceColor(r, g, b, a);
  // Room for four vertices, so n must not exceed 4. n counts vertices and count primitives: a
  // strip of 4 vertices has 2 triangles.
  kd3ddraw::DrawVertex v[4];
  for (int i = 0; i < n; i++) {
    const kdraw::Point m = kd3ddraw::kUntextured.apply(p[i]);
    v[i] = kd3ddraw::DrawVertex{m.x, m.y, 0, colour, 0, 0};
  }
  drawStep(type, count, v, sizeof(kd3ddraw::DrawVertex), kd3ddraw::kFvf);
}

// The letterbox bars and the brightness overlay: the untextured draw with
// the plain alpha blend, whatever the pictures' own pairs.
template <class T>
void KGraphicD3DT<T>::fillScreenRect(float x1, float y1, float x2, float y2, float r, float g,
                                     float b, float a) {
  if (!(a > 0) || !currentDevice || !currentWindow)
    return;
  // Being static, this has no picture to take a blend pair from. Going through the cache lets the
  // next picture's draw notice that texture and pair have changed.
  unbindTexture();
  sendBlend(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  identityWorldIfDirty();
  const uint32_t colour = kdraw::packDeviceColor(r, g, b, a);
  // Corners run top left, top right, bottom left, bottom right, the order a two-triangle strip
  // needs; y is negated here by hand because no vertex map is used.
  const kd3ddraw::DrawVertex v[4] = {{x1, -y1, 0, colour, 0, 0},
                                     {x2, -y1, 0, colour, 0, 0},
                                     {x1, -y2, 0, colour, 0, 0},
                                     {x2, -y2, 0, colour, 0, 0}};
  drawStep(D3DPT_TRIANGLESTRIP, 2, v, sizeof(kd3ddraw::DrawVertex), kd3ddraw::kFvf);
}

template <class T>
void KGraphicD3DT<T>::drawPixel(float x, float y, float r, float g, float b, float a) {
  const kdraw::Point p[1] = {{x, y}};
  drawUntextured(D3DPT_POINTLIST, 1, p, 1, r, g, b, a);
}

template <class T>
void KGraphicD3DT<T>::drawLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                               float a) {
  const kdraw::Point p[2] = {{x1, y1}, {x2, y2}};
  drawUntextured(D3DPT_LINELIST, 1, p, 2, r, g, b, a);
}

template <class T>
void KGraphicD3DT<T>::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                               float a) {
  // fillQuad expects the corners going round the shape, not row by row.
  fillQuad(x1, y1, x2, y1, x2, y2, x1, y2, r, g, b, a);
}

// Corners come in order round the outline; the strip then makes the triangles 1-2-4 and 2-4-3,
// which share the diagonal 2-4.
template <class T>
void KGraphicD3DT<T>::fillQuad(float x1, float y1, float x2, float y2, float x3, float y3,
                               float x4, float y4, float r, float g, float b, float a) {
  // The strip takes the corners in the order 1, 2, 4, 3.
  const kdraw::Point p[4] = {{x1, y1}, {x2, y2}, {x4, y4}, {x3, y3}};
  drawUntextured(D3DPT_TRIANGLESTRIP, 2, p, 4, r, g, b, a);
}

// ---------------------------------------------------------------------- blits

template <class T>
void KGraphicD3DT<T>::blitPlain(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                bool flipX, bool flipY, bool blended) {
  if (!currentDevice)
    return;
  if (blended)
    bindTextureBlended(0);
  else
    bindTextureOpaque(0);
  // An earlier transformed blit may have left its matrix on the device, which would move these
  // absolute positions.
  identityWorldIfDirty();
  kdraw::TexturedQuad q =
      kdraw::rectQuad(sx1, sy1, sx2, sy2, dx, dy, flipX, flipY, cachedDivisorX, cachedDivisorY);
  kdraw::mapQuad(kd3ddraw::kTextured, &q);
  emitQuad(q, 1);
}

// scale x turn x move: a vertex is zoomed, turned, then placed at the pivot
// (shifted half a pixel like every textured draw).
template <class T>
void KGraphicD3DT<T>::pivotWorld(float px, float py, float angle, float zoom, float out[16]) {
  // The multiplications write into out while reading it, so the matrix family's multiply must
  // accept its output as first operand.
  const KMatrixFamily &mf = KD3DOps<T>::matrices();
  float turn[16], move[16];
  mf.scaling(out, zoom, zoom, 1);
  // Degrees to radians, worked out in double and then narrowed: 90 becomes about 1.5708.
  mf.rotationZ(turn, float(double(angle) * 3.1415927410125732 / 180.0));
  mf.multiply(out, out, turn);
  // A pivot at (100, 50) in game space moves to (99.5, -49.5).
  mf.translation(move, px - 0.5f, -py + 0.5f, 0);
  mf.multiply(out, out, move);
}

template <class T>
void KGraphicD3DT<T>::blitTransformed(float sx1, float sy1, float sx2, float sy2, float dx,
                                      float dy, float angle, float zoom, float alpha, bool flipX,
                                      bool flipY, float cx, float cy, bool blended) {
  // Alpha matters only for blended draws; an opaque one goes ahead even with alpha 0.
  if (!currentDevice || !(zoom > 0) || (blended && !(alpha > 0)))
    return;
  const kdraw::Pivot p = kdraw::rectPivot(dx, dy, sx2 - sx1, sy2 - sy1, cx, cy);
  if (blended)
    bindTextureBlended(0);
  else
    bindTextureOpaque(0);
  float world[16];
  pivotWorld(p.x, p.y, angle, zoom, world);
  setWorld(world);
  // The quad starts at minus the pivot's offset, so the pivot lies at the origin, where zoom and
  // turn leave it fixed. With p.ox at 16, the left edge is at -16 before zooming.
  kdraw::TexturedQuad q = kdraw::rectQuad(sx1, sy1, sx2, sy2, -p.ox, -p.oy, flipX, flipY,
                                          cachedDivisorX, cachedDivisorY);
  kdraw::mapQuad(kd3ddraw::kRelative, &q);
  emitQuad(q, blended ? alpha : 1);
}

template <class T>
void KGraphicD3DT<T>::blitTiled(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                float angle, float zoom, float alpha, bool flipX, bool flipY,
                                float cx, float cy, bool blended) {
  // Pictures without tiles draw nothing here.
  if (!currentDevice || tileCount == 0 || !(zoom > 0) || (blended && !(alpha > 0)))
    return;
  kdraw::TiledPiece pieces[kdraw::kMaxTiles];
  float ox, oy;
  const int n =
      kdraw::walkTiles(tiles, tileCount, sx1, sy1, sx2, sy2, flipX, flipY, cx, cy, &ox, &oy, pieces);
  float world[16];
  // One matrix serves all pieces, so they zoom and turn as one picture instead of each about its
  // own centre.
  pivotWorld(dx + ox, dy + oy, angle, zoom, world);
  setWorld(world);
  // Stops at the first piece that finds the device lost, sparing the binds for the rest.
  for (int i = 0; i < n && !currentWindow->deviceLost; i++) {
    const kdraw::TiledPiece &pc = pieces[i];
    if (blended)
      bindTextureBlended(int(pc.page));
    else
      bindTextureOpaque(int(pc.page));
    // Built after each bind, because pages can differ in size and so in divisors.
    kdraw::TexturedQuad q = kdraw::rectQuad(pc.tx1, pc.ty1, pc.tx2, pc.ty2, pc.px, pc.py, flipX,
                                            flipY, cachedDivisorX, cachedDivisorY);
    kdraw::mapQuad(kd3ddraw::kRelative, &q);
    emitQuad(q, blended ? alpha : 1);
  }
}


template <class T>
void KGraphicD3DT<T>::blitAlphaRectStretched(float sx1, float sy1, float sx2, float sy2,
                                             float dx1, float dy1, float dx2, float dy2,
                                             float alpha, float angle, bool flipX, bool flipY,
                                             float cx, float cy) {
  if (!currentDevice || !(alpha > 0))
    return;
  const float w = dx2 - dx1, h = dy2 - dy1;
  const kdraw::Pivot p = kdraw::rectPivot(dx1, dy1, w, h, cx, cy);
  bindTextureBlended(0);
  float world[16];
  // The stretch lies in the corner positions, so the zoom passed here is 1.
  pivotWorld(p.x, p.y, angle, 1, world);
  setWorld(world);
  // Both corners are taken relative to the pivot: for a width of 200 and p.ox of 100, x runs from
  // -100 to 100.
  kdraw::TexturedQuad q = kdraw::stretchedQuad(sx1, sy1, sx2, sy2, -p.ox, -p.oy, w - p.ox,
                                               h - p.oy, flipX, flipY, cachedDivisorX,
                                               cachedDivisorY);
  kdraw::mapQuad(kd3ddraw::kRelative, &q);
  emitQuad(q, alpha);
}

template <class T>
void KGraphicD3DT<T>::blitAlphaQuad(float sx1, float sy1, float sx2, float sy2, float sx3,
                                    float sy3, float sx4, float sy4, float dx1, float dy1,
                                    float dx2, float dy2, float dx3, float dy3, float dx4,
                                    float dy4) {
  if (!currentDevice)
    return;
  const kdraw::Point s[4] = {{sx1, sy1}, {sx2, sy2}, {sx3, sy3}, {sx4, sy4}};
  const kdraw::Point d[4] = {{dx1, dy1}, {dx2, dy2}, {dx3, dy3}, {dx4, dy4}};
  // An untiled picture fits on page 0 and goes out as one strip; a tiled one is cut into triangles
  // for each tile below.
  if (tileCount == 0) {
    bindTextureBlended(0);
    identityWorldIfDirty();
    kdraw::TexturedQuad q = kdraw::quadStrip(s, d, cachedDivisorX, cachedDivisorY);
    kdraw::mapQuad(kd3ddraw::kTextured, &q);
    emitQuad(q, 1);
    return;
  }
  // Static scratch space overwritten by each call, so two calls must not run at the same time.
  static GraphicTile cover[kdraw::kMaxTiles];
  static kdraw::QuadTriangle tri[kdraw::kMaxQuadTriangles];
  const int pieces = getCoveringTiles(tileCount, tiles, width, height, cover);
  const uint32_t colour = blitColour(1);
  for (int k = 0; k < pieces && !currentWindow->deviceLost; k++) {
    // Tiles the source quad does not touch give no triangles and are skipped before any bind.
    const int n = kdraw::quadPieceTriangles(cover[k], s, d, tri);
    if (n == 0)
      continue;
    bindTextureBlended(int(cover[k].textureIndex));
    identityWorldIfDirty();
    // A missing page leaves out its tile only; the remaining tiles are still drawn.
    if (!cachedTexture)
      continue;
    for (int i = 0; i < n; i++) {
      kd3ddraw::DrawVertex v[3];
      for (int j = 0; j < 3; j++) {
        const kdraw::Point p = kd3ddraw::kTextured.apply(tri[i].pos[j]);
        // The triangles carry coordinates in pixels, so the division by the page size happens here
        // and not in a quad helper.
        v[j] = kd3ddraw::DrawVertex{p.x, p.y, 0, colour, tri[i].tex[j].x / cachedDivisorX,
                                    tri[i].tex[j].y / cachedDivisorY};
      }
      // The break leaves only this tile's triangles; the outer loop ends through deviceLost.
      if (!drawStep(D3DPT_TRIANGLELIST, 1, v, sizeof(kd3ddraw::DrawVertex), kd3ddraw::kFvf))
        break;
    }
  }
}

template <class T>
void KGraphicD3DT<T>::blitAlphaRectWithMask(float sx1, float sy1, float sx2, float sy2,
                                            KGraphic *mask, float mx1, float my1, float mx2,
                                            float my2, float dx1, float dy1, float dx2, float dy2,
                                            bool flipX, bool flipY) {
  // The mask must be a picture of this back end, and both need a page 0: a
  // picture of another renderer has no texture of this device, and a page
  // size of 0 would divide by zero.
  KGraphicD3DT *m = dynamic_cast<KGraphicD3DT *>(mask);
  // The cast also gives null for a null mask, so that case returns here too.
  if (!m || !currentDevice || textureCount < 1 || !textures[0] || m->textureCount < 1 ||
      !m->textures[0])
    return;
  bindTextureBlended(0);
  identityWorldIfDirty();
  const uint32_t colour = blitColour(1);
  const kdraw::TexturedQuad q = kdraw::stretchedQuad(sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flipX,
                                                     flipY, cachedDivisorX, cachedDivisorY);
  // Uses the mask's own page size, because the cached divisors describe the picture on stage 0.
  // Both quads share the destination and flips, so corner i matches in each and only the mask's
  // texture coordinates are used.
  const kdraw::TexturedQuad mq =
      kdraw::stretchedQuad(mx1, my1, mx2, my2, dx1, dy1, dx2, dy2, flipX, flipY,
                           m->textureWidths[0], m->textureHeights[0]);
  kd3ddraw::DrawVertex2 v[4];
  for (int i = 0; i < 4; i++) {
    const kdraw::Point p = kd3ddraw::kTextured.apply(q.pos[i]);
    v[i] = kd3ddraw::DrawVertex2{p.x, p.y, 0, colour, q.tex[i].x, q.tex[i].y, mq.tex[i].x,
                                 mq.tex[i].y};
  }
  Device *dev = currentDevice;
  // Stage 1 is not covered by the cache, so everything is sent each time and must be undone by
  // hand below.
  dev->SetTexture(1, m->textures[0]);
  KD3DOps<T>::setStageFilter(dev, 1, m->filter, false);
  KD3DOps<T>::setStageAddress(dev, 1, m->wrapMode);
  // Colour passes through unchanged from stage 0, so the mask's own colours have no effect.
  dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // Alpha becomes mask alpha times stage 0 alpha: 0.5 and 0.5 give 0.25.
  dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  drawStep(D3DPT_TRIANGLESTRIP, 2, v, sizeof(kd3ddraw::DrawVertex2), kd3ddraw::kFvf2);
  // Runs whether or not the draw went out. Left enabled, stage 1 would go on masking later draws,
  // and the bound texture would keep a reference to the mask's page.
  dev->SetTexture(1, nullptr);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
