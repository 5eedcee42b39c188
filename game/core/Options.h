// The player's options (language, effect volume, hint arrows, fullscreen),
// kept in "config.ini" beside the program. The options screen edits working
// copies that become the stored options only on OK.
#pragma once

#include <cstdint>
#include <string>

class Game;
class GameAudio;

struct Options {
  bool dirty = false;       // write the file at shutdown
  bool fullscreen = false;
  Game* game = nullptr;
  int32_t language = 0;     // 0 not chosen yet, 1 English, 2 German
  int32_t editLanguage = 0;
  int32_t spareLevel = 0, editSpareLevel = 0;
  int32_t volume = 80;      // effect volume in percent
  int32_t editVolume = 80;
  int32_t defaultVolume = 80;
  bool showArrows = true;
  bool editShowArrows = true;
  // Where applying a volume goes (null: nowhere).
  GameAudio* audio = nullptr;

  // Reads "config.ini" of the data folder and applies the volume.
  void load(Game* owner, GameAudio* sounds);
  // The same from a given file (through the resource layer).
  void loadFrom(const char* path);
  void save() const;
  // Writes the file safely (temporary file, then replace); false on failure.
  bool saveTo(const char* path) const;
  void saveIfDirty() const { if (dirty) save(); }

  // The exact bytes of the file for the stored values.
  std::string fileText() const;

  void beginEdit();
  void setEditVolume(int32_t v);
  void setSpareLevel(int32_t v);
  void accept();
  // KSound-style global volume of the samples: v clamped to 0..100.
  void applyVolume(int32_t v) const;

  static int32_t clampPercent(int32_t v) { return v < 0 ? 0 : v > 100 ? 100 : v; }
};
