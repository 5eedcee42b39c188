// Options from "config.ini": whatever the file holds gives options in range,
// and the file written from them reads back as the same options, clean, and
// holds exactly the bytes the options describe.
#include "KResource.h"
#include "Options.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  KResource::createFilesystemArchive(); // the reader reads through the resource layer
  static const std::string path = scratchPath("config.ini");
  static const std::string written = scratchPath("config-out.ini");
  if (!writeWhole(path, data, size))
    return 0;
  Options options;
  options.loadFrom(path.c_str());
  FUZZ_CHECK(options.language >= 0 && options.language <= 2);
  FUZZ_CHECK(options.volume >= 0 && options.volume <= 100);
  FUZZ_CHECK(options.editVolume == options.volume && options.editLanguage == options.language &&
             options.editShowArrows == options.showArrows);
  if (size == 0)
    FUZZ_CHECK(!options.dirty && options.language == 0 && options.volume == options.defaultVolume);

  FUZZ_CHECK(options.saveTo(written.c_str()));
  FUZZ_CHECK(readWhole(written) == options.fileText());
  Options back;
  back.loadFrom(written.c_str());
  // Language 0 is written as English.
  FUZZ_CHECK(back.language == (options.language == 2 ? 2 : 1));
  FUZZ_CHECK(back.volume == options.volume);
  FUZZ_CHECK(back.showArrows == options.showArrows);
  FUZZ_CHECK(back.fullscreen == options.fullscreen);
  FUZZ_CHECK(!back.dirty);
  return 0;
}
