#pragma once
// The two Direct3D back ends share one body of code, written as class
// templates over a traits type. mingw's Direct3D 9 and 8 headers cannot meet
// in one translation unit, so the public headers see the COM interfaces only
// as forward declarations; the calls that differ between the versions are
// adapters in KDirect3D9.h and KDirect3D8.h (KD3DOps<T>), included by the
// back end's own .cpp files only.
#include <cstdint>

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;
struct IDirect3DTexture9;
struct IDirect3DVertexBuffer9;
struct IDirect3DPixelShader9;
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DSurface8;
struct IDirect3DTexture8;
struct IDirect3DVertexBuffer8;

struct D3D9Traits {
  typedef IDirect3D9 Direct3D;
  typedef IDirect3DDevice9 Device;
  typedef IDirect3DSurface9 Surface;
  typedef IDirect3DTexture9 Texture;
  typedef IDirect3DVertexBuffer9 VertexBuffer;
  typedef IDirect3DPixelShader9 *ShaderHandle;  // null: none
};

struct D3D8Traits {
  typedef IDirect3D8 Direct3D;
  typedef IDirect3DDevice8 Device;
  typedef IDirect3DSurface8 Surface;
  typedef IDirect3DTexture8 Texture;
  typedef IDirect3DVertexBuffer8 VertexBuffer;
  typedef unsigned long ShaderHandle;  // a DWORD; 0: none
};

// The version adapters, specialised per traits type.
template <class T>
struct KD3DOps;
