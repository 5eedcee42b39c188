#pragma once
// The Direct3D pictures' drawing module: KGraphicD3D9 (Direct3D 9) and
// KGraphicD3D (Direct3D 8), one body over a traits type. Its statics exist
// once per back end: the window and device it draws for, the back-buffer
// surfaces, the render-target stack and the device-state cache. The window
// drives it through the hooks below around every device reset.
#include <cstdint>

#include "KD3DTraits.h"
#include "KDrawGeometry.h"
#include "KGraphic.h"
#include "KMatrix.h"
#include "KObjectBase.h"

template <class T>
class KWindowD3DT;

template <class T>
class KGraphicD3DT : public KGraphic {
public:
  typedef KWindowD3DT<T> Window;
  typedef typename T::Device Device;
  typedef typename T::Surface Surface;
  typedef typename T::Texture Texture;

  // --- picture state the device hooks rely on
  // A render target keeps the flag through freeGraphic, so a reset can drop
  // its default-pool texture and build it again.
  bool isRenderTarget;
  bool targetLost;  // the target's contents went with a release
  bool targetWantsDepth;
  Surface *targetSurface;
  Surface *depthSurface;
  int32_t textureCount;
  Texture *textures[kdraw::kMaxPages];

  // Rebuilds the picture's device resources from what it kept.
  bool restore();

  // --- hooks of the Direct3D window
  // At creation and after every reset; null detaches the module.
  static void attachWindow(Window *window);
  // Before every Reset (false: render targets only) and at cleanup (true:
  // every picture).
  static void releaseAll(bool final);
  // After every Reset: render targets are built again.
  static void restoreAll();
  // From flipBackBuffer: ends forgotten targets, resets the state cache.
  static void endFrame();
  // The letterbox bars and the brightness overlay: an untextured blended
  // rectangle in the current view.
  static void fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                             float a);
  // A new, empty picture of this back end (null while it has none).
  static KGraphic *newPicture();

  // --- module state, one set per back end
  static KObjectList<KGraphicD3DT> instanceList;
  static Window *currentWindow;
  static Device *currentDevice;
  static Surface *backBufferSurface;
  static Surface *backBufferDepthSurface;
  static kdraw::TargetStack<KGraphicD3DT> renderTargetStack;
  static KRawMatrix identityWorld;
  static Texture *cachedTexture;
  static float cachedDivisorX, cachedDivisorY;
  static uint32_t cachedFilter, cachedBlendSrc, cachedBlendDst, cachedAddress;
  static bool blendEnabled;
  static bool worldDirty;

  // No texture, divisors 1, filter, blend pair and address unset.
  static void resetCache();
  // Stage 0 without texture, blending off, the identity world.
  static void neutralDeviceState();
};

typedef KGraphicD3DT<D3D9Traits> KGraphicD3D9;
typedef KGraphicD3DT<D3D8Traits> KGraphicD3D;
