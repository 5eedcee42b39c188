// The real program under Wine: started on a level file of the test's own,
// its board is read back from the screen and compared with the sheets, the
// mouse is walked to the exit with the arrow keys, Q ends it, and the files
// it leaves behind are checked: save.dat records the solve, config.ini is
// written only when something changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>

#include "file_helpers.h"
#include "unix_command.h"

#include "BitmapFont.h"
#include "BoardDraw.h"
#include "KImage.h"
#include "KResource.h"
#include "LevelRecord.h"
#include "WallTiles.h"
#include "test_paths.h"

namespace {

using gametest::readAll;
using gametest::writeAll;
using unixcommand::unixPath;

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every input step is sent only once the one before it has ended: Wine does
// not wait for a Unix program, and an xdotool call that overtook the one
// before it would put a press ahead of the release it follows.
bool xdotool(const std::string& args) { return unixcommand::xdotool(args); }

// Asks again until done() holds or ms have passed; true when it held. The
// program's start-up, its fades and its walks take as many frames as they
// take, and a frame under load takes what it takes: the tests wait for what
// they can see, never for a guessed time.
bool waitUntil(const std::function<bool()>& done, int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (int(GetTickCount() - start) >= ms) return false;
    Sleep(100);
  }
}

// The game polls its keys and buttons once a frame, so a press shorter than
// one frame can fall between two looks. Holds the key (or button) down until
// its effect is seen, at most ms, then lets it go; true when it was seen.
// The release is sent only once the press has shown (or the time is up).
// Polling also cannot tell a release from a new press of the same key in the
// frame after it: before pressing that key again, a test waits until the
// game has drawn frames since the release (BoardView::pointAt).
bool holdUntil(const std::string& press, const std::string& release, const std::function<bool()>& seen, int ms) {
  xdotool(press);
  const bool ok = waitUntil(seen, ms);
  xdotool(release);
  return ok;
}
bool holdKeyUntil(const std::string& key, const std::function<bool()>& seen, int ms) {
  return holdUntil("keydown " + key, "keyup " + key, seen, ms);
}

// The game in a folder of its own: the program, its archive and whatever
// level, option and save files the test puts there.
class Program : public ::testing::Test {
 protected:
  std::string dir;
  PROCESS_INFORMATION pi{};
  bool running = false;

  void SetUp() override {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    dir = std::string(cwd) + "\\game_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(dir.c_str(), nullptr);
    for (const char* f : {"config.ini", "save.dat", "config.ini.tmp", "save.dat.tmp"})
      DeleteFileA((dir + "\\" + f).c_str());
    std::string bin = testpaths::native(TOBREL_BIN_DIR);
    for (const char* f : {"tobrel.exe", "files.pak", "levels.dat"})
      ASSERT_TRUE(CopyFileA((bin + "\\" + f).c_str(), (dir + "\\" + f).c_str(), FALSE)) << f;
  }

  void TearDown() override {
    if (running) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    if (pi.hProcess) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }

