// The level file: LevelSet reads the bytes; a record that parsed writes out
// and reads back the same after one round; then one of the levels is played
// headless for a few hundred frames with keys, pointer moves, clicks and
// drags taken from the input's own bytes.
#include <vector>

#include "Board.h"
#include "fuzz_util.h"

namespace {

const EngineKey kKeys[] = {EngineKey::Up,    EngineKey::Down, EngineKey::Left, EngineKey::Right,
                           EngineKey::Space, EngineKey::U,    EngineKey::R,    EngineKey::Escape,
                           EngineKey::Return, EngineKey::Tab};

void checkRoundTrip(const LevelRecord &record) {
  std::vector<uint8_t> once, twice;
  record.serialize(once);
  FUZZ_CHECK(once.size() == LEVEL_RECORD_BYTES);
  LevelRecord back;
  uint32_t position = 0;
  back.parse(once.data(), position);
  FUZZ_CHECK(position == LEVEL_RECORD_BYTES);
  back.serialize(twice);
  LevelRecord again;
  position = 0;
  again.parse(twice.data(), position);
  FUZZ_CHECK(again == back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static HeadlessBoard *hb = new HeadlessBoard;
  Board &board = hb->board;
  if (!board.levelSet.loadFromMemory(data, size)) {
    FUZZ_CHECK(board.levelSet.count() == 0);
    return 0;
  }
  const size_t complete = (size - 1) / LEVEL_RECORD_BYTES;
  const size_t expected = data[0] < complete ? data[0] : complete;
  FUZZ_CHECK(size_t(board.levelSet.count()) == expected);
  if (board.levelSet.count() == 0)
    return 0;
  for (const LevelRecord &record : board.levelSet.records)
    checkRoundTrip(record);

  // The play script: the bytes after the last complete record, or the whole
  // input again when there are none.
  const size_t used = 1 + expected * LEVEL_RECORD_BYTES;
  ByteCursor script = used < size ? ByteCursor(data + used, size - used) : ByteCursor(data, size);
  hb->hooks = HeadlessHooks();
  hb->sounds = RecordingSounds();
  ScriptedInput &in = hb->input;
  in.releaseAll();
  in.x = 320;
  in.y = 240;
  in.left = in.right = false;
  board.levelSet.current = 0;
  board.levelSet.select(int(script.next()) % board.levelSet.count());
  board.enterLevel();
  for (int frame = 0; frame < 300; frame++) {
    if (script.empty())
      script.at = 0;
    const uint8_t op = script.next();
    const uint8_t arg = script.next();
    in.releaseAll();
    switch (op % 8) {
    case 0: case 1: case 2:
      in.press(kKeys[arg % 4]);
      break;
    case 3:
      in.press(kKeys[4 + arg % 6]);
      break;
    case 4: // a click on a cell
      in.x = (arg % 20) * 32 + 16;
      in.y = (script.next() % 15) * 32 + 16;
      in.left = true;
      break;
    case 5: // a drag: the button stays down while the pointer moves
      in.x += int(int8_t(arg)) / 4;
      in.y += int(int8_t(script.next())) / 4;
      in.left = true;
      break;
    case 6: // anywhere, also off the screen
      in.x = int(arg) * 3 - 60;
      in.y = int(script.next()) * 2 - 20;
      in.left = false;
      in.right = (arg & 1) != 0;
      break;
    default:
      break; // nothing held
    }
    hb->sounds.finishAll();
    hb->hooks.inGameMenu = false;
    hb->hooks.solvedDialog = false;
    const int restarts = board.events.restarts;
    board.frame();
    if (board.events.restarts != restarts || board.exitSpinEnded())
      board.enterLevel();
    FUZZ_CHECK(board.mouse.stepsPerFrame >= 1 && board.mouse.stepsPerFrame <= 10);
  }
  return 0;
}
