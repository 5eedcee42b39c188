// The INI reader. Every "key=" line of a section answers its value (the
// first such line of the section's last header wins), values never hold a
// line break and fit the caller's buffer, and getInt is the integer of the
// same text.
#include <cstring>
#include <string>
#include <vector>

#include "KIniReader.h"
#include "fuzz_util.h"

namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// Splits at runs of CR and LF, as the reader does.
std::vector<std::string> linesOf(const char *text) {
  std::vector<std::string> lines;
  const char *p = text;
  while (*p) {
    const char *end = p;
    while (*end && !isBreak(*end))
      end++;
    lines.emplace_back(p, end);
    while (isBreak(*end))
      end++;
    p = end;
  }
  return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536)
    return 0;
  KIniReader ini;
  // The reader's text ends at the first NUL.
  size_t length = strnlen(reinterpret_cast<const char *>(data), size);
  ini.text = new char[length + 1];
  memcpy(ini.text, data, length);
  ini.text[length] = 0;
  const std::string original(ini.text, length);
  ini.parse();
  FUZZ_CHECK(ini.sectionCount >= 0);

  // The sections as they stand in the reader: name and body, whose lines run
  // to the next line that starts a header (the reader cut it at its '[').
  for (int32_t s = 0; s < ini.sectionCount && s < 64; s++) {
    const std::string name = ini.sectionNames[s];
    bool last = true;
    for (int32_t t = s + 1; t < ini.sectionCount; t++)
      if (name == ini.sectionNames[t])
        last = false;
    FUZZ_CHECK(ini.sectionBodies[s] >= ini.text && ini.sectionBodies[s] <= ini.text + length);
    if (!last)
      continue;
    const size_t bodyAt = size_t(ini.sectionBodies[s] - ini.text);
    std::vector<std::string> lines = linesOf(original.c_str() + bodyAt);
    size_t checked = 0;
    for (size_t i = 0; i < lines.size() && checked < 64; i++) {
      const std::string &line = lines[i];
      if (!line.empty() && line[0] == '[')
        break;
      const size_t eq = line.find('=');
      if (eq == std::string::npos || eq > 200)
        continue;
      const std::string key = line.substr(0, eq);
      if (key.find('\0') != std::string::npos)
        continue;
      std::string expected;
      for (size_t j = 0; j <= i; j++)
        if (lines[j].compare(0, key.size() + 1, key + "=") == 0) {
          expected = lines[j].substr(key.size() + 1);
          break;
        }
      checked++;
      char out[300];
      FUZZ_CHECK(ini.getString(name.c_str(), key.c_str(), out, sizeof out));
      FUZZ_CHECK(strnlen(out, sizeof out) < sizeof out);
      FUZZ_CHECK(expected.compare(0, sizeof out - 1, out) == 0);
      for (const char *c = out; *c; c++)
        FUZZ_CHECK(!isBreak(*c));
      char two[2] = {'x', 'x'};
      FUZZ_CHECK(ini.getString(name.c_str(), key.c_str(), two, sizeof two));
      FUZZ_CHECK(two[0] == out[0] && (out[0] == 0 || two[1] == 0));
      if (strlen(out) < sizeof ini.value)
        FUZZ_CHECK(ini.getInt(name.c_str(), key.c_str(), -12345) == atoi(out));
    }
  }
  // A section name ends at its ']': this one is never there.
  char out[16];
  FUZZ_CHECK(!ini.getString("no]section", "Key", out, sizeof out));
  FUZZ_CHECK(ini.getInt("no]section", "Key", 77) == 77);
  return 0;
}
