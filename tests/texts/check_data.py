#!/usr/bin/env python3
"""Checks the built data files.

usage: check_data.py SOURCE_DIR BUILD_DIR CMAKE GENERATOR PYTHON

- Reproducible: the data folder is built twice more, each time into a fresh
  folder of its own; the files that land beside the program (files.pak,
  levels.dat) must come out byte for byte the same in both and as in BUILD_DIR.
- files.pak holds exactly the picture sheets, the samples and the language
  files, intact, with fixed dates, and never config.ini.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

SHEETS = ["tiles.png", "doors.png", "background.png", "fonts.png", "fonts2.png",
          "walls_32x32.png", "bigwalls_32x32.png", "cheese_32x32.png"]
SAMPLES = ["click.wav", "rollover.wav", "push.wav", "walk.wav", "walkslow.wav",
           "door.wav", "exit.wav", "yeah.wav", "sink.wav"]
TEXTS = ["English.txt", "German.txt"]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def build_again(source, cmake, generator, python, where):
    with open(os.path.join(where, "CMakeLists.txt"), "w") as f:
        f.write(f"""cmake_minimum_required(VERSION 3.20)
project(tobrel_data_again NONE)
set(TOBREL_PYTHON "{python}")
set(TOBREL_BIN_DIR ${{CMAKE_BINARY_DIR}}/bin)
file(MAKE_DIRECTORY ${{TOBREL_BIN_DIR}})
add_subdirectory("{source}/data" data)
""")
    build = os.path.join(where, "build")
    for cmd in ([cmake, "-S", where, "-B", build, "-G", generator],
                [cmake, "--build", build]):
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=150)
        if r.returncode != 0:
            print(r.stdout)
            sys.exit(f"building the data again failed: {' '.join(cmd)}")
    bin_dir = os.path.join(build, "bin")
    return {name: open(os.path.join(bin_dir, name), "rb").read() for name in sorted(os.listdir(bin_dir))}


def check_reproducible(source, build_dir, cmake, generator, python):
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        first = build_again(source, cmake, generator, python, a)
        second = build_again(source, cmake, generator, python, b)
    if "files.pak" not in first:
        fail("the data build made no files.pak")
    if sorted(first) != sorted(second):
        fail(f"the two builds made different files: {sorted(first)} and {sorted(second)}")
    for name, data in first.items():
        if second.get(name) != data:
            fail(f"{name} differs between two builds")
        main_path = os.path.join(build_dir, "bin", name)
        if not os.path.exists(main_path) or open(main_path, "rb").read() != data:
            fail(f"{name} differs from the one in {build_dir}/bin")
        print(f"{name}: {len(data)} bytes, identical in both builds")


def check_pak(source, build_dir):
    expected = set(SAMPLES + TEXTS)
    if os.path.exists(os.path.join(source, "data", "pictures", "CMakeLists.txt")):
        expected |= set(SHEETS)
    path = os.path.join(build_dir, "bin", "files.pak")
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if len(names) != len(set(names)):
            fail("files.pak holds a name twice")
        if set(names) != expected:
            fail(f"files.pak members: missing {sorted(expected - set(names))}, "
                 f"unexpected {sorted(set(names) - expected)}")
        if any(n.lower() == "config.ini" for n in names):
            fail("files.pak holds config.ini")
        bad = z.testzip()
        if bad:
            fail(f"files.pak member {bad} is damaged")
        for info in z.infolist():
            if info.date_time != (2026, 1, 1, 0, 0, 0):
                fail(f"{info.filename} carries a build date")
            built = os.path.join(build_dir, "data", info.filename)
            if os.path.exists(built) and open(built, "rb").read() != z.read(info):
                fail(f"{info.filename} in files.pak is not the built file")
        print(f"files.pak: {len(names)} members: {', '.join(sorted(names))}")


def check_pak_refuses_config(python, source):
    # The packer itself refuses config.ini, whatever a folder lists.
    with tempfile.TemporaryDirectory() as tmp:
        cfg = os.path.join(tmp, "Config.INI")
        open(cfg, "w").write("[OPTIONS]\n")
        out = os.path.join(tmp, "files.pak")
        r = subprocess.run([python, os.path.join(source, "data", "make_pak.py"), out, cfg],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode == 0 or os.path.exists(out):
            fail("make_pak.py packed config.ini")


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    source, build_dir, cmake, generator, python = argv[1:]
    check_pak(source, build_dir)
    check_pak_refuses_config(python, source)
    check_reproducible(source, build_dir, cmake, generator, python)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    print("data checks passed")


if __name__ == "__main__":
    main(sys.argv)
