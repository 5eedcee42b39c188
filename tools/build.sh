#!/usr/bin/env bash
# Configures and builds the named builds (host, win32; default both).
# Needs TOBREL_DEPS from tools/setup.sh for win32.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -gt 0 ] || set -- host win32
if [ -z "${TOBREL_DEPS:-}" ]; then
  setup_env=$(bash tools/setup.sh) || exit 1
  eval "$setup_env"
  export TOBREL_DEPS
fi
for b in "$@"; do
  if [ ! -f "build/$b/build.ninja" ]; then
    cmake --preset "$b" >/dev/null
  fi
  cmake --build "build/$b" -j"$(nproc)"
done
