#pragma once
// The render-target discipline of every back end, written once: the stack of
// begun targets, begin and end with the enclosing target begun again, the
// first begin's clear to transparent black, a target freed while begun, and
// the end-of-frame check. A back end supplies the device switches through
// TargetHooks; the picture type T has clearRequested and
// beginRenderToTarget().
#include "KDrawGeometry.h"
#include "KGraphic.h"
#include "KLog.h"

namespace kdraw {

template <class T>
class TargetHooks {
public:
  virtual ~TargetHooks() {}
  // Whether drawing can move into the target now (it has its surface and
  // the device is usable).
  virtual bool canBegin(T *target) = 0;
  // Makes the target's surface the drawing surface, viewport included.
  virtual void enterTarget(T *target) = 0;
  // Makes the window's back buffer the drawing surface again (viewport and
  // scissor included) and lets the target's texture show what was drawn.
  virtual void leaveTarget(T *target) = 0;
  // The window's current drawing size and rendering-to-target flag: the
  // target's, or the window's own for null.
  virtual void setDrawingSurface(T *target) = 0;
  // The window's setWorldView (0, 0, 0, 1, clear) with its clear colour
  // transparent black for the call.
  virtual void setTargetView(bool clear) = 0;
  // The window's setWorldView (0, 0, 0, 1, false).
  virtual void setWindowView() = 0;
  // Forgets the drawing module's cached device state after a switch.
  virtual void resetDrawingState() = 0;
};

// The stack of begun targets (top first) with the discipline's operations.
template <class T>
class RenderTargets : public TargetStack<T> {
public:
  // Pushes the target (a fifth drops the oldest) and draws into it; its
  // first begin, and the first after requestClear, clears it.
  void begin(T *target, TargetHooks<T> &hooks) {
    if (!target || !hooks.canBegin(target))
      return;
    this->push(target);
    hooks.enterTarget(target);
    hooks.setDrawingSurface(target);
    hooks.setTargetView(target->clearRequested != 0);
    target->clearRequested = 0;
    hooks.resetDrawingState();
  }

  // Back to the window, the top taken off, and the enclosing target (if
  // any) begun again. A target that is not on the stack changes nothing: its
  // switch back would take the drawing out of whatever target is begun.
  void end(T *target, TargetHooks<T> &hooks) {
    if (!this->contains(target))
      return;
    leave(target, hooks);
    this->pop();
    resumeEnclosing();
  }

  // A target being freed: off the stack; when it was the one drawn into, the
  // drawing goes back as at its end.
  void forget(T *target, TargetHooks<T> &hooks) {
    if (!this->contains(target))
      return;
    const bool current = this->top() == target;
    this->remove(target);
    if (!current)
      return;
    leave(target, hooks);
    resumeEnclosing();
  }

  // Ends each target still begun, logging "<prefix>missing endRenderToTarget"
  // once per target, and leaves the stack empty.
  void endFrame(TargetHooks<T> &hooks, const char *logPrefix) {
    while (T *first = this->top()) {
      KLog::log("%smissing endRenderToTarget", logPrefix);
      first->endRenderToTarget();
      if (this->top() == first)
        this->remove(first);  // its end did not take it off
    }
    this->clear();
    hooks.resetDrawingState();
  }

private:
  void leave(T *target, TargetHooks<T> &hooks) {
    hooks.leaveTarget(target);
    hooks.resetDrawingState();
    hooks.setDrawingSurface(nullptr);
    hooks.setWindowView();
  }
  void resumeEnclosing() {
    if (T *next = this->pop())
      next->beginRenderToTarget();
  }
};

// The minimum-requirement check of window creation: a 256x256 target with
// alpha on probe (a new picture of the back end), which is deleted. No
// picture at all counts as met.
template <class G>
bool probeRenderTargets(G *probe) {
  if (!probe)
    return true;
  const bool ok = probe->createRenderTarget(256, 256, true, true, false);
  delete probe;
  return ok;
}

}  // namespace kdraw
