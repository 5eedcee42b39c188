// The program's entry: reads the level file named on the command line, runs
// the game's frames until it asks to quit, and shuts it down. A start that
// failed (no level, no window) skips the frames, still shuts down and saves,
// prints why and ends with exit code 1.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "Game.h"
#include "KSystem.h"
#include "KWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::string named = levelFileFromCommandLine(GetCommandLineA());
  bool custom = !named.empty();
  std::string levelPath = custom ? named : std::string(KSystem::resolveDataPath("levels.dat"));

  int code = 0;
  {
    Game game;
    game.customLevelFile = custom;
    bool ok = game.init(levelPath.c_str());
    if (game.display.window) {
      game.display.instance = instance;
      HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(101));
      HWND window = game.display.window->getWindowHandle();
      if (icon && window) {
        SetClassLongPtrW(window, GCLP_HICON, LONG_PTR(icon));
        // The class icon reaches only windows made after it: the window
        // that already exists is sent its icon too.
        SendMessageW(window, WM_SETICON, ICON_BIG, LPARAM(icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, LPARAM(icon));
      }
    }
    if (ok)
      while (!game.step()) {
      }
    else
      std::fprintf(stderr, "%s\n", game.startFailure.c_str());
    game.shutdown();
    code = ok ? 0 : 1;
  }
  return code;
}
