#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KIniReader.h"

namespace {

// Loads text the way load() leaves it: an owned, NUL-terminated copy.
void setText(KIniReader &ini, const std::string &s) {
  ini.clear();
  ini.text = new char[s.size() + 1];
  memcpy(ini.text, s.c_str(), s.size() + 1);
  ini.parse();
}

std::string get(KIniReader &ini, const char *section, const char *key, uint32_t size = 256,
                bool *found = nullptr) {
  char out[256];
  memset(out, 'Z', sizeof(out));
  bool ok = ini.getString(section, key, out, size);
  if (found)
    *found = ok;
  return ok ? std::string(out) : std::string("<none>");
}

TEST(IniReader, CrLfOptionsFile) {
  KIniReader ini;
  setText(ini, "[OPTIONS]\r\nLanguage=1\r\nVolumeSound=80\r\n\r\nShowArrows=0\r\n");
  EXPECT_EQ(ini.sectionCount, 1);
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 0), 1);
  EXPECT_EQ(ini.getInt("OPTIONS", "VolumeSound", 0), 80);
  EXPECT_EQ(ini.getInt("OPTIONS", "ShowArrows", 7), 0);
  EXPECT_EQ(ini.getInt("OPTIONS", "Fullscreen", 7), 7);
  EXPECT_EQ(get(ini, "OPTIONS", "Language"), "1");
}

TEST(IniReader, LookupRules) {
  KIniReader ini;
  setText(ini, "top=1\n[A]\nk = 1\nx=first\nx=second\n[B]\n[A]\ny=later\n[C]\nz=12abc\nw=abc\nlong=abcdef\n");
  // Keys before any header belong to no section.
  EXPECT_EQ(get(ini, "", "top"), "<none>");
  // Blanks around '=' do not match.
  EXPECT_EQ(get(ini, "A", "k"), "<none>");
  // The later of two sections with one name is used, alone.
  EXPECT_EQ(get(ini, "A", "x"), "<none>");
  EXPECT_EQ(get(ini, "A", "y"), "later");
  // An empty section directly followed by a header exists and has no keys.
  EXPECT_EQ(ini.sectionCount, 4);
  EXPECT_EQ(get(ini, "B", "y"), "<none>");
  // A key in another section is not found; names are case-sensitive.
  EXPECT_EQ(get(ini, "C", "y"), "<none>");
  EXPECT_EQ(get(ini, "c", "z"), "<none>");
  EXPECT_EQ(ini.getInt("C", "z", -1), 12);
  EXPECT_EQ(ini.getInt("C", "w", -1), 0);
  // Values are cut to outSize - 1; outSize 1 gives "" and true.
  EXPECT_EQ(get(ini, "C", "long", 4), "abc");
  bool found = false;
  EXPECT_EQ(get(ini, "C", "long", 1, &found), "");
  EXPECT_TRUE(found);
  char out[4] = "xx";
  EXPECT_FALSE(ini.getString("C", "long", out, 0));
}

TEST(IniReader, FirstMatchInSectionWins) {
  KIniReader ini;
  setText(ini, "[S]\nk=1\nk=2\n");
  EXPECT_EQ(get(ini, "S", "k"), "1");
}

TEST(IniReader, NoHeaderMeansNoSections) {
  KIniReader ini;
  setText(ini, "Language=1\nVolumeSound=3\n");
  EXPECT_EQ(ini.sectionCount, 0);
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 5), 5);
}

TEST(IniReader, HeaderClosedOnALaterLineSwallowsTheLinesBetween) {
  // The first '[' line finds its ']' on the next header line: that header is
  // consumed, so fewer sections exist than '[' lines with a later ']'. Every
  // listed section must still be a real one.
  KIniReader ini;
  setText(ini, "[A\n[B]\nk=1\n[C]\nm=2\n");
  ASSERT_EQ(ini.sectionCount, 2);
  EXPECT_EQ(std::string(ini.sectionNames[0]), "A\n[B");
  EXPECT_EQ(get(ini, "A\n[B", "k"), "1");
  EXPECT_EQ(get(ini, "C", "m"), "2");
  EXPECT_EQ(get(ini, "B", "k"), "<none>");
}

TEST(IniReader, UnclosedBracketEndsTheText) {
  KIniReader ini;
  setText(ini, "[A]\nk=1\n[broken\nj=2\n");
  EXPECT_EQ(ini.sectionCount, 1);
  EXPECT_EQ(get(ini, "A", "k"), "1");
  EXPECT_EQ(get(ini, "A", "j"), "<none>");
}

TEST(IniReader, EmptyReaderAndClear) {
  KIniReader ini;
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 3), 3);
  setText(ini, "[OPTIONS]\nLanguage=2\n");
  ini.clear();
  EXPECT_EQ(ini.text, nullptr);
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 3), 3);
}

TEST(IniReader, GarbageDoesNotCrash) {
  // Deterministic pseudo-random texts from the characters that matter.
  const char alphabet[] = "[]=\r\nab";
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; round++) {
    std::string s;
    int length = round % 40;
    for (int i = 0; i < length; i++) {
      seed = seed * 1103515245u + 12345u;
      s += alphabet[(seed >> 16) % 7];
    }
    KIniReader ini;
    setText(ini, s);
    for (int i = 0; i < ini.sectionCount; i++) {
      ASSERT_NE(ini.sectionNames[i], nullptr);
      ASSERT_NE(ini.sectionBodies[i], nullptr);
      get(ini, ini.sectionNames[i], "a");
    }
    get(ini, "a", "b");
  }
}

} // namespace

#include <cstdio>

#include "KResource.h"

namespace {

void writeFile(const char *path, const std::string &bytes) {
  FILE *f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST(IniReaderLoad, ReadsThroughTheResourceLayer) {
  KResource::createFilesystemArchive();
  writeFile("ini_load.ini", "[OPTIONS]\r\nLanguage=2\r\nFullscreen=1\r\n");
  KIniReader ini;
  ASSERT_TRUE(ini.load("ini_load.ini"));
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 0), 2);
  EXPECT_EQ(ini.getInt("OPTIONS", "Fullscreen", 0), 1);

  // A failed load empties the reader: every look-up answers its default.
  EXPECT_FALSE(ini.load("no_such_file.ini"));
  EXPECT_EQ(ini.getInt("OPTIONS", "Language", 9), 9);

  EXPECT_FALSE(ini.load(nullptr)) << "no name: nothing to read";

  writeFile("ini_empty.ini", "");
  EXPECT_FALSE(ini.load("ini_empty.ini"));
  EXPECT_EQ(ini.text, nullptr);
  remove("ini_load.ini");
  remove("ini_empty.ini");
}

} // namespace
