"""Every rectangle the game blits from its picture sheets, by sheet.

This table is the one list of named rectangles: the drawing code places its
pictures by it, the build writes it out as "rectangles.txt" for the sheet
tests, and the contact sheet outlines and names it.

Each entry is (name, x1, y1, x2, y2, kind); x2 and y2 are exclusive.
kind:
  pic    a picture: not all transparent and not all one colour
  opaque a picture drawn with blending off: also no transparent pixel at all
  solid  a plain area (a frame strip, a box centre): not all transparent
"""
import glyphs

SHEET_SIZES = {
    "tiles.png": (512, 512),
    "doors.png": (384, 256),
    "background.png": (640, 480),
    "fonts.png": (256, 160),
    "fonts2.png": (256, 112),
    "walls_32x32.png": (256, 192),
    "bigwalls_32x32.png": (256, 256),
    "cheese_32x32.png": (256, 256),
}

# Sheets loaded with the magenta colour key; the others are drawn opaque.
KEYED = {"tiles.png", "doors.png", "background.png", "fonts.png", "fonts2.png",
         "cheese_32x32.png"}


def tile13(n):
    return (n % 13) * 32, (n // 13) * 32


def _tile(name, n, kind="pic"):
    x, y = tile13(n)
    return (name, x, y, x + 32, y + 32, kind)


OBJECT_NAMES = {
    5: "flowerpot", 6: "jam_jar", 7: "teacup", 8: "apple", 9: "books",
    10: "crate", 11: "barrel", 12: "spool", 13: "candle", 14: "boot",
    15: "bottle", 16: "mushroom", 17: "bucket", 18: "stone", 19: "teapot",
    20: "pointers_left", 21: "pointers_right",
}


def _tiles_png():
    t = []
    t.append(_tile("floor_style1", 0))
    t.append(_tile("floor_style2", 1))
    t.append(_tile("floor_style0", 2))
    t.append(_tile("pit_under_style1", 3))
    t.append(_tile("pit_under_other", 4))
    t.append(_tile("pit_under_style0", 5))
    t.append(_tile("pit_under_pit", 6))
    for i in range(4):
        t.append(_tile("pattern_%d" % i, 7 + i))
    for typ in range(5, 22):
        t.append(_tile("object_%d_%s" % (typ, OBJECT_NAMES[typ]), typ + 6))
    # Hint arrows; tile 42 is the left arrow, shown again on the options screen.
    t += [("arrow_down", 0, 96, 32, 128, "pic"), ("arrow_up", 32, 96, 64, 128, "pic"),
          ("arrow_right", 64, 96, 96, 128, "pic"), ("arrow_left_tile42", 96, 96, 128, 128, "pic")]
    t += [("select_strip_h", 128, 96, 160, 98, "pic"), ("select_strip_v", 128, 96, 130, 128, "pic"),
          ("select_corner", 128, 96, 130, 98, "solid")]
    t += [("pointer_action", 0, 68, 25, 93, "pic"), ("pointer_plain", 25, 68, 50, 93, "pic"),
          ("solved_mark", 51, 65, 86, 94, "pic")]
    # Slider pieces; the marker lies inside pit tile 6.
    t += [("slider_cap_left", 114, 128, 118, 148, "pic"),
          ("slider_cap_left_empty", 149, 128, 153, 148, "pic"),
          ("slider_full", 118, 128, 148, 148, "pic"),
          ("slider_empty", 114, 148, 144, 168, "pic"),
          ("slider_cap_right", 145, 148, 149, 168, "pic"),
          ("slider_cap_right_full", 149, 148, 153, 168, "pic"),
          ("slider_marker", 200, 0, 202, 20, "pic")]
    t += [("exit_spin", 161, 97, 220, 156, "pic"), ("help_picture", 153, 157, 203, 207, "opaque")]
    # The rounded box, a white nine-slice tinted by the game.
    t += [("box_corner_tl", 100, 168, 105, 173, "pic"), ("box_corner_tr", 135, 168, 141, 173, "pic"),
          ("box_corner_bl", 100, 203, 105, 208, "pic"), ("box_corner_br", 135, 203, 140, 208, "pic"),
          ("box_edge_top", 105, 168, 135, 173, "pic"), ("box_edge_bottom", 105, 203, 135, 208, "pic"),
          ("box_edge_left", 100, 173, 105, 203, "pic"), ("box_edge_right", 135, 173, 140, 203, "pic"),
          ("box_centre", 104, 172, 136, 204, "solid")]
    t += [("button_menu", 221, 96, 264, 138, "pic"), ("button_menu_hover", 305, 96, 348, 138, "pic"),
          ("button_undo", 263, 96, 305, 138, "pic"), ("button_undo_hover", 347, 96, 389, 138, "pic")]
    for name, L in (("textframe", 221), ("textframe_selected", 281)):
        t += [(name + "_left", L, 139, L + 20, 183, "pic"),
              (name + "_middle", L + 18, 139, L + 34, 183, "pic"),
              (name + "_right", L + 39, 139, L + 59, 183, "pic")]
    t.append(("trophy", 342, 140, 417, 215, "pic"))
    for f, n in enumerate(("down", "up", "left", "right")):
        t.append(("mouse_" + n, f * 32, 208, f * 32 + 32, 240, "pic"))
    t += [("tail_down", 139, 208, 151, 234, "pic"), ("tail_up", 128, 208, 139, 234, "pic"),
          ("tail_left", 151, 220, 176, 232, "pic"), ("tail_right", 151, 208, 176, 220, "pic")]
    t.append(("door_hub", 176, 208, 198, 231, "pic"))
    for s in range(3):
        t.append(("exit_marker_%d" % s, 198 + 27 * s, 208, 225 + 27 * s, 236, "pic"))
    t.append(("eyes", 279, 208, 308, 218, "pic"))
    t.append(("title_panel", 0, 240, 360, 361, "pic"))
    t += [("play_en", 1, 361, 163, 420, "pic"), ("play_de", 1, 421, 163, 480, "pic")]
    t += [("icon_frame", 165, 361, 298, 495, "pic"), ("icon_frame_hover", 299, 361, 432, 495, "pic")]
    t += [("caption_options_en", 418, 0, 510, 33, "pic"), ("caption_options_de", 418, 34, 512, 60, "pic"),
          ("caption_info_en", 418, 61, 497, 140, "pic"), ("caption_info_de", 418, 141, 504, 205, "pic"),
          ("caption_fullscreen_en", 433, 418, 511, 478, "pic"),
          ("caption_fullscreen_de", 0, 129, 71, 189, "pic"),
          ("caption_quit_en", 433, 360, 510, 391, "pic"), ("caption_quit_de", 433, 392, 510, 417, "pic")]
    return t


# Door pictures: (shape, angle) -> (x1, y1, x2, y2, offset x, offset y), and
# the 96x96 turning squares by shape.
DOOR_STATIC = {
    (0, 0): (32, 0, 64, 64, 0, 1), (0, 90): (320, 128, 384, 160, 0, 0),
    (0, 180): (96, 96, 128, 160, 0, 0), (0, 270): (320, 96, 384, 128, 1, 0),
    (1, 90): (96, 224, 192, 256, 1, 0), (1, 0): (128, 0, 160, 96, 0, 1),
    (2, 0): (224, 0, 288, 64, 0, 1), (2, 90): (128, 96, 192, 160, 0, 0),
    (2, 180): (192, 96, 256, 160, 1, 0), (2, 270): (256, 96, 320, 160, 1, 1),
    (3, 0): (288, 0, 352, 96, 1, 1), (3, 90): (96, 160, 192, 224, 1, 1),
    (3, 180): (192, 160, 256, 256, 0, 1), (3, 270): (0, 192, 96, 256, 1, 0),
    (4, 0): (0, 96, 96, 192, 1, 1),
}
DOOR_SQUARE = {0: (0, 0), 1: (96, 0), 2: (192, 0), 3: (288, 0), 4: (0, 96)}

# Arms of each shape at each angle (u, d, l, r).
DOOR_ARMS = {
    (0, 0): "u", (0, 90): "r", (0, 180): "d", (0, 270): "l",
    (1, 0): "ud", (1, 90): "lr",
    (2, 0): "ur", (2, 90): "rd", (2, 180): "dl", (2, 270): "lu",
    (3, 0): "udl", (3, 90): "ulr", (3, 180): "udr", (3, 270): "dlr",
    (4, 0): "udlr",
}


def _doors_png():
    t = []
    for s, (x, y) in DOOR_SQUARE.items():
        t.append(("door_turning_shape%d" % s, x, y, x + 96, y + 96, "pic"))
    for (s, a), (x1, y1, x2, y2, _, _) in sorted(DOOR_STATIC.items()):
        if s == 4:
            continue  # the same square as the turning picture
        t.append(("door_shape%d_%d" % (s, a), x1, y1, x2, y2, "pic"))
    return t


CHEESE_PIECES = [
    # (name, base tile, step per variant)
    ("single", 0, 1),
    ("row_left", 4, 3), ("row_middle", 5, 3), ("row_right", 6, 3),
    ("column_top", 16, 3), ("column_middle", 17, 3), ("column_bottom", 18, 3),
    ("block_top_left", 28, 9), ("block_top", 29, 9), ("block_top_right", 30, 9),
    ("block_left", 31, 9), ("block_inside", 32, 9), ("block_right", 33, 9),
    ("block_bottom_left", 34, 9), ("block_bottom", 35, 9), ("block_bottom_right", 36, 9),
]


def cheese_tiles():
    """tile -> (piece name, variant) for all 64 tiles."""
    out = {}
    for name, base, step in CHEESE_PIECES:
        for v in range(4):
            out[base + step * v] = (name, v)
    return out


def _cheese_png():
    t = []
    for n, (name, v) in sorted(cheese_tiles().items()):
        t.append(("cheese_%02d_%s_v%d" % (n, name, v), (n % 8) * 32, (n // 8) * 32,
                  (n % 8) * 32 + 32, (n // 8) * 32 + 32, "pic"))
    return t


def _grid8(prefix, count):
    return [("%s_%02d" % (prefix, n), (n % 8) * 32, (n // 8) * 32, (n % 8) * 32 + 32,
             (n // 8) * 32 + 32, "opaque") for n in range(count)]


def _fonts(style):
    t = []
    for i, r in enumerate(glyphs.RECTS[style]):
        if r[2] - r[0] <= 0:
            continue
        t.append(("glyph_%03d_%s" % (i, glyphs.glyph_name(i)),) + tuple(r) + ("pic",))
    ux, uy, uh = glyphs.UNDERLINE[style]
    t.append(("underline", ux, uy, ux + 32, uy + uh, "solid"))
    return t


TABLE = {
    "tiles.png": _tiles_png(),
    "doors.png": _doors_png(),
    "background.png": [("background", 0, 0, 640, 480, "opaque")],
    "fonts.png": _fonts(0),
    "fonts2.png": _fonts(1),
    "walls_32x32.png": _grid8("wall", 47),
    "bigwalls_32x32.png": _grid8("bigwall", 63),
    "cheese_32x32.png": _cheese_png(),
}


def rect(sheet, name):
    for e in TABLE[sheet]:
        if e[0] == name:
            return e[1:5]
    raise KeyError(name)


def write_table(path):
    """Writes the table as text: a size line per sheet, then one line per
    rectangle: sheet name x1 y1 x2 y2 kind."""
    with open(path, "w", newline="\n") as f:
        f.write("# sheet name x1 y1 x2 y2 kind (x2, y2 exclusive)\n")
        for sheet in sorted(TABLE):
            w, h = SHEET_SIZES[sheet]
            f.write("%s @size 0 0 %d %d %s\n" % (sheet, w, h, "keyed" if sheet in KEYED else "opaque"))
            for name, x1, y1, x2, y2, kind in TABLE[sheet]:
                f.write("%s %s %d %d %d %d %s\n" % (sheet, name, x1, y1, x2, y2, kind))
