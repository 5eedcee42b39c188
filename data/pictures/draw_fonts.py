"""The two font sheets: every glyph rendered from DejaVu Sans into its
rectangle of the glyph table.

Style 0 ("fonts.png") is the bold caption font: white letters with a dark
brown outline, legible on buttons, on the board and on the background.
Style 1 ("fonts2.png") is the plain text font, drawn white because the game
tints it (black on the panels, blue for links), with a dark shadow below and
to the right so that, left white, it still reads on the light panels (tinting
scales the white and leaves the dark shadow dark; a shadow rather than an
outline keeps the gaps of small letters such as the dot of an i open). "*" and "#" are drawn as the
left and right page arrows of the help pages; bytes 1 and 2 (style 0 only)
are two little cheeses, a wedge and a slice.
"""
from PIL import Image, ImageDraw, ImageFont

import glyphs
import rects
from sheetlib import SS, SANS_BOLD, Layer, finish_keyed

OUTLINE = (52, 30, 12, 255)

STYLE = {
    # font, size, baseline within the row, outline width
    0: (SANS_BOLD, 17.0, 19, 1.25),
    1: (SANS_BOLD, 15.0, 16, 0),
}
# The shadow of style 1: offset in pixels and colour.
SHADOW = {1: (1.0, OUTLINE)}


def _char(byte):
    return bytes([byte]).decode("cp1252")


def render_glyph(style, ch, w, h):
    """One glyph as a w x h RGBA picture: centred on its ink, on the style's
    baseline, squeezed sideways when it would not fit."""
    font_path, size, base, stroke = STYLE[style]
    font = ImageFont.truetype(font_path, int(round(size * SS)))
    sw = int(round(stroke * SS))
    big_w = int(size * SS * 3)
    big_h = h * SS
    img = Image.new("RGBA", (big_w, big_h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if style in SHADOW:
        off, colour = SHADOW[style]
        o = int(round(off * SS))
        d.text((big_w // 3 + o, base * SS + o), ch, font=font, anchor="ls", fill=colour)
    d.text((big_w // 3, base * SS), ch, font=font, anchor="ls", fill=(255, 255, 255, 255),
           stroke_width=sw, stroke_fill=OUTLINE if sw else None)
    box = img.getbbox()
    out = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    if box is None:
        return _reduce(out, w, h)
    x1, _, x2, _ = box
    ink = img.crop((x1, 0, x2, big_h))
    room = (w - (0.25 if style == 0 else 0.0)) * SS
    if ink.width > room:
        ink = ink.resize((int(room), big_h), Image.LANCZOS)
    elif style == 1 and ink.width < room - SS:
        # the plain font's cells are wide and every glyph is followed by two
        # pixels of spacing: widen the letters a little so words hold together
        grow = min(1.3, (room - 0.5 * SS) / ink.width)
        ink = ink.resize((int(ink.width * grow), big_h), Image.LANCZOS)
    out.alpha_composite(ink, (int((w * SS - ink.width) / 2), 0))
    return _reduce(out, w, h)


def _reduce(img, w, h):
    return img.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def gouda(w, h):
    """Byte 1: a wedge of orange cheese with a red rind."""
    L = Layer(w, h)
    L.poly([(2, 21), (25, 21), (25, 12), (6, 7)], fill=OUTLINE)
    L.poly([(3, 19.5), (24, 19.5), (24, 12.5), (6.5, 8)], fill=(250, 176, 40, 255))
    L.poly([(3, 19.5), (24, 19.5), (24, 17.5), (3, 17.5)], fill=(196, 40, 32, 255))
    L.poly([(6.5, 8), (24, 12.5), (24, 13.8), (5.6, 9.4)], fill=(255, 214, 110, 255))
    L.circle(15, 14.5, 1.5, fill=(214, 132, 20, 255))
    L.circle(20.5, 15, 1.0, fill=(214, 132, 20, 255))
    return L.result()


def emmental(w, h):
    """Byte 2: a slice of pale cheese with round holes."""
    L = Layer(w, h)
    L.rrect(2, 5, 25, 22, 3, fill=OUTLINE)
    L.rrect(3.2, 6.2, 23.8, 20.8, 2.5, fill=(255, 236, 150, 255))
    L.rrect(3.2, 6.2, 23.8, 8.2, 1.5, fill=(255, 248, 205, 255))
    for cx, cy, r in ((8, 12, 2.4), (16, 10.5, 1.6), (19, 16, 2.6), (10, 18, 1.3)):
        L.circle(cx, cy, r, fill=(214, 176, 70, 255))
    return L.result()


def page_arrow(style, w, h, right):
    """"*" and "#" are the page arrows of the help pages (left and right):
    bold arrows, white like the letters of their style."""
    L = Layer(w, h)
    cy = h / 2.0 + (0.5 if style == 0 else 0.5)
    x1, x2 = 1.5, w - 1.5
    half = min(h * 0.36, 8.5 if style == 0 else 7.0)
    shaft = half * 0.45
    head = min(w * 0.5, half * 1.25)
    if right:
        pts = [(x1, cy - shaft), (x2 - head, cy - shaft), (x2 - head, cy - half), (x2, cy),
               (x2 - head, cy + half), (x2 - head, cy + shaft), (x1, cy + shaft)]
    else:
        pts = [(x2, cy - shaft), (x1 + head, cy - shaft), (x1 + head, cy - half), (x1, cy),
               (x1 + head, cy + half), (x1 + head, cy + shaft), (x2, cy + shaft)]
    if style == 0:
        L.poly(pts, fill=(255, 255, 255, 255), outline=OUTLINE, width=1.6)
    else:
        L.poly(pts, fill=(255, 255, 255, 255))
    return L.result()


def draw(style):
    sheet_name = glyphs.SHEET[style]
    W, H = rects.SHEET_SIZES[sheet_name]
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for i, (x1, y1, x2, y2) in enumerate(glyphs.RECTS[style]):
        w, h = x2 - x1, y2 - y1
        if w <= 0 or h <= 0:
            continue
        b = glyphs.GLYPH_BYTES[i][0]
        if b == 1:
            pic = gouda(w, h)
        elif b == 2:
            pic = emmental(w, h)
        elif b in (ord("*"), ord("#")):
            pic = page_arrow(style, w, h, right=b == ord("#"))
        else:
            pic = render_glyph(style, _char(b), w, h)
        sheet.alpha_composite(pic, (x1, y1))
    # The underline strip: white (tinted like the text), 32 pixels long.
    ux, uy, uh = glyphs.UNDERLINE[style]
    under = Image.new("RGBA", (32, uh), (255, 255, 255, 255))
    if style == 0:
        for x in range(32):  # a dark lower edge, like the letters' outline
            under.putpixel((x, 1), OUTLINE)
    sheet.paste(under, (ux, uy))
    return finish_keyed(sheet)
