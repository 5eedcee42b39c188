#!/usr/bin/env python3
"""Compiles the level maps (kids.txt, puzzles.txt) into levels.dat.

    compile_levels.py OUTPUT INPUT...

Every input file holds levels in order; all levels of all inputs, in the order
given, become the records of the output. The output is a byte for the number
of records followed by one 906-byte record per level, and depends on nothing
but the inputs (no dates, no names, no dictionaries iterated unordered).

A level in the text form (blank lines and lines starting with ';' are ignored):

    level K-01                  label, for messages and the table of solutions
    facing right                the mouse's first facing: up, down, left, right
    exit-style 0                which exit marker is drawn (0..2)
    floor-style 1               floor style of every cell (0..2), unless a
                                styles grid below says otherwise
    variant A=1 B=3             optional: look of whole cheese blocks (0..3)
    map                         then exactly 15 lines of 20 cells
    ~~~~~~~~~~~~~~~~~~~~
    ...
    styles                      optional: 15 lines of 20 digits, one floor
    ...                         style per cell
    end

Cells of the map:
    .   floor                    _   pit (floor the mouse cannot enter)
    @   the mouse's start        *   the exit
    #   wall                     ~   outside (big-wall picture)
    &   big wall                 %   pattern
    =   blocked floor (an invisible barrier)
    +   door pivot
    ^ v < >  door arm above, below, left of, right of its pivot
    A..Z  cheese: every letter forms filled rectangles, one block each;
          blocks that touch must use different letters
    a..o  obstacle objects (the fifteen pictures 5..19)

Anything a level cannot be played or drawn with is refused with a message
naming the file, line and level, and the exit status is 1; the output is then
not written.
"""

import sys

COLS, ROWS = 20, 15
RECORD_SIZE = 906
MAX_LEVELS = 255

FACINGS = {"up": 1, "down": 2, "left": 3, "right": 4}
EXIT_STYLES = range(0, 3)
FLOOR_STYLES = range(0, 3)
VARIANTS = range(0, 4)

FLOOR, PIT, EXIT, WALL, PIVOT = 0, 1, 2, 3, 4
ARM_CODES = {"<": 5, "^": 6, ">": 7, "v": 8}
# direction from the arm to its pivot
ARM_TO_PIVOT = {"<": (1, 0), ">": (-1, 0), "^": (0, 1), "v": (0, -1)}
SIMPLE = {
    ".": FLOOR, "@": FLOOR, "_": PIT, "*": EXIT, "#": WALL, "+": PIVOT,
    "=": 25, "%": 74, "~": 79, "&": 80,
}
# obstacle objects: a..d are codes 75..78 (types 5..8), e..o codes 91..101
# (types 9..19); types 20 and 21 share their pictures with other sprites.
OBSTACLES = {ch: (75 + i if i < 4 else 91 + i - 4)
             for i, ch in enumerate("abcdefghijklmno")}

# cheese piece codes by block shape and place
SINGLE = 9
ROW_PIECES = (10, 11, 12)         # left end, middle, right end
COLUMN_PIECES = (13, 14, 15)      # top end, middle, bottom end
BIG_PIECES = ((16, 17, 18), (19, 20, 21), (22, 23, 24))  # rows top/inner/bottom


class LevelError(Exception):
    pass


def piece_code(w, h, cx, cy):
    def place(i, n):
        return 0 if i == 0 else (2 if i == n - 1 else 1)
    if w == 1 and h == 1:
        return SINGLE
    if w == 1:
        return COLUMN_PIECES[place(cy, h)]
    if h == 1:
        return ROW_PIECES[place(cx, w)]
    return BIG_PIECES[place(cy, h)][place(cx, w)]


