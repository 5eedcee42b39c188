// The menu update: hover, keyboard navigation, activation by RETURN, clicks
// and hotkeys, the input lock, the rollover sound, sliders, and the play
// screen's in-game menu button.
#include "MenuFixture.h"

namespace {

// Puts the mouse on the middle of a button by adding half its size to its top-left corner; the
// cast to int drops any half pixel. This only sets the position, so the menu reacts at the next
// frame() or update call.
void pointAt(FakeHost& host, const MenuButton& b) {
  host.in.x = int(b.x + b.width / 2);
  host.in.y = int(b.y + b.height / 2);
}

// Hover and RETURN arrive in the same frame. The result BUTTON_PUZZLES shows that hover moves the
// selection before the key is acted on; in the other order RETURN would press buttons[0].
TEST(MenuUpdate, ReturnActivatesTheButtonJustHovered) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_MODE_SELECT);  // BKIDS selected
  pointAt(host, host.gameMenu.buttons[1]);   // mouse on BPUZZLES
  host.in.press(EngineKey::Return);
  EXPECT_EQ(host.frame(), BUTTON_PUZZLES);
  EXPECT_EQ(host.style, 0);
  EXPECT_TRUE(host.gameMenu.buttons[1].selected);
  EXPECT_FALSE(host.gameMenu.buttons[0].selected);
}

TEST(MenuUpdate, TheStickyDirectionLatchChangesNoPress) {
  // The board's right arrow and the menu's navigation share one sticky
  // latch: it only records that a direction key was used, so whether it is
  // set never changes what the arrows do in the menu or on the board, and
  // the menu never clears it.
  for (uint8_t sticky : {uint8_t(0), uint8_t(1)}) {
    // A new host for each pass keeps the latches and the selection of the first run out of the
    // second.
    FakeHost host;
    host.keyLatches.directionUsed = sticky;
    host.gameMenu.setScreen(GUI_MODE_SELECT);  // BKIDS selected
    host.in.press(EngineKey::Right);
    host.frame();
    EXPECT_TRUE(host.gameMenu.buttons[1].selected) << int(sticky);
    // Right is still down, so this frame must not step again: the selection stays on index 1
    // instead of going on to 2.
    host.frame();
    EXPECT_TRUE(host.gameMenu.buttons[1].selected) << "held: one step";
    host.in.releaseAll();
    host.frame();
    host.in.press(EngineKey::Left);
    host.frame();
    EXPECT_TRUE(host.gameMenu.buttons[0].selected) << int(sticky);
    EXPECT_EQ(host.keyLatches.directionUsed, sticky) << "codes 12 and 13 leave it as it was";

    // A local copy of the latch goes straight to readGameKey. With the key up the call returns
    // false and leaves the latch alone; with it down each call returns true, and the latch ends at
    // 1 from either starting value.
    uint8_t latch = sticky;
    host.in.releaseAll();
    EXPECT_FALSE(readGameKey(host.in, GAME_KEY_RIGHT, latch));
    EXPECT_EQ(latch, sticky);
    host.in.press(EngineKey::Right);
    EXPECT_TRUE(readGameKey(host.in, GAME_KEY_RIGHT, latch)) << "level-triggered whatever the latch";
    EXPECT_TRUE(readGameKey(host.in, GAME_KEY_RIGHT, latch));
    EXPECT_EQ(latch, 1) << "any use is recorded";
  }
}

// frame() returns the id of the button pressed in that frame, or 0. A held key therefore gives the
// id once and then 0 until it has been seen up.
TEST(MenuUpdate, HeldKeysActOnceUntilReleased) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_IN_GAME_MENU);
  host.in.press(EngineKey::Return);
  EXPECT_EQ(host.frame(), BUTTON_IG_BACK);
  EXPECT_EQ(host.frame(), 0) << "held RETURN presses once";
  host.in.release(EngineKey::Return);
  EXPECT_EQ(host.frame(), 0);
  host.in.press(EngineKey::Space);
  EXPECT_EQ(host.frame(), BUTTON_IG_BACK);

  host.in.releaseAll();
  host.gameMenu.setScreen(GUI_IN_GAME_MENU);
  // One frame with all keys up on the rebuilt screen, so that Down then counts as a new press.
  host.frame();
  host.in.press(EngineKey::Down);
  // Five frames with Down held move from index 0 to 1 only; a step per frame would have gone past
  // it.
  for (int i = 0; i < 5; ++i) host.frame();
  EXPECT_TRUE(host.gameMenu.buttons[1].selected) << "a held arrow moves one button";
  host.in.release(EngineKey::Down);
  host.frame();
  host.in.press(EngineKey::Right);
  host.frame();
  EXPECT_TRUE(host.gameMenu.buttons[2].selected);
}

