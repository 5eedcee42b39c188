#!/usr/bin/env bash
# Plays the real program for a long time with random input and checks that it
# holds up: build/win32/bin/tobrel.exe with its levels.dat and files.pak under
# Wine, on an Xvfb display, Wine prefix, wineserver and null sound device of
# its own, driven with a seeded random stream of key presses, clicks and drags
# over every screen (menus, play, dialogs, the fullscreen icon and the
# window's accelerator keys), restarted whenever it quits.
#   tools/soak.sh MINUTES [SEED]          (default 30 minutes, seed 1)
# Checks at the end: no crash (every run ended with exit code 0), no hang (a
# new frame reaches the screen within HANG seconds of a pointer move: the game
# draws its own pointer), private memory of each run not growing without bound
# (sampled every minute, and at every frame check for the growth test, which
# compares a long run's floor early and late), and
# config.ini and save.dat always in the game's format. Prints the figures;
# a screenshot a minute, those of hangs and the logs stay in build/soak
# (windows.log: every X window the game was found in).
# The game's X window is looked up again before each use: Wine may replace it
# while the program runs (a fullscreen start that falls back to a window makes
# a second one), and input sent to the old id goes nowhere.
set -uo pipefail
root=${TOBREL_SOAK_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
# Bash reads a script as it goes: run from a copy, so that the worktree may
# change (a rebase, an edit) while a long soak runs.
if [ -z "${TOBREL_SOAK_ROOT:-}" ]; then
  copy=$(mktemp /tmp/tobrel-soak-script.XXXXXX)
  cp "$0" "$copy"
  TOBREL_SOAK_ROOT=$root exec bash "$copy" "$@"
fi
rm -f "$0"
cd "$root"
minutes=${1:-30}
seed=${2:-1}
hang_limit=${TOBREL_SOAK_HANG:-20}      # seconds without a new frame
window_wait=${TOBREL_SOAK_WINDOW_WAIT:-10}   # seconds a window being replaced may be away
growth_limit_kb=${TOBREL_SOAK_GROWTH_KB:-32768}

setup_env=$(bash tools/setup.sh) || exit 1
eval "$setup_env"
export TOBREL_DEPS
bash tools/build.sh win32 >/dev/null || { echo "soak: the win32 build failed"; exit 1; }
bin=$root/build/win32/bin
for f in tobrel.exe levels.dat files.pak; do
  [ -f "$bin/$f" ] || { echo "soak: no $bin/$f"; exit 1; }
done

out=$root/build/soak
rm -rf "$out"
mkdir -p "$out"
run=$(mktemp -d /tmp/tobrel-soak.XXXXXX)
# No crash dialog (a crash must end the program) and no browser for the links.
source tools/wine-env.sh
start_wine_alone "$run" 1024x768x24 "mscoree,mshtml=;winedbg.exe=d;winebrowser.exe=d" || exit 1
game=$run/game
mkdir -p "$game"
cp "$bin/tobrel.exe" "$bin/levels.dat" "$bin/files.pak" "$game/"

RANDOM=$seed
inputs=0 restarts=0 crashes=0 hangs=0 probes=0 frames=0 bad_files=0
mem_log=$out/memory.log      # minute samples: minute run kB
probe_log=$out/probes.log    # every check: seconds run kB
window_log=$out/windows.log  # seconds run window-id, at each change
: > "$mem_log"
: > "$probe_log"
: > "$window_log"
start=$(date +%s)
deadline=$(( start + minutes * 60 ))
generation=0
wid= wx=0 wy=0 ww=640 wh=480
last_change=$start last_hash= next_probe=0 next_minute=$start

rnd() { echo $(( RANDOM % $1 )); }

# The program's own process (not the wine starter): the one of our prefix
# whose command line names the program.
game_process() {
  local p
  for p in $(pgrep -f 'tobrel\.exe' 2>/dev/null); do
    case "$(readlink "/proc/$p/exe" 2>/dev/null)" in */wine*) ;; *) continue ;; esac
    { tr '\0' '\n' < "/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}
private_kb() {
  local p
  p=$(game_process)
  [ -n "$p" ] || { echo 0; return; }
  awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s + 0 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0
}

check_files() {
  /usr/bin/python3 - "$game" <<'PY' || bad_files=$((bad_files + 1))
import os, re, sys
d = sys.argv[1]
ok = True
c = os.path.join(d, "config.ini")
if os.path.exists(c):
    t = open(c, "rb").read()
    m = re.fullmatch(rb"\[OPTIONS\]\r\nLanguage=[EG]\r\nVolumeSound=(\d+)\r\nShowArrows=[YN]\r\nFullscreen=[YN]", t)
    if not m or int(m.group(1)) > 100:
        print("soak: config.ini does not parse: %r" % t[:200]); ok = False
s = os.path.join(d, "save.dat")
if os.path.exists(s):
    t = open(s, "rb").read()
    if len(t) != 100 or set(t) - set(b"SU"):
        print("soak: save.dat does not parse: %r" % t[:120]); ok = False
for tmp in ("config.ini.tmp", "save.dat.tmp"):
    if os.path.exists(os.path.join(d, tmp)):
        print("soak: %s left behind" % tmp); ok = False
sys.exit(0 if ok else 1)
PY
}

start_game() {
  generation=$((generation + 1))
  local left=$(( deadline - $(date +%s) + 120 ))
  ( cd "$game" && timeout -k 5 "$left" wine ./tobrel.exe >>"$out/wine.log" 2>&1; echo $? > "$run/exit.$generation" ) &
  WINE_SESSION_CHILD=$!
  killed=
  wid=
  find_window 30
  take_window
  last_change=$(date +%s) last_hash=
}

# The game's window as it is now: its shown window of that name (the last one
# listed when a replacement briefly shows two), looked for again for up to
# $1 seconds while there is none and the program runs. Leaves wid empty when
# none came. Ids are logged as they change.
find_window() {
  local i ids tries=$(( $1 * 5 )) old=$wid
  for i in $(seq 0 "$tries"); do
    ids=$(xdotool search --onlyvisible --name '^Tobrel$' 2>/dev/null)
    [ -n "$ids" ] && break
    [ "$i" -lt "$tries" ] || break
    kill -0 "$WINE_SESSION_CHILD" 2>/dev/null || break
    sleep 0.2
  done
  wid=$(echo "$ids" | tail -n1)
  [ "$wid" = "$old" ] || echo "$(( $(date +%s) - start )) $generation ${wid:-none}" >> "$window_log"
}

# Focus at once (an inactive game window waits instead of drawing) and park
# the pointer inside.
take_window() {
  [ -n "$wid" ] || return
  xdotool windowfocus "$wid" >/dev/null 2>&1
  geometry
  xdotool mousemove $(( wx + ww / 2 )) $(( wy + wh / 2 )) >/dev/null 2>&1
}

geometry() {
  local g
  [ -n "$wid" ] || return
  g=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return
  eval "$(echo "$g" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  wx=${X:-0} wy=${Y:-0} ww=${WIDTH:-640} wh=${HEIGHT:-480}
  [ "$ww" -gt 0 ] || ww=640
  [ "$wh" -gt 0 ] || wh=480
}

# Game coordinates (640x480) to the screen.
sx() { echo $(( wx + $1 * ww / 640 )); }
sy() { echo $(( wy + $1 * wh / 480 )); }

# Places worth clicking: the buttons of the menus and dialogs (game pixels).
spots=(
  "80 260" "80 400" "566 260" "566 400" "320 407"          # main menu (the last two rows: fullscreen, quit)
  "320 240" "320 320"                                        # language question
  "165 95" "165 201" "165 315"                               # modes
  "210 408" "433 408" "433 70" "190 346" "190 146" "190 181" # options
  "150 287" "245 287" "340 287"                              # the volume slider
  "320 147" "320 209" "320 271" "320 333"                    # in-game menu
  "150 165" "235 165" "320 215" "405 265" "490 315"          # levels
  "190 400" "450 400" "205 290" "435 290"                    # levels' and clearing's buttons
  "320 300" "420 300" "220 300" "320 365"                    # solved dialog
  "40 455" "600 455" "450 453"                               # help pages and links
)
keys=(Up Down Left Right Up Down Left Right Return Escape space u r Tab BackSpace F1 F10 alt+Return)

act() {
  local r k x y n i
  r=$(rnd 100)
  if [ "$r" -lt 40 ]; then
    # A key held for a few frames, now and then a run of arrows.
    n=$(( $(rnd 4) == 0 ? 4 : 1 ))
    for i in $(seq 1 "$n"); do
      k=${keys[$(rnd ${#keys[@]})]}
      xdotool keydown "$k" sleep 0.1 keyup "$k" >/dev/null 2>&1
      inputs=$((inputs + 1))
    done
  elif [ "$r" -lt 70 ]; then
    if [ "$(rnd 2)" -eq 0 ]; then
      read -r x y <<< "${spots[$(rnd ${#spots[@]})]}"
    else
      x=$(rnd 640) y=$(rnd 480)
    fi
    xdotool mousemove "$(sx "$x")" "$(sy "$y")" sleep 0.05 mousedown 1 sleep 0.08 mouseup 1 >/dev/null 2>&1
    inputs=$((inputs + 1))
  elif [ "$r" -lt 85 ]; then
    # A drag: pressed on a cell, moved over a few cells, released.
    x=$(( $(rnd 20) * 32 + 16 )) y=$(( $(rnd 15) * 32 + 16 ))
    xdotool mousemove "$(sx "$x")" "$(sy "$y")" mousedown 1 >/dev/null 2>&1
    n=$(( 1 + $(rnd 4) ))
    for i in $(seq 1 "$n"); do
      x=$(( x + ($(rnd 3) - 1) * 32 )) y=$(( y + ($(rnd 3) - 1) * 32 ))
      xdotool sleep 0.06 mousemove "$(sx "$x")" "$(sy "$y")" >/dev/null 2>&1
    done
    xdotool sleep 0.06 mouseup 1 >/dev/null 2>&1
    inputs=$((inputs + 1))
  elif [ "$r" -lt 97 ]; then
    xdotool mousemove "$(sx "$(rnd 640)")" "$(sy "$(rnd 480)")" >/dev/null 2>&1
    inputs=$((inputs + 1))
  elif [ "$r" -lt 99 ]; then
    xdotool mousemove "$(sx "$(rnd 640)")" "$(sy "$(rnd 480)")" click 3 >/dev/null 2>&1
    inputs=$((inputs + 1))
  elif [ "$(rnd 4)" -eq 0 ]; then
    xdotool keydown q sleep 0.1 keyup q >/dev/null 2>&1   # quit now and then
    inputs=$((inputs + 1))
  fi
  sleep 0.0$(( 2 + $(rnd 8) ))
}

# Moves the pointer and looks whether the screen changed: the game draws its
# own pointer, so a presented frame shows it at the new place.
probe() {
  local now h kb
  # A window being replaced is waited for; one that stays away leaves the
  # screen unchanged, which the hang check below counts.
  find_window "$window_wait"
  [ -n "$wid" ] && xdotool windowfocus "$wid" >/dev/null 2>&1
  geometry
  xdotool mousemove "$(sx $(( 20 + $(rnd 600) )))" "$(sy $(( 20 + $(rnd 440) )))" >/dev/null 2>&1
  sleep 0.5
  h=$(xwd -root -silent 2>/dev/null | md5sum | cut -c1-32)
  now=$(date +%s)
  probes=$((probes + 1))
  if [ "$h" != "$last_hash" ]; then
    frames=$((frames + 1))
    last_change=$now
  fi
  last_hash=$h
  kb=$(private_kb)
  echo "$(( now - start )) $generation $kb" >> "$probe_log"
  if [ "$now" -ge "$next_minute" ]; then
    echo "$(( (now - start) / 60 )) $generation $kb" >> "$mem_log"
    import -window root "$out/minute-$(( (now - start) / 60 )).png" 2>/dev/null
    next_minute=$(( next_minute + 60 ))
  fi
  if [ $(( now - last_change )) -ge "$hang_limit" ]; then
    hangs=$((hangs + 1))
    import -window root "$out/hang-$hangs.png" 2>/dev/null
    echo "soak: no new frame for $(( now - last_change )) s (run $generation); screenshot hang-$hangs.png"
    kill "$WINE_SESSION_CHILD" 2>/dev/null
    timeout 20 wineserver -k >/dev/null 2>&1
    wait "$WINE_SESSION_CHILD" 2>/dev/null
    WINE_SESSION_CHILD=
  fi
}

# A run that has ended: its exit code and the files it left. A run the soak
# ended itself (already counted as a hang) has no exit code of its own and
# is no crash.
finish_run() {
  wait "$WINE_SESSION_CHILD" 2>/dev/null
  local code
  code=$(cat "$run/exit.$generation" 2>/dev/null || echo "?")
  if [ "$code" != 0 ] && [ -z "$killed" ]; then
    crashes=$((crashes + 1))
    echo "soak: run $generation ended with exit code $code"
  fi
  WINE_SESSION_CHILD=
  check_files
}

start_game
first_kb=
while [ "$(date +%s)" -lt "$deadline" ]; do
  if [ -z "$WINE_SESSION_CHILD" ] || ! kill -0 "$WINE_SESSION_CHILD" 2>/dev/null; then
    [ -n "$WINE_SESSION_CHILD" ] && finish_run
    restarts=$((restarts + 1))
    start_game
    continue
  fi
  # No input without a window, but the frame checks go on: a program that
  # keeps no window counts as hung.
  if [ -z "$wid" ]; then
    find_window 0
    take_window
  fi
  if [ -n "$wid" ]; then act; else sleep 0.5; fi
  if [ "$(date +%s)" -ge "$next_probe" ]; then
    probe
    [ -z "$first_kb" ] && [ -s "$mem_log" ] && first_kb=$(head -n1 "$mem_log" | cut -d' ' -f3)
    next_probe=$(( $(date +%s) + 3 ))
  fi
done
end_kb=$(private_kb)
# The last run is finished like every other one, also when it ended by
# itself during the loop's last pass (a crash then must still count).
if [ -n "$WINE_SESSION_CHILD" ]; then
  if kill -0 "$WINE_SESSION_CHILD" 2>/dev/null; then
    # Still running: it ends the way a player ends it, in the window it has
    # now; once more should the window have been replaced under the first Q.
    for attempt in 1 2; do
      find_window "$window_wait"
      [ -n "$wid" ] && xdotool windowfocus "$wid" keydown q sleep 0.2 keyup q >/dev/null 2>&1
      for i in $(seq 1 100); do kill -0 "$WINE_SESSION_CHILD" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$WINE_SESSION_CHILD" 2>/dev/null || break
    done
    if kill -0 "$WINE_SESSION_CHILD" 2>/dev/null; then
      echo "soak: the last run did not end on Q (window ${wid:-none})"
      hangs=$((hangs + 1))
      killed=1
      kill "$WINE_SESSION_CHILD" 2>/dev/null
    fi
  fi
  finish_run
fi

# Growth: within every run that lived five minutes or more, the floor of its
# last two minutes against the floor of its second and third minutes. The
# floor, since a run's memory comes and goes with its screens (a fullscreen
# switch holds a larger back buffer for a while); a leak lifts the floor.
growth_bad=0
growth_report=$(awk -v limit="$growth_limit_kb" '
  { t[$2] = t[$2] " " $1; k[$2] = k[$2] " " $3 }
  END {
    for (g in t) {
      n = split(t[g], ts, " "); split(k[g], ks, " ")
      life = ts[n] - ts[1]
      if (life < 300) continue
      early = -1; late = -1
      for (i = 1; i <= n; i++) {
        if (ks[i] <= 0) continue
        at = ts[i] - ts[1]
        if (at >= 60 && at < 180 && (early < 0 || ks[i] < early)) early = ks[i]
        if (at >= life - 120 && (late < 0 || ks[i] < late)) late = ks[i]
      }
      if (early < 0 || late < 0) continue
      printf "run %s: %d s, floor %d kB in its second and third minutes, %d kB in its last two (%+d kB)\n", g, life, early, late, late - early
      if (late - early > limit) bad = 1
    }
    exit bad
  }' "$probe_log") || growth_bad=1

echo "soak: $minutes min, seed $seed"
echo "  inputs sent:       $inputs"
echo "  restarts:          $restarts (runs: $generation)"
echo "  frame checks:      $probes, new frames seen: $frames"
echo "  private memory:    ${first_kb:-?} kB at start, ${end_kb:-?} kB at end (minute samples in build/soak/memory.log)"
[ -n "$growth_report" ] && echo "$growth_report" | sed 's/^/  /'
echo "  crashes: $crashes, hangs: $hangs, files that did not parse: $bad_files, memory growth: $( [ $growth_bad = 0 ] && echo no || echo YES)"
if [ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ] && [ "$bad_files" -eq 0 ] && [ "$growth_bad" -eq 0 ] && [ "$probes" -gt 0 ]; then
  echo "soak passed"
  exit 0
fi
echo "SOAK FAILED"
exit 1
