// The Direct3D 8 drawing module: the shared body instantiated for Direct3D 8.
#include "KDirect3D8.h"
#include "KGraphicD3D_impl.h"

template class KGraphicD3DT<D3D8Traits>;
