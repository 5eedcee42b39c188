#!/usr/bin/env bash
# Installs what is missing, builds both builds and runs every test.
#   tools/test.sh              everything
#   tools/test.sh -R regex     only the tests whose names match (passed to ctest);
#                              the setup check and the fuzzers run only in
#                              the full run
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

setup_env=$(bash tools/setup.sh) || exit 1
eval "$setup_env"
export TOBREL_DEPS
jobs=$(nproc)

status=0
if [ $# -eq 0 ]; then
  # A warm machine never takes setup's first-run path: take it once here.
  echo "== setup as on a fresh machine (an empty cache, a path with a letter outside ASCII)"
  bash tools/setup_check.sh || status=1
fi

bash tools/build.sh host win32

# ------------------------------------------------------------ test environment
source tools/test-env.sh
start_test_env

echo "== host tests (native, ASan + UBSan)"
ctest --test-dir build/host --output-on-failure -j"$jobs" "$@" || status=1
echo "== win32 tests (under Wine)"
# A Windows test program that fails is run once more before it counts: under
# heavy load a few programs were seen to crash inside Wine's process exit after
# every test had passed. A real failure fails both runs; the first one's output
# stays in the log.
ctest --test-dir build/win32 --output-on-failure -j"$jobs" --repeat until-pass:2 "$@" || status=1
if [ $# -eq 0 ]; then
  echo "== fuzzers, side by side (short runs; longer: tools/fuzz.sh SECONDS)"
  bash tools/fuzz.sh "${TOBREL_FUZZ_SECONDS:-5}" || status=1
fi
if [ $status -eq 0 ]; then echo "all tests passed"; else echo "TESTS FAILED"; fi
exit $status
