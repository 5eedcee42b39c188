"""The cheese blocks, "cheese_32x32.png": every piece of single cells, rows,
columns and larger blocks, in four variants that differ only in their holes,
so a block may mix them freely. The cheese is pale, with blue in its
colour, so that the game's yellow tint (blue taken away) marks a block the
mouse can push.
"""
from PIL import Image

import rects
from sheetlib import Layer, finish_keyed, rng

OUT = (92, 60, 24, 255)
FACE = (252, 232, 156, 255)
FACE_HI = (255, 248, 212, 255)
FACE_LO = (226, 188, 104, 255)
HOLE = (214, 178, 96, 255)
HOLE_LO = (186, 146, 70, 255)

# which sides of each piece are the block's outside
SIDES = {
    "single": "tblr",
    "row_left": "tbl", "row_middle": "tb", "row_right": "tbr",
    "column_top": "tlr", "column_middle": "lr", "column_bottom": "blr",
    "block_top_left": "tl", "block_top": "t", "block_top_right": "tr",
    "block_left": "l", "block_inside": "", "block_right": "r",
    "block_bottom_left": "bl", "block_bottom": "b", "block_bottom_right": "br",
}


def piece(name, variant, seed):
    ext = SIDES[name]
    L = Layer(32, 32)
    x1 = 1 if "l" in ext else -4
    y1 = 1 if "t" in ext else -4
    x2 = 31 if "r" in ext else 36
    y2 = 31 if "b" in ext else 36
    L.rrect(x1, y1, x2, y2, 6, fill=OUT)
    L.rrect(x1 + 1.2, y1 + 1.2, x2 - 1.2, y2 - 1.2, 5, fill=FACE_LO)
    # the face, with the lower side showing as a darker rind
    L.rrect(x1 + 1.2, y1 + 1.2, x2 - 1.2, y2 - (4.5 if "b" in ext else 1.2), 5, fill=FACE)
    if "t" in ext:
        L.rrect(x1 + 2.5, y1 + 1.8, x2 - 2.5, y1 + 4.2, 1.2, fill=FACE_HI)
    if "l" in ext:
        L.rrect(x1 + 1.8, y1 + 3, x1 + 3.6, y2 - 6, 0.9, fill=FACE_HI)
    r = rng(seed)
    # holes stay clear of the piece's edges so neighbouring pieces meet cleanly
    placed = []
    for _ in range(40):
        if len(placed) >= 2 + variant % 3:
            break
        rr = r.uniform(1.8, 3.8)
        hx = r.uniform(4 + rr, 28 - rr)
        hy = r.uniform(5 + rr, 24 - rr)
        if any((hx - px) ** 2 + (hy - py) ** 2 < (rr + pr + 2.5) ** 2 for px, py, pr in placed):
            continue
        placed.append((hx, hy, rr))
    for hx, hy, rr in placed:
        L.circle(hx, hy, rr, fill=HOLE)
        L.ellipse(hx - rr, hy - rr, hx + rr, hy + rr * 0.2, fill=HOLE_LO)
        L.ellipse(hx - rr * 0.6, hy + rr * 0.45, hx + rr * 0.6, hy + rr * 0.95, fill=FACE_HI)
    return L.result()


def draw():
    W, H = rects.SHEET_SIZES["cheese_32x32.png"]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for n, (name, v) in sorted(rects.cheese_tiles().items()):
        sheet.alpha_composite(piece(name, v, 1000 + n * 17 + v), ((n % 8) * 32, (n // 8) * 32))
    return finish_keyed(sheet)