// Calls the list's own step methods without frame(), so no key latch takes part and each call is
// exactly one step.
TEST(MenuUpdate, ArrowsFollowTheListOrderWrapAndSkipHiddenButtons) {
  FakeHost host;
  Menu& menu = host.gameMenu;
  menu.setScreen(GUI_LEVEL_SELECT);
  // This reference stays valid over the later setScreen calls because the list is a member of the
  // menu; its contents change with the screen.
  ButtonList& list = menu.buttons;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.selectNext());
  EXPECT_TRUE(list[4].selected);
  EXPECT_TRUE(list.selectNext());
  EXPECT_TRUE(list[5].selected) << "down from the fifth level selects the sixth";
  EXPECT_EQ(host.in.x, 150);  // the pointer follows the selection
  EXPECT_EQ(host.in.y, 215);
  EXPECT_EQ(list.selectedButton(), &list[5]);

  // The mode selection on page 1: VKLEFT (index 4) and VKCREDITS (7) hidden.
  menu.setScreen(GUI_MODE_SELECT);
  // Each row is one step and the index it must reach, starting from 0. Backward wraps to 6 because
  // 7 is hidden, then gives 5, skips 4 to reach 3, then 2. Forward passes 3, 5 and 6, then skips 7
  // and wraps to 0.
  const struct { bool forward; int selected; } walk[] = {
      {false, 6}, {false, 5}, {false, 3}, {false, 2}, {true, 3}, {true, 5}, {true, 6}, {true, 0},
  };
  for (auto s : walk) {
    ASSERT_TRUE(s.forward ? list.selectNext() : list.selectPrevious());
    EXPECT_TRUE(list[s.selected].selected) << s.selected;
    // Counting the flags shows that a step also clears the old button, which checking the new one
    // alone would miss.
    int count = 0;
    for (auto& b : list.buttons) count += b->selected;
    EXPECT_EQ(count, 1);
  }

  // Without a selection the keys do nothing.
  menu.setScreen(GUI_LANGUAGE);
  // Both calls return false rather than picking a first or last button, and selectedButton() is
  // then null, so callers must allow for that.
  EXPECT_FALSE(list.selectNext());
  EXPECT_FALSE(list.selectPrevious());
  EXPECT_EQ(list.selectedButton(), nullptr);
}

TEST(MenuUpdate, ClicksPressTheButtonUnderTheMouseOnce) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_CLEAR_CONFIRM);
  host.in.x = 10, host.in.y = 10;
  host.in.left = true;
  EXPECT_EQ(host.frame(), 0) << "a click on empty space";
  EXPECT_TRUE(host.gameMenu.buttons[1].selected) << "keeps the selection";
  // The menu has to see the mouse button up for a frame; otherwise the press on buttons[0] would
  // count as still held and return 0.
  host.in.left = false;
  host.frame();
  pointAt(host, host.gameMenu.buttons[0]);
  host.in.left = true;
  EXPECT_EQ(host.frame(), BUTTON_CLEAR_YES);
  EXPECT_EQ(host.frame(), 0) << "a held button is no second click";

  // A button held when the game starts is no click.
  FakeHost fresh;
  // A latch of 1 means the mouse button was already down. The same position and press gave
  // BUTTON_CLEAR_YES above, so the latch alone makes this frame return 0.
  fresh.keyLatches.leftButton = 1;
  fresh.gameMenu.setScreen(GUI_CLEAR_CONFIRM);
  pointAt(fresh, fresh.gameMenu.buttons[0]);
  fresh.in.left = true;
  EXPECT_EQ(fresh.frame(), 0);
}

TEST(MenuUpdate, HotkeysPressTheirButtonWhereverTheSelectionIs) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_MODE_SELECT);  // BKIDS selected, GOBACK has Escape
  host.in.press(EngineKey::Escape);
  EXPECT_EQ(host.frame(), BUTTON_TO_MAIN);
  EXPECT_EQ(host.frame(), 0);

  // A hotkey on a hidden button still fires.
  host.in.releaseAll();
  host.gameMenu.setScreen(GUI_OPTIONS);
  // Hiding a button takes it out of the arrow walk but not out of the hotkey search.
  host.gameMenu.buttons[1].visible = false;
  host.frame();
  host.in.press(EngineKey::Escape);
  EXPECT_EQ(host.frame(), BUTTON_OPTIONS_CANCEL);
}

