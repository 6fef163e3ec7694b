#!/usr/bin/env python3
"""Writes the built-in icon of a self-running show, data/Resources/Show.ico.

A built show's window carries this icon when its project names none. Three sizes (16, 32 and
48 pixels), each a 32-bit picture with alpha in the icon file's bitmap form: a dark blue rounded
square with a white play triangle, anti-aliased. Only the Python standard library is used.

    scripts/make_show_icon.py           # rewrite the icon
    scripts/make_show_icon.py --check   # exit 1 when the committed icon is out of date
"""

import argparse
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON = ROOT / "data" / "Resources" / "Show.ico"
SIZES = (16, 32, 48)
BACK = (30, 70, 160)
PLAY = (255, 255, 255)
SAMPLES = 4  # per axis, for edge coverage


def inside_square(x, y, size):
    corner = size * 0.2
    half = size / 2
    dx = max(abs(x - half) - (half - corner), 0)
    dy = max(abs(y - half) - (half - corner), 0)
    return dx * dx + dy * dy <= corner * corner


def inside_play(x, y, size):
    # A triangle pointing right, centred a little right of the middle.
    left, right = size * 0.36, size * 0.72
    top, bottom = size * 0.26, size * 0.74
    if x < left or x > right:
        return False
    t = (x - left) / (right - left)
    mid = (top + bottom) / 2
    return abs(y - mid) <= (bottom - top) / 2 * (1 - t)


def pixels(size):
    """Rows top to bottom of (b, g, r, a)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            back = play = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                    if inside_square(px, py, size):
                        back += 1
                        if inside_play(px, py, size):
                            play += 1
            alpha = round(255 * back / (SAMPLES * SAMPLES))
            t = play / back if back else 0
            r, g, b = (round(p * t + q * (1 - t)) for p, q in zip(PLAY, BACK))
            row.append((b, g, r, alpha) if back else (0, 0, 0, 0))
        rows.append(row)
    return rows


def entry_image(size):
    rows = pixels(size)
    # The bitmap's height counts the colour rows and the mask rows; rows go bottom up.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(c for px in row for c in px) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def icon_bytes():
    images = [entry_image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only compare with the committed icon")
    args = parser.parse_args()
    data = icon_bytes()
    if ICON.exists() and ICON.read_bytes() == data:
        return 0
    if args.check:
        print(f"out of date: {ICON.relative_to(ROOT)}", file=sys.stderr)
        return 1
    ICON.write_bytes(data)
    print(f"wrote {ICON.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
