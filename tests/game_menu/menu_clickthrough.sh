#!/usr/bin/env bash
# Plays through the menus of the real program under Wine: the language
# question, the main menu, the options (volume slider, OK), the mode and level
# selection, the first level walked to its exit, the level-solved dialog and
# its next level, the in-game menu and back, driven with xdotool on an X
# display of its own. Every screen built moves the pointer onto its selected
# button, so the pointer's position tells which screen is up; the options and
# the progress the program writes at its end tell what was chosen and solved.
# Screenshots of each screen are left in the output folder.
# Each key or button is held until its effect shows, and pressed only once the
# game has drawn frames since the last release: polling cannot tell a release
# from a new press of the same key in the frame after it.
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
wait_pointer() {
  local want_x=$(( origin_x + $1 )) want_y=$(( origin_y + $2 )) what=$3 i p
  for i in $(seq 1 120); do
    p=$(pointer)
    [ "$p" = "$want_x $want_y" ] && return 0
    sleep 0.1
  done
  import -window root "$out/$what-failed.png"
  fail "$what: pointer at $p, expected $want_x $want_y"
}
# The screen's picture, once its fade-in is over.
snap() { sleep 0.4; import -window root "$out/$1.png"; }
expect_pointer() { wait_pointer "$@"; snap "$3"; }
# The game pointer's position in game pixels.
game_pointer() { read -r px py < <(pointer); echo $(( px - origin_x )) $(( py - origin_y )); }
# Moves the pointer to game pixel (x, y) and waits until the game has drawn
# its own pointer there.
move_seen() {
  xdotool mousemove $(( origin_x + $1 )) $(( origin_y + $2 ))
  "${TOBREL_PYTHON:-/usr/bin/python3}" "$(dirname "$0")/game_pointer.py" "$pak" "$origin_x" "$origin_y" "$1" "$2" 20 ||
    fail "no game pointer drawn at $1 $2"
}
# Points at game pixel (x, y) by way of a spot beside it, each seen drawn:
# the frame that draws the pointer on (x, y) began after the one that drew it
# beside was shown, which read the pointer after every input sent before, so
# the game has seen every release. A menu button keeps its selection: the
# spot beside lies on it.
point_at() {
  local bx=$(( $1 + 6 )) by=$(( $2 + 6 ))
  # Beside on the side where the whole pointer shows, and not where it is.
  if [ $bx -gt 615 ] || [ $by -gt 455 ] || [ "$(game_pointer)" = "$bx $by" ]; then
    bx=$(( $1 - 6 )) by=$(( $2 - 6 ))
  fi
  move_seen "$bx" "$by"
  move_seen "$1" "$2"
}
# Before a key: the game has seen every release so far. The pointer stays on
# the button the game has put it on; after a park (outside the game area,
# where no game pointer is drawn) it goes inside the area's corner, over the
# board's in-game button, which only a click would press.
frames_seen() {
  local gx gy
  read -r gx gy < <(game_pointer)
  if [ "$gx" -lt 0 ] || [ "$gx" -ge 640 ] || [ "$gy" -lt 0 ] || [ "$gy" -ge 480 ]; then gx=600 gy=440; fi
  point_at "$gx" "$gy"
}
# Holds the press until the pointer stands at game position (x, y) (the
# screen whose selected button is there is built), then releases it.
click_until() {  # x y  want-x want-y  what
  point_at "$1" "$2"
  xdotool mousedown 1
  wait_pointer "$3" "$4" "$5"
  xdotool mouseup 1
  snap "$5"
}
key_until() {    # key  want-x want-y  what
  frames_seen
  xdotool keydown "$1"
  wait_pointer "$2" "$3" "$4"
  xdotool keyup "$1"
  snap "$4"
}
# A key whose effect is a move of the selection: held until the pointer has
# left the button it stood on.
key_moves() {
  local from i
  frames_seen
  from=$(pointer)
  xdotool keydown "$1"
  for i in $(seq 1 120); do [ "$(pointer)" != "$from" ] && break; sleep 0.1; done
  [ "$(pointer)" != "$from" ] || fail "$1 moved no selection"
  xdotool keyup "$1"
}
# A click whose effect shows nowhere at once (the slider, the board): the
# press is held until the game has drawn frames since it, by a move of two
# pixels down and back (the slider takes its value from the column only).
click_seen() {   # x y
  point_at "$1" "$2"
  xdotool mousedown 1
  move_seen "$1" $(( $2 + 2 ))
  move_seen "$1" "$2"
  xdotool mouseup 1
}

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

click_until 320 320 320 407 2-main-menu   # "Deutsch"; the play picture is selected
click_until 80 400 433 408 3-options      # the options icon; Cancel is selected
click_seen 195 287                        # the volume slider at 30 %
sleep 0.3
import -window root "$out/4-volume.png"
click_until 210 408 320 407 5-main-menu   # OK
key_until Return 165 95 6-modes           # play; the kids levels button
key_until Return 150 165 7-levels         # level 1
key_until Return 640 480 8-play           # play parks the pointer
click_seen 400 208                        # walk to the exit of the first level
expect_pointer 420 300 9-solved           # the dialog selects its button to the next level
key_until Return 640 480 10-play          # the next unsolved level
key_until Escape 320 147 11-game-menu     # "back to the game"
key_moves Down; key_moves Down; key_moves Down
key_until Return 150 165 12-levels        # leave the level; the first level now has its tick
key_until Escape 165 95 13-modes          # back
key_moves Down
key_until Return 150 165 14-puzzles       # the puzzle levels
key_until Escape 165 95 15-modes
key_until Escape 320 407 16-main-menu
frames_seen
xdotool keydown q                  # held until the game has ended
for i in $(seq 1 100); do
  kill -0 "$WINE_SESSION_CHILD" 2>/dev/null || break
  sleep 0.1
done
xdotool keyup q
kill -0 "$WINE_SESSION_CHILD" 2>/dev/null && fail "Q did not end the game"
wait "$WINE_SESSION_CHILD"
WINE_SESSION_CHILD=

expected=$'[OPTIONS]\r\nLanguage=G\r\nVolumeSound=30\r\nShowArrows=Y\r\nFullscreen=N'
[ -f "$run/game/config.ini" ] || fail "no config.ini written"
[ "$(cat "$run/game/config.ini")" = "$expected" ] || fail "config.ini: $(od -c "$run/game/config.ini" | head)"
[ "$(cat "$run/game/save.dat")" = "S$(printf 'U%.0s' $(seq 1 99))" ] || fail "save.dat: $(cat "$run/game/save.dat")"
echo "menus played through; screenshots in $out"
