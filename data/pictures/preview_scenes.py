#!/usr/bin/env python3
"""Composes the built sheets the way the game draws them, to judge the art in
use: a board (floor, pits, walls, big walls, obstacles, doors, cheese, the
mouse, exit, arrows, buttons, level label), the main menu, a dialog and the
level selection.

usage: preview_scenes.py SHEET_DIR OUT_DIR [levels.dat [index ...]]
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyphs  # noqa: E402
import rects  # noqa: E402
from draw_walls import _wall_rule, bigwall_rule  # noqa: E402

COLS, ROWS = 20, 15

DEMO = [
    "~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~",
    "~~&&&&&&&&&&&&&&&~~~",
    "~~&....ab..#.....&~~",
    "~~&.@..##..#.AA..&~~",
    "~~&.........AA._.&~~",
    "~~&.^.......B..__&~~",
    "~~&<+>.#....B...*&~~",
    "~~&.v.###.......%&~~",
    "~~&........C.D...&~~",
    "~~&...c.d.......e&~~",
    "~~&&&&&&&&&&&&&&&&~~",
    "~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~",
]


def load(sheet_dir, name):
    img = Image.open(os.path.join(sheet_dir, name)).convert("RGBA")
    if name in rects.KEYED:
        px = img.load()
        for y in range(img.height):
            for x in range(img.width):
                if px[x, y][:3] == (255, 0, 255):
                    px[x, y] = (0, 0, 0, 0)
    return img


class Sheets:
    def __init__(self, d):
        self.s = {n: load(d, n) for n in rects.SHEET_SIZES}

    def blit(self, dst, sheet, x1, y1, x2, y2, dx, dy, tint=None, opaque=False):
        piece = self.s[sheet].crop((x1, y1, x2, y2))
        if tint:
            r, g, b = piece.split()[:3]
            a = piece.getchannel("A")
            r = r.point(lambda v: int(v * tint[0]))
            g = g.point(lambda v: int(v * tint[1]))
            b = b.point(lambda v: int(v * tint[2]))
            piece = Image.merge("RGBA", (r, g, b, a))
        if opaque:
            dst.paste(piece.convert("RGB"), (dx, dy))
        else:
            dst.alpha_composite(piece, (max(0, dx), max(0, dy)),
                                (max(0, -dx), max(0, -dy)))

    def tile(self, dst, n, x, y):
        sx, sy = rects.tile13(n)
        self.blit(dst, "tiles.png", sx, sy, sx + 32, sy + 32, x, y)

    def text(self, dst, x, y, s, style, colour=(1, 1, 1)):
        if isinstance(s, str):
            s = s.encode("cp1252")
        x0 = x
        tint = None if colour == (1, 1, 1) else colour
        for c in s:
            if c == 0x0A:
                x = x0
                y += glyphs.LINE_HEIGHT[style] + 5
                continue
            if c == 0x20:
                x += glyphs.SPACE_WIDTH[style]
                continue
            r = glyphs.glyph_rect(style, c)
            if r is None:
                continue
            if r[2] - r[0] <= 0:
                x += glyphs.SPACE_WIDTH[style]
                continue
            if c == 2:
                x += 3
            self.blit(dst, glyphs.SHEET[style], *r, x, y, tint=tint)
            x += r[2] - r[0] + glyphs.SPACING[style]
        return x - x0

    def box(self, dst, x1, y1, x2, y2, alpha):
        layer = Image.new("RGBA", dst.size, (0, 0, 0, 0))
        R, D = x2 - 5, y2 - 5
        b = lambda sx1, sy1, sx2, sy2, dx, dy: self.blit(layer, "tiles.png", sx1, sy1, sx2, sy2,
                                                        dx, dy)
        for r in range(y1 + 5, D, 32):
            for c in range(x1 + 5, R, 32):
                b(104, 172, 136 - max(0, c + 32 - R), 204 - max(0, r + 32 - D), c, r)
        for c in range(x1 + 5, R, 30):
            cut = max(0, c + 30 - R)
            b(105, 168, 135 - cut, 173, c, y1)
            b(105, 203, 135 - cut, 208, c, D)
        for r in range(y1 + 5, D, 30):
            cut = max(0, r + 30 - D)
            b(100, 173, 105, 203 - cut, x1, r)
            b(135, 173, 140, 203 - cut, R, r)
        b(100, 168, 105, 173, x1, y1)
        b(135, 168, 141, 173, R, y1)
        b(100, 203, 105, 208, x1, D)
        b(135, 203, 140, 208, R, D)
        a = layer.getchannel("A").point(lambda v: int(v * alpha))
        layer.putalpha(a)
        dst.alpha_composite(layer)

    def framed_button(self, dst, x, y, w, caption, selected, style=0):
        L = 281 if selected else 221
        self.blit(dst, "tiles.png", L, 139, L + 20, 183, x, y)
        rc = x + w - 24
        c = x + 20
        while True:
            piece = min(16, rc - c)
            self.blit(dst, "tiles.png", L + 18, 139, L + 18 + max(0, piece), 183, c, y)
            c += 16
            if c >= rc:
                break
        self.blit(dst, "tiles.png", L + 39, 139, L + 59, 183, rc, y)
        tw, _ = glyphs.measure(caption, style)
        self.text(dst, int(x + (w - tw) * 0.5 - 2), int(y + (40 - 26) * 0.5), caption, style)


def parse_levels(path):
    data = open(path, "rb").read()
    out = []
    for k in range(data[0]):
        rec = data[1 + 906 * k:1 + 906 * (k + 1)]
        lvl = {"start": (rec[0] - 1, rec[1] - 1), "facing": rec[2], "exit": (rec[3], rec[4]),
               "exit_style": rec[5], "type": {}, "pit": {}, "variant": {}, "floor": {}}
        pos = 6
        for y in range(ROWS):
            for x in range(COLS):
                code, var, fl = rec[pos], rec[pos + 1], rec[pos + 2]
                pos += 3
                t, pit = 0, code == 1
                table = {2: 2, 3: 22, 4: 1, 5: 43, 6: 41, 7: 44, 8: 42, 9: 45, 10: 49, 11: 50,
                         12: 51, 13: 46, 14: 47, 15: 48, 16: 52, 17: 53, 18: 54, 19: 58, 20: 55,
                         21: 59, 22: 60, 23: 61, 24: 62, 25: 3, 74: 4, 79: 63, 80: 64}
                if code in table:
                    t = table[code]
                elif 75 <= code <= 78:
                    t = code - 70
                elif 91 <= code <= 103:
                    t = code - 82
                lvl["type"][x, y], lvl["pit"][x, y] = t, pit
                lvl["variant"][x, y], lvl["floor"][x, y] = var, fl
        ex, ey = lvl["exit"]
        if 1 <= ex <= 20 and 1 <= ey <= 15:
            lvl["type"][ex - 1, ey - 1] = 2
        out.append(lvl)
    return out


def demo_level():
    lvl = {"type": {}, "pit": {}, "variant": {}, "floor": {}, "exit_style": 0, "facing": 4}
    letters = {}
    for y, row in enumerate(DEMO):
        for x, ch in enumerate(row):
            t, pit = 0, False
            t = {"~": 63, "&": 64, "#": 22, "+": 1, "^": 41, "v": 42, "<": 43, ">": 44,
                 "%": 4, "*": 2}.get(ch, 0)
            if ch == "_":
                pit = True
            if "a" <= ch <= "o":
                t = 5 + ord(ch) - ord("a")
            if "A" <= ch <= "Z":
                letters.setdefault(ch, []).append((x, y))
            if ch == "@":
                lvl["start"] = (x, y)
            if ch == "*":
                lvl["exit"] = (x + 1, y + 1)
            lvl["type"][x, y], lvl["pit"][x, y] = t, pit
            lvl["variant"][x, y] = (x * 7 + y * 3) % 4
            lvl["floor"][x, y] = 0 if x < 8 else (1 if y < 7 else 2)
    for cells in letters.values():
        xs = [c[0] for c in cells]
        ys = [c[1] for c in cells]
        l, r, t, b = min(xs), max(xs), min(ys), max(ys)
        for (x, y) in cells:
            lvl["type"][x, y] = piece_type(r - l + 1, b - t + 1, x - l, y - t)
    return lvl


def piece_type(w, h, cx, cy):
    def place(i, n):
        return 0 if i == 0 else (2 if i == n - 1 else 1)
    if w == 1 and h == 1:
        return 45
    if w == 1:
        return (46, 47, 48)[place(cy, h)]
    if h == 1:
        return (49, 50, 51)[place(cx, w)]
    return ((52, 53, 54), (58, 55, 59), (60, 61, 62))[place(cy, h)][place(cx, w)]


CHEESE_BASE = {45: (0, 1), 49: (4, 3), 50: (5, 3), 51: (6, 3), 46: (16, 3), 47: (17, 3),
               48: (18, 3), 52: (28, 9), 53: (29, 9), 54: (30, 9), 58: (31, 9), 55: (32, 9),
               59: (33, 9), 60: (34, 9), 61: (35, 9), 62: (36, 9)}


def door_shape(lvl, px, py):
    arms = ""
    T = lambda x, y: lvl["type"].get((x, y), 63)
    if T(px, py - 1) == 41:
        arms += "u"
    if T(px, py + 1) == 42:
        arms += "d"
    if T(px - 1, py) == 43:
        arms += "l"
    if T(px + 1, py) == 44:
        arms += "r"
    for (s, a), want in rects.DOOR_ARMS.items():
        if sorted(want) == sorted(arms):
            return s, a
    return 4, 0


def draw_board(S, lvl, label, pushable_tint=True):
    img = Image.new("RGBA", (640, 480), (0, 0, 0, 255))
    T = lambda x, y: lvl["type"].get((x, y), 63)
    P = lambda x, y: lvl["pit"].get((x, y), False)

    def floor_tile(x, y):
        return {0: 2, 1: 0, 2: 1}.get(lvl["floor"][x, y], 0)

    def pattern(x, y):
        return 7 + (x % 2) + 2 * (y % 2)

    for y in range(ROWS):
        for x in range(COLS):
            t = T(x, y)
            if t in (22, 63, 64):
                pass
            elif t == 4:
                S.tile(img, pattern(x, y), x * 32, y * 32)
            elif 5 <= t <= 21:
                S.tile(img, t + 6, x * 32, y * 32)
            else:
                S.tile(img, floor_tile(x, y), x * 32, y * 32)
            if P(x, y):
                if y > 0 and P(x, y - 1):
                    n = 6
                else:
                    above = lvl["floor"][x, y - 1] if y > 0 else 1
                    n = {0: 5, 1: 3}.get(above, 4)
                S.tile(img, n, x * 32, y * 32)
    ex, ey = lvl["exit"]
    st = lvl["exit_style"]
    S.blit(img, "tiles.png", 198 + 27 * st, 208, 225 + 27 * st, 236, ex * 32 - 30, ey * 32 - 30)
    # the eyes in the first pit
    pits = [(x, y) for y in range(ROWS) for x in range(COLS) if P(x, y)]
    if pits:
        px_, py_ = pits[0]
        S.blit(img, "tiles.png", 279, 208, 308, 218, px_ * 32 + 1, py_ * 32 + 10, tint=(1, 0, 0))
    # the mouse: tail, then body
    mx, my = lvl["start"]
    frame = {1: 1, 2: 0, 3: 2}.get(lvl["facing"], 3)
    tails = {0: ((139, 208, 151, 234), (9, -24)), 1: ((128, 208, 139, 234), (10, 30)),
             2: ((151, 220, 176, 232), (30, 9)), 3: ((151, 208, 176, 220), (-22, 9))}
    (tx1, ty1, tx2, ty2), (ox, oy) = tails[frame]
    S.blit(img, "tiles.png", tx1, ty1, tx2, ty2, mx * 32 + ox, my * 32 + oy)
    S.blit(img, "tiles.png", frame * 32, 208, frame * 32 + 32, 240, mx * 32, my * 32)

    def solid(x, y):
        return T(x, y) in (63, 64)

    def kind(x, y):
        t = T(x, y)
        return {63: "o", 64: "b", 22: "w"}.get(t, "f")

    for y in range(ROWS):
        for x in range(COLS):
            t = T(x, y)
            if 5 <= t <= 21:
                S.tile(img, pattern(x, y), x * 32, y * 32)
                S.tile(img, t + 6, x * 32, y * 32)
            elif t == 1:
                s, a = door_shape(lvl, x, y)
                x1, y1, x2, y2, ox, oy = rects.DOOR_STATIC[(s, a)]
                S.blit(img, "doors.png", x1, y1, x2, y2, (x - ox) * 32, (y - oy) * 32)
                S.blit(img, "tiles.png", 176, 208, 198, 231, x * 32 + 5, y * 32 + 1)
            elif t == 22:
                w = lambda dx, dy: 1 if T(x + dx, y + dy) == 22 else 0
                n = _wall_rule(w(0, -1), w(0, 1), w(-1, 0), w(1, 0), w(-1, -1), w(1, -1),
                               w(-1, 1), w(1, 1))
                S.blit(img, "walls_32x32.png", (n % 8) * 32, (n // 8) * 32, (n % 8) * 32 + 32,
                       (n // 8) * 32 + 32, x * 32, y * 32, opaque=True)
            elif t in (63, 64):
                nb = {"N": kind(x, y - 1), "S": kind(x, y + 1), "W": kind(x - 1, y),
                      "E": kind(x + 1, y), "NW": kind(x - 1, y - 1), "NE": kind(x + 1, y - 1),
                      "SW": kind(x - 1, y + 1), "SE": kind(x + 1, y + 1), "S2": kind(x, y + 2),
                      "S2W": kind(x - 1, y + 2), "S2E": kind(x + 1, y + 2)}
                n = bigwall_rule("o" if t == 63 else "b", nb)
                sx, sy = (n % 8) * 32, (n // 8) * 32
                if n in (24, 25, 26, 37, 38, 39):
                    S.tile(img, pattern(x, y), x * 32, y * 32)
                    S.blit(img, "bigwalls_32x32.png", sx, sy + 7, sx + 32, sy + 32, x * 32,
                           y * 32 + 7, opaque=True)
                elif n in (4, 9, 10, 11):
                    S.tile(img, pattern(x, y), x * 32, y * 32)
                    S.blit(img, "bigwalls_32x32.png", sx, sy, sx + 32, sy + 24, x * 32, y * 32,
                           opaque=True)
                else:
                    S.blit(img, "bigwalls_32x32.png", sx, sy, sx + 32, sy + 32, x * 32, y * 32,
                           opaque=True)
            elif 45 <= t <= 62:
                base, step = CHEESE_BASE[t]
                n = base + step * lvl["variant"][x, y]
                tint = (1, 1, 0) if pushable_tint and (x + y) % 5 == 0 else None
                S.blit(img, "cheese_32x32.png", (n % 8) * 32, (n // 8) * 32, (n % 8) * 32 + 32,
                       (n // 8) * 32 + 32, x * 32, y * 32, tint=tint)
    # a hint arrow beside the mouse, the buttons and the label
    S.blit(img, "tiles.png", 64, 96, 96, 128, mx * 32 + 32, my * 32)
    S.blit(img, "tiles.png", 263, 96, 305, 138, 10, 432)
    S.blit(img, "tiles.png", 221, 96, 264, 138, 590, 433)
    S.text(img, 5, 5, label, 0)
    # the pointer over a cell, with the selection frame
    fx, fy = mx + 2, my + 1
    for i in range(2):
        S.blit(img, "tiles.png", 128, 96, 160, 98, fx * 32, fy * 32 - 2 + i * 34)
        S.blit(img, "tiles.png", 128, 96, 130, 128, fx * 32 - 2 + i * 34, fy * 32)
    S.blit(img, "tiles.png", 0, 68, 25, 93, fx * 32 + 14, fy * 32 + 12)
    return img


def draw_menu(S, german=False):
    img = S.s["background.png"].copy()
    S.blit(img, "tiles.png", 0, 240, 360, 361, 75, 15)
    icons = [(15, 195, 4), (15, 335, 3), (501, 195, 5), (501, 335, 6)]
    caps = {3: ((418, 0, 510, 33), (418, 34, 512, 60)), 4: ((418, 61, 497, 140), (418, 141, 504, 205)),
            5: ((433, 418, 511, 478), (0, 129, 71, 189)), 6: ((433, 360, 510, 391), (433, 392, 510, 417))}
    for i, (x, y, ident) in enumerate(icons):
        F = 299 if i == 2 else 165
        S.blit(img, "tiles.png", F, 361, F + 133, 495, x, y)
        c = caps[ident][1 if german else 0]
        w, h = c[2] - c[0], c[3] - c[1]
        S.blit(img, "tiles.png", *c, x + (117 - w) // 2 + 3, y + (117 - h) // 2)
    L = 60 if german else 0
    S.blit(img, "tiles.png", 1, 361 + L, 163, 420 + L, 239, 378)
    S.blit(img, "tiles.png", 25, 68, 50, 93, 560, 250)
    return img


def draw_dialogs(S):
    img = S.s["background.png"].copy()
    # level selection
    S.box(img, 70, 30, 570, 450, 0.8)
    S.text(img, 125, 55, "Kids' levels", 1, (0, 0, 0))
    S.text(img, 125, 90, "Choose a level: \u00e4\u00f6\u00fc \u00df \u00c4\u00d6\u00dc \u00e9", 1,
           (0, 0, 0))
    for i in range(20):
        x, y = 125 + 85 * (i % 5), 145 + 50 * (i // 5)
        S.framed_button(img, x, y, 50, str(i + 1), i == 0)
        if i % 3 == 0:
            S.blit(img, "tiles.png", 51, 65, 86, 94, x + 23, y + 17)
    S.framed_button(img, 95, 380, 190, "Clear", False)
    S.framed_button(img, 355, 380, 190, "Go back", True)
    # slider
    x, y, w, v = 330, 50, 200, 60.0
    fe = int(x + 4 + (w - 8) * v / 100)
    S.blit(img, "tiles.png", 114, 128, 118, 148, x, y)
    c = x + 4
    while c < fe:
        S.blit(img, "tiles.png", 118, 128, 118 + min(30, fe - c), 148, c, y)
        c += 30
    c = fe
    while c < x + w - 4:
        S.blit(img, "tiles.png", 114, 148, 114 + min(30, x + w - 4 - c), 168, c, y)
        c += 30
    S.blit(img, "tiles.png", 145, 148, 149, 168, x + w - 4, y)
    S.blit(img, "tiles.png", 200, 0, 202, 20, fe - 1, y)
    # the trophy and help picture
    S.blit(img, "tiles.png", 342, 140, 417, 215, 560, 395)
    S.blit(img, "tiles.png", 153, 157, 203, 207, 10, 420)
    S.text(img, 80, 8, "Style 0: Tobrel \x01 and \x02 \u00c0 la fran\u00e7aise! 99%", 0)
    return img


def main(argv):
    sheet_dir, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    S = Sheets(sheet_dir)
    draw_board(S, demo_level(), "K-01").convert("RGB").save(os.path.join(out, "scene_board.png"))
    if len(argv) > 3:
        levels = parse_levels(argv[3])
        for k in [int(a) for a in argv[4:]] or range(min(3, len(levels))):
            label = ("K-%02d" % (k + 1)) if k < 20 else ("P-%02d" % (k - 19))
            draw_board(S, levels[k], label).convert("RGB").save(
                os.path.join(out, "scene_level_%02d.png" % k))
    draw_menu(S).convert("RGB").save(os.path.join(out, "scene_menu.png"))
    draw_menu(S, True).convert("RGB").save(os.path.join(out, "scene_menu_de.png"))
    draw_dialogs(S).convert("RGB").save(os.path.join(out, "scene_dialogs.png"))


if __name__ == "__main__":
    main(sys.argv)
