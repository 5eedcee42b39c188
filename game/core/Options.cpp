/*
 * Fills the stored options from an INI file over preset defaults, lends the options screen working
 * copies, and writes the stored values back. An edit session runs beginEdit, the setters, then
 * accept, which moves the edits into the stored fields. Volume edits are heard at once, so
 * beginEdit also reapplies the stored volume.
 */
#include "Options.h"

#include <string>

#include "GameAudio.h"
#include "KIniReader.h"
#include "KSystem.h"
#include "SafeFile.h"

void Options::load(Game* owner, GameAudio* sounds) {
  game = owner;
  audio = sounds;
  std::string path = KSystem::resolveDataPath("config.ini");
  loadFrom(path.c_str());
}

void Options::loadFrom(const char* path) {
  language = 0;
  volume = defaultVolume;
  showArrows = true;
  fullscreen = false;
  dirty = false;
  KIniReader ini;
  if (ini.load(path)) {
    // Room for one letter and the terminator: only the first character of a value counts.
    char buf[2] = {0, 0};
    if (ini.getString("OPTIONS", "Language", buf, sizeof buf)) {
      language = buf[0] == 'E' ? 1 : buf[0] == 'G' ? 2 : 0;
    } else {
      dirty = true;
    }
    int v = ini.getInt("OPTIONS", "VolumeSound", defaultVolume);
    // An out-of-range volume is clamped and marked for rewriting: 130 becomes 100 with dirty set.
    if (v < 0 || v > 100) dirty = true;
    volume = clampPercent(v);
    // Emptied first so that a letter left by the previous key is not taken for this one.
    buf[0] = 0;
    if (ini.getString("OPTIONS", "ShowArrows", buf, sizeof buf)) showArrows = buf[0] != 'N';
    buf[0] = 0;
    if (ini.getString("OPTIONS", "Fullscreen", buf, sizeof buf)) fullscreen = buf[0] == 'Y';
  }
  editLanguage = language;
  editVolume = volume;
  editShowArrows = showArrows;
  applyVolume(volume);
}

std::string Options::fileText() const {
  std::string t = "[OPTIONS]";
  t += "\r\nLanguage=";
  t += language == 2 ? "G" : "E";
  t += "\r\nVolumeSound=" + std::to_string(volume);
  t += "\r\nShowArrows=";
  t += showArrows ? "Y" : "N";
  t += "\r\nFullscreen=";
  t += fullscreen ? "Y" : "N";
  return t;
}

void Options::save() const {
  std::string path = KSystem::resolveDataPath("config.ini");
  saveTo(path.c_str());
}

bool Options::saveTo(const char* path) const {
  std::string t = fileText();
  return writeFileReplacing(path, t.data(), t.size());
}

void Options::applyVolume(int32_t v) const {
  if (audio) audio->setVolume(clampPercent(v));
}

void Options::beginEdit() {
  editVolume = volume;
  applyVolume(volume);
  editShowArrows = showArrows;
  editLanguage = language;
}

void Options::setEditVolume(int32_t v) {
  editVolume = clampPercent(v);
  applyVolume(editVolume);
}

void Options::setSpareLevel(int32_t v) { editSpareLevel = clampPercent(v); }

// Compares field by field, so OK without a real change leaves dirty as it was and causes no write
// of its own.
void Options::accept() {
  bool changed = false;
  if (editVolume != volume) { volume = editVolume; changed = true; }
  if (editShowArrows != showArrows) { showArrows = editShowArrows; changed = true; }
  if (editLanguage != language) { language = editLanguage; changed = true; }
  if (changed) dirty = true;
}
