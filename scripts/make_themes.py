#!/usr/bin/env python3
"""Draws the shipped theme frames: data/Themes/<category>/<frame>.png, .mask and .ini.

A theme frame is three files side by side: the picture (PNG here), a grey JPEG of the same size
named <frame>.mask whose brightness is the frame's opacity (white opaque, black transparent),
and <frame>.ini with the section "Frame" naming the window in which the slide is shown (L, T,
R, B in pixels of the picture) and E, whether every transition may be used with the frame.

The category "Screens" is the fallback category of the English interface texts.

Only the standard library is used to draw (PNG written with zlib); ffmpeg turns the grey PGM
masks into JPEG files. Everything is deterministic, so running the script again reproduces the
files.

    python3 scripts/make_themes.py [output data folder, default: data/ of the repository]
"""

import math
import os
import struct
import sys
import zlib

from grey_jpeg import write_grey_jpeg

WIDTH, HEIGHT = 1600, 1200
JPEG_QUALITY = "2"


def clamp(v):
    return 0 if v < 0 else (255 if v > 255 else int(v))


def write_png(rgb, path):
    """rgb: bytearray of WIDTH*HEIGHT*3."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = bytearray()
    stride = WIDTH * 3
    for y in range(HEIGHT):
        raw.append(0)
        raw += rgb[y * stride:(y + 1) * stride]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def write_ini(path, window, all_effects):
    l, t, r, b = window
    with open(path, "w", newline="\r\n") as f:
        f.write("[Frame]\nL=%d\nT=%d\nR=%d\nB=%d\nE=%d\n" % (l, t, r, b, 1 if all_effects else 0))


def rounded_box_distance(x, y, box, radius):
    """Signed distance from (x, y) to a rounded rectangle: negative inside."""
    l, t, r, b = box
    cx, cy = (l + r) / 2, (t + b) / 2
    hx, hy = (r - l) / 2 - radius, (b - t) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def frame(paint, opacity):
    """paint(x, y) -> (r, g, b); opacity(x, y) -> 0..255."""
    rgb = bytearray(WIDTH * HEIGHT * 3)
    grey = bytearray(WIDTH * HEIGHT)
    i = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            a = opacity(x, y)
            grey[y * WIDTH + x] = a
            if a:
                r, g, b = paint(x, y)
                rgb[i], rgb[i + 1], rgb[i + 2] = clamp(r), clamp(g), clamp(b)
            i += 3
    return rgb, grey


def monitor():
    window = (160, 120, 1440, 1000)

    def opacity(x, y):
        d = rounded_box_distance(x + 0.5, y + 0.5, window, 40)
        return clamp(128 + d * 128)  # one pixel of soft edge

    def paint(x, y):
        # A dark bezel lit from above, with a lighter rim around the glass and a stand below.
        base = 40 + 30 * (1 - y / HEIGHT)
        d = rounded_box_distance(x + 0.5, y + 0.5, window, 40)
        if d < 14:
            base += 60 * (1 - d / 14)
        if y > 1080 and abs(x - 800) < 220:
            base += 25
        return base, base, base + 8

    return window, paint, opacity


def film():
    window = (0, 170, 1600, 1030)
    holes_top, holes_bottom = (45, 125), (1075, 1155)

    def opacity(x, y):
        return 0 if window[1] <= y < window[3] else 255

    def paint(x, y):
        in_band = holes_top[0] <= y < holes_top[1] or holes_bottom[0] <= y < holes_bottom[1]
        if in_band and (x % 100) >= 30 and (x % 100) < 80:
            return 235, 232, 220  # sprocket hole
        shade = 18 + 10 * math.sin(x / 37.0)
        return shade + 6, shade + 3, shade

    return window, paint, opacity


def gold():
    window = (200, 150, 1400, 1050)
    l, t, r, b = window

    def opacity(x, y):
        return 0 if l <= x < r and t <= y < b else 255

    def paint(x, y):
        # Distance to the outer edge and to the window decides the bevel's light.
        edge = min(x, y, WIDTH - 1 - x, HEIGHT - 1 - y)
        inner = min(abs(x - l), abs(x - r), abs(y - t), abs(y - b))
        depth = min(edge, inner) / 60.0
        light = 0.55 + 0.45 * math.cos(min(depth, 1.0) * math.pi)
        ridge = 0.15 * math.sin(edge / 9.0)
        k = clamp(255 * (0.45 + 0.4 * light + ridge)) / 255.0
        return 212 * k + 20, 170 * k + 10, 60 * k

    return window, paint, opacity


def mat():
    window = (240, 180, 1360, 1020)
    l, t, r, b = window

    def opacity(x, y):
        return 0 if l <= x < r and t <= y < b else 255

    def paint(x, y):
        # Cream board with a thin dark line drawn 24 pixels around the window.
        dl, dt, dr, db = l - 24, t - 24, r + 24, b + 24
        on_line = ((dl - 2 <= x < dl + 1 or dr - 1 <= x < dr + 2) and dt - 2 <= y < db + 2) or \
                  ((dt - 2 <= y < dt + 1 or db - 1 <= y < db + 2) and dl - 2 <= x < dr + 2)
        if on_line:
            return 90, 78, 60
        bevel = min(abs(x - l), abs(x - r), abs(y - t), abs(y - b))
        if bevel < 6:
            return 250, 248, 240
        return 238, 230, 210

    return window, paint, opacity


FRAMES = [
    # category, name, drawing, every transition allowed
    ("Screens", "Monitor", monitor, False),
    ("Screens", "Film", film, True),
    ("Classic", "Gold", gold, False),
    ("Classic", "Mat", mat, False),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")
    for category, name, drawing, all_effects in FRAMES:
        window, paint, opacity = drawing()
        rgb, grey = frame(paint, opacity)
        base = os.path.join(data, "Themes", category, name)
        write_png(rgb, base + ".png")
        write_grey_jpeg(grey, WIDTH, HEIGHT, base + ".mask", JPEG_QUALITY)
        write_ini(base + ".ini", window, all_effects)


if __name__ == "__main__":
    main()
