"""The revolving doors, "doors.png": for each door shape a 96x96 square with
the door at angle 0 around its pivot (the picture that turns), and the
static pictures of every shape and angle, cut from the same drawing so the
door looks the same turning and standing. The brass hub on top comes from
"tiles.png".
"""
from PIL import Image, ImageFilter

import rects
from sheetlib import Layer, finish_keyed

OUT = (46, 28, 14, 255)
PANEL = (126, 70, 40, 255)
PANEL_HI = (170, 104, 62, 255)
GLASS = (170, 214, 236, 255)
GLASS_HI = (226, 244, 252, 255)
BRASS = (226, 170, 50, 255)


def _up_arm():
    """The arm above the pivot, in a 96x96 square around the pivot's centre.
    The other arms are this one turned, so a door looks the same at every
    quarter turn and the turning picture meets the standing one exactly."""
    L = Layer(96, 96)
    c, half, reach = 48.0, 5.0, 45.5  # the arm ends 2.5 pixels inside its cell
    x1, y1, x2, y2 = c - half, c - reach, c + half, c
    L.rrect(x1, y1, x2, y2, 2.5, fill=OUT)
    L.rrect(x1 + 1.3, y1 + 1.3, x2 - 1.3, y2 - 1.3, 1.6, fill=PANEL)
    L.rect(x1 + 3, y1 + 8, x2 - 3, y2 - 12, fill=GLASS)
    L.rect(c - 0.6, y1 + 9, c + 0.6, y2 - 13, fill=GLASS_HI)
    L.rrect(x1 + 0.5, y1 + 0.5, x2 - 0.5, y1 + 4, 1.5, fill=BRASS)
    return L.result()


TURNS = {"u": 0, "r": 1, "d": 2, "l": 3}  # quarter turns clockwise from up


def turned(img, quarters):
    """A square picture turned clockwise by quarter turns."""
    ops = [None, Image.Transpose.ROTATE_270, Image.Transpose.ROTATE_180,
           Image.Transpose.ROTATE_90]
    op = ops[quarters % 4]
    return img if op is None else img.transpose(op)


def _symmetric(img):
    """The mean of a picture's four quarter turns: exactly the same after any
    quarter turn (what sits on the pivot must not change when the door turns)."""
    pre = [turned(img, q).convert("RGBa") for q in range(4)]
    ab = Image.blend(pre[0], pre[1], 0.5)
    cd = Image.blend(pre[2], pre[3], 0.5)
    return Image.blend(ab, cd, 0.5).convert("RGBA")


def _shadow_of(img, blur=1.4, strength=0.5):
    a = img.getchannel("A").point(lambda v: int(v * strength))
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.putalpha(a)
    return sh.filter(ImageFilter.GaussianBlur(blur))


def door_square(arms):
    """The door with the given arms ('u', 'd', 'l', 'r') around the centre of
    a 96x96 square (the pivot cell is the middle one); its soft shadow falls
    evenly all round. Built from one arm turned and a symmetric pivot plate,
    so the door is the same picture at every quarter turn."""
    arm = _up_arm()
    arm_shadow = _shadow_of(arm)
    base = Layer(96, 96)
    base.circle(48, 48, 11, fill=(40, 30, 26, 150))
    plate = Layer(96, 96)
    plate.circle(48, 48, 8.5, fill=OUT)
    plate.circle(48, 48, 7.2, fill=(96, 60, 40, 255))
    plate = _symmetric(plate.result())
    img = _symmetric(_shadow_of(plate))
    img.alpha_composite(_symmetric(base.result()))
    for a in arms:
        img.alpha_composite(turned(arm_shadow, TURNS[a]))
    for a in arms:
        img.alpha_composite(turned(arm, TURNS[a]))
    img.alpha_composite(plate)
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
    squares = {}
    for shape, (sx, sy) in rects.DOOR_SQUARE.items():
        squares[shape] = door_square(rects.DOOR_ARMS[(shape, 0)])
        sheet.alpha_composite(squares[shape], (sx, sy))
    for (shape, angle), (x1, y1, x2, y2, ox, oy) in sorted(rects.DOOR_STATIC.items()):
        if shape == 4:
            continue
        # the standing door is the turning picture at the end of its turn
        sq = turned(squares[shape], angle // 90)
        # the static picture's pivot cell is (ox, oy) cells into its rectangle
        cx, cy = 32 - ox * 32, 32 - oy * 32
        # (the angle-0 pictures lie inside their own square: copy, never blend twice)
        sheet.paste(sq.crop((cx, cy, cx + x2 - x1, cy + y2 - y1)), (x1, y1))
    return finish_keyed(sheet)
