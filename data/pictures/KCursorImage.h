#ifndef KCURSORIMAGE_H
#define KCURSORIMAGE_H

// The engine's software cursor: a PNG file (a 16 x 23 RGBA arrow whose tip
// is the pixel at (1, 1)), made by the build and linked into the engine.
extern const unsigned char g_cursorImage[];
extern const unsigned int g_cursorImageSize;

#endif
