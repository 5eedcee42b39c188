// The Direct3D 9 drawing module: the shared body instantiated for Direct3D 9.
#include "KDirect3D9.h"
#include "KGraphicD3D_impl.h"

template class KGraphicD3DT<D3D9Traits>;