class Level:
    def __init__(self, label, where):
        self.label = label
        self.where = where
        self.start = where
        self.facing = None
        self.exit_style = None
        self.floor_style = None
        self.variants = {}
        self.map = None
        self.styles = None

    def fail(self, message):
        raise LevelError("%s: level %s: %s" % (self.where, self.label, message))

    def compile(self):
        self.where = self.start
        if self.facing is None:
            self.fail("no facing")
        if self.exit_style is None:
            self.fail("no exit-style")
        if self.floor_style is None:
            self.fail("no floor-style")
        if self.map is None:
            self.fail("no map")
        grid = self.map
        codes = [[0] * COLS for _ in range(ROWS)]
        variants = [[0] * COLS for _ in range(ROWS)]
        starts, exits = [], []
        for y in range(ROWS):
            for x in range(COLS):
                ch = grid[y][x]
                if ch in SIMPLE:
                    codes[y][x] = SIMPLE[ch]
                elif ch in ARM_CODES:
                    codes[y][x] = ARM_CODES[ch]
                elif ch in OBSTACLES:
                    codes[y][x] = OBSTACLES[ch]
                elif "A" <= ch <= "Z":
                    pass  # filled in with the block shapes below
                else:
                    self.fail("unknown cell %r at column %d, row %d" % (ch, x, y))
                if ch == "@":
                    starts.append((x, y))
                if ch == "*":
                    exits.append((x, y))
        if len(starts) != 1:
            self.fail("needs exactly one start '@', has %d" % len(starts))
        if len(exits) != 1:
            self.fail("needs exactly one exit '*', has %d" % len(exits))

        def at(x, y):
            return grid[y][x] if 0 <= x < COLS and 0 <= y < ROWS else "~"

        for y in range(ROWS):
            for x in range(COLS):
                ch = grid[y][x]
                if ch in ARM_TO_PIVOT:
                    dx, dy = ARM_TO_PIVOT[ch]
                    if at(x + dx, y + dy) != "+":
                        self.fail("door arm %r at column %d, row %d has no pivot "
                                  "beside it" % (ch, x, y))
                if ch == "_" and y > 0 and grid[y - 1][x] == "_":
                    self.fail("pit at column %d, row %d lies right below another "
                              "pit (that picture is not available)" % (x, y))

        # cheese blocks: every connected area of one letter must be a rectangle
        seen = [[False] * COLS for _ in range(ROWS)]
        used_letters = set()
        for y in range(ROWS):
            for x in range(COLS):
                ch = grid[y][x]
                if not ("A" <= ch <= "Z") or seen[y][x]:
                    continue
                cells, todo = [], [(x, y)]
                seen[y][x] = True
                while todo:
                    cx, cy = todo.pop()
                    cells.append((cx, cy))
                    for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                        if at(nx, ny) == ch and not seen[ny][nx]:
                            seen[ny][nx] = True
                            todo.append((nx, ny))
                left = min(c[0] for c in cells)
                right = max(c[0] for c in cells)
                top = min(c[1] for c in cells)
                bottom = max(c[1] for c in cells)
                w, h = right - left + 1, bottom - top + 1
                if len(cells) != w * h:
                    self.fail("cheese block %s at column %d, row %d is not a filled "
                              "rectangle" % (ch, x, y))
                used_letters.add(ch)
                v = self.variants.get(ch, 0)
                for cx, cy in cells:
                    codes[cy][cx] = piece_code(w, h, cx - left, cy - top)
                    variants[cy][cx] = v
        for letter in sorted(self.variants):
            if letter not in used_letters:
                self.fail("variant given for %s, which is no block of the map" % letter)

        styles = self.styles
        (sx, sy) = starts[0]
        (ex, ey) = exits[0]
        out = bytearray()
        out += bytes([sx + 1, sy + 1, self.facing, ex + 1, ey + 1, self.exit_style])
        for y in range(ROWS):
            for x in range(COLS):
                style = styles[y][x] if styles else self.floor_style
                out += bytes([codes[y][x], variants[y][x], style])
        assert len(out) == RECORD_SIZE
        return bytes(out)


def parse_number(level, text, allowed, what):
    try:
        value = int(text, 10)
    except ValueError:
        level.fail("%s %r is not a number" % (what, text))
    if value not in allowed:
        level.fail("%s %d is outside %d..%d" % (what, value, allowed[0], allowed[-1]))
    return value


