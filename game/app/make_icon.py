"""Makes the program's icon from the mouse picture of "tiles.png".

usage: make_icon.py TILES_PNG OUT_ICO
The mouse facing down sits at (0, 208)-(32, 240); magenta is transparent.
"""
import sys

from PIL import Image


def main():
    tiles, out = sys.argv[1], sys.argv[2]
    mouse = Image.open(tiles).convert("RGBA").crop((0, 208, 32, 240))
    px = mouse.load()
    for y in range(32):
        for x in range(32):
            r, g, b, a = px[x, y]
            if (r, g, b) == (255, 0, 255):
                px[x, y] = (0, 0, 0, 0)
    mouse.save(out, format="ICO", sizes=[(32, 32), (16, 16)])


if __name__ == "__main__":
    main()
