#pragma once
// Direct3D render targets on the shared target discipline, and the grab of
// the back buffer into a picture.

template <class T>
struct KGraphicD3DT<T>::Hooks : public kdraw::TargetHooks<KGraphicD3DT<T>> {
  // Uses the device unchecked: canBegin tests it for a begin, and the other methods here test it
  // before they hand over hooks. The position and size must not be negative, since DWORD is
  // unsigned.
  static void viewport(int x, int y, int w, int h) {
    typename KD3DOps<T>::Viewport vp;
    vp.X = DWORD(x);
    vp.Y = DWORD(y);
    vp.Width = DWORD(w);
    vp.Height = DWORD(h);
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    currentDevice->SetViewport(&vp);
  }
  // The window owns the scene: it is ended and begun again only when the
  // window has one going.
  static void switchSurface(Surface *colour, Surface *depth, int x, int y, int w, int h) {
    const bool scene = currentWindow->inScene;
    if (scene)
      currentDevice->EndScene();
    KD3DOps<T>::setRenderTarget(currentDevice, colour, depth);
    // Direct3D sets the viewport to the whole surface when the target changes, so the wanted area
    // must be set afterwards.
    viewport(x, y, w, h);
    if (scene)
      currentDevice->BeginScene();
  }
  // A target whose rebuild failed has no targetSurface and is refused here until a restore
  // succeeds.
  bool canBegin(KGraphicD3DT *t) override {
    return currentWindow && currentDevice && t->targetSurface && currentWindow->deviceUsable() &&
           !currentWindow->deviceLost;
  }
  void enterTarget(KGraphicD3DT *t) override {
    switchSurface(t->targetSurface, t->depthSurface, 0, 0, int(t->width), int(t->height));
  }
  void leaveTarget(KGraphicD3DT *) override {
    if (!backBufferSurface)
      return;
    // The viewport goes back to the window's actual rectangle, while setDrawingSurface restores
    // the game size, which can differ.
    switchSurface(backBufferSurface, backBufferDepthSurface, currentWindow->actualX,
                  currentWindow->actualY, currentWindow->actualWidth, currentWindow->actualHeight);
  }
  void setDrawingSurface(KGraphicD3DT *t) override {
    Window *w = currentWindow;
    // The picture's size and its page's size are kept apart: if a 100x60 target lies on a 128x64
    // page, currentWidth is 100 and currentSurfaceWidth is 128. A null target stands for the back
    // buffer.
    if (t) {
      w->currentWidth = int(t->width);
      w->currentHeight = int(t->height);
      w->currentSurfaceWidth = int(t->textureWidths[0]);
      w->currentSurfaceHeight = int(t->textureHeights[0]);
    } else {
      w->currentWidth = w->currentSurfaceWidth = w->gameWidth;
      w->currentHeight = w->currentSurfaceHeight = w->gameHeight;
    }
    w->renderingToTarget = t != nullptr;
  }
  void setTargetView(bool clear) override {
    // A target is cleared with colour 0 and not with the window's own clear colour, which is put
    // back for later clears.
    const uint32_t saved = currentWindow->clearColor;
    currentWindow->clearColor = 0;
    currentWindow->setWorldView(0, 0, 0, 1.0f, clear);
    currentWindow->clearColor = saved;
  }
  // Passes false for the clear, so what the window already shows is kept when drawing returns to
  // it.
  void setWindowView() override { currentWindow->setWorldView(0, 0, 0, 1.0f, false); }
  void resetDrawingState() override {
    resetCache();
    neutralDeviceState();
  }
};

template <class T>
void KGraphicD3DT<T>::endFrame() {
  if (currentWindow && currentDevice) {
    Hooks hooks;
    renderTargetStack.endFrame(hooks, KD3DOps<T>::prefix);
  } else {
    // Without a device the hooks cannot run, so the stack and the cache are only emptied, and
    // neutralDeviceState then returns at once.
    renderTargetStack.clear();
    resetCache();
  }
  neutralDeviceState();
}

template <class T>
bool KGraphicD3DT<T>::createRenderTarget(int w, int h, bool hiQ, bool alpha, bool depth) {
  // Waits for a lost device before building. restore calls buildRenderTarget directly and so does
  // not wait.
  if (w <= 0 || h <= 0 || !currentWindow || !currentWindow->waitWhileDeviceLost())
    return false;
  return buildRenderTarget(w, h, hiQ, alpha, depth);
}

