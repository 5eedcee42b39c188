// The Direct3D 8 proxies.
#include <windows.h>
#include <d3d8.h>

#define V_NUM 8
// The device table's size is counted from this method's slot.
#define V_LAST DeletePatch
#define V_SHARED
#define V_SHARED_PARAM 
#define V_SHARED_TYPE 
#define V_SHARED_ARG 
#include "d3d_proxy_version.h"