TEST(MenuUpdate, HotkeyCodesWithoutAKeyNeverFire) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_CLEAR_CONFIRM);
  MenuButton& yes = host.gameMenu.buttons[0];
  // These codes go on the first button, so a false match would show up as BUTTON_CLEAR_YES.
  yes.addHotkey(KEYCODE_NONE);
  yes.addHotkey(-4);
  yes.addHotkey(1000);
  // With nearly the whole keyboard down, a code that wrongly matched some key would fire. The keys
  // released next have menu actions of their own and would blur the result.
  for (int k = 0; k < ENGINE_KEY_COUNT; ++k) host.in.keys[k] = true;
  host.in.release(EngineKey::Return);
  host.in.release(EngineKey::Space);
  host.in.release(EngineKey::Escape);
  host.in.release(EngineKey::Down);
  host.in.release(EngineKey::Right);
  host.in.release(EngineKey::Up);
  host.in.release(EngineKey::Left);
  EXPECT_EQ(host.frame(), 0);
  host.in.press(EngineKey::Escape);
  EXPECT_EQ(host.frame(), BUTTON_CLEAR_NO) << "the next button's hotkey still works";
}

TEST(MenuUpdate, KeysThatOpenedTheInGameMenuDoNotCloseIt) {
  FakeHost host;
  // Play saw Escape go down and opened the menu in the same frame.
  host.in.press(EngineKey::Escape);
  // The latch is set by hand as play would leave it. Without it, the Escape still held would look
  // like a new press to the menu.
  host.keyLatches.menuKeys = 1;
  host.gameMenu.setScreen(GUI_IN_GAME_MENU);
  EXPECT_EQ(host.frame(), 0);
  EXPECT_EQ(host.frame(), 0);
  EXPECT_EQ(host.gameMenu.screen, GUI_IN_GAME_MENU);
  host.in.release(EngineKey::Escape);
  // A frame with Escape up brings menuKeys back to 0. Tab then counts as a new press and sets it
  // to 1 again, as the two keys share this latch.
  host.frame();
  EXPECT_EQ(host.keyLatches.menuKeys, 0);
  host.in.press(EngineKey::Tab);
  EXPECT_EQ(host.frame(), BUTTON_IG_BACK);
  EXPECT_EQ(host.keyLatches.menuKeys, 1) << "play will not reopen on the same press";

  // R restarts from the menu, and play does not see that press again.
  host.in.releaseAll();
  host.gameMenu.setScreen(GUI_IN_GAME_MENU);
  host.frame();
  host.in.press(EngineKey::R);
  EXPECT_EQ(host.frame(), BUTTON_IG_RESTART);
  EXPECT_EQ(host.keyLatches.restartKey, 1);
}

TEST(MenuUpdate, LockedMenuDrawsButIgnoresInput) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_INFO);
  host.gameMenu.locked = true;
  // Two keys, hover and a click are offered together, so the single result of 0 covers them all.
  host.in.press(EngineKey::Return);
  host.in.press(EngineKey::Escape);
  pointAt(host, host.gameMenu.buttons[0]);
  host.in.left = true;
  EXPECT_EQ(host.frame(), 0);
  EXPECT_TRUE(host.gameMenu.buttons[1].selected) << "no hover while locked";
  EXPECT_EQ(host.tiles.only("blit").size(), 2u * (2 + 11)) << "both framed buttons drawn";
  EXPECT_EQ(host.texts.size(), 2u);
  // The next screen built unlocks, and the held keys are not presses there.
  host.gameMenu.setScreen(GUI_INFO);
  // The lock is gone here, so these latches, which mark the inputs as already down, are what keeps
  // the result at 0.
  host.keyLatches.gameKey[14] = 1;
  host.keyLatches.gameKey[9] = 1;
  host.keyLatches.leftButton = 1;
  EXPECT_EQ(host.frame(), 0);

  // No screen: nothing drawn, nothing read.
  host.gameMenu.close();
  host.tiles.clear();
  host.texts.clear();
  EXPECT_EQ(host.frame(), 0);
  EXPECT_TRUE(host.tiles.draws.empty());
  EXPECT_TRUE(host.texts.empty());
}

TEST(MenuUpdate, RolloverSoundOnlyWhenTheSelectionChanges) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_LANGUAGE);  // nothing selected
  pointAt(host, host.gameMenu.buttons[0]);
  host.frame();
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 0) << "onto a button when none was selected";
  host.frame();
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 0) << "staying on it";
  pointAt(host, host.gameMenu.buttons[1]);
  host.frame();
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 1) << "from one button onto another";
  // A point off the buttons also keeps hover from interfering with the arrow steps below.
  host.in.x = 5, host.in.y = 5;
  host.frame();
  EXPECT_TRUE(host.gameMenu.buttons[1].selected) << "moving off every button keeps the selection";
  // The rollover is not restarted while it plays, so the last one must end before Up can raise the
  // count to 2.
  host.sounds.finishAll();
  host.in.press(EngineKey::Up);
  host.frame();
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 2);
  EXPECT_TRUE(host.gameMenu.buttons[0].selected);
  // Still playing: not restarted.
  host.in.releaseAll();
  host.frame();
  host.in.press(EngineKey::Down);
  host.frame();
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 2);
}