template <class T>
bool KGraphicD3DT<T>::buildRenderTarget(int w, int h, bool hiQ, bool alpha, bool depth) {
  freeGraphic();
  forgetSources();
  hiQuality = hiQ;
  hasAlpha = alpha;
  // Stores the wish, not the outcome, so restore asks for depth again.
  targetWantsDepth = depth;
  if (!currentWindow || !currentDevice || w <= 0 || h <= 0)
    return false;
  const kdraw::PageSize ps = kdraw::tiledPageSize(w, h, currentWindow->nonSquareTextures);
  if (!createTexture(0, ps.width, ps.height, true, 1))
    return false;
  // Counted before the surface is fetched, because freeGraphic releases only counted pages and
  // must find this one if the next step fails.
  textureCount = 1;
  textureWidths[0] = float(ps.width);
  textureHeights[0] = float(ps.height);
  if (FAILED(textures[0]->GetSurfaceLevel(0, &targetSurface)) || !targetSurface) {
    // Never keep a default-pool texture that is not known as a target: it
    // would block every later Reset.
    targetSurface = nullptr;
    freeGraphic();
    return false;
  }
  if (depth && currentWindow->depthBuffer) {
    // The depth candidates in the order the window's own search uses.
    HRESULT hr = E_FAIL;
    for (const kd3d::DepthFormat &d : kd3d::depthFormats) {
      // The depth surface takes the page's size, since Direct3D needs it to be at least as large
      // as the colour surface.
      hr = KD3DOps<T>::createDepthSurface(currentDevice, ps.width, ps.height, D3DFORMAT(d.format),
                                          &depthSurface);
      if (SUCCEEDED(hr) && depthSurface)
        break;
      depthSurface = nullptr;
    }
    if (!depthSurface) {
      KLog::log("%sCreateDepthStencilSurface returned 0x%X while creating render target depth "
                "buffer, ERROR",
                KD3DOps<T>::prefix, unsigned(hr));
      freeGraphic();
      return false;
    }
  }
  // Set last, so after a failed rebuild width and height still hold the size that the next restore
  // asks for.
  width = float(w);
  height = float(h);
  tileCount = 0;
  isRenderTarget = true;
  // A new surface has undefined contents, so a clear is requested from the start.
  clearRequested = 1;
  return true;
}

template <class T>
bool KGraphicD3DT<T>::rebuildTarget() {
  const bool ok =
      buildRenderTarget(int(width), int(height), hiQuality != 0, hasAlpha != 0, targetWantsDepth);
  // A rebuild that failed leaves it a target without its surface, built again
  // at the next query, begin or restore; either way what was drawn into it is
  // gone, which the next query says.
  isRenderTarget = true;
  targetLost = true;
  return ok;
}

template <class T>
void KGraphicD3DT<T>::rebuildIfMissing() {
  // Not while the device is lost or unreset: the restore after its Reset
  // builds every target anyway.
  if (isRenderTarget && !targetSurface && currentWindow && currentDevice &&
      !currentWindow->deviceLost && currentWindow->deviceUsable())
    rebuildTarget();
}

template <class T>
void KGraphicD3DT<T>::requestClear() {
  clearRequested = 1;
}

template <class T>
void KGraphicD3DT<T>::beginRenderToTarget() {
  if (!isRenderTarget)
    return;
  rebuildIfMissing();
  Hooks hooks;
  renderTargetStack.begin(this, hooks);
}

template <class T>
void KGraphicD3DT<T>::endRenderToTarget() {
  if (!isRenderTarget || !currentWindow || !currentDevice)
    return;
  Hooks hooks;
  renderTargetStack.end(this, hooks);
}

template <class T>
bool KGraphicD3DT<T>::isRenderTargetLost() {
  if (!isRenderTarget)
    return false;
  rebuildIfMissing();
  // Without its surface it has nothing of what was drawn, however often asked.
  const bool lost = targetLost || !targetSurface;
  targetLost = false;
  return lost;
}

template <class T>
bool KGraphicD3DT<T>::captureBackBuffer(PixelCallback, bool tiled, GraphicTile *tileList) {
  if (!currentWindow)
    return false;
  const int w = currentWindow->gameWidth, h = currentWindow->gameHeight;
  KImage grabbed;
  // The grab comes first, so when it fails the picture keeps what it had.
  if (!currentWindow->getBackBufferAsImage(w, h, &grabbed) || !grabbed.getPixels())
    return false;
  dropTarget();
  forgetSources();
  hiQuality = true;
  hasAlpha = false;
  width = float(w);
  height = float(h);
  // The grabbed pixels become the picture's own copy, to rebuild from.
  ownPixels = grabbed.getPixels();
  ownWidth = grabbed.getWidth();
  ownHeight = grabbed.getHeight();
  // The array now belongs to the picture, whose destructor deletes it. The image must let go of
  // it, or the same memory would be freed twice.
  grabbed.setPixels(0, 0, false, nullptr);
  return uploadImpl(ownPixels, ownWidth, ownHeight, nullptr, 0, 0, tiled, tileList);
}
