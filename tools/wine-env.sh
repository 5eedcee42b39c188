# Sourced by the scripts that run Windows programs on a Wine of their own.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# start_wine_env FOLDER [DLL-OVERRIDES]: a throwaway HOME in FOLDER whose ALSA
# default device is a null one (so DirectSound works with no sound card), a
# clean copy of the cached Wine prefix and one persistent wineserver; Wine's
# own background processes are started at once. Needs
# TOBREL_WINEPREFIX_TEMPLATE (tools/setup.sh).
start_wine_env() {
  local folder=$1
  export HOME="$folder/home"
  mkdir -p "$HOME"
  cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ASOUND
  export WINEPREFIX="$folder/wineprefix"
  cp -a --reflink=auto "$TOBREL_WINEPREFIX_TEMPLATE" "$WINEPREFIX"
  # A program that crashes ends at once with its backtrace on the standard
  # error: Wine's crash dialog would wait on the display for a click that
  # never comes, until the test's time limit.
  printf '\n[Software\\\\Wine\\\\WineDbg] 1700000000\n"ShowCrashDialog"=dword:00000000\n' >> "$WINEPREFIX/user.reg"
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="${2:-mscoree,mshtml=}"
  timeout 30 wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# light_prefix BASE DIR: a prefix in DIR with a registry of its own and the
# large Windows folder of the prefix BASE shared.
light_prefix() {
  local base=$1 dir=$2
  mkdir -p "$dir"
  cp -a "$base"/*.reg "$dir/"
  [ -e "$base/.update-timestamp" ] && cp -a "$base/.update-timestamp" "$dir/"
  ln -s "$(readlink -f "$base/drive_c")" "$dir/drive_c"
  cp -a "$base/dosdevices" "$dir/dosdevices"
}

# start_wine_session DIR WxHxD: for a program that needs an X display and a
# Wine server of its own (the display modes Wine reports belong to the
# server's desktop, and its windows must neither take the foreground from nor
# lose it to the programs running beside it):
#   A prefix of its own in DIR/prefix (its own registry, the large Windows
#   folder shared with the prefix $WINEPREFIX names), an Xvfb at that size on a
#   display number Xvfb picks itself, and the server started. Sets WINEPREFIX,
#   DISPLAY and WINE_SESSION_XPID. At exit the script's program in
#   $WINE_SESSION_CHILD (a pid, when set) is ended, then the session's server
#   (never the one of the prefix it copied) and the Xvfb, and DIR is removed.
start_wine_session() {
  local dir=$1 size=$2 base=${WINEPREFIX:?WINEPREFIX to copy the session prefix from} i
  WINE_SESSION_DIR=$dir
  trap wine_session_cleanup EXIT
  light_prefix "$base" "$dir/prefix"
  # With no window manager on the display, Wine would wait two seconds for one
  # at every window teardown; let Wine place the windows itself.
  printf '\n[Software\\\\Wine\\\\X11 Driver] 1700000000\n"Managed"="N"\n' >> "$dir/prefix/user.reg"
  WINE_SESSION_PREFIX="$dir/prefix"
  export WINEPREFIX="$dir/prefix"

  start_xvfb "$size" || return 1
  WINE_SESSION_XPID=$XVFB_PID
  export DISPLAY
  timeout 30 wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null
  return 0
}

# start_wine_alone DIR WxHxD [DLL-OVERRIDES]: an Xvfb of its own and
# start_wine_env in DIR, for a script that plays the real program on its own
# display; at exit the same clean-up as start_wine_session (the program in
# $WINE_SESSION_CHILD, the server, the Xvfb, DIR).
start_wine_alone() {
  WINE_SESSION_DIR=$1
  trap wine_session_cleanup EXIT
  start_xvfb "$2" || return 1
  WINE_SESSION_XPID=$XVFB_PID
  export DISPLAY
  start_wine_env "$1" "${3:-}"
  WINE_SESSION_PREFIX=$WINEPREFIX
}

wine_session_cleanup() {
  set +e
  [ -n "${WINE_SESSION_CHILD:-}" ] && kill "$WINE_SESSION_CHILD" 2>/dev/null
  [ -n "${WINE_SESSION_PREFIX:-}" ] && WINEPREFIX="$WINE_SESSION_PREFIX" timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "${WINE_SESSION_XPID:-}" ] && kill "$WINE_SESSION_XPID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WINE_SESSION_DIR"
}
