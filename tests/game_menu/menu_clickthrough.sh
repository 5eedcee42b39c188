#!/usr/bin/env bash
# Plays through the menus of the real program under Wine: the language
# question, the main menu, the options (volume slider, OK), the mode and level
# selection, the first level walked to its exit, the level-solved dialog and
# its next level, the in-game menu and back, driven with xdotool on an X
# display of its own. Every screen built moves the pointer onto its selected
# button, so the pointer's position tells which screen is up; the options and
# the progress the program writes at its end tell what was chosen and solved.
# Screenshots of each screen are left in the output folder.
#   menu_clickthrough.sh program.exe files.pak levels.dat output-folder
set -uo pipefail
exe=$1 pak=$2 levels=$3 out=$4
source "$(dirname "$0")/../../tools/wine-env.sh"
run=$(mktemp -d /tmp/tobrel-menus.XXXXXX)
fail() { echo "FAIL: $*"; exit 1; }
start_wine_session "$run" 1024x768x24 || fail "no Wine session"
mkdir -p "$run/game" "$out"
cp "$exe" "$pak" "$levels" "$run/game/"

origin_x= origin_y=
pointer() { xdotool getmouselocation | sed -E 's/x:([0-9-]+) y:([0-9-]+).*/\1 \2/'; }
xdotool mousemove 3 3
start_pointer=$(pointer)

(cd "$run/game" && exec timeout -k 5 100 wine ./"$(basename "$exe")") >"$run/wine.log" 2>&1 &
WINE_SESSION_CHILD=$!
# Waits until the pointer stands at game position (x, y): the screen whose
# selected button is there has been built.
expect_pointer() {
  local want_x=$(( origin_x + $1 )) want_y=$(( origin_y + $2 )) what=$3 i p
  for i in $(seq 1 120); do
    p=$(pointer)
    [ "$p" = "$want_x $want_y" ] && { sleep 0.4; import -window root "$out/$what.png"; return 0; }
    sleep 0.1
  done
  import -window root "$out/$what-failed.png"
  fail "$what: pointer at $p, expected $want_x $want_y"
}
click() {
  xdotool mousemove $(( origin_x + $1 )) $(( origin_y + $2 )); sleep 0.2
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.2
}
key() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.15; }

# The language question moves the pointer to (40, 40) of the game screen:
# that gives where the game's client area is.
for i in $(seq 1 150); do
  xdotool search --name '^Tobrel$' >/dev/null 2>&1 && break
  sleep 0.2
done
xdotool search --name '^Tobrel$' >/dev/null 2>&1 || fail "no game window"
for i in $(seq 1 150); do
  [ "$(pointer)" != "$start_pointer" ] && break
  sleep 0.1
done
sleep 0.5
read -r px py < <(pointer)
origin_x=$(( px - 40 )) origin_y=$(( py - 40 ))
import -window root "$out/1-language.png"

click 320 320                      # "Deutsch"
expect_pointer 320 407 2-main-menu # the play picture is selected
click 80 400                       # the options icon
expect_pointer 433 408 3-options   # Cancel is selected
click 195 287                      # the volume slider at 30 %
sleep 0.3
import -window root "$out/4-volume.png"
click 210 408                      # OK
expect_pointer 320 407 5-main-menu
key Return                         # play
expect_pointer 165 95 6-modes      # the kids levels button
key Return
expect_pointer 150 165 7-levels    # level 1
key Return
expect_pointer 640 480 8-play      # play parks the pointer
click 400 208                      # walk to the exit of the first level
expect_pointer 420 300 9-solved    # the dialog selects its button to the next level
key Return
expect_pointer 640 480 10-play     # the next unsolved level
key Escape
expect_pointer 320 147 11-game-menu # "back to the game"
key Down; key Down; key Down
key Return                         # leave the level
expect_pointer 150 165 12-levels   # the first level now has its tick
key Escape                         # back
expect_pointer 165 95 13-modes
key Down
key Return                         # the puzzle levels
expect_pointer 150 165 14-puzzles
key Escape
expect_pointer 165 95 15-modes
key Escape
expect_pointer 320 407 16-main-menu
key q
for i in $(seq 1 100); do
  kill -0 "$WINE_SESSION_CHILD" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$WINE_SESSION_CHILD" 2>/dev/null && fail "Q did not end the game"
wait "$WINE_SESSION_CHILD"
WINE_SESSION_CHILD=

expected=$'[OPTIONS]\r\nLanguage=G\r\nVolumeSound=30\r\nShowArrows=Y\r\nFullscreen=N'
[ -f "$run/game/config.ini" ] || fail "no config.ini written"
[ "$(cat "$run/game/config.ini")" = "$expected" ] || fail "config.ini: $(od -c "$run/game/config.ini" | head)"
[ "$(cat "$run/game/save.dat")" = "S$(printf 'U%.0s' $(seq 1 99))" ] || fail "save.dat: $(cat "$run/game/save.dat")"
echo "menus played through; screenshots in $out"
