#!/usr/bin/env bash
# Makes a Debian 12 machine ready to build and test Tobrel (run as root).
# Quick when everything is already there: each step checks before it works.
#
#   tools/setup.sh            packages, mingw dependencies, Wine prefix
#
# Prints the environment the other scripts need (TOBREL_DEPS, TOBREL_WINEPREFIX)
# to stdout as shell assignments; everything else goes to stderr.
set -euo pipefail

say() { printf 'setup: %s\n' "$*" >&2; }

# The checkout, found once from the script's own name before any step changes
# folder: $0 may be relative to where the caller stands.
root=$(cd "$(dirname "$0")/.." && pwd)
script="$root/tools/setup.sh"

# ---------------------------------------------------------------- checkout path
# Refused at once, before anything is installed or built: a path holding a
# character that a step of the build cannot take.
# (Plain shell: nothing else is installed yet on a fresh machine.)
unsafe_why() {
  case "$1" in
    '"') echo "CMake cannot quote it in the build's own files" ;;
    '#'|'<'|'>') echo "CMake allows it in no file a build step makes" ;;
    ';') echo "CMake splits a path at it" ;;
    '\') echo "CMake takes it for a folder separator" ;;
    '['|']') echo "CMake stops splitting its lists after it, so neither libraries nor sources are found" ;;
    '|') echo "ninja has no way to write it in a file name" ;;
    '*'|'?') echo "Wine opens no path holding it, so no program below it starts" ;;
    [[:cntrl:]]) echo "a control character: Wine opens no path holding one" ;;
  esac
}
path_unsafe= seen=
for (( i = 0; i < ${#root}; i++ )); do
  c=${root:i:1}
  case "$seen" in *"$c"*) continue ;; esac
  seen+=$c
  why=$(unsafe_why "$c")
  case "$c" in [[:cntrl:]]) c=$(printf '%q' "$c") ;; esac
  [ -z "$why" ] || path_unsafe+="$c ($why)"$'\n'
done
if [ -n "$path_unsafe" ]; then
  say "the checkout's path $root holds characters the build cannot take:"
  while IFS= read -r line; do [ -z "$line" ] || say "  $line"; done <<<"$path_unsafe"
  say "Move the checkout to a path without them."
  exit 1
fi

CACHE=${TOBREL_CACHE:-/var/cache/tobrel}
mkdir -p "$CACHE"
JOBS=$(nproc)

# ---------------------------------------------------------------- packages
PKGS_AMD64=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev libz-mingw-w64-dev
  wine wine32 xvfb xdotool imagemagick x11-apps xauth
  cmake ninja-build make g++ clang libclang-rt-14-dev dpkg-dev xz-utils bzip2
  googletest libgtest-dev libbenchmark-dev
  zlib1g-dev libminizip-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
  python3 python3-pil fonts-dejavu-core sox espeak-ng zip unzip procps
)
PKGS_I386=(
  libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libasound2:i386
  libx11-6:i386 libxext6:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386
  libxcursor1:i386 libxcomposite1:i386 libxinerama1:i386
  libfreetype6:i386 libfontconfig1:i386
)

missing=()
for p in "${PKGS_AMD64[@]}" "${PKGS_I386[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} packages"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${PKGS_AMD64[@]}" "${PKGS_I386[@]}" >&2
fi

# ---------------------------------------------------------------- deb-src
# Derived from the machine's own Debian sources, so the same mirror serves both.
if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  say "adding deb-src entries"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/tobrel-src.sources
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      > /etc/apt/sources.list.d/tobrel-src.list
  fi
  apt-get update -q >&2
fi

# ---------------------------------------------------------------- mingw deps
# Built static from Debian's source packages into a cache keyed by the source
# versions and by this script's build recipe.
SRC_PKGS=(zlib libpng1.6 libjpeg-turbo libogg libvorbis)
uris=$(cd /tmp && apt-get source --print-uris -q "${SRC_PKGS[@]/%//bookworm}" 2>/dev/null | grep -o "'[^']*\.dsc'" | tr -d "'" | sort)
if [ -z "$uris" ]; then
  apt-get update -q >&2
  uris=$(cd /tmp && apt-get source --print-uris -q "${SRC_PKGS[@]/%//bookworm}" | grep -o "'[^']*\.dsc'" | tr -d "'" | sort)
