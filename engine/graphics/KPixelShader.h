#pragma once
// Pixel shaders: the objects a window binds with setPixelShader. Each back end
// derives its own class with its own instance list (so it can release and
// rebuild its shaders with the device); the list walks and the window's side
// of binding and constants are written once here.
#include <cstdint>

#include "KObjectBase.h"

class KPixelShader : public KObjectListable {
public:
  // Links the shader into list (the back end's instance list). noHandle is
  // the back end's value for "no device program"; handle starts at it.
  KPixelShader(KObjectList<KPixelShader> *list, uintptr_t noHandle, const void *code);
  // Unlinks; a back end's destructor releases its program first.
  virtual ~KPixelShader();

  KPixelShader(const KPixelShader &) = delete;
  KPixelShader &operator=(const KPixelShader &) = delete;

  // (Re)makes the device program from code; false when there is nothing to
  // make or the device refuses.
  virtual bool create() = 0;
  // Frees the device program; handle back to noHandle.
  virtual void release() = 0;
  // Makes this shader the device's current one (nothing without a program).
  virtual void bind() = 0;
  // One constant register of four floats.
  virtual void setConstant(int index, const float v[4]) = 0;

  bool hasProgram() const { return handle != noHandle; }

  uintptr_t handle;        // program name, interface pointer or shader handle
  const void *code;        // what the program is made from; not owned
  const uintptr_t noHandle;
  KObjectList<KPixelShader> *const list;

  // ----------------------------------------------------- the back ends' walks
  // First to last: release every shader's program (device loss, cleanup).
  static void releaseAll(KObjectList<KPixelShader> &list);
  // First to last: create every shader again; a failure moves on to the next.
  static void restoreAll(KObjectList<KPixelShader> &list);

  // --------------------------------------------------------- the window side
  // setPixelShader: remembers shader in current, binds it, or calls the back
  // end's unbind when it is null.
  static void select(KPixelShader *&current, KPixelShader *shader, void (*unbind)());
  // After a device reset the programs were made anew (and their handles may
  // differ): the window's shader is bound again.
  static void rebind(KPixelShader *current);
  // setPixelShaderConstant: with onDevice, the back end sets the register
  // whether a shader is set or not; without it, the current shader's own
  // setConstant, when there is one. A null v sets nothing.
  static void sendConstant(KPixelShader *current, int index, const float v[4],
                           void (*onDevice)(int index, const float v[4]));
};
