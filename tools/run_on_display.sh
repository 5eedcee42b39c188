#!/usr/bin/env bash
# Runs one Windows test program on an X display of its own, at the given
# desktop size, with a Wine server of its own (the display modes Wine reports
# belong to the server's desktop, so the shared one cannot change size).
#   run_on_display.sh WxHxD program.exe [arguments...]
set -uo pipefail
size=$1
shift

base=${WINEPREFIX:?WINEPREFIX of the test run}
run=$(mktemp -d /tmp/tobrel-display.XXXXXX)
xpid=
cleanup() {
  WINEPREFIX="$run/prefix" timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$run"
}
trap cleanup EXIT

# A prefix of our own: its own registry, the large Windows folder shared.
mkdir -p "$run/prefix"
cp -a "$base"/*.reg "$run/prefix/"
[ -e "$base/.update-timestamp" ] && cp -a "$base/.update-timestamp" "$run/prefix/"
ln -s "$(readlink -f "$base/drive_c")" "$run/prefix/drive_c"
cp -a "$base/dosdevices" "$run/prefix/dosdevices"
# With no window manager on the display, Wine would wait two seconds for one
# at every window teardown; let Wine place the windows itself.
printf '\n[Software\\\\Wine\\\\X11 Driver] 1700000000\n"Managed"="N"\n' >> "$run/prefix/user.reg"
export WINEPREFIX="$run/prefix"

# Xvfb picks a free display number itself: several of these run at once.
exec 3> "$run/display"
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -ac >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for i in $(seq 1 100); do
  [ -s "$run/display" ] && break
  kill -0 "$xpid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=":$(head -n1 "$run/display")"
export DISPLAY
timeout 30 wineserver -p
timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null
timeout -k 5 "${TOBREL_WINE_TIMEOUT:-120}" wine "$@"
