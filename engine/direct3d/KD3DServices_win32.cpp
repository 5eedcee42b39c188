#include "KD3DServices_win32.h"

#include <ddraw.h>

#include "KAffinity.h"

namespace KD3DServices {

namespace {
HRESULT createFromLibrary(void **out) {
  *out = nullptr;
  // Loaded once and kept: the object lives inside the library.
  static HMODULE library = LoadLibraryW(L"ddraw.dll");
  if (!library)
    return E_FAIL;
  typedef HRESULT(WINAPI * CreateEx)(GUID *, void **, REFIID, IUnknown *);
  CreateEx create =
      reinterpret_cast<CreateEx>(reinterpret_cast<void *>(GetProcAddress(library, "DirectDrawCreateEx")));
  if (!create)
    return E_FAIL;
  return create(nullptr, out, IID_IDirectDraw7, nullptr);
}
}  // namespace

HRESULT (*createDirectDraw)(void **out) = &createFromLibrary;

uint32_t queryVideoMemorySize() {
  void *object = nullptr;
  HRESULT hr;
  {
    // Under Wine this is the first object that opens the renderer, which
    // sizes its thread pool from the mask of the thread that opens it: the
    // process's processors, not the main thread's pin.
    KAffinityWiden widen;
    hr = createDirectDraw(&object);
  }
  if (FAILED(hr) || !object)
    return 0;
  IDirectDraw7 *dd = static_cast<IDirectDraw7 *>(object);
  DDSCAPS2 caps;
  ZeroMemory(&caps, sizeof caps);
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  DWORD total = 0, available = 0;
  uint32_t result = SUCCEEDED(dd->GetAvailableVidMem(&caps, &total, &available)) ? total : 0;
  dd->Release();
  return result;
}

}  // namespace KD3DServices
