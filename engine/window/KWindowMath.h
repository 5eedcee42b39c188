#pragma once
// Device-free pieces of the game window shared by every back end: the desktop
// aspect correction, the letterbox bars, the cursor clip, the frame limiter and
// frame-time averages, title widening and the small capability helpers.
// No Win32 here, so all of it runs in the host build too.
#include <cstdint>

// Outcome of the fullscreen layout decision.
enum KAspectKind {
  K_ASPECT_WINDOWED = 0,     // windowed: no decision, nothing logged
  K_ASPECT_NOT_ALLOWED = 1,  // fullscreen at the game size, correction not allowed
  K_ASPECT_WIDESCREEN = 2,   // bars left and right (or none for an equal ratio)
  K_ASPECT_NARROW = 3,       // bars above and below
  K_ASPECT_NONE = 4,         // the desktop's ratio gets no correction ("4:3 screen")
};

struct KAspectLayout {
  int kind;            // KAspectKind
  bool corrected;      // aspectCorrected
  bool widescreen;
  float scale;         // aspectScale
  int32_t x, y, width, height;     // the actual rectangle
  int32_t windowWidth, windowHeight;  // the window size, the display mode in fullscreen
};

// The layout of a gameWidth x gameHeight game on a desktop of the given size.
KAspectLayout computeAspectLayout(int32_t gameWidth, int32_t gameHeight, int32_t desktopWidth,
                                  int32_t desktopHeight, bool fullScreen, bool allowed);

// An axis-aligned rectangle of two corners.
struct KRectF {
  float x1, y1, x2, y2;
};

// The two opaque strips along the right and bottom edges of the game area,
// in game coordinates.
void computeEdgeStrips(int32_t gameWidth, int32_t gameHeight, KRectF strips[2]);
// The two letterbox bars in window coordinates (y downwards); answers how many
// there are: 0 when the actual rectangle touches the window's top-left corner.
int computeLetterboxBars(int32_t actualX, int32_t actualY, int32_t actualWidth,
                         int32_t actualHeight, KRectF bars[2]);
// Alpha of the black overlay that darkens a frame to the brightness level;
// false when nothing is drawn (1.0 and above, or not a number).
bool brightnessOverlayAlpha(float brightness, float *alpha);

// Cursor confinement in fullscreen and the client-to-game mouse mapping.
struct KCursorClip {
  int32_t left, top, right, bottom;  // inclusive client rectangle
  int32_t offsetX, offsetY;
  float scale;
  bool mapped;  // the corrected mapping (offset and scale) is in force
};
KCursorClip computeCursorClip(int32_t gameWidth, int32_t gameHeight, int32_t actualX,
                              int32_t actualY, int32_t actualWidth, int32_t actualHeight,
                              bool aspectCorrected, bool systemCursorHidden);

// --- frame timing
// The period of the limiter for a rate (single precision).
float limiterPeriod(int32_t maxFrameRate);
// The whole-millisecond target of the next frame.
int32_t limiterTarget(float period, float carry);
// Milliseconds the frame counts as having taken after the limiter's wait:
// at least 1.
int32_t limiterElapsed(uint32_t now, int32_t lastFrameTime);

// Runs the limiter: sleeps in 1 ms steps until the frame reached its target,
// carries the rounding into carry and answers the clock after the wait.
// Nothing happens without a previous frame or without a positive rate.
template <class Clock, class Sleep>
uint32_t runFrameLimiter(int32_t maxFrameRate, int32_t lastFrameTime, float *carry, uint32_t now,
                         Clock clock, Sleep sleep1) {
  if (maxFrameRate <= 0 || lastFrameTime == -1)
    return now;
  float period = limiterPeriod(maxFrameRate);
  int32_t target = limiterTarget(period, *carry);
  int32_t elapsed;
  for (;;) {
    elapsed = limiterElapsed(now, lastFrameTime);
    if (elapsed >= target)
      break;
    sleep1();
    now = clock();
  }
  *carry = (float)(*carry + (period - (float)elapsed));
  return now;
}

// Duration recorded for a frame: 0 without a previous frame, else the time
// since it limited to 0..2000 ms.
int32_t frameDuration(uint32_t now, int32_t lastFrameTime);
// Shifts the eight durations, adds dt and answers the new average.
double recordFrameTime(double frameTimes[8], int32_t *frameTimeCount, int32_t dt);
// The average reported to callers: 1000/60 when there is none yet.
double averageFrameTimeOrDefault(double average);

// --- small helpers
// Widens a byte string into a 256-unit title: at most 255 characters, each
// byte sign-extended, always terminated.
template <class Unit>
void widenTitle(const char *text, Unit title[256]) {
  int length = 0;
  if (text)
    while (length < 255 && text[length])
      length++;
  for (int i = 0; i < length; i++)
    title[i] = (Unit)(int16_t)(signed char)text[i];
  title[length] = 0;
  title[255] = 0;
}

// Copies a name into a caller's buffer of size bytes (padded with zeros,
// always terminated). A size below 1 leaves the buffer alone.
void copyAdapterName(const char *name, char *buffer, int size);
// Bytes to kilobytes rounded up, without wrapping near 4 GB.
uint32_t bytesToKilobytesRoundedUp(uint32_t bytes);
// The leading decimal number of a version string as the C runtime reads it;
// 1.0 for a null string.
double parseGLVersion(const char *version);
// Whether haystack holds needle, ignoring ASCII case; false for null strings.
bool containsNoCase(const char *haystack, const char *needle);
// Edge-clamp support: 2 by version 1.2 or the EXT extension, 1 by the SGIS
// extension, 0 none.
int32_t clampToEdgeModeFor(double version, const char *extensions);

// What the OpenGL driver offers, decided from its strings and entry points.
struct KGLCapabilities {
  double version;
  bool hardwareAccelerated;  // the renderer is not the "GDI Generic" one
  bool softwareRendering;    // a software-rendering notice is due
  int32_t maxTextureSize;
  bool nonSquareTextures, vsync, multitexture;
  int32_t clampToEdgeMode;
  bool vertexBuffers, pixelShaders, renderTargets;
};
// Looks an entry point up (and keeps it); answers whether it exists.
typedef bool (*KGLEntryLookup)(const char *name, void *context);
// Probes the capabilities; entry points are looked up only for the
// extensions that are listed. Null strings count as empty.
KGLCapabilities probeGLCapabilities(const char *version, const char *renderer,
                                    const char *vendor, const char *extensions,
                                    const char *wglExtensions, int32_t maxTextureSize,
                                    KGLEntryLookup lookup, void *context);
