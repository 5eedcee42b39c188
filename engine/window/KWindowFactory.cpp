// The renderer factories: a window of the chosen back end, and pictures that
// match the last window made.
#include "KWindow.h"
#include "KGraphicGL.h"
#include "KWindowGL.h"
#include "KGraphicD3D.h"
#include "KWindowD3D.h"

int currentRendererType = -1;

KWindow *createWindow(int rendererType, bool depthBuffer) {
  switch (rendererType) {
  case K_RENDERER_OPENGL:
    currentRendererType = rendererType;
    return new KWindowGL(depthBuffer);
  case K_RENDERER_D3D8:
    currentRendererType = rendererType;
    return new KWindowD3D(depthBuffer);
  case K_RENDERER_D3D9:
    currentRendererType = rendererType;
    return new KWindowD3D9(depthBuffer);
  default:
    return nullptr;
  }
}

KGraphic *createGraphic() {
  switch (currentRendererType) {
  case K_RENDERER_OPENGL:
    return new KGraphicGL;
  case K_RENDERER_D3D8:
    return KGraphicD3D::newPicture();
  case K_RENDERER_D3D9:
    return KGraphicD3D9::newPicture();
  default:
    return nullptr;
  }
}
