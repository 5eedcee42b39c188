#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it under Wine.
# Uses $DISPLAY when there is one; otherwise starts an Xvfb of its own and,
# after TOBREL_RUN_SECONDS (default 10), saves a screenshot to build/screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
eval "$(bash tools/setup.sh)"
export TOBREL_DEPS
bash tools/build.sh win32

exe=build/win32/bin/tobrel.exe
[ -f "$exe" ] || exe=build/win32/bin/tobrel_demo.exe
[ -f "$exe" ] || { echo "nothing to run yet: the build made no program"; exit 0; }

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/tobrel-wine}
[ -f "$WINEPREFIX/system.reg" ] || cp -a "$TOBREL_WINEPREFIX_TEMPLATE" "$WINEPREFIX"
if [ -z "${DISPLAY:-}" ]; then
  source tools/xvfb.sh
  start_xvfb 1024x768x24
  export DISPLAY
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  echo "no display: running on Xvfb $DISPLAY for ${TOBREL_RUN_SECONDS:-10} s"
  (cd "$(dirname "$exe")" && timeout "${TOBREL_RUN_SECONDS:-10}" wine "./$(basename "$exe")" "$@") || true &
  sleep "$(( ${TOBREL_RUN_SECONDS:-10} - 2 ))"
  import -window root build/screenshot.png && echo "screenshot: build/screenshot.png"
  wait
else
  cd "$(dirname "$exe")" && exec wine "./$(basename "$exe")" "$@"
fi