  // Starts the game in its folder; with errorFile its standard error goes
  // to that file (closed by the time the program has ended).
  void start(const std::string& args, const std::string& errorFile = "") {
    std::string cmd = "\"" + dir + "\\tobrel.exe\" " + args;
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    HANDLE err = INVALID_HANDLE_VALUE;
    if (!errorFile.empty()) {
      SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
      err = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(err, INVALID_HANDLE_VALUE);
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      si.hStdOutput = err;
      si.hStdError = err;
    }
    BOOL made = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, err != INVALID_HANDLE_VALUE, 0, nullptr,
                               dir.c_str(), &si, &pi);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    ASSERT_TRUE(made);
    running = true;
  }

  // Starts the game in its folder with Wine's own messages of the given
  // channels in a file. Wine writes them to the Unix standard error, which
  // no Windows handle redirects, so the game is started from a shell; its
  // process is then found through its window.
  void startWithWineMessages(const std::string& channels, const std::string& fileInFolder) {
    // The shell starts in the game's folder, so the command line names no
    // path that a quote or a letter of the folder's name could break.
    std::string cmd = "Z:\\bin\\sh -c \"WINEDEBUG=" + channels + " exec wine tobrel.exe 2> " +
                      unixcommand::quoted(fileInFolder) + "\"";
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION shell{};
    ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &shell));
    CloseHandle(shell.hThread);
    CloseHandle(shell.hProcess);
    HWND w = nullptr;
    waitUntil([&] { return (w = FindWindowA(nullptr, "Tobrel")) != nullptr; }, 20000);
    ASSERT_TRUE(w) << "no game window";
    DWORD id = 0;
    GetWindowThreadProcessId(w, &id);
    pi = PROCESS_INFORMATION{};
    pi.hProcess =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE, id);
    ASSERT_TRUE(pi.hProcess);
    running = true;
  }

  // Waits for the game window; null when it does not come.
  HWND window() {
    for (int i = 0; i < 200; ++i) {
      HWND w = FindWindowA(nullptr, "Tobrel");
      if (w && IsWindowVisible(w)) return w;
      if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // True when the program ended by itself within ms, with its exit code.
  bool ended(int ms, DWORD* code) {
    if (WaitForSingleObject(pi.hProcess, DWORD(ms)) != WAIT_OBJECT_0) return false;
    running = false;
    GetExitCodeProcess(pi.hProcess, code);
    return true;
  }

  // Holds Q until the program has ended (at most ms); the caller reads the
  // exit code with ended().
  void pressQ(HWND w, int ms = 15000) {
    SetForegroundWindow(w);
    holdKeyUntil("q", [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms);
  }
};

// The whole screen as the X server shows it.
bool screenshot(const std::string& dir, KImage& image) {
  std::string png = dir + "\\screen.png";
  DeleteFileA(png.c_str());
  if (!unixcommand::run("import -window root " + unixcommand::quoted(unixPath(png)))) return false;
  const std::string bytes = readAll(png);
  return !bytes.empty() &&
         image.decode(KImage::PNG, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

// Which pixels of a 32 x 32 icon are opaque (alpha 128 and more), row by row.
using IconMask = std::vector<bool>;

// The icon the X server shows for the game's window: Wine hands the window's
// own icon (not its class icon) to X as _NET_WM_ICON, sizes and ARGB words.
bool windowIconMask(const std::string& dir, IconMask& mask) {
  const std::string out = dir + "\\icon.txt";
  DeleteFileA(out.c_str());
  unixcommand::run("xprop -notype -id $(xdotool search --name '^Tobrel$' | head -n 1) 32c _NET_WM_ICON > " +
                   unixcommand::quoted(unixPath(out)));
  const std::string text = readAll(out);
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::vector<uint32_t> words;
  std::istringstream in(text.substr(eq + 1));
  std::string item;
  while (std::getline(in, item, ',')) words.push_back(uint32_t(std::strtoul(item.c_str(), nullptr, 10)));
  for (std::size_t i = 0; i + 2 <= words.size();) {  // icons of several sizes follow each other
    const uint32_t w = words[i], h = words[i + 1];
    if (w == 32 && h == 32 && i + 2 + 1024 <= words.size()) {
      mask.assign(1024, false);
      for (int k = 0; k < 1024; ++k) mask[k] = (words[i + 2 + k] >> 24) >= 128;
      return true;
    }
    if (w == 0 || h == 0 || w > 512 || h > 512) break;
    i += 2 + std::size_t(w) * h;
  }
  return false;
}

// Icon resource 101 of the program, as Windows gives it at 32 x 32.
bool resourceIconMask(const std::string& exe, IconMask& mask) {
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return false;
  HICON icon = HICON(LoadImageA(module, MAKEINTRESOURCEA(101), IMAGE_ICON, 32, 32, 0));
  ICONINFO info{};
  bool ok = icon && GetIconInfo(icon, &info);
  if (ok) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> colour(1024), andMask(1024);
    HDC dc = GetDC(nullptr);
    ok = info.hbmColor && GetDIBits(dc, info.hbmColor, 0, 32, colour.data(), &bi, DIB_RGB_COLORS) == 32 &&
         GetDIBits(dc, info.hbmMask, 0, 32, andMask.data(), &bi, DIB_RGB_COLORS) == 32;
    ReleaseDC(nullptr, dc);
    bool hasAlpha = false;
    for (uint32_t c : colour) hasAlpha = hasAlpha || (c >> 24) != 0;
    mask.assign(1024, false);
    for (int k = 0; k < 1024; ++k)
      mask[k] = hasAlpha ? (colour[k] >> 24) >= 128 : (andMask[k] & 0xffffff) == 0;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (icon) DestroyIcon(icon);
  FreeLibrary(module);
  return ok;
}

bool loadSheet(const std::string& dir, const char* name, KImage& image) {
  static bool added = false;
  if (!added) {
    KResource::addArchive((dir + "\\files.pak").c_str(), 0, "");
    added = true;
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!KResource::loadResource(name, &data, &size)) return false;
  bool ok = image.decode(KImage::PNG, data, size);
  delete[] data;
  return ok;
}

uint32_t pixel(const KImage& img, int x, int y) { return img.getPixels()[size_t(y) * img.getWidth() + x]; }

bool similar(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8) {
    int d = int((a >> s) & 255) - int((b >> s) & 255);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

// One open room: the mouse at (3, 7) facing right, the exit three cells
// further right.
std::string tinyLevelFile() { return gametest::openRoomLevelFile(6, 7); }

// The game window's board as the X server shows it, cell by cell against
// floor tile 2 of "tiles.png" (nearest-filtered whole-pixel blits).
struct BoardView {
  std::string dir;
  POINT origin{0, 0};
  KImage screen, tiles;
  TileRect floor{};

  bool open(const std::string& gameDir, HWND w) {
    dir = gameDir;
    origin = POINT{0, 0};
    ClientToScreen(w, &origin);
    floor = tileRect(floorTile(0), TILES_PER_ROW);
    // The pointer off the window, where the game draws none over the cells.
    xdotool("mousemove 0 0");
    return loadSheet(dir, "tiles.png", tiles);
  }
  bool shot() { return screenshot(dir, screen); }
  uint32_t at(int x, int y) const { return pixel(screen, origin.x + x, origin.y + y); }
  // Sampled pixels of a cell that are not the floor's, every step pixels.
  int differsFromFloor(int cx, int cy, int step = 2) const {
    int n = 0;
    for (int y = 0; y < 32; y += step)
      for (int x = 0; x < 32; x += step)
        n += !similar(at(cx * 32 + x, cy * 32 + y), pixel(tiles, floor.x1 + x, floor.y1 + y));
    return n;
  }
  // The open room before the play starts: the floor shows all round the
  // mouse on its start cell (3, 7), and the level label is drawn (past the
  // start-up fade, which darkens every cell).
  bool roomReady() const {
    return differsFromFloor(12, 11, 3) == 0 && differsFromFloor(4, 7) == 0 && differsFromFloor(3, 7) > 20 &&
           differsFromFloor(0, 0) > 5;
  }
  // The mouse has left its start cell and stands further right.
  bool walkedRight(int startCell) const {
    return differsFromFloor(3, 7) < startCell * 2 / 3 &&
           std::max(differsFromFloor(4, 7), differsFromFloor(5, 7)) > 20;
  }
  // The mouse, tail and all, is past cell 4: on its last step to the exit
  // (6, 7), which it finishes once started.
  bool pastCell4() const { return differsFromFloor(3, 7) == 0 && differsFromFloor(4, 7) == 0; }
  // The solved dialog: its panel covers the floor cells below the room's
  // row (more of them than a pointer could).
  bool dialogShown() const {
    int covered = 0;
    for (int cy = 8; cy < 11; ++cy)
      for (int cx = 5; cx < 15; ++cx) covered += differsFromFloor(cx, cy, 4) > 8;
    return covered >= 20;
  }
  // The game's own pointer, in either of its two looks ("tiles.png" (0, 68)
  // and (25, 68), 25 pixels square), drawn with its top-left at game pixel
  // (x, y) on the last screenshot; only its part inside the game area counts.
  bool pointerAt(int x, int y) const {
    for (int look : {0, 25}) {
      int opaque = 0, wrong = 0;
      for (int j = 0; j < 25 && y + j < 480; ++j)
        for (int i = 0; i < 25 && x + i < 640; ++i) {
          const uint32_t src = pixel(tiles, look + i, 68 + j);
          if ((src >> 24) < 255 || (src & 0xffffff) == 0xff00ff) continue;
          ++opaque;
          wrong += !similar(at(x + i, y + j), src);
        }
      if (opaque > 30 && wrong <= opaque / 10) return true;
    }
    return false;
  }
  // Moves the system pointer to game pixel (x, y) and waits until the game
  // has drawn its pointer there (it does so anywhere in the game area, in
  // every state); true when it did within ms.
  bool moveTo(int x, int y, int ms = 20000) {
    xdotool("mousemove " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y));
    return waitUntil([&] { return shot() && pointerAt(x, y); }, ms);
  }
  // Points at game pixel (x, y) by way of a spot beside it, each seen drawn
  // by the game. The frame that draws the pointer on (x, y) began after the
  // frame that drew it beside had been shown, and that one read the pointer
  // after every input sent before: so the game has seen every release made
  // so far, and a press sent now is a new press, never the last one held on.
  // The spot beside is on the side where the whole pointer shows, and not
  // where the pointer already is.
  bool pointAt(int x, int y, int ms = 20000) {
    int bx = x + 6, by = y + 6;
    POINT now{};
    if (bx + 25 > 640 || by + 25 > 480 ||
        (GetCursorPos(&now) && now.x == origin.x + bx && now.y == origin.y + by)) {
      bx = x - 6;
      by = y - 6;
    }
    return moveTo(bx, by, ms) && moveTo(x, y, ms);
  }
};

}  // namespace

TEST_F(Program, PlaysALevelFromTheCommandLineWithTheKeys) {
  writeAll(dir + "\\tiny.dat", tinyLevelFile());
  start("<tiny.dat>");
  HWND w = window();
  ASSERT_TRUE(w) << "no game window";
  {
    // The title bar and the task bar show the program's icon: the window
    // itself carries icon 101, not only its class.
    IconMask shown, own;
    ASSERT_TRUE(resourceIconMask(dir + "\\tobrel.exe", own));
    // Wine's own icon shows until the program has set its own.
    bool any = false;
    int opaque = 0, same = 0;
    waitUntil([&] {
      if (!windowIconMask(dir, shown)) return false;
      any = true;
      opaque = same = 0;
      for (int k = 0; k < 1024; ++k) {
        opaque += own[k];
        same += own[k] == shown[k];
      }
      return same >= 1000;
    }, 15000);
    ASSERT_TRUE(any) << "the window has no icon";
    EXPECT_GT(opaque, 150);
    EXPECT_GE(same, 1000) << "the window shows another icon than icon 101";
  }

  // The board as drawn: a floor cell shows floor tile 2 of "tiles.png" exactly,
  // the mouse's start cell shows the mouse, and the level label is in the
  // top-left corner.
  BoardView board;
  ASSERT_TRUE(board.open(dir, w));
  waitUntil([&] { return board.shot() && board.roomReady(); }, 30000);
  EXPECT_EQ(board.differsFromFloor(12, 11, 3), 0);
  const int startCell = board.differsFromFloor(3, 7);
  EXPECT_GT(startCell, 20) << "no mouse on its start cell";
  EXPECT_EQ(board.differsFromFloor(4, 7), 0);
  EXPECT_GT(board.differsFromFloor(0, 0), 5) << "no level label";

  // One step right: the mouse leaves its start cell. Only the tail is left
  // behind in the start cell.
  SetForegroundWindow(w);
  EXPECT_TRUE(holdKeyUntil("Right", [&] { return board.shot() && board.walkedRight(startCell); }, 20000))
      << "the mouse did not move right";
  // Right again only once the game has drawn frames since its release (the
  // pointer over a cell no check looks at, then off the window again).
  ASSERT_TRUE(board.pointAt(16 * 32 + 8, 2 * 32 + 8)) << "the game draws no pointer";
  xdotool("mousemove 0 0");

  // On to the exit; the exit spin solves the level and the solved dialog opens.
  EXPECT_TRUE(holdKeyUntil("Right", [&] { return board.shot() && board.pastCell4(); }, 20000))
      << "the mouse did not reach the exit";
  EXPECT_TRUE(waitUntil([&] { return board.shot() && board.dialogShown(); }, 20000)) << "no solved dialog";
  pressQ(w);
  DWORD code = 99;
  ASSERT_TRUE(ended(5000, &code)) << "Q did not end the program";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(readAll(dir + "\\save.dat"), "S" + std::string(99, 'U'));
  // No config.ini before and nothing changed: none is written.
  EXPECT_FALSE(exists(dir + "\\config.ini"));
  EXPECT_FALSE(exists(dir + "\\save.dat.tmp"));
}

TEST_F(Program, QuitsFromTheMainMenuAndWritesOnlyWhatChanged) {
  // Clean files: LF line ends would become CR LF if the options were rewritten.
  const std::string config = "[OPTIONS]\nLanguage=E\nVolumeSound=55\nShowArrows=Y\nFullscreen=N";
  writeAll(dir + "\\config.ini", config);
  writeAll(dir + "\\save.dat", std::string(100, 'U'));
  FILETIME before{};
  {
    HANDLE h = CreateFileA((dir + "\\save.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    GetFileTime(h, nullptr, nullptr, &before);
    CloseHandle(h);
  }
  Sleep(1100);
  start("");
  HWND w = window();
  ASSERT_TRUE(w);
  Sleep(1000);
  pressQ(w);
  DWORD code = 99;
  ASSERT_TRUE(ended(5000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(readAll(dir + "\\config.ini"), config);
  FILETIME after{};
  HANDLE h = CreateFileA((dir + "\\save.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  GetFileTime(h, nullptr, nullptr, &after);
  CloseHandle(h);
  EXPECT_EQ(CompareFileTime(&before, &after), 0) << "a clean save.dat was rewritten";
}

TEST_F(Program, ALevelFileWithoutLevelsIsAFailedStartThatStillSaves) {
  // Missing, holding a count of none, or promising a level it cuts short:
  // nothing to play. The program says why on its standard error, ends by
  // itself with exit code 1, and still writes what its start-up marked dirty.
  const struct { const char* name; std::string bytes; const char* reason; } cases[] = {
      {"nothere.dat", "", "could not be read"},
      {"none.dat", std::string(1, '\0'), "holds no whole level"},
      {"cut.dat", tinyLevelFile().substr(0, 400), "holds no whole level"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((dir + "\\save.dat").c_str());
    // A volume out of range marks the options dirty: they are rewritten, clamped.
    writeAll(dir + "\\config.ini", "[OPTIONS]\r\nLanguage=G\r\nVolumeSound=150");
    if (!c.bytes.empty()) writeAll(dir + "\\" + c.name, c.bytes);
    const std::string errors = dir + "\\errors.txt";
    start(std::string("<") + c.name + ">", errors);
    DWORD code = 99;
    ASSERT_TRUE(ended(15000, &code)) << "the program did not end by itself";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pi = PROCESS_INFORMATION{};
    EXPECT_EQ(code, 1u);
    const std::string said = readAll(errors);
    EXPECT_NE(said.find(std::string("level file '") + c.name + "' " + c.reason), std::string::npos) << said;
    EXPECT_EQ(readAll(dir + "\\save.dat"), std::string(100, 'U'));
    EXPECT_EQ(readAll(dir + "\\config.ini"),
              "[OPTIONS]\r\nLanguage=G\r\nVolumeSound=100\r\nShowArrows=Y\r\nFullscreen=N");
  }
}

TEST_F(Program, SavesThatCannotBeWrittenAreLostSilently) {
  // Both files are dirty at shutdown (a volume out of range, a short save),
  // but config.ini's temporary file cannot be made and save.dat is held open
  // by another program, so it cannot be replaced.
  const std::string config = "[OPTIONS]\r\nLanguage=G\r\nVolumeSound=150";
  writeAll(dir + "\\config.ini", config);
  writeAll(dir + "\\save.dat", "SU");
  CreateDirectoryA((dir + "\\config.ini.tmp").c_str(), nullptr);
  HANDLE held = CreateFileA((dir + "\\save.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  start("<nothere.dat>");
  DWORD code = 99;
  bool done = ended(15000, &code);
  CloseHandle(held);
  RemoveDirectoryA((dir + "\\config.ini.tmp").c_str());
  ASSERT_TRUE(done) << "the program did not end by itself";
  EXPECT_EQ(code, 1u) << "the missing level file fails the start; the lost saves add nothing";
  EXPECT_EQ(readAll(dir + "\\config.ini"), config);
  EXPECT_EQ(readAll(dir + "\\save.dat"), "SU");
  EXPECT_FALSE(exists(dir + "\\save.dat.tmp"));
}

TEST_F(Program, GarbageFilesDoNotStopTheGame) {
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage.push_back(char((i * 7919) & 255));
  garbage[10] = 'S';  // one solved mark among the garbage: the save is rewritten
  writeAll(dir + "\\config.ini", garbage);
  writeAll(dir + "\\save.dat", garbage);
  writeAll(dir + "\\levels.dat", garbage);
  writeAll(dir + "\\tiny.dat", tinyLevelFile());
  start("<tiny.dat>");
  DWORD code = 99;
  HWND w = window();
  ASSERT_TRUE(w) << "no game window";
  Sleep(800);
  pressQ(w);
  ASSERT_TRUE(ended(15000, &code));
  EXPECT_EQ(code, 0u);
  // The save was garbage but is rewritten whole, never left half-written.
  EXPECT_EQ(readAll(dir + "\\save.dat"), std::string(10, 'U') + "S" + std::string(89, 'U'));
}

// Whether the process has loaded a module of that name.
bool hasModule(HANDLE process, const char* name) {
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return false;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    char path[MAX_PATH];
    if (!GetModuleBaseNameA(process, modules[i], path, MAX_PATH)) continue;
    if (lstrcmpiA(path, name) == 0) return true;
  }
  return false;
}

// Wine's per-program DLL override: with d3d8.dll disabled for tobrel.exe
// its Direct3D 8 window cannot be made.
void setDirect3D8Disabled(bool disabled) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\tobrel.exe\\DllOverrides", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  if (disabled)
    RegSetValueExA(key, "d3d8", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
  else
    RegDeleteValueA(key, "d3d8");
  RegCloseKey(key);
}

// The game draws on Direct3D 8; with d3d8.dll taken away (a Wine DLL
// override) its window falls back to OpenGL. Both must
// show the shipped first level's walls from the wall sheet and its label.
TEST_F(Program, DrawsTheShippedFirstLevelsWallsFromTheWallSheet) {
  std::string bytes = readAll(dir + "\\levels.dat");
  LevelSet set;
  ASSERT_TRUE(set.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const LevelRecord& level = set.records[0];
  for (bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D 8" : "OpenGL");
    setDirect3D8Disabled(!direct3D);
    start("<levels.dat>");
    HWND w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(hasModule(pi.hProcess, "d3d8.dll"), direct3D);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    KImage screen, walls, fonts;
    ASSERT_TRUE(loadSheet(dir, "walls_32x32.png", walls));
    ASSERT_TRUE(loadSheet(dir, "fonts.png", fonts));
    BitmapFont font;
    const GlyphRect& k = font.glyph(0, BitmapFont::glyphIndex('K'));
    // Counted again on each screenshot until the start-up fade has passed.
    int checked = 0, wrong = 0, opaque = 0, off = 0;
    auto look = [&] {
      if (!screenshot(dir, screen)) return false;
      checked = wrong = opaque = off = 0;
      for (int y = 1; y < 13; ++y)  // clear of the level label and the undo button
        for (int x = 0; x < BOARD_COLUMNS; ++x) {
          if (level.cellType[x][y] != CELL_WALL) continue;
          TileRect r = tileRect(wallTile(level, x, y), SHEET8_PER_ROW);
          int bad = 0;
          for (int j = 0; j < 32; j += 4)
            for (int i = 0; i < 32; i += 4)
              bad += !similar(pixel(screen, origin.x + x * 32 + i, origin.y + y * 32 + j),
                              pixel(walls, r.x1 + i, r.y1 + j));
          ++checked;
          wrong += bad > 0;
        }
      // The level label "K-01" at (5, 5): its first glyph from "fonts.png".
      for (int y = k.y1; y < k.y2; ++y)
        for (int x = k.x1; x < k.x2; ++x) {
          uint32_t src = pixel(fonts, x, y);
          if ((src >> 24) < 255 || (src & 0xffffff) == 0xff00ff) continue;
          ++opaque;
          off += !similar(pixel(screen, origin.x + 5 + x - k.x1, origin.y + 5 + y - k.y1), src);
        }
      return checked > 0 && wrong == 0 && opaque > 20 && off <= opaque / 10;
    };
    waitUntil(look, 30000);
    EXPECT_GT(checked, 0) << "the first level has no wall to look at";
    EXPECT_GT(opaque, 20);
    EXPECT_LE(off, opaque / 10) << "the level label does not start with K";
    EXPECT_EQ(wrong, 0) << "of " << checked << " wall cells";
    pressQ(w);
    DWORD code = 99;
    EXPECT_TRUE(ended(5000, &code));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pi = PROCESS_INFORMATION{};
    setDirect3D8Disabled(false);
  }
}

TEST_F(Program, RKeyRestartsTheLevel) {
  writeAll(dir + "\\tiny.dat", tinyLevelFile());
  start("<tiny.dat>");
  HWND w = window();
  ASSERT_TRUE(w);
  BoardView board;
  ASSERT_TRUE(board.open(dir, w));
  ASSERT_TRUE(waitUntil([&] { return board.shot() && board.roomReady(); }, 30000)) << "the room is not drawn";
  const int startCell = board.differsFromFloor(3, 7);
  SetForegroundWindow(w);
  ASSERT_TRUE(holdKeyUntil("Right", [&] { return board.shot() && board.walkedRight(startCell); }, 20000))
      << "the mouse did not move";
  // A fade out and in, then the mouse is back on its start cell.
  auto restarted = [&] {
    return board.shot() && board.differsFromFloor(4, 7) + board.differsFromFloor(5, 7) == 0 &&
           board.differsFromFloor(3, 7) > 20;
  };
  holdKeyUntil("r", restarted, 20000);
  EXPECT_EQ(board.differsFromFloor(4, 7) + board.differsFromFloor(5, 7), 0) << "the mouse is still where it walked";
  EXPECT_GT(board.differsFromFloor(3, 7), 20) << "the mouse is not back on its start cell";
  pressQ(w);
  DWORD code = 99;
  EXPECT_TRUE(ended(5000, &code));
}

// The in-game menu opened with its button and closed each way (its "back to
// the game" button, Escape, a right click): the next click on the board walks
// the mouse every time. The back button's release comes after the menu has
// closed, as a player's does. (Wine loses that release when the pointer has
// been parked outside a managed window, as on a desktop; the test sessions'
// windows are not managed, so the frame-step test is the one that shows it.)
TEST_F(Program, TheClickAfterTheInGameMenuClosesWalks) {
  writeAll(dir + "\\room.dat", gametest::openRoomLevelFile(18, 13));
  start("<room.dat>");
  HWND w = window();
  ASSERT_TRUE(w);
  BoardView board;
  ASSERT_TRUE(board.open(dir, w));
  ASSERT_TRUE(waitUntil([&] { return board.shot() && board.roomReady(); }, 30000)) << "the room is not drawn";
  SetForegroundWindow(w);
  // Cell (7, 6) lies under the menu's second button, far from the pointer.
  auto menuShown = [&] { return board.shot() && board.differsFromFloor(7, 6) > 20; };
  auto menuClosed = [&] { return board.shot() && board.differsFromFloor(7, 6) == 0; };
  // The back button and Escape (its hot key) park the pointer; a right click
  // closes the menu where the pointer is.
  const struct { const char* how; std::string press, release; bool parks; int fromX, fromY, toX, toY; } ways[] = {
      {"back to the game", "mousedown 1", "mouseup 1", true, 3, 7, 9, 7},
      {"Escape", "keydown Escape", "keyup Escape", true, 9, 7, 9, 11},
      {"right click", "mousedown 3", "mouseup 3", false, 9, 11, 3, 11},
  };
  // Every press is made once the game has drawn its pointer where it goes
  // (BoardView::pointAt): the game has then seen the release before it.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    ASSERT_TRUE(board.pointAt(610, 452)) << "no pointer drawn over the in-game button";
    ASSERT_TRUE(holdUntil("mousedown 1", "mouseup 1", menuShown, 20000)) << "the in-game button opened no menu";
    ASSERT_TRUE(board.pointAt(320, 147)) << "no pointer drawn over \"back to the game\"";
    ASSERT_TRUE(holdUntil(way.press, way.release, menuClosed, 20000)) << "the menu did not close";
    // The park (at the release, for the back button) comes before the
    // player's next move: a pointer moved before the frame that sees the
    // release would be parked; a human's hand is never that quick, but a
    // loaded test machine's frames can be that slow.
    if (way.parks) {
      EXPECT_TRUE(waitUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == board.origin.x + 640 && at.y == board.origin.y + 480;
      }, 10000)) << "the pointer was not parked";
    }
    ASSERT_TRUE(board.pointAt(way.toX * 32 + 16, way.toY * 32 + 16)) << "no pointer drawn over the board";
    EXPECT_TRUE(holdUntil("mousedown 1", "mouseup 1",
                          [&] { return board.shot() && board.differsFromFloor(way.fromX, way.fromY) == 0; }, 20000))
        << "the click on the board was lost";
    // The pointer off the board while the mouse arrives.
    xdotool("mousemove " + std::to_string(board.origin.x + 610) + " " + std::to_string(board.origin.y + 452));
    EXPECT_TRUE(waitUntil([&] { return board.shot() && board.differsFromFloor(way.toX, way.toY) > 20; }, 20000))
        << "the mouse did not arrive";
  }
  pressQ(w);
  DWORD code = 99;
  EXPECT_TRUE(ended(5000, &code));
}

TEST_F(Program, ClickToWalkWithTheGamePointer) {
  writeAll(dir + "\\tiny.dat", tinyLevelFile());
  start("<tiny.dat>");
  HWND w = window();
  ASSERT_TRUE(w);
  BoardView board;
  ASSERT_TRUE(board.open(dir, w));
  ASSERT_TRUE(waitUntil([&] { return board.shot() && board.roomReady(); }, 30000)) << "the room is not drawn";
  const int startCell = board.differsFromFloor(3, 7);
  // Over the exit cell, a reachable cell: the action pointer (style 0) is
  // drawn with its top-left at the pointer.
  const int px = 6 * 32 + 10, py = 7 * 32 + 12;
  SetForegroundWindow(w);
  xdotool("mousemove " + std::to_string(board.origin.x + px) + " " + std::to_string(board.origin.y + py));
  int opaque = 0, wrong = 0;
  auto pointerShown = [&] {
    if (!board.shot()) return false;
    opaque = wrong = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) {
        uint32_t src = pixel(board.tiles, x, 68 + y);
        if ((src >> 24) < 255 || (src & 0xffffff) == 0xff00ff) continue;
        ++opaque;
        wrong += !similar(board.at(px + x, py + y), src);
      }
    return opaque > 30 && wrong <= opaque / 10;
  };
  waitUntil(pointerShown, 20000);
  EXPECT_GT(opaque, 30);
  EXPECT_LE(wrong, opaque / 10) << "no action pointer at the pointer";
  // Input is polled once a frame: the button is held until the walk starts.
  EXPECT_TRUE(holdUntil("mousedown 1", "mouseup 1", [&] { return board.shot() && board.walkedRight(startCell); },
                        20000))
      << "the click did not start a walk";
  // Three cells and the exit spin: the solved dialog opens.
  EXPECT_TRUE(waitUntil([&] { return board.shot() && board.dialogShown(); }, 20000)) << "no solved dialog";
  pressQ(w);
  DWORD code = 99;
  ASSERT_TRUE(ended(5000, &code));
  EXPECT_EQ(readAll(dir + "\\save.dat"), "S" + std::string(99, 'U'));
}

// The fullscreen icon on a display without the game's 640 x 480 mode (the
// test display is 800 x 600): the window refuses every press and stays a
// window, each press asks for fullscreen again (Wine logs each refused mode
// change on the program's standard error), and config.ini is left exactly
// as it was. Started windowed, and started with the fullscreen wish, which
// falls back to a window and is kept for the next start. On Direct3D 8 and,
// with d3d8.dll taken away, on OpenGL.
TEST_F(Program, AFullscreenModeTheDisplayLacksLeavesTheWindowAndTheOptions) {
  KImage background;
  ASSERT_TRUE(loadSheet(dir, "background.png", background));
  for (bool direct3D : {true, false})
    for (char wish : {'N', 'Y'}) {
      SCOPED_TRACE(std::string(direct3D ? "Direct3D 8" : "OpenGL") + ", Fullscreen=" + wish);
      setDirect3D8Disabled(!direct3D);
      // LF line ends: a rewrite would give CR LF.
      const std::string config = std::string("[OPTIONS]\nLanguage=E\nVolumeSound=55\nShowArrows=Y\nFullscreen=") + wish;
      writeAll(dir + "\\config.ini", config);
      const std::string errors = dir + "\\wine_errors.txt";
      DeleteFileA(errors.c_str());
      startWithWineMessages("err+system", "wine_errors.txt");
      auto refusals = [&] {
        const std::string said = readAll(errors);
        int n = 0;
        for (std::size_t at = 0; (at = said.find("display settings returned", at)) != std::string::npos; ++at) ++n;
        return n;
      };
      HWND w = window();
      ASSERT_TRUE(w);
      // The main menu, past its fade-in: the background shows 1:1 where no
      // button covers it.
      KImage screen;
      POINT origin{0, 0};
      auto menuShown = [&] {
        // A window made for a device that could not be had is gone again.
        if (!IsWindow(w)) w = window();
        origin = POINT{0, 0};
        ClientToScreen(w, &origin);
        if (!screenshot(dir, screen)) return false;
        int same = 0, all = 0;
        for (int y = 8; y < 480; y += 16)
          for (int x = 8; x < 640; x += 16, ++all)
            same += similar(pixel(screen, origin.x + x, origin.y + y), pixel(background, x, y));
        return same * 2 > all;
      };
      ASSERT_TRUE(waitUntil(menuShown, 30000)) << "no main menu";
      // (A Direct3D 8 device is not made for a fullscreen start either: the
      // game falls back to OpenGL, which falls back to a window.)
      if (wish == 'N') {
        EXPECT_EQ(hasModule(pi.hProcess, "d3d8.dll"), direct3D);
      }
      BoardView view;
      ASSERT_TRUE(view.open(dir, w));
      SetForegroundWindow(w);
      for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // The second press only once the game has seen the first one's release.
        ASSERT_TRUE(view.pointAt(566, 260)) << "no pointer drawn over the fullscreen icon";
        const int before = refusals();
        EXPECT_TRUE(holdUntil("mousedown 1", "mouseup 1", [&] { return refusals() > before; }, 15000))
            << "the press asked for no fullscreen mode";
        EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_POPUP) << "the window is no longer a window";
        RECT client{};
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 480);
      }
      pressQ(w);
      DWORD code = 99;
      EXPECT_TRUE(ended(5000, &code));
      EXPECT_EQ(code, 0u);
      CloseHandle(pi.hProcess);
      pi = PROCESS_INFORMATION{};
      setDirect3D8Disabled(false);
      EXPECT_EQ(readAll(dir + "\\config.ini"), config) << "config.ini was rewritten";
    }
}
