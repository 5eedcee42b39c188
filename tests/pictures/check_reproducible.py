#!/usr/bin/env python3
"""Draws every picture twice, each time in a fresh process and folder, and
checks that both runs and the build's own output are byte for byte equal.

usage: check_reproducible.py make_pictures.py BUILD_PICTURES_DIR
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def main(argv):
    tool, built = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        runs = []
        for i in range(2):
            out = os.path.join(tmp, "run%d" % i)
            # a different working folder and environment order each time
            env = dict(reversed(list(os.environ.items())))
            env["PYTHONHASHSEED"] = str(i + 1)
            subprocess.run([sys.executable, tool, out], check=True, cwd=tmp if i else "/", env=env)
            runs.append(out)
        names = sorted(os.listdir(runs[0]))
        pngs = [n for n in names if n.endswith(".png")]
        if len(pngs) < 9:
            sys.exit("only %d pictures drawn: %s" % (len(pngs), names))
        bad = []
        for n in names:
            if not filecmp.cmp(os.path.join(runs[0], n), os.path.join(runs[1], n), shallow=False):
                bad.append("%s differs between two runs" % n)
            b = os.path.join(built, n)
            if not os.path.exists(b):
                bad.append("%s missing from the build" % n)
            elif not filecmp.cmp(os.path.join(runs[0], n), b, shallow=False):
                bad.append("%s differs from the build's copy" % n)
        if bad:
            sys.exit("\n".join(bad))
        print("%d files identical in two runs and the build" % len(names))


if __name__ == "__main__":
    main(sys.argv)
