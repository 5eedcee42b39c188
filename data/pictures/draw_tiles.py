"""The main sheet "tiles.png": floors, pits, the cobbled pattern, obstacles,
hint arrows, pointers, the mouse, the door hub, exits, menu pieces and the
title panel.

Several rectangles of this sheet overlap by design: the pointers and the
solved mark lie in tiles 26 to 28 (obstacle types 20 and 21 are not used by
the levels for that reason), the slider marker is a strip of the dark pit
tile 6 and tile 42 is the left hint arrow. The title panel ends where the
play pictures and the icon frames below it begin.
"""
import math

from PIL import Image

import rects
from sheetlib import (Layer, SANS_BOLD, finish_keyed, mix, noise_texture, rng, rotate_pic,
                      shade, shadow, text_size)

OUT = (46, 28, 14, 255)        # the dark brown outline used across the sheet
CHEESE = (255, 214, 90, 255)
CHEESE_HI = (255, 240, 170, 255)
CHEESE_LO = (222, 160, 40, 255)
WOOD = (168, 104, 52, 255)
WOOD_LO = (112, 64, 30, 255)
FUR = (150, 146, 156, 255)
FUR_HI = (190, 186, 196, 255)
FUR_LO = (102, 98, 110, 255)
PINK = (240, 150, 160, 255)
PINK_LO = (190, 100, 112, 255)
GOLD = (250, 196, 50, 255)
GOLD_HI = (255, 240, 150, 255)
GOLD_LO = (186, 120, 20, 255)
GREEN = (120, 210, 60, 255)
GREEN_LO = (40, 110, 30, 255)


def R(name):
    return rects.rect("tiles.png", name)


# ------------------------------------------------------------------ floors
def floor_terracotta():
    img = noise_texture(32, 32, (206, 120, 82), 10, seed=11, scale=4)
    px = img.load()
    for i in range(32):
        for (x, y) in ((i, 0), (0, i)):
            px[x, y] = (232, 204, 170, 255)
        for (x, y) in ((i, 1), (1, i)):
            if x > 0 and y > 0:
                px[x, y] = (222, 146, 104, 255)
        for (x, y) in ((i, 31), (31, i)):
            if x > 0 and y > 0:
                px[x, y] = (170, 92, 62, 255)
    return img


def floor_planks():
    img = Image.new("RGBA", (32, 32))
    px = img.load()
    r = rng(21)
    tones = [(196, 146, 92), (186, 136, 84), (204, 156, 100), (190, 140, 88)]
    joints = [5, 21, 13, 28]
    grain = [[r.uniform(-1, 1) for _ in range(32)] for _ in range(4)]
    for y in range(32):
        band, yy = y // 8, y % 8
        for x in range(32):
            c = tones[band]
            g = math.sin((x * 0.45 + band * 2.0) + grain[band][x] * 0.6 + yy * 0.9)
            c = tuple(int(v + 9 * g) for v in c)
            if yy == 7:
                c = (120, 80, 44)
            elif yy == 0:
                c = tuple(min(255, v + 14) for v in c)
            if x == joints[band] and yy != 7:
                c = (132, 88, 50)
            px[x, y] = c + (255,)
    return img