fi
recipe=$(sed -n '/^build_deps()/,/^)/p' "$script")
key=$(printf '%s\n%s\n' "$uris" "$recipe" | sha256sum | cut -c1-16)
DEPS="$CACHE/deps-$key"

# The source packages are kept apart from the builds (TOBREL_SOURCES), so a
# cache emptied for a cold run needs no new download when they are at hand.
SOURCES=${TOBREL_SOURCES:-$CACHE/sources}
mkdir -p "$SOURCES"

# The body runs in a subshell of its own, so its change of folder, its exit
# trap and its variables end with it and reach no later step. Every step that
# fails ends it with a failure, and so ends setup.
build_deps() (
  out=$1
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local host=i686-w64-mingw32
  local cflags="-O2 -msse2 -mfpmath=sse"
  mkdir -p "$out/include" "$out/lib"
  cat > "$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $out)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  cd "$work"
  # Unpacking checks every file against its .dsc, so a download cut short is
  # found here and the packages are fetched once more.
  if ! unpack_sources "$work"; then
    local fetch
    fetch=$(mktemp -d "$SOURCES/.fetch.XXXXXX")
    (cd "$fetch" && apt-get source --download-only -q "${SRC_PKGS[@]/%//bookworm}") >"$work/source.log" 2>&1 ||
      { cat "$work/source.log" >&2; rm -rf "$fetch"; return 1; }
    mv -f "$fetch"/* "$SOURCES/"
    rm -rf "$fetch"
    unpack_sources "$work" || { cat "$work/unpack.log" >&2; return 1; }
  fi
  local cm=(cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_C_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF
            -DCMAKE_PREFIX_PATH="$out")

  # zlib itself comes from libz-mingw-w64-dev; minizip's reader is built from zlib's source.
  cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$out/include/"
  cp /usr/$host/lib/libz.a "$out/lib/"
  mkdir -p "$out/include/minizip"
  ( cd "$work/src/zlib/contrib/minizip" &&
    $host-gcc-posix $cflags -I"$out/include" -c unzip.c ioapi.c &&
    $host-ar rcs "$out/lib/libminizip.a" unzip.o ioapi.o &&
    cp unzip.h ioapi.h "$out/include/minizip/" ) >&2

  "${cm[@]}" -S "$work/src/libpng1.6" -B "$work/b-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$out/lib/libz.a" -DZLIB_INCLUDE_DIR="$out/include" >&2
  cmake --build "$work/b-png" -j"$JOBS" >&2
  cmake --install "$work/b-png" >&2

  "${cm[@]}" -S "$work/src/libjpeg-turbo" -B "$work/b-jpg" -DWITH_JPEG7=ON -DWITH_SIMD=OFF -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF >&2
  cmake --build "$work/b-jpg" -j"$JOBS" >&2
  cmake --install "$work/b-jpg" >&2

  "${cm[@]}" -S "$work/src/libogg" -B "$work/b-ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF >&2
  cmake --build "$work/b-ogg" -j"$JOBS" >&2
  cmake --install "$work/b-ogg" >&2

  "${cm[@]}" -S "$work/src/libvorbis" -B "$work/b-vorbis" -DOGG_ROOT="$out" -DBUILD_TESTING=OFF >&2
  cmake --build "$work/b-vorbis" -j"$JOBS" >&2
  cmake --install "$work/b-vorbis" >&2
)

# unpack_sources WORK: every source package named in $uris, from $SOURCES into
# WORK/src/<source name>; fails when one is missing or does not match its .dsc.
unpack_sources() {
  local work=$1 dsc name
  rm -rf "$work/src"
  mkdir -p "$work/src"
  : > "$work/unpack.log"
  for dsc in $uris; do
    dsc=${dsc##*/}
    dsc=$(printf '%b' "${dsc//%/\\x}")
    name=${dsc%%_*}
    [ -f "$SOURCES/$dsc" ] || return 1
    dpkg-source -x "$SOURCES/$dsc" "$work/src/$name" >>"$work/unpack.log" 2>&1 || return 1
  done
}

if [ ! -f "$DEPS/.complete" ]; then
  say "building mingw dependencies into $DEPS"
  rm -rf "$DEPS" "$DEPS.tmp"
  build_deps "$DEPS.tmp"
  touch "$DEPS.tmp/.complete"
  mv "$DEPS.tmp" "$DEPS"
fi

