// The Direct3D 8 game window and its batch and pixel-shader modules: the
// shared body instantiated for Direct3D 8.
#include "KDirect3D8.h"
#include "KD3DResources_impl.h"
#include "KWindowD3D_impl.h"

template class KWindowD3DT<D3D8Traits>;
template class KBatchD3DT<D3D8Traits>;
template class KPixelShaderD3DT<D3D8Traits>;
