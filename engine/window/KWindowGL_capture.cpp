// Screenshots of the OpenGL window: the game area of the back buffer, without
// the letterbox bars, scaled to the requested size and written as an image file.
#include <new>

#include "KImage.h"
#include "KLog.h"
#include "KWindowFrame_win32.h"
#include "KWindowGL.h"

// Reads the game rectangle of the back buffer into a KImage and saves it in the requested size.
// saveBackBuffer settles the size, lets readGameArea build an opaque picture in display pixels,
// resamples that and hands it to the shared encoder. Both need a live GL context and a non-empty
// actual rectangle, and return false without one.
bool KWindowGL::readGameArea(PixelCallback callback, KImage *image) {
  if (!hglrc || actualWidth <= 0 || actualHeight <= 0 || !image)
    return false;
  const int aw = actualWidth, ah = actualHeight;
  uint8_t *rgb = new (std::nothrow) uint8_t[(size_t)aw * (size_t)ah * 3];
  uint32_t *pixels = KImage::allocPixels(aw, ah);
  if (!rgb || !pixels) {
    delete[] rgb;
    delete[] pixels;
    return false;
  }
  // Packs rows without padding. With GL's default alignment of 4, a 5-pixel row would take 16
  // bytes instead of 15 and the read would overrun rgb.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(actualX, actualY, aw, ah, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  for (int y = 0; y < ah; y++) {
    const uint8_t *src = rgb + (size_t)(ah - 1 - y) * aw * 3;  // rows come bottom-up
    uint32_t *dst = pixels + (size_t)y * aw;
    for (int x = 0; x < aw; x++, src += 3) {
      int r = src[0], g = src[1], b = src[2];
      if (callback)
        callback(x, y, &r, &g, &b);
      // Red sits in the lowest byte: r=255, g=128, b=0 gives 0xFF0080FF.
      dst[x] = (uint32_t)(r & 0xFF) | ((uint32_t)(g & 0xFF) << 8) | ((uint32_t)(b & 0xFF) << 16) |
               0xFF000000u;
    }
  }
  delete[] rgb;
  image->freePixels();
  image->setPixels(aw, ah, false, pixels);
  return true;
}

bool KWindowGL::saveBackBuffer(const char *fileName, int format, int width, int height) {
  if (width == 0)
    width = gameWidth;
  if (height == 0)
    height = gameHeight;
  if (!hglrc || actualWidth <= 0 || actualHeight <= 0 || !fileName)
    return false;

  KImage image;
  if (!readGameArea(nullptr, &image))
    return false;
  image.resample(width, height);
  return KWindowShared::encodeAndWriteImage(image, fileName, format, "OpenGL: ");
}