# ---------------------------------------------------------------- Wine prefix
# One template prefix per Wine version; test runs copy it so each run starts clean.
winever=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' '_')
PREFIX="$CACHE/wineprefix-$winever"
if [ ! -f "$PREFIX/.complete" ]; then
  say "creating the Wine prefix $PREFIX"
  rm -rf "$PREFIX"
  # In a subshell: the display it starts is gone when it ends, and so is its
  # name, so no later step reaches for it.
  (
    source "$root/tools/xvfb.sh"
    start_xvfb 1024x768x24
    DISPLAY=$DISPLAY WINEARCH=win32 WINEPREFIX="$PREFIX" WINEDLLOVERRIDES="mscoree,mshtml=" \
      timeout 300 wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX="$PREFIX" timeout 60 wineserver -w || true
    kill "$XVFB_PID" 2>/dev/null || true
  )
  [ -f "$PREFIX/system.reg" ] || { say "Wine prefix creation failed"; exit 1; }
  touch "$PREFIX/.complete"
fi

# ---------------------------------------------------------------- the code page
# The game and the tests name their files through Windows' char file calls,
# which take a path in the Windows code page that Wine derives from the
# locale, and Wine reads the Unix names in the locale's character set. A path
# of ASCII letters always works. For any other letter the character set must
# be UTF-8 (C.UTF-8 is used where it is not), and the code page must have the
# letter: else nothing below the checkout could be found, and every test
# would fail on its own.
# wine_code_page [LOCALE]: the Windows code page Wine takes from the locale
# (this one, or LOCALE), asked of a throwaway light copy of the prefix; fails
# with a message when Wine gives no number.
wine_code_page() {
  local light out page
  light=$(mktemp -d)
  light_prefix "$PREFIX" "$light"
  out=$( ( [ -z "${1:-}" ] || export LC_ALL=$1
           WINEPREFIX="$light" WINEDEBUG=-all timeout 60 wine reg query \
             'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP </dev/null 2>&1 ) | tr -d '\r') || true
  WINEPREFIX="$light" timeout 20 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$light"
  page=$(awk '$1 == "ACP" {print $3}' <<<"$out")
  if ! [[ $page =~ ^[0-9]+$ ]]; then
    say "could not learn Wine's Windows code page${1:+ under the locale $1}, which the checkout's path must fit: 'wine reg query' said:"
    printf '%s\n' "$out" | head -n 5 | sed 's/^/setup:   /' >&2
    return 1
  fi
  echo "$page"
}

# code_page_lacks PAGE: the letters of the checkout's path that PAGE lacks.
code_page_lacks() {
  python3 -c '
import sys
path, page = sys.argv[1], "cp" + sys.argv[2]
try:
    "".encode(page)
except LookupError:
    sys.exit("setup: Python knows no code page " + page + " to check the path against")
print(" ".join(sorted({c for c in path if ord(c) > 127 and not c.encode(page, "ignore")})))' "$root" "$1"
}

locale_line=
if printf '%s' "$root" | LC_ALL=C grep -q '[^ -~]'; then
  if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
    locale_line='export LC_ALL=C.UTF-8'
    say "the checkout's path holds letters outside ASCII: using the locale C.UTF-8"
  fi
  source "$root/tools/wine-env.sh"
  acp=$(wine_code_page) || exit 1
  lacks=$(code_page_lacks "$acp") || exit 1
  if [ -n "$lacks" ]; then
    here=$(locale | sed -n 's/^LC_CTYPE=//p' | tr -d '"')
    say "the checkout's path $root holds $lacks, which the Windows code page $acp (Wine's, from the locale $here) has no place for."
    say "The game and its tests open their files by code-page paths, so none of them could be found."
    if [ "$here" != C.UTF-8 ]; then
      cpage=$(wine_code_page C.UTF-8) || exit 1
      if [ "$cpage" != "$acp" ] && [ -z "$(code_page_lacks "$cpage")" ]; then
        say "Under the locale C.UTF-8 Wine's code page is $cpage, which has them: run the commands under it (LC_ALL=C.UTF-8 bash tools/test.sh), or move the checkout to a path without these letters."
        exit 1
      fi
    fi
    say "Move the checkout to a path without these letters."
    exit 1
  fi
fi

printf 'TOBREL_DEPS=%q\nTOBREL_WINEPREFIX_TEMPLATE=%q\n' "$DEPS" "$PREFIX"
[ -z "$locale_line" ] || printf '%s\n' "$locale_line"
