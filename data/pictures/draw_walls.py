"""The wall sheets, drawn opaque.

"walls_32x32.png": the low stone-brick walls, one tile for each way a wall cell
joins its eight neighbours. "bigwalls_32x32.png": the high stone walls and
the outside of the house. The big-wall tiles are chosen by a rule over
eleven neighbours; each tile here is drawn from what that rule guarantees
about its neighbours wherever it picks the tile (a side that is always
open gets an edge, anything uncertain is drawn closed), so every tile looks
right in every place the game puts it.
"""
import itertools

from PIL import Image

import rects
from sheetlib import Layer, finish_opaque, mix, noise_texture

# ------------------------------------------------------------------ walls
WALL_TILES = {}


def _wall_rule(n, s, w, e, nw, ne, sw, se):
    """The tile of a wall cell by its wall neighbours."""
    orth = n + s + w + e
    if orth == 0:
        return 44
    if orth == 1:
        return 40 if e else 41 if w else 42 if s else 43
    if orth == 2:
        if n and s:
            return 45
        if w and e:
            return 46
        if s and e:
            return 32 if se else 33
        if s and w:
            return 34 if sw else 35
        if n and w:
            return 36 if nw else 37
        return 38 if ne else 39
    if orth == 3:
        if not w:
            return {(1, 1): 16, (1, 0): 18, (0, 1): 17, (0, 0): 19}[(ne, se)]
        if not e:
            return {(1, 1): 24, (1, 0): 25, (0, 1): 26, (0, 0): 27}[(nw, sw)]
        if not n:
            return {(1, 1): 20, (1, 0): 21, (0, 1): 22, (0, 0): 23}[(sw, se)]
        return {(1, 1): 28, (1, 0): 30, (0, 1): 29, (0, 0): 31}[(nw, ne)]
    missing = frozenset(k for k, v in (("nw", nw), ("ne", ne), ("sw", sw), ("se", se)) if not v)
    table = {frozenset(): 0, frozenset({"nw"}): 1, frozenset({"ne"}): 2, frozenset({"se"}): 3,
             frozenset({"sw"}): 4, frozenset({"nw", "ne"}): 5, frozenset({"ne", "se"}): 6,
             frozenset({"sw", "se"}): 7, frozenset({"nw", "sw"}): 8, frozenset({"nw", "se"}): 9,
             frozenset({"ne", "sw"}): 10, frozenset({"nw", "ne", "se"}): 11,
             frozenset({"ne", "se", "sw"}): 12, frozenset({"nw", "se", "sw"}): 13,
             frozenset({"nw", "ne", "sw"}): 14, frozenset({"nw", "ne", "sw", "se"}): 15}
    return table[missing]


def bricks(seed, base=(170, 84, 58), mortar=(120, 104, 92)):
    tex = noise_texture(32, 32, base, 14, seed, scale=4)
    px = tex.load()
    for y in range(32):
        for x in range(32):
            row = y // 8
            off = 0 if row % 2 == 0 else 8
            if y % 8 == 7 or (x + off) % 16 == 15:
                px[x, y] = mortar + (255,)
            elif y % 8 == 0 or (x + off) % 16 == 0:
                px[x, y] = tuple(min(255, v + 20) for v in px[x, y][:3]) + (255,)
    return tex


