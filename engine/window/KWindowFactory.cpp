// The renderer factories: a window of the chosen back end, and pictures that
// match the last window made.
#include "KWindow.h"
#include "KGraphicGL.h"
#include "KWindowGL.h"

int currentRendererType = -1;

KWindow *createWindow(int rendererType, bool depthBuffer) {
  switch (rendererType) {
  case K_RENDERER_OPENGL:
    currentRendererType = rendererType;
    return new KWindowGL(depthBuffer);
  case K_RENDERER_D3D8:
  case K_RENDERER_D3D9:
    // The Direct3D back ends are not part of the engine yet.
    currentRendererType = rendererType;
    return nullptr;
  default:
    return nullptr;
  }
}

KGraphic *createGraphic() {
  switch (currentRendererType) {
  case K_RENDERER_OPENGL:
    return new KGraphicGL;
  default:
    // No Direct3D pictures yet.
    return nullptr;
  }
}
