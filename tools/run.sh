#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it under Wine.
# Uses $DISPLAY when there is one. Without a display it starts an Xvfb of its
# own and a null sound device, lets the game run for TOBREL_RUN_SECONDS
# (default 10), saves a screenshot to build/screenshot.png, then ends the game,
# its Wine server and the Xvfb by itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
setup_env=$(bash tools/setup.sh) || exit 1
eval "$setup_env"
export TOBREL_DEPS
bash tools/build.sh win32

exe=build/win32/bin/tobrel.exe
[ -f "$exe" ] || exe=build/win32/bin/tobrel_demo.exe
[ -f "$exe" ] || { echo "nothing to run yet: the build made no program"; exit 0; }

if [ -n "${DISPLAY:-}" ]; then
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/tobrel-wine}
  [ -f "$WINEPREFIX/system.reg" ] || cp -a "$TOBREL_WINEPREFIX_TEMPLATE" "$WINEPREFIX"
  cd "$(dirname "$exe")" && exec wine "./$(basename "$exe")" "$@"
fi

seconds=${TOBREL_RUN_SECONDS:-10}
[ "$seconds" -ge 3 ] 2>/dev/null || seconds=3
# No sound card here either: the test runs' Wine of its own, with a null ALSA
# device, so DirectSound still opens and nothing is reported.
source tools/wine-env.sh
start_wine_alone "$(mktemp -d /tmp/tobrel-run.XXXXXX)" 1024x768x24
echo "no display: running on Xvfb $DISPLAY for $seconds s"
(cd "$(dirname "$exe")" && exec timeout -k 5 "$seconds" wine "./$(basename "$exe")" "$@") </dev/null &
WINE_SESSION_CHILD=$!
sleep "$(( seconds - 2 ))"
import -window root build/screenshot.png && echo "screenshot: build/screenshot.png"
wait "$WINE_SESSION_CHILD" 2>/dev/null || true
WINE_SESSION_CHILD=
