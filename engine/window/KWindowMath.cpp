/*
 * Turns sizes, clock values and driver strings into the decisions a game window acts on. The
 * rectangle from computeAspectLayout is of the kind that computeLetterboxBars and
 * computeCursorClip take as their actual rectangle, and the limiter works from period to target to
 * elapsed time. Nothing is kept between calls: the limiter's carry and the frame-time history with
 * its count belong to the caller.
 */
#include "KWindowMath.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Scales by height when the desktop's shape is at least as wide as the game's, by width when it is
// narrower. A 640x480 game on 1920x1080 compares 1.333 with 1.778, so the scale is 2.25, the
// picture 1440x1080 and x is 240.
KAspectLayout computeAspectLayout(int32_t gameWidth, int32_t gameHeight, int32_t desktopWidth,
                                  int32_t desktopHeight, bool fullScreen, bool allowed) {
  KAspectLayout l;
  l.kind = K_ASPECT_WINDOWED;
  l.corrected = false;
  l.widescreen = false;
  l.scale = 1.0f;
  l.x = 0;
  l.y = 0;
  l.width = gameWidth;
  l.height = gameHeight;
  l.windowWidth = gameWidth;
  l.windowHeight = gameHeight;
  if (!fullScreen)
    return l;
  if (!allowed) {
    l.kind = K_ASPECT_NOT_ALLOWED;
    return l;
  }
  if (gameWidth <= 0 || gameHeight <= 0 || desktopWidth <= 0 || desktopHeight <= 0) {
    // No shape to compare: keep the game size rather than divide by zero.
    l.kind = K_ASPECT_NONE;
    return l;
  }
  // Both ratios are single precision; the comparisons below rely on it.
  volatile float game = (float)((double)gameWidth / (double)gameHeight);
  volatile float desk = (float)((double)desktopWidth / (double)desktopHeight);
  // Three shapes end in K_ASPECT_NONE and keep the game size: a desktop at least as wide as the
  // game with a ratio of 2.0 or more, one narrower by no more than 0.01, and a narrower one of
  // ratio 1.0 or less.
  if (game <= desk && desk < 2.0f) {
    l.kind = K_ASPECT_WIDESCREEN;
    l.widescreen = true;
    l.scale = (float)desktopHeight / (float)gameHeight;
  } else if (desk < game - 0.01f && desk > 1.0f) {
    l.kind = K_ASPECT_NARROW;
    l.scale = (float)desktopWidth / (float)gameWidth;
  } else {
    l.kind = K_ASPECT_NONE;
    return l;
  }
  l.corrected = true;
  volatile float w = (float)gameWidth * l.scale;
  volatile float h = (float)gameHeight * l.scale;
  l.width = (int32_t)std::floor(w);
  l.height = (int32_t)std::floor(h);
  if (l.kind == K_ASPECT_WIDESCREEN) {
    l.x = (desktopWidth - l.width) / 2;
    l.y = 0;
  } else {
    l.x = 0;
    l.y = (desktopHeight - l.height) / 2;
  }
  l.windowWidth = desktopWidth;
  l.windowHeight = desktopHeight;
  return l;
}

// Each strip starts half a unit inside the game area: for 640x480 the right one spans x 639.5 to
// 642 and y -1 to 481.
void computeEdgeStrips(int32_t gameWidth, int32_t gameHeight, KRectF strips[2]) {
  float gw = (float)gameWidth, gh = (float)gameHeight;
  strips[0] = {gw - 0.5f, -1.0f, gw + 2.0f, gh + 1.0f};
  strips[1] = {-1.0f, gh - 0.5f, gw + 1.0f, gh + 2.0f};
}

// The window size is not passed in, so the far bar assumes equal margins: x 240 and width 1440 put
// it from 1680 to 2 * 240 + 1440 + 1 = 1921. A positive actualX wins over actualY, and bars stays
// unwritten when the answer is 0.
int computeLetterboxBars(int32_t actualX, int32_t actualY, int32_t actualWidth,
                         int32_t actualHeight, KRectF bars[2]) {
  if (actualX <= 0 && actualY <= 0)
    return 0;
  float ax = (float)actualX, ay = (float)actualY;
  float aw = (float)actualWidth, ah = (float)actualHeight;
  if (actualX > 0) {
    bars[0] = {-1.0f, -1.0f, ax, ah + 1.0f};
    bars[1] = {ax + aw, -1.0f, 2.0f * ax + aw + 1.0f, ah + 1.0f};
  } else {
    bars[0] = {-1.0f, -1.0f, aw + 1.0f, ay};
    bars[1] = {-1.0f, ay + ah, aw + 1.0f, 2.0f * ay + ah + 1.0f};
  }
  return 2;
}

