// The Direct3D 9 game window and its batch and pixel-shader modules: the
// shared body instantiated for Direct3D 9.
#include "KDirect3D9.h"
#include "KD3DResources_impl.h"
#include "KWindowD3D_impl.h"

template class KWindowD3DT<D3D9Traits>;
template class KBatchD3DT<D3D9Traits>;
template class KPixelShaderD3DT<D3D9Traits>;
