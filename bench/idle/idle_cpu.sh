#!/usr/bin/env bash
# The program's CPU time while it idles in play: started straight into the
# first level ("<levels.dat>") under Wine on an Xvfb and Wine server of its
# own, left alone for SECONDS after a warm-up, its CPU time read from the
# host's /proc (the program's process and its Wine server), with the number
# of its threads and how many of them run on the first processor only.
# The main thread is the process's first thread under Wine. Per frame means
# at the game's 60 frames per second.
# Several program folders (each with tobrel.exe, files.pak and levels.dat)
# are measured in turn, RUNS times each, alternating.
#   idle_cpu.sh SECONDS RUNS FOLDER...
# TOBREL_IDLE_DLL_OVERRIDES replaces Wine's DLL overrides, e.g.
# "mscoree,mshtml=;d3d8=d" to measure the game on OpenGL (no d3d8.dll).
set -uo pipefail
seconds=${1:?seconds} runs=${2:?runs}
shift 2
[ $# -gt 0 ] || { echo "usage: idle_cpu.sh SECONDS RUNS FOLDER..." >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
eval "$(bash "$root/tools/setup.sh")"
tick=$(getconf CLK_TCK)
frame_rate=60 # the game's frame limiter

run=$(mktemp -d /tmp/tobrel-idle.XXXXXX)
WINE_SESSION_CHILD= xpid=
trap '[ -n "$WINE_SESSION_CHILD" ] && kill "$WINE_SESSION_CHILD"; [ -n "${WINEPREFIX:-}" ] && timeout 20 wineserver -k
      [ -n "$xpid" ] && kill "$xpid"; wait; rm -rf "$run"' EXIT
source "$root/tools/xvfb.sh"
start_xvfb 1024x768x24 || exit 1
xpid=$XVFB_PID
export DISPLAY
source "$root/tools/wine-env.sh"
start_wine_env "$run" "${TOBREL_IDLE_DLL_OVERRIDES:-mscoree,mshtml=}"

# The host process of a program running in this prefix, by its name.
find_pid() {
  local name=$1 p
  for p in $(pgrep -x "$name"); do
    if { tr '\0' '\n' < "/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return 0
    fi
  done
  return 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
server_pid=$(find_pid wineserver32 || find_pid wineserver)

declare -A samples
printf '%-30s %3s %9s %13s %18s %16s %8s %7s\n' folder run "cpu ms/s" "cpu ms/frame" "main thread/frame" "wineserver ms/s" threads pinned
for r in $(seq 1 "$runs"); do
  for folder in "$@"; do
    game="$run/game"
    rm -rf "$game"
    mkdir -p "$game"
    cp "$folder/tobrel.exe" "$folder/files.pak" "$folder/levels.dat" "$game/"
    (cd "$game" && exec timeout -k 5 $(( seconds + 60 )) wine ./tobrel.exe "<levels.dat>") \
      >"$run/wine.log" 2>&1 &
    WINE_SESSION_CHILD=$!
    pid=
    for i in $(seq 1 300); do
      pid=$(find_pid tobrel.exe) && xdotool search --name '^Tobrel$' >/dev/null 2>&1 && break
      pid=
      sleep 0.1
    done
    if [ -z "$pid" ]; then
      echo "$folder: the program did not start"; kill "$WINE_SESSION_CHILD" 2>/dev/null; wait "$WINE_SESSION_CHILD"; WINE_SESSION_CHILD=
      continue
    fi
    sleep 3 # start-up and the fade into the level
    t0=$(cpu_ticks "$pid") m0=$(cpu_ticks "$pid/task/$pid") s0=$(cpu_ticks "$server_pid")
    sleep "$seconds"
    t1=$(cpu_ticks "$pid") m1=$(cpu_ticks "$pid/task/$pid") s1=$(cpu_ticks "$server_pid")
    threads=0 pinned=0
    for s in /proc/"$pid"/task/*/status; do
      threads=$(( threads + 1 ))
      grep -q '^Cpus_allowed_list:[[:space:]]*0$' "$s" 2>/dev/null && pinned=$(( pinned + 1 ))
    done
    kill "$WINE_SESSION_CHILD" 2>/dev/null
    wait "$WINE_SESSION_CHILD" 2>/dev/null
    WINE_SESSION_CHILD=
    if [ -z "$t1" ]; then echo "$folder: the program ended early"; continue; fi
    ms=$(awk -v d=$(( t1 - t0 )) -v t="$tick" -v s="$seconds" 'BEGIN { printf "%.1f", d * 1000 / t / s }')
    per_frame=$(awk -v m="$ms" -v f="$frame_rate" 'BEGIN { printf "%.2f", m / f }')
    main=$(awk -v d=$(( m1 - m0 )) -v t="$tick" -v s="$seconds" -v f="$frame_rate" 'BEGIN { printf "%.2f", d * 1000 / t / s / f }')
    server=$(awk -v d=$(( s1 - s0 )) -v t="$tick" -v s="$seconds" 'BEGIN { printf "%.1f", d * 1000 / t / s }')
    samples[$folder]+="$per_frame "
    printf '%-30s %3d %9s %13s %18s %16s %8d %7d\n' "$folder" "$r" "$ms" "$per_frame" "$main" "$server" "$threads" "$pinned"
  done
done
for folder in "$@"; do
  echo "${samples[$folder]:-}" | tr ' ' '\n' | grep . | sort -n |
    awk -v f="$folder" '{ v[NR] = $1 } END { if (NR) printf "%s: cpu ms per frame (at 60 fps) median %.2f, min %.2f, max %.2f over %d runs\n", f, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR }'
done