bool brightnessOverlayAlpha(float brightness, float *alpha) {
  if (!(brightness < 1.0f))  // also false for NaN
    return false;
  *alpha = 1.0f - brightness;
  return true;
}

KCursorClip computeCursorClip(int32_t gameWidth, int32_t gameHeight, int32_t actualX,
                              int32_t actualY, int32_t actualWidth, int32_t actualHeight,
                              bool aspectCorrected, bool systemCursorHidden) {
  KCursorClip c;
  if (!aspectCorrected || (systemCursorHidden && gameHeight <= actualHeight)) {
    c.left = 0;
    c.top = 0;
    c.right = gameWidth - 1;
    c.bottom = gameHeight - 1;
    c.offsetX = 0;
    c.offsetY = 0;
    c.scale = 1.0f;
    c.mapped = false;
  } else {
    c.left = actualX;
    c.top = actualY;
    c.right = actualX + actualWidth - 1;
    c.bottom = actualY + actualHeight - 1;
    c.offsetX = actualX;
    c.offsetY = actualY;
    // The inverse of the layout's scale: 480 / 1080 is about 0.444. A zero height gives 1 instead
    // of a division by zero.
    c.scale = actualHeight ? (float)gameHeight / (float)actualHeight : 1.0f;
    c.mapped = true;
  }
  return c;
}

float limiterPeriod(int32_t maxFrameRate) { return (float)(1000.0 / maxFrameRate); }

// Truncation drops a fraction that the carry brings back: at 60 frames a second the period is
// 16.667 and the first target 16; after a 16 ms frame the carry of 0.667 makes the next target 17.
int32_t limiterTarget(float period, float carry) {
  volatile float t = period + carry;
  return (int32_t)t;
}

// Unsigned subtraction survives the wrap of the millisecond clock: now 5 against a last time of
// -10 gives 15.
int32_t limiterElapsed(uint32_t now, int32_t lastFrameTime) {
  int32_t elapsed = (int32_t)(now - (uint32_t)lastFrameTime);
  return elapsed < 1 ? 1 : elapsed;
}

int32_t frameDuration(uint32_t now, int32_t lastFrameTime) {
  if (lastFrameTime == -1)
    return 0;
  int32_t dt = (int32_t)(now - (uint32_t)lastFrameTime);
  if (dt < 0)
    return 0;
  if (dt > 2000)
    return 2000;
  return dt;
}

// Divides the sum of all eight slots by the number recorded, so unused slots must be zero and the
// count must start at 0: durations of 16 and 18 average 34 / 2 = 17.
double recordFrameTime(double frameTimes[8], int32_t *frameTimeCount, int32_t dt) {
  for (int i = 0; i < 7; i++)
    frameTimes[i] = frameTimes[i + 1];
  frameTimes[7] = (double)dt;
  if (*frameTimeCount < 8)
    (*frameTimeCount)++;
  double sum = 0.0;
  for (int i = 0; i < 8; i++)
    sum += frameTimes[i];
  return sum / *frameTimeCount;
}

double averageFrameTimeOrDefault(double average) {
  if (average > 0.0)
    return average;
  return 1000.0 / 60.0;
}

void copyAdapterName(const char *name, char *buffer, int size) {
  if (!buffer || size < 1)
    return;
  std::strncpy(buffer, name ? name : "", (size_t)size);
  // strncpy writes no terminator when the name fills the buffer.
  buffer[size - 1] = 0;
}

uint32_t bytesToKilobytesRoundedUp(uint32_t bytes) {
  // The sum needs 64 bits: 4294967295 bytes give 4194304, where a 32-bit sum would wrap to 1022
  // and give 0.
  return (uint32_t)(((uint64_t)bytes + 1023u) / 1024u);
}

