# Sourced by the scripts that need a display.
# start_xvfb WxHxD: starts Xvfb on a free display number that Xvfb picks itself
# (several test runs may start at the same moment) and sets DISPLAY and XVFB_PID.
start_xvfb() {
  local size=${1:-1024x768x24} fifo i
  fifo=$(mktemp /tmp/tobrel-xvfb.XXXXXX)
  exec 9> "$fifo"
  Xvfb -displayfd 9 -screen 0 "$size" -nolisten tcp -ac >/dev/null 2>&1 &
  XVFB_PID=$!
  exec 9>&-
  for i in $(seq 1 100); do
    if [ -s "$fifo" ]; then
      DISPLAY=":$(tr -dc '0-9' < "$fifo")"
      rm -f "$fifo"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$fifo"
  kill "$XVFB_PID" 2>/dev/null || true
  echo "no free X display" >&2
  return 1
}
