// Options and config.ini: reading every kind of value, the exact bytes
// written, the dirty rules and the edit cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "file_helpers.h"

#include "GameAudio.h"
#include "Options.h"

namespace {

using gametest::makeFolder;
using gametest::readAll;
using gametest::writeAll;

Options loaded(const std::string& file, SilentAudio* audio = nullptr) {
  writeAll("opt_in.ini", file);
  Options o;
  o.audio = audio;
  o.loadFrom("opt_in.ini");
  return o;
}

}  // namespace

TEST(Options, DefaultsWithoutAFile) {
  std::remove("opt_none.ini");
  SilentAudio audio;
  audio.volume = 3;
  Options o;
  o.audio = &audio;
  o.loadFrom("opt_none.ini");
  EXPECT_EQ(o.language, 0);
  EXPECT_EQ(o.volume, 80);
  EXPECT_TRUE(o.showArrows);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_FALSE(o.dirty);
  EXPECT_EQ(audio.volume, 80);  // applied even without a file
}

TEST(Options, ReadsValuesAsTheGameDoes) {
  struct Case {
    const char* body;
    int language, volume;
    bool arrows, fullscreen, dirty;
  } cases[] = {
      {"Language=G\r\nVolumeSound=35\r\nShowArrows=N\r\nFullscreen=Y", 2, 35, false, true, false},
      {"Language=English\nVolumeSound=80\nShowArrows=Y\nFullscreen=N", 1, 80, true, false, false},
      {"Language=F\nVolumeSound=80", 0, 80, true, false, false},
      {"Language=E\nVolumeSound=100", 1, 100, true, false, false},  // the top of the range is kept as it is
      {"Language=E\nVolumeSound=150", 1, 100, true, false, true},
      {"Language=E\nVolumeSound=-4", 1, 0, true, false, true},
      {"Language=E\nVolumeSound=abc", 1, 0, true, false, false},
      {"Language=E\nShowArrows=no\nFullscreen=yes", 1, 80, true, false, false},
      {"VolumeSound=20", 0, 20, true, false, true},  // no language line: ask, and rewrite
      {"language=G\nVolumeSound=20", 0, 20, true, false, true},  // keys are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    SilentAudio audio;
    Options o = loaded(std::string("[OPTIONS]\r\n") + c.body, &audio);
    EXPECT_EQ(o.language, c.language);
    EXPECT_EQ(o.volume, c.volume);
    EXPECT_EQ(audio.volume, c.volume);
    EXPECT_EQ(o.showArrows, c.arrows);
    EXPECT_EQ(o.fullscreen, c.fullscreen);
    EXPECT_EQ(o.dirty, c.dirty);
  }
}

TEST(Options, GarbageFilesGiveDefaults) {
  const std::string garbage[] = {
      std::string("\x00\xff\x13garbage", 10),
      "[OPTIONS",
      "[options]\nLanguage=G",
      std::string(5000, '['),
      "Language=G\nVolumeSound=10",  // no section at all
  };
  for (const std::string& g : garbage) {
    Options o = loaded(g);
    EXPECT_EQ(o.language, 0);
    EXPECT_EQ(o.volume, 80);
    EXPECT_TRUE(o.showArrows);
    EXPECT_FALSE(o.fullscreen);
  }
}

TEST(Options, WritesTheExactBytesAndReadsThemBack) {
  Options o;
  o.language = 1;
  o.volume = 80;
  const std::string expected =
      "[OPTIONS]\r\nLanguage=E\r\nVolumeSound=80\r\nShowArrows=Y\r\nFullscreen=N";
  EXPECT_EQ(expected.size(), 65u);
  ASSERT_TRUE(o.saveTo("opt_out.ini"));
  EXPECT_EQ(readAll("opt_out.ini"), expected);

  o.language = 2;
  o.volume = 7;
  o.showArrows = false;
  o.fullscreen = true;
  ASSERT_TRUE(o.saveTo("opt_out.ini"));
  EXPECT_EQ(readAll("opt_out.ini"), "[OPTIONS]\r\nLanguage=G\r\nVolumeSound=7\r\nShowArrows=N\r\nFullscreen=Y");
  Options back;
  back.loadFrom("opt_out.ini");
  EXPECT_EQ(back.language, 2);
  EXPECT_EQ(back.volume, 7);
  EXPECT_FALSE(back.showArrows);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(back.dirty);

  o.language = 0;  // not chosen yet is written as English
  EXPECT_NE(o.fileText().find("Language=E"), std::string::npos);
}

TEST(Options, AFailedWriteKeepsTheOldFile) {
  writeAll("opt_keep.ini", "[OPTIONS]\r\nLanguage=G");
  // The temporary file's place is taken by a folder: the write cannot start.
  std::remove("opt_keep.ini.tmp");
makeFolder("opt_keep.ini.tmp");
  Options o;
  o.language = 1;
  EXPECT_FALSE(o.saveTo("opt_keep.ini"));
  EXPECT_EQ(readAll("opt_keep.ini"), "[OPTIONS]\r\nLanguage=G");
}

TEST(Options, EditCycle) {
  SilentAudio audio;
  Options o;
  o.audio = &audio;
  o.language = 1;
  o.volume = 60;
  o.beginEdit();
  EXPECT_EQ(audio.volume, 60);

  // OK with nothing changed keeps dirty as it was.
  o.accept();
  EXPECT_FALSE(o.dirty);

  // The volume is heard at once, clamped; Cancel then beginEdit undoes it.
  o.setEditVolume(130);
  EXPECT_EQ(o.editVolume, 100);
  EXPECT_EQ(audio.volume, 100);
  o.beginEdit();
  EXPECT_EQ(audio.volume, 60);
  EXPECT_EQ(o.volume, 60);

  // OK after a volume change and the same language again stores the volume.
  o.setEditVolume(-5);
  o.editLanguage = 1;
  o.accept();
  EXPECT_EQ(o.volume, 0);
  EXPECT_TRUE(o.dirty);

  o.setSpareLevel(250);
  EXPECT_EQ(o.editSpareLevel, 100);
  o.setSpareLevel(-1);
  EXPECT_EQ(o.editSpareLevel, 0);
}

TEST(Options, OkMarksTheFileForWritingWhenAnyOneValueChanged) {
  // Each stored value alone: changing just that one and pressing OK must
  // mark config.ini for writing; changing it and back must not.
  struct Case { const char* what; void (*edit)(Options&); bool dirty; };
  const Case cases[] = {
      {"volume", [](Options& o) { o.setEditVolume(35); }, true},
      {"hint arrows", [](Options& o) { o.editShowArrows = false; }, true},
      {"language", [](Options& o) { o.editLanguage = 2; }, true},
      {"arrows off and on again", [](Options& o) { o.editShowArrows = false; o.editShowArrows = true; }, false},
      {"nothing", [](Options&) {}, false},
  };
  for (const Case& c : cases) {
    SilentAudio audio;
    Options o;
    o.audio = &audio;
    o.language = 1;
    o.volume = 60;
    o.showArrows = true;
    o.beginEdit();
    c.edit(o);
    o.accept();
    EXPECT_EQ(o.dirty, c.dirty) << c.what;
    EXPECT_EQ(o.showArrows, o.editShowArrows) << c.what;
    EXPECT_EQ(o.language, o.editLanguage) << c.what;
  }
}
