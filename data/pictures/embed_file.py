#!/usr/bin/env python3
"""Writes a C++ source that holds a file's bytes as a constant array.

usage: embed_file.py IN_FILE OUT.cpp ARRAY_NAME SIZE_NAME HEADER
"""
import os
import sys


def main(argv):
    src, out, array, size, header = argv[1:6]
    with open(src, "rb") as f:
        data = f.read()
    lines = ["// Made by the build from %s; do not edit." % os.path.basename(src),
             '#include "%s"' % header, "",
             "extern const unsigned char %s[] = {" % array]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "extern const unsigned int %s = %d;" % (size, len(data)), ""]
    tmp = out + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
