#!/usr/bin/env python3
"""The level compiler: the shipped maps, the record layout, and clean refusals.

    test_compile_levels.py DATA_LEVELS_DIR
"""

import os
import sys
import tempfile
import unittest

LEVEL_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "data", "levels")
sys.path.insert(0, LEVEL_DIR)
import compile_levels  # noqa: E402

OUTSIDE_ROW = "~" * 20


def level_text(rows, header=None, extra=""):
    header = header if header is not None else "facing left\nexit-style 2\nfloor-style 1\n"
    grid = list(rows) + [OUTSIDE_ROW] * (15 - len(rows))
    return "level T-01\n" + header + "map\n" + "\n".join(grid) + "\n" + extra + "end\n"


GOOD_ROWS = [
    "~~~~~~~~~~~~~~~~~~~~",
    "~#########~~~~~~~~~~",
    "~#@..AA.*#~~~~~~~~~~",
    "~#...AA..#~~~~~~~~~~",
    "~#.B.^._.#~~~~~~~~~~",
    "~#...+>..#~~~~~~~~~~",
    "~#########~~~~~~~~~~",
]
GOOD_ROWS = [r.ljust(20, "~") for r in GOOD_ROWS]


class CompilerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, text, name="in.txt"):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def shipped(self):
        return [os.path.join(LEVEL_DIR, n) for n in ("kids.txt", "puzzles.txt")]

    def test_shipped_levels_make_forty_records_reproducibly(self):
        data = compile_levels.compile_files(self.shipped())
        self.assertEqual(data[0], 40)
        self.assertEqual(len(data), 36241)
        self.assertEqual(data, compile_levels.compile_files(self.shipped()))
        # every record starts on plain floor and marks an exit on the board
        for k in range(40):
            rec = data[1 + 906 * k: 1 + 906 * (k + 1)]
            sx, sy, facing, ex, ey, style = rec[:6]
            self.assertTrue(1 <= sx <= 20 and 1 <= sy <= 15, k)
            self.assertTrue(1 <= ex <= 20 and 1 <= ey <= 15, k)
            self.assertIn(facing, (1, 2, 3, 4))
            self.assertIn(style, (0, 1, 2))
            start = 6 + 3 * ((sy - 1) * 20 + sx - 1)
            self.assertEqual(rec[start], 0, "level %d starts on code %d" % (k, rec[start]))
            exit_cell = 6 + 3 * ((ey - 1) * 20 + ex - 1)
            self.assertEqual(rec[exit_cell], 2)

    def test_record_layout(self):
        data = compile_levels.compile_files([self.write(level_text(GOOD_ROWS))])
        self.assertEqual(len(data), 1 + 906)
        rec = data[1:]
        self.assertEqual(list(rec[:6]), [3, 3, 3, 9, 3, 2])  # start (2,2), left, exit (8,2)

        def cell(x, y):
            o = 6 + 3 * (y * 20 + x)
            return tuple(rec[o:o + 3])
        self.assertEqual(cell(2, 2), (0, 0, 1))
        self.assertEqual(cell(0, 0), (79, 0, 1))
        self.assertEqual(cell(1, 1), (3, 0, 1))
        self.assertEqual(cell(8, 2), (2, 0, 1))
        self.assertEqual(cell(7, 4), (1, 0, 1))   # pit
        # 2x2 block: corners
        self.assertEqual([cell(5, 2)[0], cell(6, 2)[0], cell(5, 3)[0], cell(6, 3)[0]],
                         [16, 18, 22, 24])
        self.assertEqual(cell(3, 4)[0], 9)         # single cell
        self.assertEqual(cell(5, 4)[0], 6)         # up arm
        self.assertEqual(cell(5, 5)[0], 4)         # pivot
        self.assertEqual(cell(6, 5)[0], 7)         # right arm

    def test_block_shapes_styles_and_variants(self):
        rows = [
            "~~~~~~~~~~~~~~~~~~~~",
            "~@.AAAA..B.CCC....*~",
            "~....DDD.B..........",
            "~....DDD.B.....a.o..",
            "~....DDD............",
        ]
        styles = ["0" * 20] * 14 + ["2" * 19 + "1"]
        text = level_text(rows, extra="styles\n" + "\n".join(styles) + "\n").replace(
            "map\n", "variant A=3 D=1\nmap\n")
        rec = compile_levels.compile_files([self.write(text)])[1:]

        def cell(x, y):
            o = 6 + 3 * (y * 20 + x)
            return tuple(rec[o:o + 3])
        self.assertEqual([cell(x, 1)[0] for x in range(3, 7)], [10, 11, 11, 12])
        self.assertEqual([cell(x, 1)[1] for x in range(3, 7)], [3, 3, 3, 3])
        self.assertEqual([cell(9, y)[0] for y in (1, 2, 3)], [13, 14, 15])
        self.assertEqual([cell(11, 1)[0], cell(12, 1)[0], cell(13, 1)[0]], [10, 11, 12])
        self.assertEqual([cell(x, y)[0] for y in (2, 3, 4) for x in (5, 6, 7)],
                         [16, 17, 18, 19, 20, 21, 22, 23, 24])
        self.assertEqual(cell(6, 3)[1], 1)
        self.assertEqual(cell(11, 1)[1], 0)
        self.assertEqual(cell(15, 3)[0], 75)   # obstacles a..d are 75..78,
        self.assertEqual(cell(17, 3)[0], 101)  # e..o are 91..101
        self.assertEqual(cell(0, 14)[2], 2)
        self.assertEqual(cell(19, 14)[2], 1)
        self.assertEqual(cell(3, 3)[2], 0)

    def test_refusals(self):
        def swap(row, x, ch):
            r = list(GOOD_ROWS)
            r[row] = r[row][:x] + ch + r[row][x + 1:]
            return r
        cases = [
            ("short line", level_text(GOOD_ROWS[:2] + [GOOD_ROWS[2][:-1]] + GOOD_ROWS[3:])),
            ("too few lines", "level T-01\nfacing up\nexit-style 0\nfloor-style 0\nmap\n"
             + "\n".join(GOOD_ROWS) + "\n"),
            ("no start", level_text(swap(2, 2, "."))),
            ("two exits", level_text(swap(3, 8, "*"))),
            ("arm without pivot", level_text(swap(4, 3, "<"))),
            ("arm on the wrong side", level_text(swap(5, 4, ">"))),
            ("block not a rectangle", level_text(swap(3, 6, "."))),
            ("pit under a pit", level_text(swap(3, 7, "_"))),
            ("unknown cell", level_text(swap(3, 3, "?"))),
            ("shared obstacle picture", level_text(swap(3, 3, "p"))),
            ("exit style", level_text(GOOD_ROWS, "facing up\nexit-style 3\nfloor-style 0\n")),
            ("floor style", level_text(GOOD_ROWS, "facing up\nexit-style 0\nfloor-style 7\n")),
            ("bad facing", level_text(GOOD_ROWS, "facing north\nexit-style 0\nfloor-style 0\n")),
            ("no facing", level_text(GOOD_ROWS, "exit-style 0\nfloor-style 0\n")),
            ("not a number", level_text(GOOD_ROWS, "facing up\nexit-style x\nfloor-style 0\n")),
            ("variant range", level_text(GOOD_ROWS, "facing up\nexit-style 0\nfloor-style 0\n"
                                                    "variant A=4\n")),
            ("variant of no block", level_text(GOOD_ROWS, "facing up\nexit-style 0\n"
                                                          "floor-style 0\nvariant Q=1\n")),
            ("unknown keyword", level_text(GOOD_ROWS, "facing up\ncolour red\n")),
            ("not closed", level_text(GOOD_ROWS).replace("end\n", "")),
            ("outside a level", "facing up\n"),
            ("styles digit", level_text(GOOD_ROWS, extra="styles\n" + ("0" * 20 + "\n") * 14
                                        + "0" * 19 + "5\n")),
            ("same label twice", level_text(GOOD_ROWS) + level_text(GOOD_ROWS)),
            ("not text", b"\xff\xfe level".decode("latin-1")),
        ]
        out = os.path.join(self.tmp.name, "levels.dat")
        for name, text in cases:
            with self.subTest(name):
                with open(out, "wb") as f:
                    f.write(b"previous")
                src = self.write(text, "case.txt")
                err = sys.stderr
                sys.stderr = open(os.devnull, "w")
                try:
                    status = compile_levels.main(["compile_levels.py", out, src])
                finally:
                    sys.stderr.close()
                    sys.stderr = err
                self.assertEqual(status, 1)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), b"previous", "output clobbered")

    def test_missing_input_is_refused(self):
        with self.assertRaises(compile_levels.LevelError):
            compile_levels.compile_files([os.path.join(self.tmp.name, "nothing.txt")])

    def test_more_than_255_levels_refused(self):
        text = "".join(level_text(GOOD_ROWS).replace("T-01", "T-%03d" % i) for i in range(256))
        with self.assertRaises(compile_levels.LevelError):
            compile_levels.compile_files([self.write(text)])


if __name__ == "__main__":
    unittest.main()
