// The Direct3D 9 proxies.
#include <windows.h>
#include <d3d9.h>

#define V_NUM 9
#define V_LAST CreateQuery
// The comma is part of each macro, so version 8 can define them empty.
#define V_SHARED , nullptr
#define V_SHARED_PARAM , HANDLE *shared
#define V_SHARED_TYPE , HANDLE *
#define V_SHARED_ARG , shared
#include "d3d_proxy_version.h"
