#!/usr/bin/python3
"""Composes the README's picture of the game from the screenshots that the
menu walk-through of the test suite leaves behind: the main menu and a board,
side by side, cut to the game's 640x480 client area.

usage: readme_picture.py [SCREENS_DIR] [OUT_PNG]
  SCREENS_DIR  default build/win32/tests/game_menu/menu_screens
  OUT_PNG      default docs/tobrel.png
"""
import os
import sys

from PIL import Image

SHOTS = ("2-main-menu.png", "10-play.png")
GAME_W, GAME_H = 640, 480
GAP = 12
SCALE = 0.75


def client_area(path):
    """The game's client area of a desktop screenshot: the window is the only
    thing on the black desktop; its frame is as thick at the bottom as at the
    sides, the title bar makes up the rest at the top."""
    shot = Image.open(path).convert("RGB")
    box = shot.getbbox()
    if not box:
        sys.exit(f"{path}: an empty screenshot")
    left, _, right, bottom = box
    border = (right - left - GAME_W) // 2
    x, y = left + border, bottom - border - GAME_H
    if border < 0 or y < 0:
        sys.exit(f"{path}: no {GAME_W}x{GAME_H} window in it")
    return shot.crop((x, y, x + GAME_W, y + GAME_H))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shots = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/win32/tests/game_menu/menu_screens")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "docs/tobrel.png")
    parts = [client_area(os.path.join(shots, name)) for name in SHOTS]
    w, h = int(GAME_W * SCALE), int(GAME_H * SCALE)
    picture = Image.new("RGB", (len(parts) * w + (len(parts) - 1) * GAP, h), (255, 255, 255))
    for i, part in enumerate(parts):
        picture.paste(part.resize((w, h), Image.LANCZOS), (i * (w + GAP), 0))
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    picture.save(out, optimize=True)
    print(f"{out}: {picture.size[0]}x{picture.size[1]} from {', '.join(SHOTS)}")


if __name__ == "__main__":
    main()
