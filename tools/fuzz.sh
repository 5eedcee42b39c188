#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, preset "fuzz") and runs them side
# by side, each seeded with the fixtures of its own tests and data.
#   tools/fuzz.sh [SECONDS] [TARGET ...]     default: 15 s, every target
# Targets: png jpeg tga bmp cgbi zip tar ini options progress text level wav ogg.
# The corpus grows in build/fuzz/corpus/<target>; a crashing input is written
# to build/fuzz/crashes/<target>/. TOBREL_FUZZ_WORK=folder puts corpus,
# crashes, logs and a copy of the fuzzers there instead, so that a long run
# goes on while the build and short runs carry on beside it. Prints each
# target's executions and rate; exits non-zero when any target crashes or
# breaks its property.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-15}
[ $# -gt 0 ] && shift
all=(png jpeg tga bmp cgbi zip tar ini options progress text level wav ogg)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

# The fixtures come from the host build's tests and data.
bash tools/build.sh host >/dev/null
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzzers >/dev/null

out=${TOBREL_FUZZ_WORK:-$root/build/fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)
host=$root/build/host
rm -rf "$out/seeds" "$out/logs" "$out/bin"
mkdir -p "$out/seeds/all" "$out/logs" "$out/bin"
for t in "${targets[@]}"; do cp "$root/build/fuzz/fuzz/fuzz_$t" "$out/bin/"; done
for t in all "${all[@]}"; do mkdir -p "$out/seeds/$t" "$out/corpus/$t" "$out/crashes/$t"; done
for t in image/test_png image/test_jpeg image/test_tga image/test_bmp sound/test_sound_data; do
  TOBREL_FIXTURE_DIR="$out/seeds/all" timeout 60 "$host/tests/$t" >/dev/null 2>&1 || true
done
for file in "$out"/seeds/all/*; do
  case "$file" in
    *.png) cp "$file" "$out/seeds/png/" ;;
    *.jpg) cp "$file" "$out/seeds/jpeg/" ;;
    *.tga) cp "$file" "$out/seeds/tga/" ;;
    *.bmp) cp "$file" "$out/seeds/bmp/" ;;
    *.ogg) cp "$file" "$out/seeds/ogg/" ;;
  esac
done
# The tar tests write their archives into the folder they run in.
( cd "$out/seeds/tar" && timeout 60 "$host/tests/resource/test_tar" >/dev/null 2>&1 || true
  find . -type f ! -name '*.tar' -delete )
cp tests/data/resource/*.zip "$out/seeds/zip/"
cp "$host"/data/English.txt "$host"/data/German.txt "$out/seeds/text/"
for f in "$host"/data/*.wav; do
  [ "$(stat -c %s "$f")" -le 32768 ] && cp "$f" "$out/seeds/wav/"
done
/usr/bin/python3 - "$out/seeds" "$host/bin/levels.dat" <<'PY'
import os, sys, zlib
seeds, levels = sys.argv[1], sys.argv[2]
def put(target, name, data):
    with open(os.path.join(seeds, target, name), "wb") as f:
        f.write(data)
# Levels: the game's file, and its first level alone followed by a short play
# script (moves, clicks, drags).
data = open(levels, "rb").read()
put("level", "levels.dat", data)
put("level", "first.dat", bytes([1]) + data[1:907] + bytes([0, 1, 1, 3, 2, 0, 4, 5, 5, 9, 8, 250, 3, 0] * 8))
# Options and progress as the game writes them, and near misses.
ini = b"[OPTIONS]\r\nLanguage=E\r\nVolumeSound=80\r\nShowArrows=Y\r\nFullscreen=N"
for i, text in enumerate([ini, ini.replace(b"=E", b"=G").replace(b"=80", b"=150"),
                          b"[OPTIONS]\nVolumeSound=abc\nShowArrows=no\n[OTHER]\nLanguage=G\n",
                          b"[OPTIONS\nLanguage=E]\n[OPTIONS]\r\r\nFullscreen=Y"]):
    put("options", "config%d.ini" % i, text)
    put("ini", "config%d.ini" % i, text)
for i, marks in enumerate([b"U" * 100, b"SU", b"U" * 100 + b"S" * 20, b"", b"sSuU" * 30]):
    put("progress", "save%d.dat" % i, marks)
# CgBI: width, height, flags, then the raw deflate stream of the filtered rows.
for w, h, flags in [(1, 1, 1), (2, 2, 1), (3, 2, 0), (9, 7, 3 | 4), (5, 5, 1 | 8), (4, 3, 0x71)]:
    channels = 4 if flags & 1 else 3
    rows = bytearray()
    if flags & 2:  # the seven interlace passes
        for x0, dx, y0, dy in [(0, 8, 0, 8), (4, 8, 0, 8), (0, 4, 4, 8), (2, 4, 0, 4),
                               (0, 2, 2, 4), (1, 2, 0, 2), (0, 1, 1, 2)]:
            if x0 >= w:
                continue
            for y in range(y0, h, dy):
                rows.append(0)
                rows += bytes((x * 7 + y * 13 + c) & 255 for x in range(x0, w, dx) for c in range(channels))
    else:
        for y in range(h):
            rows.append(y % 5)
            rows += bytes((x * 7 + y * 13 + c) & 255 for x in range(w) for c in range(channels))
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    put("cgbi", "cgbi-%dx%d-%d" % (w, h, flags), bytes([w - 1, h - 1, flags]) + z.compress(bytes(rows)) + z.flush())
PY

# Scratch files of the targets go to memory when there is a tmpfs.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp)/tobrel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pids=()
for t in "${targets[@]}"; do
  # stderr of the readers (the JPEG library's warnings) is closed; crash
  # reports still come through.
  TMPDIR=$scratch timeout $((seconds + 120)) "$out/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=262144 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$t/" "$out/corpus/$t" "$out/seeds/$t" \
    >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/logs/$t.log")
    echo "fuzz_$t: ${runs:-?} executions in ${seconds} s (${rate:-?}/s), no finding"
  else
    status=1
    echo "fuzz_$t: FAILED (log $out/logs/$t.log)"
    grep -E "ERROR|SUMMARY|property failed|Test unit written|deadly signal|out-of-memory|timeout" \
      "$out/logs/$t.log" | head -20 || true
  fi
done
exit $status
