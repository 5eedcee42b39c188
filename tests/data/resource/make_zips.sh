#!/usr/bin/env bash
# Remakes the zip fixtures of the resource tests (run from this folder).
#   plain.zip   stored, deflated, folder, dated, long-named, damaged members
#   secret.zip  stored and deflated members encrypted with the password "secret",
#               and one member without encryption
set -euo pipefail
/usr/bin/python3 - <<'PY'
import zipfile, zlib

def info(name, method, date=(2012, 3, 4, 5, 6, 8)):
    i = zipfile.ZipInfo(name, date_time=date)
    i.compress_type = method
    i.external_attr = 0o644 << 16
    return i

S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
with zipfile.ZipFile("plain.zip", "w") as z:
    z.writestr(info("stored.txt", S), b"stored member\n")
    z.writestr(info("deflated.txt", D), b"deflate me " * 200)
    z.writestr(info("dir/", S), b"")
    z.writestr(info("dir/inner.txt", S), b"inner")
    z.writestr(info("Levels.DAT", S), b"LEVELS")
    z.writestr(info("a.png.bak", S), b"bak")
    z.writestr(info("dated.txt", S, (2010, 6, 28, 14, 30, 20)), b"dated")
    z.writestr(info("empty.txt", S), b"")
    z.writestr(info("L" * 300 + ".txt", S), b"long")
    z.writestr(info("crc.txt", S), b"checked by its crc")
    z.writestr(info("broken.bin", D), b"x" * 5000)

data = bytearray(open("plain.zip", "rb").read())
# crc.txt: one byte of its stored data changed, so only the CRC-32 tells.
at = data.index(b"checked by its crc")
data[at] ^= 0x20
# broken.bin: its deflate stream overwritten with bytes that do not inflate.
with zipfile.ZipFile("plain.zip") as z:
    zi = z.getinfo("broken.bin")
start = zi.header_offset + 30 + len(zi.filename.encode())
local_extra = int.from_bytes(data[zi.header_offset + 28:zi.header_offset + 30], "little")
start += local_extra
for k in range(zi.compress_size):
    data[start + k] = 0xFF
open("plain.zip", "wb").write(bytes(data))
PY
rm -f secret.zip
tmp=$(mktemp -d)
printf 'locked and stored\n' > "$tmp/locked_stored.txt"
python3 -c "import sys; sys.stdout.write('locked and deflated ' * 100)" > "$tmp/locked_deflated.txt"
printf 'open to all\n' > "$tmp/open.txt"
here=$(pwd)
( cd "$tmp" && touch -d '2012-01-01 00:00:00' ./*.txt &&
  zip -q -X -0 -P secret "$here/secret.zip" locked_stored.txt &&
  zip -q -X -9 -P secret "$here/secret.zip" locked_deflated.txt &&
  zip -q -X -0 "$here/secret.zip" open.txt )
rm -rf "$tmp"