def blob_tile(flags, top, rim, rim_hi, face, ground, front_h, notch=4, radius=8,
              top0=0, bot0=32):
    """One tile of a raised mass seen from above. flags: which of n, s, w, e,
    nw, ne, sw, se are part of the mass. Open sides get a rim, an open south
    side shows the mass's front face, inner corners get a notch. The tile's
    picture spans rows top0 to bot0; the rows outside are plain ground."""
    n, s, w, e = flags["n"], flags["s"], flags["w"], flags["e"]
    img = Image.new("RGBA", (32, 32), ground + (255,))
    ext = 12
    x1 = 0 if w else 2
    x2 = 32 if e else 30
    y1 = top0 if n else top0 + 2
    y2 = bot0 if s else bot0 - front_h
    box = (x1 - (ext if w else 0), y1 - (ext if n else 0), x2 + (ext if e else 0),
           y2 + (ext if s else 0))
    corners = ((0, top0, "n", "w", "nw"), (32, top0, "n", "e", "ne"),
               (0, bot0, "s", "w", "sw"), (32, bot0, "s", "e", "se"))
    mask_l = Layer(32, 32)
    mask_l.rrect(*box, radius, fill=(255, 255, 255, 255))
    for (cx, cy, a, b, d) in corners:
        if flags[a] and flags[b] and not flags[d]:
            mask_l.circle(cx, cy, notch, fill=(0, 0, 0, 0))
    top_mask = mask_l.result().getchannel("A")
    clip = Image.new("L", (32, 32), 0)
    clip.paste(255, (0, top0, 32, bot0))
    # the front face under an open south side
    if not s and front_h:
        fl = Layer(32, 32)
        fx1 = 0 if w else 2
        fx2 = 32 if e else 30
        fl.rrect(fx1 - (ext if w else 0), bot0 - front_h - radius, fx2 + (ext if e else 0),
                 bot0 - 1, 3, fill=face + (255,))
        front = fl.result()
        px = front.load()
        for y in range(max(0, bot0 - front_h), bot0):
            t = (y - (bot0 - front_h)) / max(1, front_h - 1)
            for x in range(32):
                if px[x, y][3]:
                    c = mix(face, tuple(v // 2 for v in face), t * 0.8)
                    if (y - (bot0 - front_h)) % 6 == 5 or (x + (y // 6) * 7) % 14 == 0:
                        c = tuple(v * 3 // 4 for v in c)
                    px[x, y] = c + (px[x, y][3],)
        img.alpha_composite(front)
    top_img = top.copy()
    rl = Layer(32, 32)
    rl.rrect(*box, radius, fill=None, outline=rim + (255,), width=2.2)
    rl.rrect(box[0] + 2, box[1] + 2, box[2] - 2, box[3] - 2, max(1, radius - 2), fill=None,
             outline=rim_hi + (180,), width=1.0)
    for (cx, cy, a, b, d) in corners:
        if flags[a] and flags[b] and not flags[d]:
            rl.circle(cx, cy, notch + 1.1, fill=None, outline=rim + (255,), width=2.2)
    top_img.alpha_composite(rl.result())
    top_img.putalpha(top_mask)
    img.alpha_composite(top_img)
    out = Image.new("RGBA", (32, 32), ground + (255,))
    out.paste(img, (0, 0), clip)
    return out


def draw_walls():
    W, H = rects.SHEET_SIZES["walls_32x32.png"]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    seen = {}
    for combo in itertools.product((0, 1), repeat=8):
        n, s, w, e, nw, ne, sw, se = combo
        t = _wall_rule(n, s, w, e, nw, ne, sw, se)
        seen.setdefault(t, dict(zip(("n", "s", "w", "e", "nw", "ne", "sw", "se"), combo)))
    assert sorted(seen) == list(range(47)), sorted(seen)
    top = bricks(7, base=(170, 160, 146), mortar=(110, 102, 96))
    for t, flags in seen.items():
        tile = blob_tile(flags, top, rim=(64, 56, 50), rim_hi=(226, 218, 204),
                         face=(118, 108, 98), ground=(52, 46, 42), front_h=7)
        sheet.paste(tile, ((t % 8) * 32, (t // 8) * 32))
    return finish_opaque(sheet)


# --------------------------------------------------------------- big walls
NEIGHBOURS = ("N", "S", "W", "E", "NW", "NE", "SW", "SE", "S2", "S2W", "S2E")


def bigwall_rule(cell, nb):
    """The big-wall tile of an outside cell ('o') or big-wall cell ('b'); nb
    holds each neighbour's kind: 'o' outside, 'b' big wall, 'w' wall,
    'f' anything else."""
    sol = {k: nb[k] in "ob" for k in NEIGHBOURS}
    N, S, W, E = sol["N"], sol["S"], sol["W"], sol["E"]
    NW, NE, SW, SE = sol["NW"], sol["NE"], sol["SW"], sol["SE"]
    S2, S2W, S2E = sol["S2"], sol["S2W"], sol["S2E"]
    s_big = nb["S"] == "b"
    nw_not_other = nb["NW"] in "wob"
    ne_not_other = nb["NE"] in "wob"
    s2w_other = nb["S2W"] == "f"
    if cell == "o":
        if W and E:
            if not N:
                if not S:
                    return 5
                if S2:
                    if S2W and S2E:
                        return 43
                    if S2E:
                        return 46
                    if S2W:
                        return 43 if s_big else 47
                    return 14
                return 43 if s_big else 1
            if not S:
                return 10
            if S2:
                if NW and NE and SW and SE:
                    return 45
                if not SE:
                    return 49
                if not SW:
                    return 48
                return 55 if NE else 56 if NW else 60
            if NE and NW:
                return 45 if s_big else 44
            if NW:
                return (56 if s_big else 53) if SW else 6
            if NE:
                return (55 if s_big else 54) if SE else 8
            return 15
        if W:
            if not N:
                if S2:
                    return 21 if S2W else 2
                return 21 if s_big else 19
            if not S:
                return 11
            if S2:
                if not SW:
                    return 3
                if s2w_other:
                    return 31 if nw_not_other else 12
                return 49 if NW else 28
            return (49 if s_big else 23) if NW else 8
        if E:
            if not N:
                if S2:
                    return 20 if S2E else 0
                return 18
            if not S:
                return 9
            if not SE:
                return 3
            if S2:
                return 48 if NE else 59 if S2E else 13
            return 22 if NE else 6
        if not N:
            return 5
        return 3 if S else 4
    # big wall
    if W and E:
        if not N:
            return 25
        if not S:
            return 34
        if NW and NE and SW and SE:
            return 45 if S2 else 7
        if S2:
            if not SW:
                return 51 if SE else 42
            if not SE:
                return 50 if nw_not_other else 57
            return 62 if ne_not_other else 61
        if SW and SE:
            return 62 if ne_not_other else 61
        if SW:
            return 50 if NW else 57
        if SE:
            return 51 if NE else 52
        return 42
    if W:
        if not N:
            return 26
        if not S:
            return 35
        return 29 if not SW else 49 if NW else 41
    if E:
        if not N:
            return 24 if S2 else 38
        if not S:
            return 33
        return 27 if not SE else 48 if NE else 30
    if not N:
        return 37
    return 3 if S else 36


TOP_CUT = {24, 25, 26, 37, 38, 39}     # drawn without their top 7 rows
BOTTOM_CUT = {4, 9, 10, 11}            # drawn without their bottom 8 rows


def bigwall_features():
    """tile -> {neighbour: True (always solid), False (always open), None}."""
    choices = {"N": "of", "S": "obf", "W": "of", "E": "of", "NW": "owf", "NE": "owf",
               "SW": "of", "SE": "of", "S2": "of", "S2W": "owf", "S2E": "of"}
    keys = list(NEIGHBOURS)
    found = {}
    for cell in "ob":
        for combo in itertools.product(*(choices[k] for k in keys)):
            nb = dict(zip(keys, combo))
            t = bigwall_rule(cell, nb)
            f = found.setdefault(t, {k: set() for k in keys})
            for k in keys:
                f[k].add(nb[k] in "ob")
    out = {}
    for t, f in found.items():
        out[t] = {k: (next(iter(v)) if len(v) == 1 else None) for k, v in f.items()}
    return out


def shingles():
    """Slate roof shingles, rows of rounded tiles overlapping downwards; the
    32x32 texture repeats seamlessly."""
    base = noise_texture(32, 32, (84, 88, 108), 7, seed=61, scale=4)
    px = base.load()
    for y in range(32):
        row, yy = y // 8, y % 8
        off = 4 if row % 2 else 0
        for x in range(32):
            xx = (x + off) % 8
            c = px[x, y][:3]
            # each shingle is 8 wide, 8 high, its lower edge rounded
            edge_y = 7 - (1.6 if xx in (0, 7) else 0.6 if xx in (1, 6) else 0)
            if xx == 0 or yy > edge_y:
                c = (52, 54, 70)
            elif yy < 2:
                c = tuple(max(0, v - 10) for v in c)  # under the row above
            elif yy >= edge_y - 1:
                c = tuple(min(255, v + 14) for v in c)
            px[x, y] = c + (255,)
    return base


def draw_bigwalls():
    W, H = rects.SHEET_SIZES["bigwalls_32x32.png"]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    feats = bigwall_features()
    top = shingles()
    for t in range(63):
        f = feats.get(t)
        if f is None:
            flags = {k: True for k in ("n", "s", "w", "e", "nw", "ne", "sw", "se")}
        else:
            flags = {k.lower(): (f[k] is not False) for k in ("N", "S", "W", "E", "NW", "NE",
                                                               "SW", "SE")}
        # the cut tiles: the game shows only rows 7 to 31, or 0 to 23
        top0 = 7 if t in TOP_CUT else 0
        bot0 = 24 if t in BOTTOM_CUT else 32
        tile = blob_tile(flags, top, rim=(44, 46, 60), rim_hi=(150, 156, 184),
                         face=(120, 112, 104), ground=(30, 28, 34),
                         front_h=14 if t in BOTTOM_CUT else 18, radius=5, top0=top0, bot0=bot0)
        sheet.paste(tile, ((t % 8) * 32, (t // 8) * 32))
    return finish_opaque(sheet)
