"""Shared helpers for drawing the picture sheets.

Everything is drawn with PIL onto RGBA images. Shapes are drawn on a
supersampled layer and reduced with premultiplied alpha, so edges are smooth
and transparent pixels carry no stray colour. Sheets are written by our own
PNG writer (fixed chunks, fixed zlib level, no time stamps), so the same
source always gives the same bytes.
"""
import random
import struct
import zlib

from PIL import Image, ImageDraw, ImageFont, ImageFilter

KEY = (255, 0, 255)
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS = FONT_DIR + "DejaVuSans.ttf"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"

SS = 4  # supersampling factor of the drawing layers


# ------------------------------------------------------------------ PNG out
def png_bytes(img):
    """Encodes an RGBA image as an 8-bit RGBA PNG: IHDR, one IDAT, IEND."""
    img = img.convert("RGBA")
    w, h = img.size
    raw = img.tobytes()
    stride = w * 4
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    idat = comp.compress(rows) + comp.flush()
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def finish_keyed(img):
    """Prepares a sheet that the game loads with the magenta colour key:
    every fully transparent pixel becomes exactly the key, and no visible
    pixel keeps the key's colour by accident."""
    px = img.load()
    w, h = img.size
    for y in range(h):
        for x in range(w):
            r, g, b, a = px[x, y]
            if a == 0:
                px[x, y] = (255, 0, 255, 0)
            elif (r, g, b) == KEY:
                px[x, y] = (254, 0, 255, a)
    return img


def finish_opaque(img, under=(0, 0, 0)):
    """Flattens a sheet that is drawn without blending onto a solid colour."""
    base = Image.new("RGBA", img.size, under + (255,))
    base.alpha_composite(img)
    px = base.load()
    w, h = base.size
    for y in range(h):
        for x in range(w):
            r, g, b, a = px[x, y]
            if (r, g, b) == KEY:
                px[x, y] = (254, 0, 255, 255)
    return base


def save(img, path):
    with open(path, "wb") as f:
        f.write(png_bytes(img))


# ------------------------------------------------------------- drawing layers
class Layer:
    """A supersampled RGBA drawing surface of w x h final pixels.

    Coordinates given to its methods are in final pixels (floats allowed);
    they are scaled by SS internally."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def s(v):
        return v * SS

    def box(self, x1, y1, x2, y2):
        return [x1 * SS, y1 * SS, x2 * SS - 1, y2 * SS - 1]

    # ImageDraw writes a colour with its alpha straight into the pixels; a
    # see-through shape drawn over others would punch a hole. Such shapes are
    # drawn on a scratch image over their bounding box and composited.
    def _paint(self, colours, bbox, fn):
        # a fully transparent colour erases, as it should
        see_through = any(c is not None and len(c) == 4 and 0 < c[3] < 255 for c in colours)
        if not see_through:
            fn(self.d, 0, 0)
            return
        x1, y1, x2, y2 = [int(v) for v in bbox]
        x1, y1 = max(0, x1 - 2), max(0, y1 - 2)
        x2, y2 = min(self.img.width, x2 + 3), min(self.img.height, y2 + 3)
        if x2 <= x1 or y2 <= y1:
            return
        tmp = Image.new("RGBA", (x2 - x1, y2 - y1), (0, 0, 0, 0))
        fn(ImageDraw.Draw(tmp), -x1, -y1)
        self.img.alpha_composite(tmp, (x1, y1))

    @staticmethod
    def _shift(box, dx, dy):
        return [box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy]

    def ellipse(self, x1, y1, x2, y2, fill=None, outline=None, width=0):
        b = self.box(x1, y1, x2, y2)
        self._paint((fill, outline), b, lambda d, dx, dy: d.ellipse(
            self._shift(b, dx, dy), fill=fill, outline=outline, width=int(round(width * SS))))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width)

    def rect(self, x1, y1, x2, y2, fill=None, outline=None, width=0):
        b = self.box(x1, y1, x2, y2)
        self._paint((fill, outline), b, lambda d, dx, dy: d.rectangle(
            self._shift(b, dx, dy), fill=fill, outline=outline, width=int(round(width * SS))))

    def rrect(self, x1, y1, x2, y2, r, fill=None, outline=None, width=0):
        b = self.box(x1, y1, x2, y2)
        self._paint((fill, outline), b, lambda d, dx, dy: d.rounded_rectangle(
            self._shift(b, dx, dy), radius=r * SS, fill=fill, outline=outline,
            width=int(round(width * SS))))

    def poly(self, pts, fill=None, outline=None, width=0):
        p = [(x * SS, y * SS) for x, y in pts]
        xs, ys = [q[0] for q in p], [q[1] for q in p]
        pad = width * SS
        bbox = (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)

        def fn(d, dx, dy):
            q = [(x + dx, y + dy) for x, y in p]
            d.polygon(q, fill=fill)
            if outline is not None and width > 0:
                d.line(q + [q[0]], fill=outline, width=int(round(width * SS)), joint="curve")
        self._paint((fill, outline), bbox, fn)

    def line(self, pts, fill, width=1.0, round_caps=True):
        p = [(x * SS, y * SS) for x, y in pts]
        wd = max(1, int(round(width * SS)))
        xs, ys = [q[0] for q in p], [q[1] for q in p]
        bbox = (min(xs) - wd, min(ys) - wd, max(xs) + wd, max(ys) + wd)

        def fn(d, dx, dy):
            q = [(x + dx, y + dy) for x, y in p]
            d.line(q, fill=fill, width=wd, joint="curve")
            if round_caps:
                rr = wd / 2.0
                for (x, y) in (q[0], q[-1]):
                    d.ellipse([x - rr, y - rr, x + rr, y + rr], fill=fill)
        self._paint((fill,), bbox, fn)

    def arc(self, x1, y1, x2, y2, start, end, fill, width=1.0):
        b = self.box(x1, y1, x2, y2)
        self._paint((fill,), b, lambda d, dx, dy: d.arc(
            self._shift(b, dx, dy), start, end, fill=fill, width=int(round(width * SS))))

    def text(self, x, y, s, size, fill, font=SANS_BOLD, anchor="la", stroke=0, stroke_fill=None):
        f = ImageFont.truetype(font, int(round(size * SS)))
        self.d.text((x * SS, y * SS), s, font=f, fill=fill, anchor=anchor,
                    stroke_width=int(round(stroke * SS)), stroke_fill=stroke_fill)

    def paste_layer(self, other, x, y):
        """Composites another layer's full-resolution image at (x, y)."""
        self.img.alpha_composite(other.img, (int(x * SS), int(y * SS)))

    def result(self):
        """The layer reduced to its final size with premultiplied alpha."""
        pre = self.img.convert("RGBa")
        small = pre.resize((self.w, self.h), Image.BOX)
        return small.convert("RGBA")


