#!/usr/bin/env python3
"""Renders a contact sheet of each picture sheet: enlarged, transparent
pixels shown as a checkerboard, every named rectangle outlined and labelled.

usage: contact_sheet.py SHEET_DIR OUT_DIR [--scale N] [sheet.png ...]

Writes OUT_DIR/contact_<sheet>.png for each sheet.
"""
import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rects  # noqa: E402
from sheetlib import SANS  # noqa: E402

COLOURS = [(255, 40, 40), (40, 200, 255), (60, 230, 60), (255, 200, 0), (255, 90, 255),
           (0, 255, 190), (255, 140, 40), (150, 120, 255)]


def checker(w, h, cell, dark=False):
    light, deep = ((70, 70, 80), (40, 40, 50)) if dark else ((200, 200, 200), (150, 150, 150))
    img = Image.new("RGB", (w, h), light)
    d = ImageDraw.Draw(img)
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            if (x // cell + y // cell) % 2:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=deep)
    return img


def contact(sheet_path, sheet_name, scale, labels=True):
    src = Image.open(sheet_path).convert("RGBA")
    keyed = sheet_name in rects.KEYED
    if keyed:
        px = src.load()
        for y in range(src.height):
            for x in range(src.width):
                if px[x, y][:3] == (255, 0, 255):
                    px[x, y] = (255, 0, 255, 0)
    big = src.resize((src.width * scale, src.height * scale), Image.NEAREST)
    # white glyphs read better on a dark ground
    out = checker(big.width, big.height, 8, dark=sheet_name == "fonts2.png").convert("RGBA")
    out.alpha_composite(big)
    d = ImageDraw.Draw(out)
    font = ImageFont.truetype(SANS, 11)
    for i, (name, x1, y1, x2, y2, kind) in enumerate(rects.TABLE[sheet_name]):
        c = COLOURS[i % len(COLOURS)]
        if x2 <= x1 or y2 <= y1:
            continue
        d.rectangle([x1 * scale, y1 * scale, x2 * scale - 1, y2 * scale - 1], outline=c + (255,))
        if labels:
            tx, ty = x1 * scale + 2, y1 * scale + 1
            d.text((tx, ty), name, font=font, fill=c + (255,), stroke_width=2,
                   stroke_fill=(0, 0, 0, 255))
    return out


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("sheet_dir")
    ap.add_argument("out_dir")
    ap.add_argument("--scale", type=int, default=0)
    ap.add_argument("--no-labels", action="store_true")
    ap.add_argument("sheets", nargs="*")
    a = ap.parse_intermixed_args(argv[1:])
    os.makedirs(a.out_dir, exist_ok=True)
    for name in a.sheets or sorted(rects.TABLE):
        w, h = rects.SHEET_SIZES[name]
        scale = a.scale or (2 if max(w, h) > 300 else 3)
        img = contact(os.path.join(a.sheet_dir, name), name, scale, not a.no_labels)
        img.convert("RGB").save(os.path.join(a.out_dir, "contact_" + name))


if __name__ == "__main__":
    main(sys.argv)
