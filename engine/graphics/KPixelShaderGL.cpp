/*
 * Drives ARB fragment programs against one shared window, currentWindow, whose capability flag and
 * selected shader the methods consult. create turns the program text into a GL name kept in
 * handle, and bind, setConstant and release do their work only while that name exists. Making a
 * program or setting a constant moves GL's binding, so both put the window's shader back
 * afterwards.
 */
#include "KPixelShaderGL.h"

#include <cstring>

#include "KLog.h"
#include "KWindowGL.h"

KObjectList<KPixelShader> KPixelShaderGL::instanceList;
KWindowGL *KPixelShaderGL::currentWindow = nullptr;

namespace {
bool programsAvailable() {
  KWindowGL *w = KPixelShaderGL::currentWindow;
  return w && w->pixelShadersSupported && glBindProgramARB;
}
}  // namespace

KPixelShaderGL::KPixelShaderGL(const char *programText)
    : KPixelShader(&instanceList, kNoProgram, programText) {}

// Released here because the base destructor cannot reach this override: by then the derived part
// is gone.
KPixelShaderGL::~KPixelShaderGL() { release(); }

bool KPixelShaderGL::create() {
  release();
  if (!code || !programsAvailable() || !glGenProgramsARB || !glProgramStringARB)
    return false;
  const char *text = static_cast<const char *>(code);
  GLuint name = 0;
  glGenProgramsARB(1, &name);
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
  glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     GLsizei(std::strlen(text)), text);
  GLint errorAt = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
  // Stored before the error test so that release can delete a refused program and reset handle; if
  // this shader is the window's current one, hasProgram is then false and 0 gets bound below.
  handle = name;
  if (errorAt != -1) {
    const GLubyte *message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    KLog::log("OpenGL: fragment program error at %d: %s", int(errorAt),
              message ? reinterpret_cast<const char *>(message) : "");
    release();
  }
  // The window's own program (or none) stays the bound one.
  KPixelShader *current = currentWindow ? currentWindow->pixelShader : nullptr;
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB,
                   current && current->hasProgram() ? GLuint(current->handle) : 0);
  return hasProgram();
}

void KPixelShaderGL::release() {
  if (!hasProgram())
    return;
  if (glDeleteProgramsARB) {
    GLuint name = GLuint(handle);
    glDeleteProgramsARB(1, &name);
  }
  handle = noHandle;
}

void KPixelShaderGL::bind() {
  if (!programsAvailable() || !hasProgram())
    return;
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(handle));
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
}

void KPixelShaderGL::setConstant(int index, const float v[4]) {
  if (!programsAvailable() || !hasProgram() || !glProgramLocalParameter4fARB || index < 0)
    return;
  // Local parameters belong to the program bound at the time, so this one must be bound first,
  // even when the window is using another.
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(handle));
  glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), v[0], v[1], v[2], v[3]);
  KPixelShader *current = currentWindow ? currentWindow->pixelShader : nullptr;
  if (current != this)
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB,
                     current && current->hasProgram() ? GLuint(current->handle) : 0);
}

void KPixelShaderGL::unbind() {
  if (currentWindow && currentWindow->pixelShadersSupported)
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

void KPixelShaderGL::attachWindow(KWindowGL *window) { currentWindow = window; }
