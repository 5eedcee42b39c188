"""The menu background, "background.png" (640 x 480, drawn opaque): a warm
striped wallpaper with a faint cheese motif above a wooden skirting and a
plank floor, quiet enough for the white boxes and texts on top of it.
"""
import math

from PIL import Image

from sheetlib import Layer, finish_opaque, mix, rng

W, H = 640, 480
FLOOR_Y = 404


def draw():
    img = Image.new("RGBA", (W, H))
    px = img.load()
    for y in range(FLOOR_Y):
        t = y / FLOOR_Y
        for x in range(W):
            stripe = (x // 20) % 2
            base = (246, 218, 160) if stripe else (238, 206, 146)
            c = mix(base, (214, 168, 110), t * 0.55)
            # a soft light from the top centre
            glow = max(0.0, 1.0 - math.hypot((x - 320) / 420.0, (y - 60) / 380.0))
            c = mix(c, (255, 244, 214), glow * 0.35)
            px[x, y] = c + (255,)
    L = Layer(W, H)
    r = rng(77)
    # faint cheese wedges on the wallpaper, in a loose grid
    for gy in range(0, FLOOR_Y - 30, 64):
        for gx in range(0, W, 80):
            x = gx + 40 + (32 if (gy // 64) % 2 else 0) + r.uniform(-6, 6)
            y = gy + 34 + r.uniform(-5, 5)
            k = r.uniform(0.85, 1.1)
            pts = [(x - 12 * k, y + 7 * k), (x + 12 * k, y + 7 * k), (x + 12 * k, y - 3 * k),
                   (x - 8 * k, y - 8 * k)]
            L.poly(pts, fill=(230, 180, 90, 70))
            L.circle(x + 2 * k, y + 1 * k, 2.2 * k, fill=(214, 160, 80, 60))
            L.circle(x - 5 * k, y + 3 * k, 1.4 * k, fill=(214, 160, 80, 60))
    # skirting board
    L.rect(0, FLOOR_Y - 26, W, FLOOR_Y, fill=(140, 82, 42, 255))
    L.rect(0, FLOOR_Y - 26, W, FLOOR_Y - 22, fill=(176, 112, 62, 255))
    L.rect(0, FLOOR_Y - 2, W, FLOOR_Y, fill=(80, 46, 22, 255))
    # a mouse hole in the skirting, at the left
    L.d.chord(L.box(176, FLOOR_Y - 40, 216, FLOOR_Y + 40), 180, 360, fill=(40, 26, 18, 255))
    L.d.arc(L.box(176, FLOOR_Y - 40, 216, FLOOR_Y + 40), 180, 360, fill=(96, 58, 30, 255), width=12)
    img.alpha_composite(L.result())
    # the floor: planks in perspective-free rows
    px = img.load()
    tones = [(170, 112, 62), (160, 104, 56), (178, 120, 68), (164, 108, 60)]
    for y in range(FLOOR_Y, H):
        row = (y - FLOOR_Y) // 19
        yy = (y - FLOOR_Y) % 19
        for x in range(W):
            c = tones[row % 4]
            g = math.sin(x * 0.07 + row * 1.7 + math.sin(x * 0.013 + row) * 2.0)
            c = tuple(int(v + 8 * g) for v in c)
            joint = (x + row * 137) % 180 == 0
            if yy == 18 or joint:
                c = (96, 58, 30)
            elif yy == 0:
                c = tuple(min(255, v + 16) for v in c)
            px[x, y] = c + (255,)
    # a gentle shadow along the floor's back edge
    for y in range(FLOOR_Y, FLOOR_Y + 8):
        a = (FLOOR_Y + 8 - y) / 8.0 * 0.35
        for x in range(W):
            c = px[x, y]
            px[x, y] = tuple(int(v * (1 - a)) for v in c[:3]) + (255,)
    return finish_opaque(img)
