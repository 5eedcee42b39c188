// The program's entry: reads the level file named on the command line, runs
// the game's frames until it asks to quit, and shuts it down.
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

  {
    Game game;
    game.customLevelFile = custom;
    bool ok = game.init(levelPath.c_str());
    if (game.display.window) {
      game.display.instance = instance;
      HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(101));
      HWND window = game.display.window->getWindowHandle();
      if (icon && window) SetClassLongPtrW(window, GCLP_HICON, LONG_PTR(icon));
    }
    if (ok)
      while (!game.step()) {
      }
    game.shutdown();
  }
  return 0;
}
