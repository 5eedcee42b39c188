# Sourced by the scripts that run Windows programs on a Wine of their own.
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
  export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="${2:-mscoree,mshtml=}"
  timeout 30 wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}
