#!/usr/bin/env bash
# Runs one Windows program under Wine with a time limit, so nothing can hang a
# test run. TOBREL_WINE_TIMEOUT overrides the limit (seconds).
exec timeout -k 5 "${TOBREL_WINE_TIMEOUT:-240}" wine "$@"
