/*
 * Keeps shaders in their back end's instance list from construction to destruction, so that one
 * walk can release or recreate them all, and routes a window's binding and constants to the shader
 * it has current.
 */
#include "KPixelShader.h"

KPixelShader::KPixelShader(KObjectList<KPixelShader> *instanceList, uintptr_t none,
                           const void *shaderCode)
    : handle(none), code(shaderCode), noHandle(none), list(instanceList) {
  if (list)
    list->append(this);
}

KPixelShader::~KPixelShader() {
  if (list)
    list->remove(this);
}

void KPixelShader::releaseAll(KObjectList<KPixelShader> &shaders) {
  shaders.forEach([](KPixelShader *s) { s->release(); });
}

void KPixelShader::restoreAll(KObjectList<KPixelShader> &shaders) {
  shaders.forEach([](KPixelShader *s) { s->create(); });
}

void KPixelShader::select(KPixelShader *&current, KPixelShader *shader, void (*unbind)()) {
  // Stored before the bind, so a shader that has no program yet is still remembered and rebind can
  // reach it after a later create.
  current = shader;
  if (shader)
    shader->bind();
  else if (unbind)
    unbind();
}

void KPixelShader::rebind(KPixelShader *current) {
  if (current)
    current->bind();
}

void KPixelShader::sendConstant(KPixelShader *current, int index, const float v[4],
                                void (*onDevice)(int, const float[4])) {
  if (!v)
    return;
  if (onDevice)
    onDevice(index, v);
  else if (current)
    current->setConstant(index, v);
}
