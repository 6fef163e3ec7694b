#!/usr/bin/env python3
"""Writes data/Resources/Dir.bmp, the folder icon of the photo browser.

A 190 x 160 folder drawn on the browser's grey (75, 75, 75): a tab, a back leaf and a front
leaf, with the four light cells (79 x 58 each, at the places the folder thumbnail fills with
pictures: (12, 21), (96, 21), (12, 85), (96, 85)) left plain, so an empty folder still shows
where its pictures would go. 24-bit BMP, bottom-up rows, only the Python standard library.

    scripts/make_dir_icon.py           # rewrite the picture
    scripts/make_dir_icon.py --check   # exit 1 when the committed picture is out of date
"""

import argparse
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TARGET = ROOT / "data" / "Resources" / "Dir.bmp"
WIDTH, HEIGHT = 190, 160
GREY = (75, 75, 75)
BACK = (196, 150, 54)
FRONT = (232, 186, 82)
RIM = (150, 108, 30)
CELL = (250, 240, 214)
SLOTS = [(12, 21, 91, 79), (96, 21, 175, 79), (12, 85, 91, 143), (96, 85, 175, 143)]


def picture():
    px = [[GREY] * WIDTH for _ in range(HEIGHT)]

    def rect(l, t, r, b, colour):
        for y in range(max(0, t), min(HEIGHT, b)):
            for x in range(max(0, l), min(WIDTH, r)):
                px[y][x] = colour

    def frame(l, t, r, b, colour):
        rect(l, t, r, t + 1, colour)
        rect(l, b - 1, r, b, colour)
        rect(l, t, l + 1, b, colour)
        rect(r - 1, t, r, b, colour)

    rect(4, 4, 70, 16, BACK)  # the tab
    frame(4, 4, 70, 16, RIM)
    rect(4, 12, 186, 154, BACK)  # the back leaf
    frame(4, 12, 186, 154, RIM)
    rect(6, 16, 184, 152, FRONT)  # the front leaf
    frame(6, 16, 184, 152, RIM)
    for l, t, r, b in SLOTS:
        rect(l, t, r, b, CELL)
        frame(l - 1, t - 1, r + 1, b + 1, RIM)
    return px


def bmp(px):
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    content = bmp(picture())
    if args.check:
        if not TARGET.exists() or TARGET.read_bytes() != content:
            print(f"{TARGET} is out of date: run scripts/make_dir_icon.py", file=sys.stderr)
            return 1
        return 0
    TARGET.write_bytes(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
