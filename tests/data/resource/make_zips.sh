#!/usr/bin/env bash
# Remakes the zip fixtures of the resource tests (run from this folder).
#   plain.zip   stored, deflated, folder, dated, long-named, damaged members
#   secret.zip  stored and deflated members encrypted with the password "secret",
#               and one member without encryption
#   damaged_secret.zip  encrypted members that only their CRC-32 shows to be
#               wrong, and a wrong password that passes the password check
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

# damaged_secret.zip  members encrypted with "secret" that only their CRC-32
#   shows to be wrong, and near_miss.txt (not encrypted) holding a wrong
#   password that passes intact_stored.txt's one-byte password check:
#   intact_stored.txt     whole
#   damaged_stored.txt    one byte of its encrypted data changed
#   bad_crc_deflated.txt  data whole, the central directory's CRC-32 changed
#                         in its low byte (which the password check never sees)
rm -f damaged_secret.zip
tmp=$(mktemp -d)
printf 'intact, locked and stored\n' > "$tmp/intact_stored.txt"
printf 'damaged, locked and stored\n' > "$tmp/damaged_stored.txt"
python3 -c "import sys; sys.stdout.write('bad crc, locked and deflated ' * 50)" > "$tmp/bad_crc_deflated.txt"
( cd "$tmp" && touch -d '2012-01-01 00:00:00' ./*.txt &&
  zip -q -X -0 -P secret "$tmp/locked.zip" intact_stored.txt damaged_stored.txt &&
  zip -q -X -9 -P secret "$tmp/locked.zip" bad_crc_deflated.txt )
/usr/bin/python3 - "$tmp" <<'PY'
import os, subprocess, sys, zipfile

tmp = sys.argv[1]
path = os.path.join(tmp, "locked.zip")
data = bytearray(open(path, "rb").read())
with zipfile.ZipFile(path) as z:
    damaged = z.getinfo("damaged_stored.txt")
    deflated = z.getinfo("bad_crc_deflated.txt")
# damaged_stored.txt: the first byte after its 12-byte encryption header.
local_extra = int.from_bytes(data[damaged.header_offset + 28:damaged.header_offset + 30], "little")
at = damaged.header_offset + 30 + len(damaged.filename.encode()) + local_extra + 12
data[at] ^= 0x5A
# bad_crc_deflated.txt: its CRC-32 wherever it is recorded (local header,
# data descriptor and central directory).
crc = deflated.CRC.to_bytes(4, "little")
bad = ((deflated.CRC & ~0xFF) | ((deflated.CRC + 1) & 0xFF)).to_bytes(4, "little")
assert 1 <= data.count(crc) <= 3
data = data.replace(crc, bad)
open(path, "wb").write(bytes(data))

# A wrong password that passes the check byte of intact_stored.txt, found
# by trying wrong0, wrong1, ... in turn.
with zipfile.ZipFile(path) as z:
    for n in range(100000):
        guess = "wrong%d" % n
        try:
            z.open("intact_stored.txt", pwd=guess.encode()).close()
        except RuntimeError:
            continue  # refused by the check byte
        break
    else:
        sys.exit("no near-miss password found")
    for name, expect in (("intact_stored.txt", True), ("damaged_stored.txt", False),
                         ("bad_crc_deflated.txt", False)):
        try:
            z.read(name, pwd=b"secret")
            ok = True
        except zipfile.BadZipFile:
            ok = False
        assert ok == expect, name
open(os.path.join(tmp, "near_miss.txt"), "w").write(guess)
PY
( cd "$tmp" && touch -d '2012-01-01 00:00:00' near_miss.txt &&
  zip -q -X -0 "$tmp/locked.zip" near_miss.txt )
mv "$tmp/locked.zip" damaged_secret.zip
rm -rf "$tmp"
