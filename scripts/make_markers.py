#!/usr/bin/env python3
"""Writes the handle pictures of the editing views into data/Resources/.

    Resources/Marker1.png         side handle of the rubber band: a 9 x 9 rounded square
    Resources/Marker2.png         corner handle of the rubber band: a 9 x 9 disc
    Resources/Images/Marker2.png  corner marker of a selected picture layer: a 9 x 9 disc

9 x 9 pixels because the band takes the mouse within 4 pixels of a handle point (handle size 3
plus 1), so each picture covers exactly its drag zone when centred on its point. White with a
dark blue rim and transparent, anti-aliased outside. Only the Python standard library is used.

    scripts/make_markers.py           # rewrite the pictures
    scripts/make_markers.py --check   # exit 1 when a committed picture is out of date
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "data" / "Resources"
SIZE = 9
FILL = (255, 255, 255)
RIM = (20, 60, 160)
SAMPLES = 4  # per axis, for edge coverage


def png(width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def render(inside_outer, inside_inner):
    """Coverage-sampled picture: the inner shape is white, the ring between is the rim."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            outer = inner = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    if inside_outer(px, py):
                        outer += 1
                        if inside_inner(px, py):
                            inner += 1
            total = SAMPLES * SAMPLES
            alpha = round(255 * outer / total)
            if outer:
                t = inner / outer
                colour = [round(f * t + r * (1 - t)) for f, r in zip(FILL, RIM)]
            else:
                colour = [0, 0, 0]
            row.extend(colour + [alpha])
        rows.append(row)
    return png(SIZE, SIZE, rows)


def disc(radius):
    c = SIZE / 2
    return lambda x, y: (x - c) ** 2 + (y - c) ** 2 <= radius * radius


def rounded_square(half, corner):
    c = SIZE / 2

    def inside(x, y):
        dx = max(abs(x - c) - (half - corner), 0)
        dy = max(abs(y - c) - (half - corner), 0)
        return abs(x - c) <= half and abs(y - c) <= half and dx * dx + dy * dy <= corner * corner

    return inside


PICTURES = {
    RESOURCES / "Marker1.png": render(rounded_square(4.5, 1.5), rounded_square(3.0, 0.75)),
    RESOURCES / "Marker2.png": render(disc(4.5), disc(3.0)),
    RESOURCES / "Images" / "Marker2.png": render(disc(4.0), disc(2.6)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only compare with the committed pictures")
    args = parser.parse_args()
    stale = []
    for path, data in PICTURES.items():
        if path.exists() and path.read_bytes() == data:
            continue
        if args.check:
            stale.append(path)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        for path in stale:
            print(f"out of date: {path.relative_to(ROOT)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
