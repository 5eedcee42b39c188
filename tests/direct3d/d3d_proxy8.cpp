// The Direct3D 8 proxies.
#include <windows.h>
#include <d3d8.h>

#define V_NUM 8
#define V_LAST DeletePatch
#define V_SHARED
#include "d3d_proxy_version.h"