def text_size(s, size, font=SANS_BOLD):
    f = ImageFont.truetype(font, int(round(size * SS)))
    l, t, r, b = f.getbbox(s)
    return (r - l) / SS, (b - t) / SS


def shadow(img, dx=1, dy=1, blur=1.0, alpha=0.45):
    """A soft drop shadow of a picture, offset by (dx, dy), under the picture."""
    w, h = img.size
    a = img.getchannel("A").point(lambda v: int(v * alpha))
    sh = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sh.putalpha(a)
    sh = sh.filter(ImageFilter.GaussianBlur(blur)) if blur > 0 else sh
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(sh, (dx, dy)) if dx >= 0 and dy >= 0 else out.paste(sh, (dx, dy))
    out.alpha_composite(img)
    return out


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def shade(c, f):
    """Scales a colour towards black (f < 1) or white (f > 1)."""
    if f <= 1:
        return tuple(int(round(v * f)) for v in c[:3]) + tuple(c[3:])
    t = f - 1
    return tuple(int(round(v + (255 - v) * t)) for v in c[:3]) + tuple(c[3:])


def rng(seed):
    return random.Random(seed)


def noise_texture(w, h, base, amount, seed, wrap=True, scale=1):
    """A tileable value-noise texture around a base colour."""
    r = rng(seed)
    gw, gh = max(1, w // scale), max(1, h // scale)
    grid = [[r.uniform(-1, 1) for _ in range(gw)] for _ in range(gh)]
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            fx, fy = x / scale, y / scale
            x0, y0 = int(fx) % gw, int(fy) % gh
            x1, y1 = (x0 + 1) % gw, (y0 + 1) % gh
            tx, ty = fx - int(fx), fy - int(fy)
            tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
            v = (grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx) * (1 - ty) + \
                (grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx) * ty
            px[x, y] = tuple(max(0, min(255, int(round(c + v * amount)))) for c in base) + (255,)
    return img


def rotate_pic(img, quarter_turns):
    """Rotates a picture by multiples of 90 degrees counter-clockwise."""
    ops = {0: None, 1: Image.Transpose.ROTATE_90, 2: Image.Transpose.ROTATE_180,
           3: Image.Transpose.ROTATE_270}
    op = ops[quarter_turns % 4]
    return img if op is None else img.transpose(op)
