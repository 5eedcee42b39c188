// The board's key numbers are the engine's: an input adapter passes them
// straight through to the engine's polled input.
#include "BoardTypes.h"
#include "KInput.h"

#include <gtest/gtest.h>

// Ties the board's EngineKey values to the engine's key constants while compiling, so that a
// mismatch stops the build and does not turn into a wrong key at run time. Equal numbers let the
// adapter below hand a key over with a plain cast and no lookup table. A short test then calls
// that adapter with no window open.
static_assert(int(EngineKey::Left) == K_KEY_LEFT, "");
static_assert(int(EngineKey::Up) == K_KEY_UP, "");
static_assert(int(EngineKey::Down) == K_KEY_DOWN, "");
static_assert(int(EngineKey::Right) == K_KEY_RIGHT, "");
static_assert(int(EngineKey::Space) == K_KEY_SPACE, "");
static_assert(int(EngineKey::Shift) == K_KEY_SHIFT, "");
static_assert(int(EngineKey::Shift2) == K_KEY_SHIFT2, "");
static_assert(int(EngineKey::Return) == K_KEY_RETURN, "");
static_assert(int(EngineKey::Control) == K_KEY_CONTROL, "");
static_assert(int(EngineKey::Control2) == K_KEY_CONTROL2, "");
static_assert(int(EngineKey::F1) == K_KEY_F1, "");
static_assert(int(EngineKey::Tab) == K_KEY_TAB, "");
static_assert(int(EngineKey::Escape) == K_KEY_ESCAPE, "");
static_assert(int(EngineKey::A) == K_KEY_A, "");
static_assert(int(EngineKey::Q) == K_KEY_Q, "");
static_assert(int(EngineKey::R) == K_KEY_R, "");
static_assert(int(EngineKey::U) == K_KEY_U, "");
static_assert(int(EngineKey::X) == K_KEY_X, "");
static_assert(int(EngineKey::PageUp) == K_KEY_PAGEUP, "");
static_assert(int(EngineKey::PageDown) == K_KEY_PAGEDOWN, "");
static_assert(int(EngineKey::None) == K_KEY_NONE, "");

namespace {

// The shape of the adapter the play screen uses.
class EngineInput : public GameInput {
 public:
  // The cast holds only for keys whose numbers are asserted above, so a key added to EngineKey
  // needs an assert of its own.
  bool isKeyDown(EngineKey key) const override { return KInput::isKeyDown(int(key)); }
  int mouseX() const override { return KInput::getMouseX(); }
  int mouseY() const override { return KInput::getMouseY(); }
  bool isLeftButtonDown() const override { return KInput::isLeftButtonDown(); }
  bool isRightButtonDown() const override { return KInput::isRightButtonDown(); }
  void setMousePosition(int x, int y) override { KInput::setMousePosition(x, y); }
};

}  // namespace

TEST(EngineKeys, AdapterWithoutAWindowReadsNothing) {
  EngineInput in;
  EXPECT_FALSE(in.isKeyDown(EngineKey::None));
  // Without a window the position reads as 0, 0, so a caller cannot tell this from a pointer in
  // the top left corner.
  EXPECT_EQ(in.mouseX(), 0);
  EXPECT_EQ(in.mouseY(), 0);
  in.setMousePosition(10, 10);  // no window: nothing happens
}
