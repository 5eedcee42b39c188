/*
 * Runs the effect of a pressed menu button and builds the web links some of them open.
 * dispatchButton switches on the id and works through Menu and GameActions: a choice that leaves
 * the screen starts a fade or closes the menu and then locks it, while one that stays on the
 * screen clears lock. On the options screen volume, arrows and language go to working copies until
 * OK accepts them. Link hosts are checked before use and fall back to the default.
 */
#include "ButtonActions.h"

#include <cctype>

#include "BoardTypes.h"
#include "Menu.h"
#include "MenuTypes.h"

const char* const DEFAULT_LINK_HOST = "https://www.brindlegames.example";

bool isPlainWebHost(const std::string& host) {
  std::string rest;
  if (host.compare(0, 7, "http://") == 0)
    rest = host.substr(7);
  else if (host.compare(0, 8, "https://") == 0)
    rest = host.substr(8);
  else
    return false;
  if (rest.empty() || rest.size() > 253 || rest[0] == '.' || rest[0] == '-' || rest[0] == ':') return false;
  bool port = false;
  for (char c : rest) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ':') {
      if (port) return false;
      port = true;
    } else if (port) {
      if (!std::isdigit(u)) return false;
    } else if (!(std::isalnum(u) || c == '.' || c == '-')) {
      return false;
    }
  }
  // A colon with no digits after it gets through the loop, so it is caught here.
  return rest.back() != ':';
}

std::string linkAddress(const std::string& host, const std::string& value) {
  const std::string base = isPlainWebHost(host) ? host : std::string(DEFAULT_LINK_HOST);
  return base + "/FromTobrel.php?goto=" + value;
}

std::string linkValue(int32_t id, int storedLanguage) {
  const bool german = storedLanguage == LANGUAGE_GERMAN;
  switch (id) {
    case BUTTON_LINK_MAIN: return german ? "mainDE" : "mainEN";
    case BUTTON_LINK_HALVORN: return "halvorn";
    case BUTTON_LINK_BRINDLE: return "brindlegames";
    case BUTTON_LINK_HINTS: return german ? "hintsDE" : "hintsEN";
    default: return "";
  }
}

namespace {

int truncToInt(float v) {
  // The negated test also catches NaN; both limits keep the cast defined, and 79.9 becomes 79.
  if (!(v > -1e9f)) return 0;
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(v);
}

}  // namespace

