#!/usr/bin/env python3
"""Draws the game's picture sheets.

usage: make_pictures.py OUT_DIR [sheet.png ...]

Writes the eight sheets, "cursor.png" (the engine's arrow pointer) and
"rectangles.txt" (the rectangle table, for the tests) into OUT_DIR. The
output depends on nothing but these sources and the installed fonts.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rects  # noqa: E402
import sheetlib  # noqa: E402


def _makers():
    import draw_fonts
    import draw_tiles
    import draw_doors
    import draw_cheese
    import draw_walls
    import draw_background
    import draw_cursor
    return {
        "fonts.png": lambda: draw_fonts.draw(0),
        "fonts2.png": lambda: draw_fonts.draw(1),
        "tiles.png": draw_tiles.draw,
        "doors.png": draw_doors.draw,
        "cheese_32x32.png": draw_cheese.draw,
        "walls_32x32.png": draw_walls.draw_walls,
        "bigwalls_32x32.png": draw_walls.draw_bigwalls,
        "background.png": draw_background.draw,
        "cursor.png": draw_cursor.draw,
    }


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    makers = _makers()
    names = argv[2:] or sorted(makers)
    for name in names:
        img = makers[name]()
        if name in rects.SHEET_SIZES and img.size != rects.SHEET_SIZES[name]:
            sys.exit("make_pictures: %s came out %dx%d" % ((name,) + img.size))
        tmp = os.path.join(out, name + ".tmp")
        sheetlib.save(img, tmp)
        os.replace(tmp, os.path.join(out, name))
    rects.write_table(os.path.join(out, "rectangles.txt"))


if __name__ == "__main__":
    main(sys.argv)
