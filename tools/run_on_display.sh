#!/usr/bin/env bash
# Runs one Windows test program on an X display of its own, at the given
# desktop size, with a Wine server of its own (the display modes Wine reports
# belong to the server's desktop, so the shared one cannot change size).
#   run_on_display.sh WxHxD program.exe [arguments...]
set -uo pipefail
size=$1
shift
source "$(dirname "$0")/wine-env.sh"

start_wine_session "$(mktemp -d /tmp/tobrel-display.XXXXXX)" "$size" || exit 1
timeout -k 5 "${TOBREL_WINE_TIMEOUT:-120}" wine "$@"
