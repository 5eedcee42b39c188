# Sourced by the scripts that need a display.
# start_xvfb WxHxD: starts Xvfb on the first free display from 50 up and sets
# DISPLAY and XVFB_PID.
start_xvfb() {
  local size=${1:-1024x768x24} n
  for n in $(seq 50 250); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -ac >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      if [ -e /tmp/.X11-unix/X$n ]; then DISPLAY=":$n"; return 0; fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "no free X display" >&2
  return 1
}
