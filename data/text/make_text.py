#!/usr/bin/env python3
"""Turns a UTF-8 language source into the game's language file.

usage: make_text.py SOURCE.utf8 OUT.txt

The game reads its language files as Windows-1252 bytes with LF line ends; the
sources are kept in UTF-8 so that they are easy to edit. Characters that
Windows-1252 cannot hold, carriage returns and a missing final line end are
refused, so that a slip shows at build time rather than on screen.
"""
import os
import sys


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_text.py SOURCE.utf8 OUT.txt")
    src, out = argv[1], argv[2]
    with open(src, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        sys.exit(f"{src}: not UTF-8: {e}")
    if "\r" in text:
        sys.exit(f"{src}: carriage return found; the language files use LF line ends")
    if text and not text.endswith("\n"):
        sys.exit(f"{src}: the last entry has no line end and would be lost")
    for number, line in enumerate(text.split("\n")[:-1], 1):
        if "=" not in line:
            sys.exit(f"{src}:{number}: not a key=text line")
        try:
            line.encode("cp1252")
        except UnicodeEncodeError as e:
            sys.exit(f"{src}:{number}: character not in Windows-1252: {e}")
    data = text.encode("cp1252")
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