def read_grid(level, lines, i, path, kind, check):
    rows = []
    for k in range(ROWS):
        if i + k >= len(lines):
            level.fail("%s has %d lines, needs %d" % (kind, k, ROWS))
        row = lines[i + k].rstrip("\r\n")
        if len(row) != COLS:
            raise LevelError("%s:%d: level %s: %s line %d has %d cells, needs %d"
                             % (path, i + k + 1, level.label, kind, k + 1, len(row), COLS))
        check(row, i + k + 1)
        rows.append(row)
    return rows, i + ROWS


def parse_file(path):
    try:
        with open(path, "r", encoding="ascii") as f:
            lines = f.read().split("\n")
    except (OSError, UnicodeDecodeError) as e:
        raise LevelError("%s: cannot read: %s" % (path, e))
    levels = []
    level = None
    i = 0
    while i < len(lines):
        line = lines[i].rstrip("\r")
        lineno = i + 1
        i += 1
        stripped = line.strip()
        if not stripped or stripped.startswith(";"):
            continue
        words = stripped.split()
        key, args = words[0], words[1:]
        where = "%s:%d" % (path, lineno)
        if key == "level":
            if level is not None:
                raise LevelError("%s: level %s is not closed with 'end'" % (where, level.label))
            if len(args) != 1:
                raise LevelError("%s: 'level' needs one label" % where)
            level = Level(args[0], where)
            continue
        if level is None:
            raise LevelError("%s: %r outside a level" % (where, key))
        level.where = where
        if key == "facing":
            if len(args) != 1 or args[0] not in FACINGS:
                level.fail("facing must be one of up, down, left, right")
            level.facing = FACINGS[args[0]]
        elif key == "exit-style":
            if len(args) != 1:
                level.fail("exit-style needs one number")
            level.exit_style = parse_number(level, args[0], EXIT_STYLES, "exit-style")
        elif key == "floor-style":
            if len(args) != 1:
                level.fail("floor-style needs one number")
            level.floor_style = parse_number(level, args[0], FLOOR_STYLES, "floor-style")
        elif key == "variant":
            for a in args:
                letter, _, value = a.partition("=")
                if len(letter) != 1 or not ("A" <= letter <= "Z") or not value:
                    level.fail("variant entries look like A=2, not %r" % a)
                level.variants[letter] = parse_number(level, value, VARIANTS, "variant")
        elif key == "map":
            if level.map is not None:
                level.fail("second map")
            level.map, i = read_grid(level, lines, i, path, "map", lambda row, n: None)
        elif key == "styles":
            if level.styles is not None:
                level.fail("second styles grid")

            def digits(row, n):
                for ch in row:
                    if not ch.isdigit() or int(ch) not in FLOOR_STYLES:
                        raise LevelError("%s:%d: level %s: floor style %r outside 0..2"
                                         % (path, n, level.label, ch))
            rows, i = read_grid(level, lines, i, path, "styles", digits)
            level.styles = [[int(ch) for ch in row] for row in rows]
        elif key == "end":
            levels.append(level)
            level = None
        else:
            level.fail("unknown keyword %r" % key)
    if level is not None:
        raise LevelError("%s: level %s is not closed with 'end'" % (path, level.label))
    return levels


def compile_files(paths):
    levels = []
    for p in paths:
        levels.extend(parse_file(p))
    if len(levels) > MAX_LEVELS:
        raise LevelError("%d levels; the file holds at most %d" % (len(levels), MAX_LEVELS))
    labels = set()
    for lv in levels:
        if lv.label in labels:
            raise LevelError("%s: level label %s used twice" % (lv.where, lv.label))
        labels.add(lv.label)
    return bytes([len(levels)]) + b"".join(lv.compile() for lv in levels)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: compile_levels.py OUTPUT INPUT...\n")
        return 2
    try:
        data = compile_files(argv[2:])
    except LevelError as e:
        sys.stderr.write("compile_levels: %s\n" % e)
        return 1
    tmp = argv[1] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    import os
    os.replace(tmp, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
