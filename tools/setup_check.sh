#!/usr/bin/env bash
# Runs setup as a fresh machine would: against an empty cache (TOBREL_CACHE),
# from a checkout whose path holds a letter outside ASCII, so that it builds
# the mingw dependencies and makes the Wine prefix from nothing and checks
# the path against Wine's code page. A warm machine never takes that path
# otherwise. The source packages come from the machine's own cache (they are
# fetched there first when missing), so no new download is needed. Then the
# paths setup must refuse: each is refused at once, naming the path and the
# character. Exits non-zero on the first check that fails.
#   tools/setup_check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
tmp=$(mktemp -d /tmp/tobrel-setup-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

fail() { printf 'setup check: %s\n' "$*"; exit 1; }

# checkout FOLDER: a checkout of setup's own files at FOLDER (setup needs
# nothing else of the tree, and this way an uncommitted change is checked too).
checkout() {
  mkdir -p "$1"
  cp -a "$root/tools" "$1/"
}

cache="$tmp/cache"
sources=${TOBREL_SOURCES:-${TOBREL_CACHE:-/var/cache/tobrel}/sources}

# setup_at FOLDER NAME: setup of the checkout at FOLDER against the check's
# cache, called the way the other scripts call it (from the checkout, by a
# relative name), its output in $tmp/NAME.out and NAME.err.
setup_at() {
  (cd "$1" && TOBREL_CACHE="$cache" TOBREL_SOURCES="$sources" bash tools/setup.sh) >"$tmp/$2.out" 2>"$tmp/$2.err"
}

# ------------------------------------------------ a cold setup at a path with Ü
cold="$tmp/Übung/tobrel"
checkout "$cold"
if ! setup_at "$cold" cold; then
  tail -n 30 "$tmp/cold.err"
  fail "setup from an empty cache failed at $cold"
fi
cat "$tmp/cold.out"
deps=$(sed -n 's/^TOBREL_DEPS=//p' "$tmp/cold.out")
prefix=$(sed -n 's/^TOBREL_WINEPREFIX_TEMPLATE=//p' "$tmp/cold.out")
eval "deps=$deps prefix=$prefix"
case "$deps" in "$cache"/deps-*) ;; *) fail "setup printed no dependency folder in the empty cache: '$deps'" ;; esac
case "$prefix" in "$cache"/wineprefix-*) ;; *) fail "setup printed no Wine prefix in the empty cache: '$prefix'" ;; esac
for f in "$deps/.complete" "$deps/lib/libpng16.a" "$deps/lib/libjpeg.a" "$deps/lib/libvorbisfile.a" \
         "$deps/lib/libminizip.a" "$prefix/.complete" "$prefix/system.reg"; do
  [ -f "$f" ] || fail "setup from an empty cache left no $f"
done
grep -q 'building mingw dependencies' "$tmp/cold.err" || fail "setup did not build the dependencies"
grep -q 'creating the Wine prefix' "$tmp/cold.err" || fail "setup did not make the Wine prefix"
echo "setup from an empty cache at $cold: passed in $((SECONDS - start)) s"

# ------------------------------------------------ paths the build cannot take
# Each is refused at once, naming the path and the character; the characters
# that build and pass the tests stay accepted.
refused=0
for c in '"' '#' '<' '>' ';' '\' '[' ']' '|' '*' '?' $'\t'; do
  where="$tmp/refuse/$refused/a${c}b/tobrel"
  checkout "$where"
  t=$SECONDS
  if setup_at "$where" refuse; then
    fail "setup accepted the path $where"
  fi
  shown=$c
  [ "$c" != $'\t' ] || shown="\$'\\t'"
  grep -qF "$where" "$tmp/refuse.err" && grep -qF "setup:   $shown (" "$tmp/refuse.err" ||
    { cat "$tmp/refuse.err"; fail "setup's refusal of $where does not name the path and the character"; }
  [ $((SECONDS - t)) -le 5 ] || fail "setup took $((SECONDS - t)) s to refuse $where"
  [ $refused -gt 0 ] || cp "$tmp/refuse.err" "$tmp/refuse-first.err"
  refused=$((refused + 1))
done
echo "setup refused $refused paths the build cannot take, as in:"
sed 's/^/  /' "$tmp/refuse-first.err"
ok="$tmp/accept/it's a (b) {c} \$d @e +f ,g =h ^i \`j ~k !l %m &n :o/tobrel"
checkout "$ok"
setup_at "$ok" accept ||
  { cat "$tmp/accept.err"; fail "setup refused the path $ok, which builds and passes the tests"; }
echo "setup accepted $ok"
echo "setup check: passed in $((SECONDS - start)) s"
