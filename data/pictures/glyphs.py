"""The bitmap font's glyph table: which byte is which glyph, and where each
glyph stands on "fonts.png" (style 0) and "fonts2.png" (style 1).

Glyphs stand in rows in index order, packed from the left: each glyph starts
one pixel after the previous one ends. Style 0 rows are 26 pixels high (the
last one 25) with a one-pixel gap, style 1 rows 21 pixels high with a
one-pixel gap. Text is Windows-1252; bytes 1 and 2 are two picture glyphs.

Other tools (the language-file checks) import this module to measure texts.
"""

# The glyph order: index -> the bytes that map to it (the first one is the
# character drawn). 0xB4, the acute accent, shares the apostrophe's glyph.
_LOWER = [ord(c) for c in "abcdefghijklmnopqrstuvwxyz"]
_UPPER = [ord(c) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
_ACC_LOWER = [0xE4, 0xF6, 0xFC, 0xDF, 0xE0, 0xE2, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB,
              0xEE, 0xEF, 0xF4, 0xF9, 0xFB]
_ACC_UPPER = [0xC4, 0xD6, 0xDC, 0xC0, 0xC2, 0xC7, 0xC9, 0xC8, 0xCA, 0xCB, 0xCE,
              0xCF, 0xD4, 0xDB]
_DIGITS = [ord(c) for c in "0123456789"]
_PUNCT = [ord(c) for c in "!\"$/%?`'"] + [ord(c) for c in ",.-;:*#"] + [1, 2]

GLYPH_BYTES = [[b] for b in _LOWER + _UPPER + _ACC_LOWER + _ACC_UPPER + _DIGITS + _PUNCT]
GLYPH_BYTES[99].append(0xB4)
GLYPH_COUNT = len(GLYPH_BYTES)  # 109

BYTE_TO_GLYPH = {}
for _i, _bs in enumerate(GLYPH_BYTES):
    for _b in _bs:
        BYTE_TO_GLYPH[_b] = _i

# Widths, row by row, in glyph order.
STYLE0_ROWS = [
    [11, 11, 9, 11, 10, 10, 11, 11, 7, 10, 11, 7, 17, 12, 10, 12, 12, 10, 8, 9, 11, 11],
    [15, 10, 12, 10, 13, 12, 11, 13, 11, 11, 13, 12, 9, 11, 14, 9, 15, 13, 13],
    [12, 12, 12, 11, 11, 13, 12, 14, 14, 12, 11, 11, 10, 11, 12, 11, 11, 10, 10, 10],
    [10, 10, 7, 8, 10, 11, 11, 13, 13, 13, 13, 13, 11, 11, 11, 11, 11, 9, 9, 13, 13],
    [12, 7, 11, 11, 12, 12, 12, 11, 12, 12, 9, 9, 12, 11, 14, 13, 6, 6, 7, 8, 10, 7, 8],
    [25, 25, 27, 27],
]
STYLE1_ROWS = [
    [8, 9, 8, 9, 9, 6, 9, 8, 4, 6, 9, 4, 14, 8, 10, 9, 9, 6, 8, 6, 8, 9, 14, 9, 9, 8],
    [13, 10, 11, 12, 9, 9, 13, 10, 6, 7, 11, 9, 12, 10, 13, 8, 13, 11, 11, 12, 10, 13],
    [17, 11, 12, 11, 8, 10, 8, 9, 8, 8, 8, 9, 9, 9, 9, 6, 6, 10, 8, 8, 13, 13, 12],
    [13, 13, 11, 9, 9, 9, 9, 6, 6, 13, 10, 10, 8, 8, 9, 10, 9, 10, 9, 10, 10, 4, 7, 9, 8],
    [18, 8, 4, 4, 4, 4, 6, 4, 4, 17, 17],
]

LINE_HEIGHT = {0: 26, 1: 21}
SPACE_WIDTH = {0: 9, 1: 6}
SPACING = {0: 0, 1: 2}
# Where the underline strip is taken from (x, y, height), 32 pixels wide.
UNDERLINE = {0: (109, 135, 2), 1: (102, 88, 1)}
SHEET = {0: "fonts.png", 1: "fonts2.png"}


def _rects(rows, row_h, pitch, last_bottom=None):
    out = []
    for r, widths in enumerate(rows):
        y1 = pitch * r
        y2 = y1 + row_h
        if last_bottom is not None and r == len(rows) - 1:
            y2 = last_bottom
        x = 0
        for w in widths:
            out.append((x, y1, x + w, y2))
            x += w + 1
    return out


STYLE0_RECTS = _rects(STYLE0_ROWS, 26, 27, last_bottom=160)
_s1 = _rects(STYLE1_ROWS, 21, 22)
STYLE1_RECTS = _s1 + [(0, 0, 0, 0), (0, 0, 0, 0)]  # bytes 1 and 2 are spaces there
RECTS = {0: STYLE0_RECTS, 1: STYLE1_RECTS}
assert len(STYLE0_RECTS) == GLYPH_COUNT and len(STYLE1_RECTS) == GLYPH_COUNT


def glyph_rect(style, byte):
    """(x1, y1, x2, y2) of a byte's glyph, or None when it has none."""
    g = BYTE_TO_GLYPH.get(byte)
    return None if g is None else RECTS[style][g]


def measure(text, style):
    """(width, height) of a text (bytes) as the game measures it."""
    if isinstance(text, str):
        text = text.encode("cp1252")
    lh = LINE_HEIGHT[style]
    width, height, cur = 0, lh, 0
    n = len(text)
    for i, c in enumerate(text):
        if c == 0x20:
            cur += SPACE_WIDTH[style]
        elif c == 0x0A:
            height += lh + 5
            cur = 0
        else:
            r = glyph_rect(style, c)
            if r is not None and r[2] - r[0] > 0:
                cur += r[2] - r[0]
                if n < 2 or i < n - 2:
                    cur += SPACING[style]
            elif r is not None:
                cur += SPACE_WIDTH[style]  # a zero-width glyph counts as a space
        width = max(width, cur)
    return width, height


def glyph_name(i):
    b = GLYPH_BYTES[i][0]
    if b == 1:
        return "byte1"
    if b == 2:
        return "byte2"
    names = {ord('"'): "quote", ord("`"): "grave", ord("'"): "apostrophe", ord(","): "comma",
             ord("."): "period", ord("-"): "minus", ord(";"): "semicolon", ord(":"): "colon",
             ord("*"): "star", ord("#"): "hash", ord("!"): "exclam", ord("$"): "dollar",
             ord("/"): "slash", ord("%"): "percent", ord("?"): "question"}
    if b in names:
        return names[b]
    if b < 0x80:
        return chr(b)
    return "x%02X" % b
