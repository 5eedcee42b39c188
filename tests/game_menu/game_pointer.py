#!/usr/bin/env python3
"""Waits until the game has drawn its own pointer at a place of the screen.

The game draws its pointer (one of two looks from "tiles.png", 25 pixels
square at (0, 68) and (25, 68)) with its top-left at the system pointer,
anywhere in the 640 x 480 game area and in every state. A screenshot that
shows it at a place the pointer was just moved to shows a frame that read
the pointer after that move.

  game_pointer.py files.pak origin-x origin-y game-x game-y seconds

Takes screenshots of the X display (ImageMagick's import) until the pointer
shows with its top-left at game pixel (game-x, game-y) of the game area whose
top-left is at screen pixel (origin-x, origin-y). Exit status 0 when it did
within the seconds, 1 when not.
"""
import io
import subprocess
import sys
import tempfile
import time
import zipfile

from PIL import Image


def looks(pak):
    with zipfile.ZipFile(pak) as z:
        tiles = Image.open(io.BytesIO(z.read("tiles.png"))).convert("RGBA")
    out = []
    for left in (0, 25):
        opaque = []
        for j in range(25):
            for i in range(25):
                r, g, b, a = tiles.getpixel((left + i, 68 + j))
                if a == 255 and (r, g, b) != (255, 0, 255):
                    opaque.append((i, j, (r, g, b)))
        out.append(opaque)
    return out


def similar(a, b):
    return all(abs(x - y) <= 3 for x, y in zip(a, b))


def drawn(screen, pointer_looks, ox, oy, gx, gy):
    for opaque in pointer_looks:
        seen = wrong = 0
        for i, j, colour in opaque:
            if gx + i >= 640 or gy + j >= 480:
                continue  # outside the game area nothing of it is drawn
            seen += 1
            wrong += not similar(screen.getpixel((ox + gx + i, oy + gy + j))[:3], colour)
        if seen > 30 and wrong * 10 <= seen:
            return True
    return False


def main():
    pak, ox, oy, gx, gy, seconds = sys.argv[1], *map(int, sys.argv[2:6]), float(sys.argv[6])
    pointer_looks = looks(pak)
    end = time.monotonic() + seconds
    with tempfile.NamedTemporaryFile(suffix=".png") as shot:
        while True:
            if subprocess.run(["import", "-window", "root", shot.name]).returncode == 0:
                screen = Image.open(shot.name).convert("RGB")
                if drawn(screen, pointer_looks, ox, oy, gx, gy):
                    return 0
            if time.monotonic() >= end:
                return 1
            time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
