#pragma once
// OpenGL pixel shaders: fragment programs of the ARB program interface made
// from their program text.
#include <cstdint>

#include "KPixelShader.h"

class KWindowGL;

class KPixelShaderGL : public KPixelShader {
public:
  static const uintptr_t kNoProgram = 0xFFFFFFFFu;

  // programText (not copied; it must outlive the shader) is made into a
  // program by create.
  explicit KPixelShaderGL(const char *programText = nullptr);
  ~KPixelShaderGL() override;

  // Loads the program text; a text the driver refuses logs the position and
  // message of the error and leaves the shader without a program.
  bool create() override;
  void release() override;
  // Binds and enables the program, when the window has fragment programs
  // and the shader has one.
  void bind() override;
  // Local parameter index of this shader's program. The window's current
  // program stays bound.
  void setConstant(int index, const float v[4]) override;

  // Fragment programs off, when the window has them.
  static void unbind();
  static void attachWindow(KWindowGL *window);

  static KObjectList<KPixelShader> instanceList;
  static KWindowGL *currentWindow;
};
