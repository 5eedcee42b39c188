#!/usr/bin/env bash
# Builds the image decoders' libFuzzer targets (build/fuzz, preset "fuzz") and
# runs them side by side, seeded with the image tests' fixtures.
#   tools/fuzz.sh [SECONDS] [png|jpeg|tga|bmp ...]     default: 15 s, all four
# The corpus grows in build/fuzz/corpus/<format>; a crashing input is written to
# build/fuzz/crashes/<format>/. Exits non-zero when any fuzzer crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-15}
[ $# -gt 0 ] && shift
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(png jpeg tga bmp)

# The fixtures come from the host build's image tests.
bash tools/build.sh host >/dev/null
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzzers >/dev/null

out=build/fuzz
rm -rf "$out/seeds" "$out/logs"
mkdir -p "$out/seeds/all" "$out/logs"
for t in test_png test_jpeg test_tga test_bmp; do
  TOBREL_FIXTURE_DIR="$root/$out/seeds/all" timeout 60 "build/host/tests/image/$t" >/dev/null 2>&1 || true
done
for f in png jpeg tga bmp; do mkdir -p "$out/seeds/$f" "$out/corpus/$f" "$out/crashes/$f"; done
for file in "$out"/seeds/all/*; do
  case "$file" in
    *.png) cp "$file" "$out/seeds/png/" ;;
    *.jpg) cp "$file" "$out/seeds/jpeg/" ;;
    *.tga) cp "$file" "$out/seeds/tga/" ;;
    *.bmp) cp "$file" "$out/seeds/bmp/" ;;
  esac
done

pids=()
for f in "${formats[@]}"; do
  # stderr of the decoders (the JPEG library's warnings) is closed; crash
  # reports still come through.
  timeout $((seconds + 120)) "$out/fuzz/fuzz_$f" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$f/" "$out/corpus/$f" "$out/seeds/$f" \
    >"$out/logs/$f.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!formats[@]}"; do
  f=${formats[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$f.log")
    echo "fuzz_$f: ${runs:-?} executions in ${seconds} s, no crash"
  else
    status=1
    echo "fuzz_$f: FAILED (log $out/logs/$f.log)"
    grep -E "ERROR|SUMMARY|Test unit written|deadly signal|out-of-memory|timeout" "$out/logs/$f.log" | head -20 || true
  fi
done
exit $status
