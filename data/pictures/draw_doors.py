"""The revolving doors, "doors.png": for each door shape a 96x96 square with
the door at angle 0 around its pivot (the picture that turns), and the
static pictures of every shape and angle, cut from the same drawing so the
door looks the same turning and standing. The brass hub on top comes from
"tiles.png".
"""
from PIL import Image

import rects
from sheetlib import Layer, finish_keyed, shadow

OUT = (46, 28, 14, 255)
PANEL = (126, 70, 40, 255)
PANEL_HI = (170, 104, 62, 255)
GLASS = (170, 214, 236, 255)
GLASS_HI = (226, 244, 252, 255)
BRASS = (226, 170, 50, 255)


def door_square(arms):
    """The door with the given arms ('u', 'd', 'l', 'r') around the centre of
    a 96x96 square (the pivot cell is the middle one)."""
    L = Layer(96, 96)
    c = 48.0
    half = 5.0
    reach = 45.5  # the arm ends 2.5 pixels inside its cell
    L.circle(c, c, 11, fill=(40, 30, 26, 150))
    for a in arms:
        if a == "u":
            box = (c - half, c - reach, c + half, c)
        elif a == "d":
            box = (c - half, c, c + half, c + reach)
        elif a == "l":
            box = (c - reach, c - half, c, c + half)
        else:
            box = (c, c - half, c + reach, c + half)
        x1, y1, x2, y2 = box
        L.rrect(x1, y1, x2, y2, 2.5, fill=OUT)
        L.rrect(x1 + 1.3, y1 + 1.3, x2 - 1.3, y2 - 1.3, 1.6, fill=PANEL)
        # a glass pane framed by the wood
        if a in "ud":
            g = (x1 + 3, min(y1, y2) + (8 if a == "u" else 12), x2 - 3,
                 max(y1, y2) - (12 if a == "u" else 8))
            L.rect(*g, fill=GLASS)
            L.rect(g[0], g[1], g[0] + 1.4, g[3], fill=GLASS_HI)
            L.rect(x1 + 1.3, y1 + 1.3, x1 + 2.6, y2 - 1.3, fill=PANEL_HI)
        else:
            g = (x1 + (8 if a == "l" else 12), y1 + 3, x2 - (12 if a == "l" else 8), y2 - 3)
            L.rect(*g, fill=GLASS)
            L.rect(g[0], g[1], g[2], g[1] + 1.4, fill=GLASS_HI)
            L.rect(x1 + 1.3, y1 + 1.3, x2 - 1.3, y1 + 2.6, fill=PANEL_HI)
        # brass cap at the outer end
        if a == "u":
            L.rrect(x1 + 0.5, y1 + 0.5, x2 - 0.5, y1 + 4, 1.5, fill=BRASS)
        elif a == "d":
            L.rrect(x1 + 0.5, y2 - 4, x2 - 0.5, y2 - 0.5, 1.5, fill=BRASS)
        elif a == "l":
            L.rrect(x1 + 0.5, y1 + 0.5, x1 + 4, y2 - 0.5, 1.5, fill=BRASS)
        else:
            L.rrect(x2 - 4, y1 + 0.5, x2 - 0.5, y2 - 0.5, 1.5, fill=BRASS)
    L.circle(c, c, 8.5, fill=OUT)
    L.circle(c, c, 7.2, fill=(96, 60, 40, 255))
    img = shadow(L.result(), 2, 2, 1.0, 0.45)
    # keep the shadow inside the door's own cells
    cells = {(1, 1)} | {{"u": (1, 0), "d": (1, 2), "l": (0, 1), "r": (2, 1)}[a] for a in arms}
    px = img.load()
    for y in range(96):
        for x in range(96):
            if (x // 32, y // 32) not in cells:
                px[x, y] = (0, 0, 0, 0)
    return img


def draw():
    W, H = rects.SHEET_SIZES["doors.png"]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for shape, (sx, sy) in rects.DOOR_SQUARE.items():
        sheet.alpha_composite(door_square(rects.DOOR_ARMS[(shape, 0)]), (sx, sy))
    for (shape, angle), (x1, y1, x2, y2, ox, oy) in sorted(rects.DOOR_STATIC.items()):
        if shape == 4:
            continue
        sq = door_square(rects.DOOR_ARMS[(shape, angle)])
        # the static picture's pivot cell is (ox, oy) cells into its rectangle
        cx, cy = 32 - ox * 32, 32 - oy * 32
        sheet.alpha_composite(sq.crop((cx, cy, cx + x2 - x1, cy + y2 - y1)), (x1, y1))
    return finish_keyed(sheet)
