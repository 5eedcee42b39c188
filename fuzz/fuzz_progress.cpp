// Progress from "save.dat": any file loads; the 100 bytes written from it
// read back as the same marks, and the record is dirty exactly when the file
// was short or held a solved mark.
#include <cstring>

#include "Progress.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = scratchPath("save.dat");
  static const std::string written = scratchPath("save-out.dat");
  if (!writeWhole(path, data, size))
    return 0;
  Progress progress;
  progress.loadFrom(path.c_str());
  bool solved = false;
  for (int i = 0; i < PROGRESS_MARKS; i++) {
    const bool s = size_t(i) < size && data[i] == 'S';
    FUZZ_CHECK(progress.marks[i] == (s ? 'S' : 'U'));
    solved = solved || s;
  }
  FUZZ_CHECK(progress.dirty == (solved || size < size_t(PROGRESS_MARKS)));
  FUZZ_CHECK(progress.countSolvedKids() >= 0 && progress.countSolvedKids() <= 20);
  FUZZ_CHECK(progress.countSolvedPuzzles() >= 0 && progress.countSolvedPuzzles() <= 20);

  FUZZ_CHECK(progress.saveTo(written.c_str()));
  const std::string file = readWhole(written);
  FUZZ_CHECK(file.size() == size_t(PROGRESS_MARKS));
  FUZZ_CHECK(memcmp(file.data(), progress.marks, PROGRESS_MARKS) == 0);
  Progress back;
  back.loadFrom(written.c_str());
  FUZZ_CHECK(memcmp(back.marks, progress.marks, PROGRESS_MARKS) == 0);
  FUZZ_CHECK(back.dirty == solved);
  return 0;
}
