// What each menu button does: the dispatcher turns a pressed id into a fade
// to another screen state, an options change, a level choice, an in-game
// command, the fullscreen switch, a web link or the end of the program.
#pragma once

#include <cstdint>
#include <string>

class Menu;

// The game as the buttons change it.
class GameActions {
 public:
  virtual ~GameActions() = default;

  virtual int state() const = 0;
  virtual void startTransition(int nextState) = 0;
  virtual void playSound(int sound) = 0;

  // Level set.
  virtual bool kidsSet() const = 0;
  virtual void setKidsSet(bool kids) = 0;
  // Makes a loaded level the current one; false (nothing changed) for an
  // index beyond the loaded levels.
  virtual bool selectLevel(int index) = 0;
  virtual bool selectNextUnsolved() = 0;
  virtual void clearSolved(bool kids) = 0;

  // Options: stored values and working copies.
  virtual int storedLanguage() const = 0;
  // Sets the stored language; the options become dirty when it changes.
  virtual void setStoredLanguage(int language) = 0;
  virtual int editLanguage() const = 0;
  virtual void setEditLanguage(int language) = 0;
  virtual bool editShowArrows() const = 0;
  virtual void setEditShowArrows(bool on) = 0;
  // Clamps into the working volume and applies it at once.
  virtual void setEditVolume(int volume) = 0;
  virtual void setSpareLevel(int value) = 0;
  virtual void acceptOptions() = 0;
  virtual void loadLanguage(int language) = 0;
  // Whether the window is fullscreen now.
  virtual bool fullscreen() const = 0;
  // Asks the window for the mode; only a switch the window made is stored
  // in the options (dirty when the stored value changes).
  virtual void setFullscreen(bool on) = 0;

  // Play.
  virtual void undo() = 0;
  virtual void parkPointer() = 0;

  // The shell's open of a web address.
  virtual void openUrl(const std::string& address) = 0;
  // The host of the web links (a setting).
  virtual std::string linkHost() const = 0;
};

// The host the web links use unless the setting names a usable one.
extern const char* const DEFAULT_LINK_HOST;

// The address of a web link: host + "/FromTobrel.php?goto=" + value. A host
// that is not a plain http or https host name (optionally with a port) is
// replaced by the default, so a setting can never make the shell open a
// file or a command.
std::string linkAddress(const std::string& host, const std::string& value);
bool isPlainWebHost(const std::string& host);

// The query value of a link button, or "" for any other id.
std::string linkValue(int32_t id, int storedLanguage);

// Performs the action of a pressed button; true only for the quit button.
bool dispatchButton(int32_t id, Menu& menu, GameActions& game);
