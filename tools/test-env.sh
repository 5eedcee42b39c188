# Sourced by the scripts that run the Windows tests: start_test_env makes the
# environment CTest runs them in and ends it when the script exits.
#   A display of its own (the first free number Xvfb picks), a null sound
#   device, a clean copy of the cached Wine prefix and one persistent
#   wineserver for the run. Wine's own background processes start now,
#   outside CTest: they outlive the program that starts them and would hold
#   CTest's output pipes open. Needs TOBREL_WINEPREFIX_TEMPLATE (tools/setup.sh).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
TEST_ENV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

test_env_cleanup() {
  set +e
  if [ -n "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k >/dev/null 2>&1; fi
  for p in "${TEST_ENV_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$TEST_ENV_DIR"
}

start_test_env() {
  TEST_ENV_DIR=$(mktemp -d /tmp/tobrel-test.XXXXXX)
  TEST_ENV_PIDS=()
  trap test_env_cleanup EXIT
  start_xvfb 1024x768x24
  TEST_ENV_PIDS+=("$XVFB_PID")
  export DISPLAY
  start_wine_env "$TEST_ENV_DIR"
  export TOBREL_ROOT="$TEST_ENV_ROOT"
}
