#!/usr/bin/env bash
# Runs the Windows tests whose names match, again and again, each run on its
# own and without CTest's retry, and counts the runs that passed; with --load
# a busy loop runs on every core meanwhile. For tests that drive the program
# from outside, which must pass every run.
#   tools/repeat.sh [--load] RUNS ctest-regex
# Needs the win32 build made (tools/test.sh or tools/build.sh). Exits non-zero
# when any run failed; the failed runs' output is kept in build/repeat/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
load=0
if [ "${1:-}" = "--load" ]; then load=1; shift; fi
runs=${1:?runs} regex=${2:?ctest regex}

setup_env=$(bash tools/setup.sh) || exit 1
eval "$setup_env"
source tools/test-env.sh
start_test_env
busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; busy=(); }
trap 'stop_busy; test_env_cleanup' EXIT
if [ $load -eq 1 ]; then
  for _ in $(seq 1 "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
  done
fi

mkdir -p build/repeat
passed=0 failed=0
for i in $(seq 1 "$runs"); do
  log=build/repeat/run-$i.log
  if ctest --test-dir build/win32 --output-on-failure -R "$regex" >"$log" 2>&1 &&
     ! grep -q 'No tests were found' "$log"; then
    passed=$((passed + 1)); rm -f "$log"
  else
    failed=$((failed + 1)); echo "run $i failed: $log"
  fi
done
stop_busy
echo "$regex$([ $load -eq 1 ] && echo ' under load'):"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
