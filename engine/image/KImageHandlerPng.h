#pragma once
#include <cstddef>
#include <cstdint>

#include <png.h>

#include "KImageHandler.h"

// PNG through libpng with memory read and write callbacks. Decodes every 8- or
// 16-bit PNG that turns into 8-bit RGB or RGBA (palettes, grey, tRNS, Adam7),
// and the CgBI variant (raw deflate image data, blue-green-red order,
// premultiplied alpha). Encodes 8-bit RGB, or RGBA when the image has alpha.
class KImageHandlerPng : public KImageHandler {
public:
  KImageHandlerPng();
  ~KImageHandlerPng() override;

  bool decode(const uint8_t *data, uint32_t size, KImage *image) override;
  bool encode(uint8_t **outData, uint32_t *outSize, const KImage *image, uint32_t quality) override;

  // The library's callbacks; the io and error pointer is the handler.
  // Reading past the end of the input and writing past the end of the output
  // buffer raise a library error.
  static void readCallback(png_structp png, png_bytep out, size_t length);
  static void writeCallback(png_structp png, png_bytep in, size_t length);
  static void flushCallback(png_structp png);
  // Logs "PNG: library error: <message>" and returns to the call's jump point.
  static void errorCallback(png_structp png, png_const_charp message);
  static void warningCallback(png_structp png, png_const_charp message);

  // Input stream of a decode and output stream of an encode; cleared when a
  // call ends.
  const uint8_t *inData;
  uint32_t inSize;
  uint32_t inPosition;
  uint8_t *outBuffer;
  uint32_t outCapacity;
  uint32_t outPosition;

private:
  // Turns a CgBI file into a standard PNG in `converted` and sets `cgbi`; does
  // nothing for other files. False (logged) when the file cannot be converted.
  bool convertCgbi(const uint8_t *data, uint32_t size);
  void readImage(KImage *image);
  void writeImage(const KImage *image);
  void releaseDecode();
  void releaseEncode();

  png_structp png;
  png_infop info;
  bool cgbi;
  uint8_t *converted;
  uint32_t convertedSize;
  uint32_t *pixels;
  png_bytep rowBlock;
  png_bytepp rows;
  png_bytep row;
};
