#pragma once
// Services of both Direct3D windows that need neither Direct3D header: the
// video-memory query through DirectDraw.
#include <cstdint>

#include <windows.h>

namespace KD3DServices {
// Total video memory in bytes; 0 when unknown.
uint32_t queryVideoMemorySize();
// Test seam: makes the DirectDraw 7 object the query asks (an IDirectDraw7
// into *out). The default loads "ddraw.dll" at run time.
extern HRESULT (*createDirectDraw)(void **out);
}  // namespace KD3DServices
