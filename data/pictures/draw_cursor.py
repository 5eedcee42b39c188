"""The engine's own pointer picture: a 16 x 23 arrow, white with a black
outline on a transparent surround, its tip at pixel (1, 1). Drawn pixel by
pixel so it stays crisp at its size.
"""
from PIL import Image

# '#' outline, '.' body, ' ' transparent; row 0 and column 0 stay clear so
# the tip is at (1, 1).
ARROW = [
    "                ",
    " #              ",
    " ##             ",
    " #.#            ",
    " #..#           ",
    " #...#          ",
    " #....#         ",
    " #.....#        ",
    " #......#       ",
    " #.......#      ",
    " #........#     ",
    " #.........#    ",
    " #..........#   ",
    " #......#####   ",
    " #...#..#       ",
    " #..# #..#      ",
    " #.#  #..#      ",
    " ##    #..#     ",
    " #     #..#     ",
    "        #..#    ",
    "        #..#    ",
    "         ##     ",
    "                ",
]


def draw():
    assert len(ARROW) == 23 and all(len(r) == 16 for r in ARROW)
    img = Image.new("RGBA", (16, 23), (0, 0, 0, 0))
    for y, row in enumerate(ARROW):
        for x, ch in enumerate(row):
            if ch == "#":
                img.putpixel((x, y), (0, 0, 0, 255))
            elif ch == ".":
                img.putpixel((x, y), (255, 255, 255, 255))
    return img
