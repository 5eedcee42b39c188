// The menus inside the program: the game as the menus see it (input, sounds,
// sheets, font drawing, options, progress and level set) and as the buttons
// change it.
#pragma once

#include <string>

#include "ButtonActions.h"
#include "Menu.h"
#include "MenuHost.h"
#include "SolvedDialog.h"

class Game;

class GameMenuHost : public MenuHost, public GameActions {
 public:
  explicit GameMenuHost(Game& g) : game(g) {}

  // MenuHost
  GameInput& input() override;
  KeyLatches& latches() override;
  void playSound(GameSound sound) override;
  bool isSoundPlaying(GameSound sound) const override;
  void setPointerStyle(int style) override;
  int pointerStyle() const override;
  KGraphic* sheet(int index) override;
  BitmapFont& font() override;
  int16_t drawString(int16_t x, int16_t y, const std::string& text, int style, int16_t lineGap,
                     float alpha) override;
  int storedLanguage() const override;
  bool storedShowArrows() const override;
  int storedVolume() const override;
  int editVolume() const override;
  bool kidsSet() const override;
  int currentLevel() const override;
  char progressMark(int index) const override;
  void setProgressMark(int index, char mark) override;
  Menu& menu() override;
  SolvedDialog& dialog() override;

  // GameActions
  int state() const override;
  void startTransition(int nextState) override;
  void playSound(int sound) override;
  void setKidsSet(bool kids) override;
  bool selectLevel(int index) override;
  bool selectNextUnsolved() override;
  void clearSolved(bool kids) override;
  void setStoredLanguage(int language) override;
  int editLanguage() const override;
  void setEditLanguage(int language) override;
  bool editShowArrows() const override;
  void setEditShowArrows(bool on) override;
  void setEditVolume(int volume) override;
  void setSpareLevel(int value) override;
  void acceptOptions() override;
  void loadLanguage(int language) override;
  bool fullscreen() const override;
  void setFullscreen(bool on) override;
  void undo() override;
  void parkPointer() override;
  void openUrl(const std::string& address) override;
  std::string linkHost() const override { return webHost; }

  // The host of the web links; one that is not a plain http or https host
  // name is never used (see linkAddress).
  std::string webHost = DEFAULT_LINK_HOST;

 private:
  Game& game;
};
