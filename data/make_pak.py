#!/usr/bin/env python3
"""Packs files into a zip by base name, reproducibly (fixed dates, sorted order).

usage: make_pak.py OUT.pak FILE...
"""
import os
import sys
import zipfile


def main(argv):
    out, files = argv[1], sorted(set(argv[2:]), key=os.path.basename)
    names = [os.path.basename(f) for f in files]
    if len(set(n.lower() for n in names)) != len(names):
        sys.exit("make_pak: two files share a name")
    if any(n.lower() == "config.ini" for n in names):
        # A packed copy would hide every option the player saves in the folder.
        sys.exit("make_pak: config.ini is never packed")
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for path, name in zip(files, names):
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