bool dispatchButton(int32_t id, Menu& menu, GameActions& game) {
  if (id == BUTTON_NONE) return false;
  bool quit = false;
  bool lock = true;
  auto fade = [&](int s) { game.startTransition(s); };
  switch (id) {
    case BUTTON_PLAY:
    case BUTTON_TO_MODES: fade(STATE_MODE_SELECT); break;
    case BUTTON_OPTIONS: fade(STATE_OPTIONS); break;
    case BUTTON_INFO: fade(STATE_INFO); break;
    case BUTTON_FULLSCREEN:
      game.setFullscreen(!game.fullscreen());
      lock = false;
      break;
    case BUTTON_QUIT: quit = true; break;
    // lastValue counts from 1, so 3 selects index 2 in the kids set and 22 in the puzzle set; a
    // refusal returns before the lock and the click.
    case BUTTON_LEVEL:
      // A button past the loaded levels (a short level file) is ignored:
      // playing it would replay whatever level was selected before.
      if (!game.selectLevel(menu.lastValue - 1 + (game.kidsSet() ? 0 : 20))) return false;
      fade(STATE_PLAY);
      break;
    case BUTTON_TO_MAIN: fade(STATE_MAIN_MENU); break;
    case BUTTON_NEXT_UNSOLVED: fade(game.selectNextUnsolved() ? STATE_PLAY : STATE_LEVEL_SELECT); break;
    case BUTTON_OPTIONS_OK:
      game.acceptOptions();
      // Loaded after accepting, so the stored language is already the one just chosen.
      game.loadLanguage(game.storedLanguage());
      fade(STATE_MAIN_MENU);
      break;
    case BUTTON_OPTIONS_DEFAULTS:
      game.setEditVolume(80);
      game.setEditShowArrows(true);
      game.setEditLanguage(LANGUAGE_ENGLISH);
      menu.setSliderValue(BUTTON_VOLUME, 80);
      menu.setArrowsCaption("OP_ARROWYES");
      lock = false;
      break;
    case BUTTON_OPTIONS_CANCEL:
      // A language button may have loaded another language as a preview; this brings back the
      // stored one.
      game.loadLanguage(game.storedLanguage());
      fade(STATE_MAIN_MENU);
      break;
    case BUTTON_CLEAR: fade(STATE_CLEAR_CONFIRM); break;
    case BUTTON_CLEAR_YES:
      fade(STATE_LEVEL_SELECT);
      game.clearSolved(game.kidsSet());
      break;
    case BUTTON_CLEAR_NO: fade(STATE_LEVEL_SELECT); break;
    case BUTTON_KIDS:
      game.setKidsSet(true);
      fade(STATE_LEVEL_SELECT);
      break;
    case BUTTON_PUZZLES:
      game.setKidsSet(false);
      fade(STATE_LEVEL_SELECT);
      break;
    case BUTTON_IG_BACK:
      menu.close();
      game.parkPointer();
      break;
    case BUTTON_IG_UNDO:
      menu.close();
      game.undo();
      game.parkPointer();
      break;
    case BUTTON_IG_RESTART:
      menu.close();
      fade(STATE_PLAY);
      game.parkPointer();
      break;
    case BUTTON_IG_LEAVE:
      menu.close();
      fade(STATE_LEVEL_SELECT);
      break;
    case BUTTON_GERMAN:
    case BUTTON_ENGLISH: {
      const int language = id == BUTTON_GERMAN ? LANGUAGE_GERMAN : LANGUAGE_ENGLISH;
      if (game.state() == STATE_LANGUAGE) {
        if (game.storedLanguage() != language) game.setStoredLanguage(language);
        game.loadLanguage(language);
        fade(STATE_MAIN_MENU);
      } else {
        lock = false;
        // Compared before the setter runs; afterwards the two would match and the reload would be
        // skipped.
        const bool changed = game.editLanguage() != language;
        game.setEditLanguage(language);
        if (changed) {
          game.loadLanguage(language);
          // New texts have new widths, so the captions are laid out again.
          menu.buttons.relayoutCaptions();
        }
      }
      break;
    }
    case BUTTON_SPARE_LEVEL:
      game.setSpareLevel(truncToInt(menu.sliderValue));
      lock = false;
      break;
    case BUTTON_VOLUME:
      game.setEditVolume(truncToInt(menu.sliderValue));
      lock = false;
      break;
    case BUTTON_ARROWS: {
      const bool on = !game.editShowArrows();
      game.setEditShowArrows(on);
      menu.setArrowsCaption(on ? "OP_ARROWYES" : "OP_ARROWNO");
      lock = false;
      break;
    }
    case BUTTON_HELP_FORWARD:
      menu.flipHelpPage(false);
      lock = false;
      break;
    case BUTTON_HELP_BACK:
      menu.flipHelpPage(true);
      lock = false;
      break;
    case BUTTON_CREDITS: fade(STATE_CREDITS); break;
    case BUTTON_LINK_MAIN:
    case BUTTON_LINK_HALVORN:
    case BUTTON_LINK_BRINDLE:
    case BUTTON_LINK_HINTS:
      game.openUrl(linkAddress(game.linkHost(), linkValue(id, game.storedLanguage())));
      lock = false;
      break;
    // An id without a case still locks the menu and clicks.
    default: break;
  }
  if (lock) menu.locked = true;
  game.playSound(SOUND_CLICK);
  return quit;
}