double parseGLVersion(const char *version) {
  if (!version)
    return 1.0;
  return std::atof(version);
}

bool containsNoCase(const char *haystack, const char *needle) {
  if (!haystack || !needle)
    return false;
  size_t n = std::strlen(needle);
  for (const char *p = haystack; *p; p++) {
    size_t i = 0;
    while (i < n && p[i] &&
           std::tolower((unsigned char)p[i]) == std::tolower((unsigned char)needle[i]))
      i++;
    if (i == n)
      return true;
  }
  // Reached with an empty needle only when haystack is empty too; otherwise the loop has already
  // matched it.
  return n == 0;
}

int32_t clampToEdgeModeFor(double version, const char *extensions) {
  if (version >= 1.2 || (extensions && std::strstr(extensions, "GL_EXT_texture_edge_clamp")))
    return 2;
  if (extensions && std::strstr(extensions, "GL_SGIS_texture_edge_clamp"))
    return 1;
  return 0;
}

namespace {
bool listed(const char *extensions, const char *name) {
  return extensions && std::strstr(extensions, name) != nullptr;
}
// Looks every name up (no short cut: each found entry point is kept).
bool allFound(KGLEntryLookup lookup, void *context, std::initializer_list<const char *> names) {
  bool all = true;
  for (const char *name : names)
    all = lookup(name, context) && all;
  return all;
}
}  // namespace

KGLCapabilities probeGLCapabilities(const char *version, const char *renderer,
                                    const char *vendor, const char *extensions,
                                    const char *wglExtensions, int32_t maxTextureSize,
                                    KGLEntryLookup lookup, void *context) {
  KGLCapabilities c;
  // Whatever is not set below stays off, which is how a null extension string leaves its whole
  // group unsupported.
  std::memset(&c, 0, sizeof(c));
  c.version = parseGLVersion(version);
  c.hardwareAccelerated = true;
  if (containsNoCase(renderer, "gdi generic")) {
    c.softwareRendering = true;
    c.hardwareAccelerated = false;
  } else if (containsNoCase(vendor, "microsoft corporation")) {
    c.softwareRendering = true;  // noted only; the flag stays
  }
  c.maxTextureSize = maxTextureSize ? maxTextureSize : 1024;
  if (extensions) {
    c.nonSquareTextures = listed(extensions, "GL_NV_texture_rectangle") ||
                          listed(extensions, "GL_EXT_texture_rectangle");
    c.vsync = listed(extensions, "GL_EXT_swap_control") && lookup("wglSwapIntervalEXT", context);
    c.multitexture = listed(extensions, "GL_ARB_multitexture") &&
                     allFound(lookup, context,
                              {"glMultiTexCoord2fARB", "glActiveTextureARB",
                               "glClientActiveTextureARB"});
    c.clampToEdgeMode = clampToEdgeModeFor(c.version, extensions);
    c.vertexBuffers = listed(extensions, "GL_ARB_vertex_buffer_object") &&
                      allFound(lookup, context,
                               {"glGenBuffersARB", "glBindBufferARB", "glBufferDataARB",
                                "glDeleteBuffersARB"});
    c.pixelShaders = listed(extensions, "GL_ARB_shading_language_100") &&
                     listed(extensions, "GL_ARB_shader_objects") &&
                     allFound(lookup, context,
                              {"glProgramStringARB", "glBindProgramARB", "glGenProgramsARB",
                               "glDeleteProgramsARB", "glProgramLocalParameter4fARB"});
  }
  // Judged from the WGL list alone, so this can be true even when extensions is null.
  c.renderTargets = listed(wglExtensions, "WGL_ARB_pbuffer") &&
                    listed(wglExtensions, "WGL_ARB_render_texture") &&
                    listed(wglExtensions, "WGL_ARB_pixel_format") &&
                    allFound(lookup, context,
                             {"wglChoosePixelFormatARB", "wglCreatePbufferARB",
                              "wglGetPbufferDCARB", "wglReleasePbufferDCARB",
                              "wglDestroyPbufferARB", "wglBindTexImageARB",
                              "wglReleaseTexImageARB", "wglQueryPbufferARB"});
  return c;
}