def floor_checker():
    img = Image.new("RGBA", (32, 32))
    px = img.load()
    for y in range(32):
        for x in range(32):
            dark = ((x // 16) + (y // 16)) % 2
            c = (150, 172, 196) if dark else (222, 230, 236)
            if x % 16 == 0 or y % 16 == 0:
                c = tuple(v - 18 for v in c)
            px[x, y] = c + (255,)
    return img


def pit(lip):
    """A hole in the floor. lip is the floor colour of the cell above (its
    cut face shows at the top) or None below another pit."""
    img = Image.new("RGBA", (32, 32))
    px = img.load()
    r = rng(31 if lip is None else 32)
    for y in range(32):
        for x in range(32):
            depth = 0.5 + 0.5 * math.cos((x - 15.5) / 32 * math.pi)
            v = 24 - int(10 * depth) + r.randint(-2, 2)
            c = (v, v - 4 if v > 4 else 0, v + 10)
            px[x, y] = c + (255,)
    if lip is not None:
        face = shade(lip, 0.62)
        for y in range(7):
            t = y / 7.0
            c = mix(face[:3], (20, 14, 30), t * t)
            for x in range(32):
                px[x, y] = c + (255,)
        for x in range(32):
            px[x, 0] = shade(lip, 0.8)[:3] + (255,)
    return img


def pattern_tiles():
    """A 64x64 cobblestone pattern, wrapping on every side, cut in four."""
    r = rng(41)
    pts = []
    for gy in range(4):
        for gx in range(4):
            pts.append((gx * 16 + 8 + r.uniform(-4, 4), gy * 16 + 8 + r.uniform(-4, 4),
                        r.uniform(-12, 12)))
    big = Image.new("RGBA", (64, 64))
    px = big.load()
    for y in range(64):
        for x in range(64):
            ds = []
            for i, (sx, sy, _) in enumerate(pts):
                dx = min(abs(x + 0.5 - sx), 64 - abs(x + 0.5 - sx))
                dy = min(abs(y + 0.5 - sy), 64 - abs(y + 0.5 - sy))
                ds.append((dx * dx + dy * dy, i, dx, dy))
            ds.sort()
            d0, i0 = math.sqrt(ds[0][0]), ds[0][1]
            d1 = math.sqrt(ds[1][0])
            edge = d1 - d0
            tone = pts[i0][2]
            base = (112 + tone, 122 + tone, 104 + tone)
            if edge < 1.6:
                c = (58, 66, 50)
            else:
                # lit from the top left
                sx, sy = pts[i0][0], pts[i0][1]
                lx = ((x + 0.5 - sx + 32) % 64 - 32)
                ly = ((y + 0.5 - sy + 32) % 64 - 32)
                lit = -(lx + ly) * 1.3
                if edge < 2.8:
                    lit -= 14
                c = tuple(int(max(0, min(255, v + lit))) for v in base)
            px[x, y] = c + (255,)
    return [big.crop((0, 0, 32, 32)), big.crop((32, 0, 64, 32)),
            big.crop((0, 32, 32, 64)), big.crop((32, 32, 64, 64))]


# ---------------------------------------------------------------- obstacles
def _obj(fn):
    L = Layer(32, 32)
    fn(L)
    return shadow(L.result(), 2, 2, 1.2, 0.5)


def o_flowerpot(L):
    L.poly([(8, 17), (24, 17), (22, 29), (10, 29)], fill=(196, 96, 56, 255), outline=OUT, width=1.2)
    L.rect(7, 15, 25, 19, fill=(214, 112, 66, 255), outline=OUT, width=1.2)
    L.line([(16, 15), (16, 9)], fill=(60, 140, 50, 255), width=1.6)
    L.ellipse(16, 8, 23, 12, fill=(90, 170, 60, 255), outline=GREEN_LO, width=0.8)
    for a in range(5):
        ang = a * 2 * math.pi / 5 - math.pi / 2
        L.circle(16 + 3.6 * math.cos(ang), 7 + 3.6 * math.sin(ang), 2.6,
                 fill=(240, 90, 130, 255), outline=(150, 40, 70, 255), width=0.7)
    L.circle(16, 7, 1.8, fill=(255, 220, 60, 255))


def o_jam(L):
    L.rrect(8, 9, 24, 29, 3, fill=(176, 30, 48, 255), outline=OUT, width=1.2)
    L.rect(9.5, 12, 12, 26, fill=(220, 80, 96, 255))
    L.rrect(7, 4, 25, 10, 2, fill=(250, 250, 250, 255), outline=OUT, width=1.2)
    for x in range(9, 24, 4):
        L.circle(x, 7, 1.1, fill=(220, 50, 50, 255))
    L.rect(11, 16, 21, 22, fill=(250, 240, 210, 255), outline=(120, 80, 40, 255), width=0.6)


def o_teacup(L):
    L.ellipse(3, 20, 29, 30, fill=(236, 236, 244, 255), outline=OUT, width=1.1)
    L.ellipse(6, 21.5, 26, 28.5, fill=(210, 214, 230, 255))
    L.poly([(7, 12), (25, 12), (22, 25), (10, 25)], fill=(250, 250, 255, 255), outline=OUT, width=1.1)
    L.arc(21, 13, 30, 22, -90, 90, fill=OUT, width=2.2)
    L.arc(21.6, 14, 29, 21, -90, 90, fill=(250, 250, 255, 255), width=1.0)
    L.ellipse(7, 9, 25, 15, fill=(250, 250, 255, 255), outline=OUT, width=1.1)
    L.ellipse(8.5, 10, 23.5, 14, fill=(150, 90, 40, 255))
    L.line([(11, 19), (21, 19)], fill=(80, 120, 220, 255), width=1.4)


def o_apple(L):
    L.circle(16, 19, 10.5, fill=(214, 40, 40, 255), outline=OUT, width=1.2)
    L.ellipse(9, 12, 15, 19, fill=(250, 120, 110, 255))
    L.line([(16, 10), (17, 4)], fill=(100, 60, 20, 255), width=1.8)
    L.ellipse(17, 3, 26, 8, fill=(90, 170, 60, 255), outline=GREEN_LO, width=0.8)


def o_books(L):
    cols = [((70, 110, 190, 255), 22), ((200, 70, 60, 255), 15), ((80, 160, 90, 255), 8)]
    for i, (c, y) in enumerate(cols):
        x0 = 4 + (i % 2) * 3
        L.rrect(x0, y, x0 + 23, y + 7, 1.5, fill=c, outline=OUT, width=1.1)
        L.rect(x0 + 18, y + 1.5, x0 + 22, y + 5.5, fill=(250, 244, 220, 255))
        L.line([(x0 + 3, y + 3.5), (x0 + 14, y + 3.5)], fill=(255, 220, 120, 255), width=0.9)


def o_crate(L):
    L.rect(4, 5, 28, 29, fill=(196, 146, 80, 255), outline=OUT, width=1.3)
    L.rect(6.5, 7.5, 25.5, 26.5, fill=None, outline=(140, 92, 44, 255), width=1.3)
    L.line([(7, 8), (25, 26)], fill=(140, 92, 44, 255), width=2.2, round_caps=False)
    L.line([(7, 8), (25, 26)], fill=(214, 168, 100, 255), width=0.9, round_caps=False)
    for x, y in ((6, 7), (26, 7), (6, 27), (26, 27)):
        L.circle(x, y, 0.9, fill=(70, 60, 60, 255))


def o_barrel(L):
    L.ellipse(5, 3, 27, 29, fill=(170, 104, 50, 255), outline=OUT, width=1.3)
    L.ellipse(9, 7, 23, 25, fill=(196, 132, 70, 255), outline=(120, 70, 30, 255), width=1.0)
    L.ellipse(5, 3, 27, 29, fill=None, outline=(120, 120, 130, 255), width=1.6)
    L.ellipse(11.5, 9.5, 20.5, 22.5, fill=None, outline=(150, 96, 48, 255), width=0.8)
    L.circle(16, 16, 1.4, fill=(90, 50, 20, 255))


def o_spool(L):
    L.rect(10, 7, 22, 25, fill=(60, 120, 220, 255), outline=OUT, width=1.0)
    for y in range(9, 24, 2):
        L.line([(10.5, y), (21.5, y + 0.6)], fill=(110, 170, 250, 255), width=0.7)
    L.rrect(6, 3, 26, 8, 2, fill=(210, 170, 110, 255), outline=OUT, width=1.1)
    L.rrect(6, 24, 26, 29, 2, fill=(210, 170, 110, 255), outline=OUT, width=1.1)
    L.line([(21, 18), (27, 21), (29, 27)], fill=(60, 120, 220, 255), width=0.9)


def o_candle(L):
    L.ellipse(4, 22, 28, 30, fill=(220, 180, 60, 255), outline=OUT, width=1.1)
    L.rrect(11, 10, 21, 27, 2, fill=(250, 246, 226, 255), outline=OUT, width=1.1)
    L.rect(12.5, 11, 14.5, 25, fill=(255, 255, 250, 255))
    L.line([(16, 10), (16, 8)], fill=(40, 30, 20, 255), width=0.9)
    L.poly([(16, 1), (19, 6), (16, 9), (13, 6)], fill=(255, 170, 30, 255))
    L.poly([(16, 4), (17.4, 6.5), (16, 8), (14.6, 6.5)], fill=(255, 250, 180, 255))


def o_boot(L):
    L.poly([(9, 3), (19, 3), (19, 18), (28, 21), (28, 28), (6, 28), (8, 16)],
           fill=(120, 72, 40, 255), outline=OUT, width=1.3)
    L.rect(8.5, 3.5, 19, 7, fill=(150, 96, 56, 255))
    L.line([(7, 25), (28, 25)], fill=(60, 36, 20, 255), width=1.6, round_caps=False)
    for y in (10, 13, 16):
        L.line([(10, y), (17, y)], fill=(230, 220, 200, 255), width=0.9)


def o_bottle(L):
    L.rrect(9, 12, 23, 30, 4, fill=(60, 150, 90, 255), outline=OUT, width=1.2)
    L.rect(13, 4, 19, 13, fill=(60, 150, 90, 255), outline=OUT, width=1.1)
    L.rect(12.5, 2, 19.5, 5, fill=(170, 120, 70, 255), outline=OUT, width=1.0)
    L.rect(11, 15, 13, 27, fill=(140, 220, 160, 255))
    L.rect(12, 18, 20, 25, fill=(240, 230, 200, 255), outline=(60, 60, 40, 255), width=0.6)


def o_mushroom(L):
    L.rrect(12, 15, 20, 29, 3, fill=(246, 236, 214, 255), outline=OUT, width=1.1)
    L.d.pieslice(L.box(3, 3, 29, 27), 180, 360, fill=(220, 50, 40, 255), outline=OUT,
                 width=int(1.2 * 4))
    for x, y, rr in ((10, 9, 2.2), (17, 7, 1.8), (23, 11, 2.0), (15, 12, 1.4)):
        L.circle(x, y, rr, fill=(255, 250, 240, 255))


def o_bucket(L):
    L.poly([(6, 10), (26, 10), (23, 29), (9, 29)], fill=(150, 164, 180, 255), outline=OUT, width=1.2)
    L.ellipse(6, 7, 26, 13, fill=(90, 100, 116, 255), outline=OUT, width=1.1)
    L.ellipse(8, 8.5, 24, 12, fill=(80, 140, 210, 255))
    L.arc(5, 1, 27, 20, 180, 360, fill=(70, 70, 80, 255), width=1.4)
    L.rect(9, 14, 11, 26, fill=(200, 210, 222, 255))


def o_stone(L):
    L.poly([(4, 20), (7, 9), (15, 4), (25, 7), (29, 17), (25, 27), (11, 29)],
           fill=(150, 150, 146, 255), outline=OUT, width=1.3)
    L.poly([(8, 11), (15, 6), (23, 8), (17, 13), (10, 15)], fill=(190, 190, 184, 255))
    L.line([(15, 17), (20, 23)], fill=(100, 100, 98, 255), width=1.0)
    L.circle(10, 22, 1.4, fill=(110, 130, 90, 255))


def o_teapot(L):
    L.ellipse(5, 10, 25, 29, fill=(250, 250, 255, 255), outline=OUT, width=1.2)
    L.poly([(23, 17), (30, 10), (31, 12), (25, 22)], fill=(250, 250, 255, 255), outline=OUT, width=1.0)
    L.arc(1, 13, 10, 25, 90, 270, fill=OUT, width=2.0)
    L.ellipse(10, 7, 20, 12, fill=(230, 230, 240, 255), outline=OUT, width=1.0)
    L.circle(15, 6, 1.7, fill=(80, 120, 220, 255), outline=OUT, width=0.6)
    L.line([(8, 20), (22, 20)], fill=(80, 120, 220, 255), width=1.5)
    for x in (10, 15, 20):
        L.circle(x, 24, 1.0, fill=(80, 120, 220, 255))


OBJECTS = {5: o_flowerpot, 6: o_jam, 7: o_teacup, 8: o_apple, 9: o_books, 10: o_crate,
           11: o_barrel, 12: o_spool, 13: o_candle, 14: o_boot, 15: o_bottle, 16: o_mushroom,
           17: o_bucket, 18: o_stone, 19: o_teapot}


# ------------------------------------------------------------- hint arrows
def arrow_down():
    L = Layer(32, 32)
    pts = [(11, 4), (21, 4), (21, 15), (28, 15), (16, 28), (4, 15), (11, 15)]
    L.poly([(x, y + 1) for x, y in pts], fill=(0, 0, 0, 90))
    L.poly(pts, fill=GREEN_LO)
    inner = [(12.6, 5.6), (19.4, 5.6), (19.4, 16.6), (24.2, 16.6), (16, 25.6), (7.8, 16.6),
             (12.6, 16.6)]
    L.poly(inner, fill=GREEN)
    L.poly([(12.6, 5.6), (15, 5.6), (15, 17.6), (10, 17.6), (7.8, 16.6), (12.6, 16.6)],
           fill=(180, 240, 120, 255))
    return L.result()


# ------------------------------------------------------------ pointers etc.
def arrow_pointer(fill, hi, sparkle=False):
    """An arrow pointer whose tip is at (1, 1); the action pointer carries a
    small sparkle."""
    L = Layer(25, 25)
    pts = [(1.2, 1.2), (1.2, 19.5), (5.8, 15.2), (9.2, 22.6), (12.6, 21.0), (9.4, 13.9),
           (15.6, 13.9)]
    L.poly([(x + 1, y + 1) for x, y in pts], fill=(0, 0, 0, 90))
    L.poly(pts, fill=fill, outline=OUT, width=1.7)
    L.poly([(2.6, 4.4), (2.6, 14.5), (6.2, 10.8)], fill=hi)
    if sparkle:
        x, y, r = 19.5, 6, 4.2
        L.poly([(x, y - r), (x + r * 0.3, y - r * 0.3), (x + r, y), (x + r * 0.3, y + r * 0.3),
                (x, y + r), (x - r * 0.3, y + r * 0.3), (x - r, y), (x - r * 0.3, y - r * 0.3)],
               fill=(255, 250, 200, 255), outline=OUT, width=0.9)
    return L.result()


def solved_mark():
    L = Layer(35, 29)
    pts = [(3, 15), (9, 10), (14, 16), (28, 2), (33, 7), (14, 26)]
    L.poly([(x + 1, y + 1.5) for x, y in pts], fill=(0, 0, 0, 100))
    L.poly(pts, fill=OUT)
    L.poly([(5.5, 15), (9, 12.2), (14, 18.6), (28, 4.6), (30.6, 7.1), (14, 23.4)], fill=GREEN)
    L.poly([(28, 4.6), (30.6, 7.1), (14, 23.4), (14, 20)], fill=(70, 160, 40, 255))
    return L.result()


# ------------------------------------------------------------------ slider
def slider_bar(full):
    L = Layer(38, 20)
    L.rrect(0, 3, 38, 17, 4, fill=OUT)
    if full:
        L.rrect(0.9, 4, 37.1, 16, 3.4, fill=CHEESE_LO)
        L.rrect(0.9, 4, 37.1, 12, 3.4, fill=CHEESE)
        L.rrect(1.8, 5, 36.2, 8, 1.8, fill=CHEESE_HI)
    else:
        L.rrect(0.9, 4, 37.1, 16, 3.4, fill=(96, 80, 70, 255))
        L.rrect(0.9, 4, 37.1, 7, 2, fill=(60, 48, 40, 255))
    img = L.result()
    # the middle must repeat seamlessly: make its columns identical
    mid = img.crop((19, 0, 20, 20))
    for x in range(4, 34):
        img.paste(mid, (x, 0))
    return img


# -------------------------------------------------------------- exit spin
def mouse_down_layer(L, ox, oy, k=1.0):
    """The mouse seen from above, head down, centred on x = ox + 15.5 * k."""
    def P(x, y):
        return ox + x * k, oy + y * k

    def E(x1, y1, x2, y2, **kw):
        a, b = P(x1, y1)
        c, d = P(x2, y2)
        L.ellipse(a, b, c, d, **kw)

    def C(x, y, r, **kw):
        a, b = P(x, y)
        L.circle(a, b, r * k, **kw)

    E(5.5, 1.5, 25.5, 24.5, fill=OUT)
    E(6.6, 2.6, 24.4, 23.4, fill=FUR)
    E(9.5, 4, 21.5, 15, fill=FUR_HI)
    C(8.2, 18.5, 4.6, fill=OUT)
    C(22.8, 18.5, 4.6, fill=OUT)
    C(8.2, 18.5, 3.6, fill=FUR)
    C(22.8, 18.5, 3.6, fill=FUR)
    C(8.4, 18.8, 2.2, fill=PINK)
    C(22.6, 18.8, 2.2, fill=PINK)
    L.poly([P(9.5, 18), P(21.5, 18), P(18, 28.5), P(15.5, 30.6), P(13, 28.5)], fill=OUT)
    L.poly([P(10.8, 18.6), P(20.2, 18.6), P(17.2, 27.6), P(15.5, 29.3), P(13.8, 27.6)], fill=FUR)
    C(15.5, 29.6, 1.7, fill=PINK_LO)
    C(15.5, 29.4, 1.2, fill=PINK)
    C(13.1, 23.4, 1.15, fill=(20, 14, 10, 255))
    C(17.9, 23.4, 1.15, fill=(20, 14, 10, 255))
    C(12.8, 23.0, 0.4, fill=(255, 255, 255, 255))
    C(17.6, 23.0, 0.4, fill=(255, 255, 255, 255))
    for side in (-1, 1):
        for dy in (-0.8, 0.8):
            a = P(15.5 + side * 2.2, 27.8)
            b = P(15.5 + side * 8.5, 27.8 + dy * 2.2)
            L.line([a, b], fill=(60, 56, 60, 200), width=0.45 * k)


def mouse_body():
    L = Layer(32, 32)
    mouse_down_layer(L, 0, 0)
    return shadow(L.result(), 1, 1, 0.8, 0.35)


def tail_picture(w, h, body_end):
    """A pink tail in a w x h box, attached at body_end ('top', 'bottom',
    'left' or 'right') and curling towards the other end."""
    vertical = body_end in ("top", "bottom")
    length = h if vertical else w
    across = w if vertical else h
    L = Layer(w, h)
    pts = []
    n = 24
    for i in range(n + 1):
        t = i / n
        a = t * (length - 1.5)
        lat = across / 2.0 + math.sin(t * math.pi * 1.6) * (across / 2.0 - 2.2) * min(1, t * 2)
        pts.append((a, lat))

    def to_xy(a, lat):
        if body_end == "bottom":
            return lat, h - a
        if body_end == "top":
            return across - lat, a
        if body_end == "left":
            return a, lat
        return w - a, across - lat

    for (th, col) in ((1.0, OUT), (0.0, PINK)):
        for i in range(n):
            t = i / n
            width = (3.2 - 2.0 * t) + th * 1.2
            a = to_xy(*pts[i])
            b = to_xy(*pts[i + 1])
            L.line([a, b], fill=col, width=width)
    return L.result()


def exit_spin():
    L = Layer(59, 59)
    L.circle(29.5, 29.5, 27, fill=(255, 250, 200, 60))
    # tail curled around
    L.arc(6, 6, 53, 53, 200, 330, fill=OUT, width=3.4)
    L.arc(6, 6, 53, 53, 200, 330, fill=PINK, width=2.0)
    mouse_down_layer(L, 29.5 - 15.5 * 1.55, 29.5 - 16 * 1.55, 1.55)
    # sparkles
    for (x, y, r) in ((9, 12, 2.4), (50, 14, 2.0), (48, 47, 2.6), (11, 46, 1.8)):
        L.poly([(x, y - r * 2), (x + r * 0.5, y - r * 0.5), (x + r * 2, y), (x + r * 0.5, y + r * 0.5),
                (x, y + r * 2), (x - r * 0.5, y + r * 0.5), (x - r * 2, y), (x - r * 0.5, y - r * 0.5)],
               fill=(255, 236, 110, 255))
    return L.result()


def door_hub():
    L = Layer(22, 23)
    L.ellipse(2, 6, 21, 23, fill=(0, 0, 0, 80))
    L.circle(11, 13, 8.6, fill=OUT)
    L.rect(2.4, 10, 19.6, 13, fill=OUT)
    L.circle(11, 13, 7.6, fill=GOLD_LO)
    L.circle(11, 10, 8.6, fill=OUT)
    L.circle(11, 10, 7.6, fill=GOLD)
    L.circle(9.5, 8.5, 4.2, fill=GOLD_HI)
    L.circle(11, 10, 2.0, fill=GOLD_LO)
    return L.result()


def exit_marker(style):
    rings = [((250, 196, 50, 255), (186, 120, 20, 255)),
             ((110, 200, 90, 255), (40, 110, 40, 255)),
             ((236, 70, 70, 255), (150, 30, 30, 255))]
    ring, ring_lo = rings[style]
    L = Layer(27, 28)
    L.ellipse(0.5, 1.5, 26.5, 27.5, fill=(0, 0, 0, 70))
    L.ellipse(0.5, 0.5, 26.5, 26.5, fill=OUT)
    L.ellipse(1.6, 1.6, 25.4, 25.4, fill=ring_lo)
    L.ellipse(1.6, 1.6, 25.4, 23.6, fill=ring)
    L.ellipse(5.5, 5.5, 21.5, 21.5, fill=OUT)
    L.ellipse(6.4, 6.4, 20.6, 20.6, fill=(14, 10, 26, 255))
    L.ellipse(6.4, 6.4, 20.6, 11, fill=(50, 40, 70, 255))
    if style == 0:
        L.arc(8.5, 8.5, 18.5, 18.5, 200, 520, fill=(120, 100, 160, 255), width=1.0)
    elif style == 1:
        for a in range(0, 360, 45):
            x = 13.5 + 10.2 * math.cos(math.radians(a))
            y = 13.5 + 10.2 * math.sin(math.radians(a))
            L.circle(x, y, 1.0, fill=(230, 255, 200, 255))
    else:
        L.ellipse(3.5, 3.5, 23.5, 23.5, fill=None, outline=(255, 240, 240, 255), width=1.2)
    return L.result()


def eyes():
    L = Layer(29, 10)
    for cx in (8, 21):
        L.ellipse(cx - 5.5, 1, cx + 5.5, 9, fill=(120, 90, 60, 255))
        L.ellipse(cx - 4.6, 1.8, cx + 4.6, 8.2, fill=(255, 246, 200, 255))
        L.ellipse(cx - 2.6, 2.6, cx + 2.6, 7.4, fill=(255, 255, 240, 255))
        L.ellipse(cx - 0.9, 2.2, cx + 0.9, 7.8, fill=(10, 0, 0, 255))
    return L.result()


# ----------------------------------------------------------- menu pieces
def box_nine_slice():
    """The 41 x 40 source of the rounded box: white, soft rounded corners,
    pixel column 40 (outside the box) left transparent."""
    L = Layer(41, 40)
    L.rrect(0, 0, 40, 40, 5, fill=(255, 255, 255, 255))
    img = L.result()
    # keep every piece's inner rows and columns fully white, so the
    # repeated middles meet without seams
    px = img.load()
    for y in range(40):
        for x in range(40):
            if 4 <= x <= 35 or 4 <= y <= 35:
                if min(x, 39 - x) >= 1 and min(y, 39 - y) >= 1:
                    px[x, y] = (255, 255, 255, 255)
            if (x < 5 or x >= 35) and (y < 5 or y >= 35):
                continue
            if x < 4 or x > 35 or y < 4 or y > 35:
                edge = min(x, 39 - x) if (5 <= y < 35) else min(y, 39 - y)
                px[x, y] = (255, 255, 255, [150, 235, 255, 255][min(edge, 3)])
    for y in range(40):
        px[40, y] = (0, 0, 0, 0)
    return img


def round_button(icon, hover):
    L = Layer(42, 42)
    L.circle(21, 22, 20, fill=(0, 0, 0, 80))
    if hover:
        L.circle(21, 21, 20.5, fill=(255, 250, 200, 255))
    L.circle(21, 21, 19, fill=OUT)
    top = (250, 176, 60, 255) if hover else (214, 130, 50, 255)
    low = (214, 120, 30, 255) if hover else (160, 86, 30, 255)
    L.circle(21, 21, 17.6, fill=low)
    L.circle(21, 19.6, 16.2, fill=top)
    L.ellipse(10, 6, 32, 18, fill=(255, 255, 255, 70))
    icon(L)
    return L.result()


def icon_menu(L):
    for y in (13, 20.5, 28):
        L.rrect(11.5, y - 2.4, 30.5, y + 2.4, 2.2, fill=OUT)
        L.rrect(12.5, y - 1.4, 29.5, y + 1.4, 1.4, fill=(255, 255, 255, 255))


def icon_undo(L):
    # a curved arrow turning back (counter-clockwise), its head on the left
    L.arc(11, 11, 31, 31, 210, 90 + 360, fill=OUT, width=6.0)
    L.arc(11, 11, 31, 31, 214, 86 + 360, fill=(255, 255, 255, 255), width=3.4)
    L.poly([(5.5, 14), (18, 14.5), (11, 24.5)], fill=OUT)
    L.poly([(8.2, 15.4), (15.4, 15.7), (11.2, 21.6)], fill=(255, 255, 255, 255))


def text_frame(selected):
    L = Layer(59, 44)
    L.rrect(0.5, 2, 58.5, 43, 12, fill=(0, 0, 0, 80))
    if selected:
        L.rrect(0, 0, 59, 42, 13, fill=(255, 246, 190, 255))
        top, low = (252, 178, 56, 255), (220, 118, 24, 255)
    else:
        top, low = (178, 112, 58, 255), (120, 70, 34, 255)
    L.rrect(1.2, 1.2, 57.8, 40.8, 12, fill=OUT)
    L.rrect(2.4, 2.4, 56.6, 39.6, 11, fill=low)
    L.rrect(2.4, 2.4, 56.6, 34, 11, fill=top)
    L.rrect(5, 4.2, 54, 14, 6, fill=(255, 255, 255, 60 if selected else 40))
    img = L.result()
    mid = img.crop((29, 0, 30, 44))
    for x in range(14, 46):
        img.paste(mid, (x, 0))
    return img


def trophy():
    L = Layer(75, 75)
    L.ellipse(10, 66, 65, 75, fill=(0, 0, 0, 70))
    # base
    L.rrect(17, 60, 58, 72, 3, fill=OUT)
    L.rrect(18.5, 61.5, 56.5, 70.5, 2, fill=(120, 72, 36, 255))
    L.rect(27, 63.5, 48, 68.5, fill=GOLD_HI)
    L.rect(32, 50, 43, 61, fill=OUT)
    L.rect(33.3, 50, 41.7, 61, fill=GOLD_LO)
    L.ellipse(25, 47, 50, 56, fill=OUT)
    L.ellipse(26.5, 48.2, 48.5, 54.8, fill=GOLD)
    # handles
    for cx in (11, 64):
        L.circle(cx, 22, 9.5, fill=OUT)
        L.circle(cx, 22, 5.6, fill=(0, 0, 0, 0))
    L.d.ellipse(L.box(3, 14.5, 19, 29.5), fill=None, outline=GOLD, width=int(2.4 * 4))
    L.d.ellipse(L.box(56, 14.5, 72, 29.5), fill=None, outline=GOLD, width=int(2.4 * 4))
    # cup
    L.d.chord(L.box(12, -8, 63, 52), 0, 180, fill=OUT)
    L.rect(12, 10, 63, 22, fill=OUT)
    L.d.chord(L.box(13.6, -6.5, 61.4, 50.5), 0, 180, fill=GOLD_LO)
    L.rect(13.6, 11.5, 61.4, 22, fill=GOLD_LO)
    L.d.chord(L.box(17, -6.5, 56, 47), 0, 180, fill=GOLD)
    L.rect(17, 11.5, 56, 22, fill=GOLD)
    L.rrect(21, 12, 27, 40, 3, fill=GOLD_HI)
    L.ellipse(11, 6.5, 64, 15.5, fill=OUT)
    L.ellipse(12.6, 7.8, 62.4, 14.2, fill=(150, 96, 14, 255))
    # a wedge of cheese standing in the cup
    L.poly([(28, 11), (51, 11), (51, 2), (32, 0)], fill=OUT)
    L.poly([(29.6, 10), (50, 10), (50, 3), (32.4, 1.4)], fill=CHEESE)
    L.circle(40, 6.5, 1.6, fill=CHEESE_LO)
    L.circle(46, 5.5, 1.1, fill=CHEESE_LO)
    # star
    cx, cy = 37.5, 30
    star = []
    for i in range(10):
        r = 8 if i % 2 == 0 else 3.6
        a = -math.pi / 2 + i * math.pi / 5
        star.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    L.poly(star, fill=(255, 250, 220, 255), outline=GOLD_LO, width=1.0)
    return L.result()


def help_picture():
    """A little scene in a frame: the mouse pushing a block of cheese."""
    img = Image.new("RGBA", (50, 50), (0, 0, 0, 255))
    floor = floor_terracotta()
    for y in range(0, 50, 32):
        for x in range(0, 50, 32):
            img.alpha_composite(floor, (x - 7, y - 7))
    L = Layer(50, 50)
    # the cheese block
    L.rrect(32, 10, 47, 42, 3, fill=OUT)
    L.rrect(33.2, 11.2, 45.8, 40.8, 2.4, fill=(252, 230, 150, 255))
    L.rect(33.2, 11.2, 45.8, 14, fill=(255, 246, 200, 255))
    for cx, cy, r in ((38, 19, 2.2), (42.5, 27, 1.8), (37.5, 34, 1.5)):
        L.circle(cx, cy, r, fill=(214, 180, 90, 255))
    # motion arrow
    L.poly([(14, 3), (25, 3), (25, 0.5), (32, 5), (25, 9.5), (25, 7), (14, 7)], fill=OUT)
    L.poly([(15.2, 4), (26, 4), (26, 2.6), (30.2, 5), (26, 7.4), (26, 6), (15.2, 6)], fill=GREEN)
    img.alpha_composite(L.result())
    m = Layer(32, 32)
    mouse_down_layer(m, 0, 0)
    body = rotate_pic(m.result(), 1)  # facing right
    tail = tail_picture(25, 12, "right")
    img.alpha_composite(tail.crop((18, 0, 25, 12)), (0, 21))
    img.alpha_composite(body, (2, 12))
    # frame
    F = Layer(50, 50)
    F.rect(0, 0, 50, 50, fill=None, outline=OUT, width=2.0)
    F.rect(2, 2, 48, 48, fill=None, outline=(255, 250, 230, 160), width=1.0)
    img.alpha_composite(F.result())
    bg = Image.new("RGBA", (50, 50), (0, 0, 0, 255))
    bg.alpha_composite(img)
    return bg


# ------------------------------------------------------------ title panel
def cheese_letters(text, size, w, h, font=SANS_BOLD):
    """Big letters filled with cheese (with holes), outlined and shadowed."""
    from PIL import ImageDraw, ImageFont
    S = 4
    f = ImageFont.truetype(font, size * S)
    mask = Image.new("L", (w * S, h * S), 0)
    d = ImageDraw.Draw(mask)
    d.text((w * S // 2, h * S // 2), text, font=f, anchor="mm", fill=255)
    outline = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(outline).text((w * S // 2, h * S // 2), text, font=f, anchor="mm", fill=255,
                                 stroke_width=4 * S)
    big = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    sh = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    sh.paste((0, 0, 0, 110), (0, 0), outline)
    big.alpha_composite(sh, (3 * S, 4 * S))
    big.paste(OUT, (0, 0), outline)
    # fill: cheese gradient with holes
    fill = Image.new("RGBA", (w * S, h * S))
    fd = ImageDraw.Draw(fill)
    for y in range(h * S):
        t = y / (h * S)
        fd.line([(0, y), (w * S, y)], fill=mix(CHEESE_HI[:3], CHEESE_LO[:3], t * 1.1 if t < 0.9 else 1))
    r = rng(len(text) * 7 + size)
    for _ in range(int(w * h / 140)):
        cx, cy = r.uniform(0, w * S), r.uniform(0, h * S)
        rr = r.uniform(1.5, 4.2) * S
        fd.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=(214, 150, 36))
        fd.ellipse([cx - rr * 0.7, cy - rr * 0.8, cx + rr * 0.7, cy + rr * 0.3], fill=(196, 132, 26))
    big.paste(fill, (0, 0), mask)
    return big.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def play_picture(word):
    """The play button: a wooden sign with a green play triangle."""
    w, h = 162, 59
    L = Layer(w, h)
    L.rrect(1, 3, w - 1, h - 0.5, 14, fill=(0, 0, 0, 90))
    L.rrect(0, 0, w - 2, h - 3, 14, fill=OUT)
    L.rrect(1.5, 1.5, w - 3.5, h - 4.5, 12.5, fill=(150, 92, 44, 255))
    L.rrect(1.5, 1.5, w - 3.5, h - 14, 12.5, fill=(190, 126, 66, 255))
    for y in (18, 34):
        L.line([(8, y), (w - 10, y)], fill=(150, 92, 44, 180), width=0.8)
    L.rrect(8, 6, w - 10, 16, 5, fill=(255, 255, 255, 40))
    for x in (29, 133):
        L.circle(x, 3.5, 2.6, fill=OUT)
        L.circle(x, 3.5, 1.5, fill=(200, 200, 210, 255))
    # play triangle in a green disc
    L.circle(30, 28, 19, fill=OUT)
    L.circle(30, 28, 17.4, fill=(70, 150, 40, 255))
    L.circle(30, 26.6, 16, fill=GREEN)
    L.poly([(24, 17), (24, 39), (41, 28)], fill=OUT)
    L.poly([(25.6, 19.8), (25.6, 36.2), (38.2, 28)], fill=(255, 255, 255, 255))
    img = L.result()
    size = 30
    while text_size(word, size)[0] > w - 66 and size > 12:
        size -= 1
    tw, th = text_size(word, size)
    T = Layer(w, h)
    T.text(54 + (w - 62 - tw) / 2, 27, word, size, fill=(255, 250, 230, 255), anchor="lm",
           stroke=2.0, stroke_fill=OUT)
    img.alpha_composite(T.result())
    return img


def icon_frame(hover):
    """The frame of a main-menu icon, 133 x 134: a light disc with a cheese
    rim, centred where the game centres the caption, (61.5, 58.5); the hover
    frame glows. Both are light and open so that, seen under the title in
    the title panel, they sit quietly beside the play signs."""
    L = Layer(133, 134)
    cx, cy = 61.5, 58.5
    if hover:
        # a warm glow, and sparkles on the right (the left half also shows
        # under the title, where it should stay calm)
        L.circle(cx, cy, 61, fill=(255, 244, 170, 150))
        for (sx, sy, k) in ((112, 14, 1.0), (124, 48, 0.7), (112, 104, 0.9), (96, 124, 0.6)):
            L.poly([(sx, sy - 8 * k), (sx + 2 * k, sy - 2 * k), (sx + 8 * k, sy),
                    (sx + 2 * k, sy + 2 * k), (sx, sy + 8 * k), (sx - 2 * k, sy + 2 * k),
                    (sx - 8 * k, sy), (sx - 2 * k, sy - 2 * k)], fill=(255, 226, 80, 255))
    L.circle(cx + 3, cy + 5, 57, fill=(60, 30, 0, 45))
    L.circle(cx, cy, 57.5, fill=OUT)
    rim = (246, 178, 40, 255) if hover else (226, 166, 70, 255)
    L.circle(cx, cy, 56, fill=rim)
    L.circle(cx, cy - 1, 53, fill=(255, 226, 110, 255) if hover else (244, 206, 120, 255))
    r = rng(5)
    for i in range(12):
        a = i * math.pi / 6 + r.uniform(-0.2, 0.2)
        d = 49.5
        L.circle(cx + d * math.cos(a), cy - 1 + d * math.sin(a), r.uniform(1.6, 2.4),
                 fill=(214, 150, 50, 255) if hover else (206, 152, 70, 255))
    L.circle(cx, cy, 46, fill=OUT)
    L.circle(cx, cy, 44.6, fill=(255, 252, 236, 250) if hover else (252, 246, 230, 240))
    return L.result()


def caption(lines, w, h, icon=None, colour=(120, 60, 20, 255)):
    """A caption picture: an optional icon above one or two words."""
    L = Layer(w, h)
    text_h = 0
    sizes = []
    for s in lines:
        size = 20
        while (text_size(s, size)[0] > min(w - 2, 72) or (icon is None and size * len(lines) * 1.15 > h))\
                and size > 8:
            size -= 0.5
        sizes.append(size)
        text_h += size * 1.1
    y = h - text_h if icon else (h - text_h) / 2
    if icon:
        icon(L, w / 2.0, (h - text_h) / 2.0, min(w, h - text_h))
    for s, size in zip(lines, sizes):
        L.text(w / 2.0, y + size * 0.55, s, size, fill=colour, anchor="mm")
        y += size * 1.1
    return L.result()


def ic_gear(L, cx, cy, size):
    r = size * 0.42
    teeth = []
    for i in range(16):
        a = i * math.pi / 8
        rr = r if (i % 2 == 0) else r * 0.78
        teeth.append((cx + rr * math.cos(a - 0.12), cy + rr * math.sin(a - 0.12)))
        teeth.append((cx + rr * math.cos(a + 0.12), cy + rr * math.sin(a + 0.12)))
    L.poly(teeth, fill=(120, 120, 132, 255), outline=OUT, width=1.0)
    L.circle(cx, cy, r * 0.35, fill=(250, 244, 226, 255), outline=OUT, width=1.0)


def ic_info(L, cx, cy, size):
    r = size * 0.44
    L.circle(cx, cy, r, fill=OUT)
    L.circle(cx, cy, r - 1.6, fill=(70, 130, 220, 255))
    L.circle(cx, cy - r * 0.48, r * 0.14, fill=(255, 255, 255, 255))
    L.rrect(cx - r * 0.12, cy - r * 0.2, cx + r * 0.12, cy + r * 0.62, r * 0.08,
            fill=(255, 255, 255, 255))


def ic_fullscreen(L, cx, cy, size):
    w = size * 0.95
    h = size * 0.7
    L.rrect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, 2, fill=OUT)
    L.rect(cx - w / 2 + 2, cy - h / 2 + 2, cx + w / 2 - 2, cy + h / 2 - 2, fill=(90, 160, 230, 255))
    k = h * 0.3
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        x, y = cx + sx * (w / 2 - 4), cy + sy * (h / 2 - 4)
        L.poly([(x, y), (x - sx * k, y), (x, y - sy * k)], fill=(255, 255, 255, 255))


def ic_door(L, cx, cy, size):
    h = size * 0.9
    w = h * 0.6
    L.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, fill=OUT)
    L.rect(cx - w / 2 + 1.5, cy - h / 2 + 1.5, cx + w / 2 - 1.5, cy + h / 2, fill=(20, 16, 30, 255))
    L.poly([(cx - w / 2 + 1.5, cy - h / 2 + 1.5), (cx + w * 0.18, cy - h / 2 + 4),
            (cx + w * 0.18, cy + h / 2 + 2), (cx - w / 2 + 1.5, cy + h / 2)], fill=(170, 104, 52, 255))
    L.circle(cx + w * 0.05, cy + 1, 1.1, fill=GOLD)


def mouse_face(L, cx, cy, k=1.0):
    """A mouse's head seen from the front: big ears, eyes, nose, whiskers."""
    for sx in (-1, 1):
        L.circle(cx + sx * 11 * k, cy - 8 * k, 8.5 * k, fill=OUT)
        L.circle(cx + sx * 11 * k, cy - 8 * k, 7.3 * k, fill=FUR)
        L.circle(cx + sx * 11 * k, cy - 7.5 * k, 4.6 * k, fill=PINK)
    L.ellipse(cx - 11 * k, cy - 10 * k, cx + 11 * k, cy + 10 * k, fill=OUT)
    L.ellipse(cx - 9.8 * k, cy - 8.8 * k, cx + 9.8 * k, cy + 8.8 * k, fill=FUR)
    L.ellipse(cx - 6 * k, cy - 8 * k, cx + 6 * k, cy - 1 * k, fill=FUR_HI)
    for sx in (-1, 1):
        L.ellipse(cx + sx * 4.2 * k - 1.8 * k, cy - 3 * k, cx + sx * 4.2 * k + 1.8 * k,
                  cy + 1.6 * k, fill=(20, 14, 10, 255))
        L.circle(cx + sx * 4.2 * k - 0.5 * k, cy - 1.8 * k, 0.7 * k, fill=(255, 255, 255, 255))
        for dy in (-1.2, 1.2):
            L.line([(cx + sx * 4 * k, cy + 5 * k), (cx + sx * 15 * k, cy + (5 + dy * 2.5) * k)],
                   fill=(60, 56, 60, 220), width=0.6 * k)
    L.circle(cx, cy + 5 * k, 2.2 * k, fill=PINK_LO)
    L.circle(cx, cy + 4.6 * k, 1.5 * k, fill=PINK)


def title_panel():
    """The title picture (360 x 121): the name in cheese letters on a wooden
    board with a mouse peeking over it. It stops above the play pictures and
    icon frames that follow it on the sheet: the main menu shows these rows
    alone."""
    w, h = 360, 121
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    L = Layer(w, h)
    # the mouse behind the board's top edge, paws over it
    mouse_face(L, 300, 22, 1.1)
    bx1, by1, bx2, by2 = 2, 28, 352, 114
    L.rrect(bx1 + 4, by1 + 5, bx2 + 4, by2 + 5, 20, fill=(0, 0, 0, 80))
    L.rrect(bx1, by1, bx2, by2, 20, fill=OUT)
    L.rrect(bx1 + 2.5, by1 + 2.5, bx2 - 2.5, by2 - 2.5, 18, fill=(150, 92, 44, 255))
    L.rrect(bx1 + 2.5, by1 + 2.5, bx2 - 2.5, by2 - 12, 18, fill=(184, 122, 64, 255))
    for y in (52, 74, 96):
        L.line([(14, y), (340, y)], fill=(150, 92, 44, 200), width=1.0)
    for x, y in ((16, 42), (338, 42), (16, 100), (338, 100)):
        L.circle(x, y, 3.2, fill=OUT)
        L.circle(x, y - 0.5, 2.2, fill=(200, 200, 210, 255))
    for sx in (-1, 1):
        L.ellipse(300 + sx * 8 - 5, 24, 300 + sx * 8 + 5, 33, fill=OUT)
        L.ellipse(300 + sx * 8 - 4, 25, 300 + sx * 8 + 4, 32, fill=FUR)
    img.alpha_composite(L.result(), (0, 0))
    letters = cheese_letters("TOBREL", 62, 300, 86)
    img.alpha_composite(letters, (28, 28))
    return img


def draw():
    W, H = rects.SHEET_SIZES["tiles.png"]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))

    def at(name, pic):
        x1, y1, x2, y2 = R(name)
        sheet.alpha_composite(pic.crop((0, 0, x2 - x1, y2 - y1)), (x1, y1))

    # floors and pits
    terracotta, planks, checker = floor_terracotta(), floor_planks(), floor_checker()
    at("floor_style1", terracotta)
    at("floor_style2", planks)
    at("floor_style0", checker)
    at("pit_under_style1", pit((206, 120, 82, 255)))
    at("pit_under_other", pit((196, 146, 92, 255)))
    at("pit_under_style0", pit((150, 172, 196, 255)))
    at("pit_under_pit", pit(None))
    for i, t in enumerate(pattern_tiles()):
        at("pattern_%d" % i, t)
    for typ, fn in OBJECTS.items():
        at("object_%d_%s" % (typ, rects.OBJECT_NAMES[typ]), _obj(fn))

    # hint arrows (tile 42 is the left one)
    down = arrow_down()
    at("arrow_down", down)
    at("arrow_up", rotate_pic(down, 2))
    at("arrow_right", rotate_pic(down, 1))
    at("arrow_left_tile42", rotate_pic(down, 3))

    # selection frame strips: dashes of yellow and orange along their length
    for i in range(32):
        c = (255, 236, 60, 255) if (i % 8) < 5 else (255, 140, 20, 255)
        for j in range(2):
            sheet.putpixel((128 + i, 96 + j), c)
            sheet.putpixel((128 + j, 96 + i), c)

    at("pointer_action", arrow_pointer((255, 200, 50, 255), (255, 240, 170, 255), sparkle=True))
    at("pointer_plain", arrow_pointer((255, 255, 255, 255), (255, 255, 255, 255)))
    at("solved_mark", solved_mark())

    full, empty = slider_bar(True), slider_bar(False)
    at("slider_cap_left", full.crop((0, 0, 4, 20)))
    at("slider_full", full.crop((4, 0, 34, 20)))
    at("slider_cap_right_full", full.crop((34, 0, 38, 20)))
    at("slider_empty", empty.crop((4, 0, 34, 20)))
    at("slider_cap_left_empty", empty.crop((0, 0, 4, 20)))
    at("slider_cap_right", empty.crop((34, 0, 38, 20)))

    at("exit_spin", exit_spin())
    sheet.paste(help_picture(), R("help_picture")[:2])
    sheet.paste(box_nine_slice(), (100, 168))

    at("button_menu", round_button(icon_menu, False).crop((0, 0, 42, 42)))
    at("button_menu_hover", round_button(icon_menu, True))
    at("button_undo", round_button(icon_undo, False))
    at("button_undo_hover", round_button(icon_undo, True))

    for name, sel in (("textframe", False), ("textframe_selected", True)):
        x1, y1, _, _ = R(name + "_left")
        sheet.alpha_composite(text_frame(sel), (x1, y1))
    at("trophy", trophy())

    body = mouse_body()
    at("mouse_down", body)
    at("mouse_up", rotate_pic(body, 2))
    at("mouse_right", rotate_pic(body, 1))
    at("mouse_left", rotate_pic(body, 3))
    at("tail_down", tail_picture(12, 26, "bottom"))
    at("tail_up", tail_picture(11, 26, "top"))
    at("tail_left", tail_picture(25, 12, "left"))
    at("tail_right", tail_picture(25, 12, "right"))
    at("door_hub", door_hub())
    for s in range(3):
        at("exit_marker_%d" % s, exit_marker(s))
    at("eyes", eyes())

    # the title panel and the pictures below it
    at("title_panel", title_panel())
    at("play_en", play_picture("PLAY"))
    at("play_de", play_picture("SPIELEN"))
    at("icon_frame", icon_frame(False))
    at("icon_frame_hover", icon_frame(True))

    at("caption_options_en", caption(["Options"], 92, 33, None))
    at("caption_options_de", caption(["Optionen"], 94, 26, None))
    at("caption_info_en", caption(["Info"], 79, 79, ic_info))
    at("caption_info_de", caption(["Info"], 86, 64, ic_info))
    at("caption_fullscreen_en", caption(["Full screen"], 78, 60, ic_fullscreen))
    at("caption_fullscreen_de", caption(["Vollbild"], 71, 60, ic_fullscreen))
    at("caption_quit_en", caption(["Quit"], 77, 31, None))
    at("caption_quit_de", caption(["Beenden"], 77, 25, None))
    return finish_keyed(sheet)