TEST(MenuUpdate, SliderTakesItsValueOnThePressOnly) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_OPTIONS);
  MenuButton& slider = host.gameMenu.buttons[3];
  host.in.x = 110, host.in.y = 280;  // in the margin left of the bar
  host.in.left = true;
  // A press in the margin still reports the slider, and its value stops at 0.
  EXPECT_EQ(host.frame(), BUTTON_VOLUME);
  EXPECT_EQ(slider.sliderValue, 0);
  EXPECT_EQ(host.gameMenu.sliderValue, 0);
  // The value is taken only in the frame of the press: moving to 245 while held changes nothing,
  // but a release and a new press at the same place give 50.
  host.in.x = 245;  // dragged while held
  EXPECT_EQ(host.frame(), 0);
  EXPECT_EQ(slider.sliderValue, 0);
  host.in.left = false;
  host.frame();
  host.in.left = true;
  EXPECT_EQ(host.frame(), BUTTON_VOLUME);
  EXPECT_EQ(slider.sliderValue, 50);
  // RETURN on a selected slider presses nothing.
  host.in.left = false;
  host.in.press(EngineKey::Return);
  EXPECT_TRUE(slider.selected);
  EXPECT_EQ(host.frame(), 0);
  EXPECT_TRUE(host.gameMenu.setSliderValue(BUTTON_VOLUME, 80));
  EXPECT_EQ(slider.sliderValue, 80);
  EXPECT_FALSE(host.gameMenu.setSliderValue(BUTTON_SPARE_LEVEL, 10));
}

// Button indexes start at 0 and level values at 1, so index 13 gives 14. The id BUTTON_LEVEL does
// not say which level was pressed; lastValue does.
TEST(MenuUpdate, LastValueIsThePressedLevel) {
  FakeHost host;
  host.gameMenu.setScreen(GUI_LEVEL_SELECT);
  pointAt(host, host.gameMenu.buttons[13]);
  host.in.left = true;
  EXPECT_EQ(host.frame(), BUTTON_LEVEL);
  EXPECT_EQ(host.gameMenu.lastValue, 14);
}

TEST(MenuUpdate, InGameButtonHoverSoundClickAndTooltip) {
  FakeHost host;
  Menu& menu = host.gameMenu;
  // The points lie on both sides of each edge: x from 590 to 629 and y from 433 to 472 are inside,
  // 40 pixels each way.
  const struct { int x, y; bool inside; } points[] = {
      {590, 433, true}, {629, 472, true}, {589, 450, false}, {630, 450, false}, {600, 432, false}, {600, 473, false},
  };
  for (auto p : points) {
    host.in.x = p.x, host.in.y = p.y;
    menu.updateInGameButton();
    EXPECT_EQ(menu.inGameButtonHover, p.inside) << p.x << "," << p.y;
  }
  // A new recorder drops the sounds of the edge checks. The last point was outside, so the next
  // call counts as entering.
  host.sounds = RecordingSounds();
  host.in.x = 600, host.in.y = 450;
  EXPECT_FALSE(menu.updateInGameButton());
  EXPECT_FALSE(menu.updateInGameButton());
  EXPECT_EQ(host.sounds.plays[SOUND_ROLLOVER], 1) << "once on entering";
  host.in.left = true;
  EXPECT_TRUE(menu.updateInGameButton());
  EXPECT_FALSE(menu.updateInGameButton()) << "held";

  host.tiles.clear();
  menu.drawInGameButton();
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host.texts[0].text, host.textFont.table.lookup("TOOL_ESC"));
  // The tooltip is right-aligned: it ends 3 pixels left of the button's edge at 590, however wide
  // the text is.
  EXPECT_EQ(host.texts[0].x, 590 - host.measureTextWidth("TOOL_ESC", 0) - 3);
  EXPECT_EQ(host.texts[0].y, 440);
  EXPECT_EQ(host.tiles.only("blit"), (std::vector<Draw>{blitAt(305, 96, 348, 138, 590, 432)}));
  host.in.x = 10;
  // The update has to run before the draw, as it refreshes the hover flag that goes with the new
  // mouse position.
  menu.updateInGameButton();
  host.tiles.clear();
  host.texts.clear();
  menu.drawInGameButton();
  EXPECT_TRUE(host.texts.empty());
  EXPECT_EQ(host.tiles.only("blit"), (std::vector<Draw>{blitAt(221, 96, 264, 138, 590, 432)}));
}

}  // namespace
