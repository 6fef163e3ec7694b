#!/usr/bin/env python3
"""Draws the two sample pictures the transition preview plays between when no slide is
selected: data/Resources/A.JPG (a warm sunset over hills) and data/Resources/B.JPG (a cool
sea with a sailing boat). They differ in colour and shape everywhere, so every transition
shows clearly between them, also at gallery-thumbnail size.

Only the standard library is used to draw; ffmpeg writes the JPEG files. Deterministic.

    python3 scripts/make_sample_pictures.py [output data folder, default: data/ of the repository]
"""

import math
import os
import sys

from grey_jpeg import write_rgb_jpeg

WIDTH, HEIGHT = 800, 600


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def sunset(x, y):
    u, v = x / WIDTH, y / HEIGHT
    sky = mix((250, 200, 90), (200, 60, 40), v / 0.62)
    # The sun: a disc with a soft rim.
    d = math.hypot(u - 0.66, (v - 0.42) * HEIGHT / WIDTH)
    if d < 0.09:
        sky = mix((255, 245, 200), sky, max(0.0, (d - 0.07) / 0.02))
    far = 0.58 + 0.05 * math.sin(u * 7.0 + 1.0)
    near = 0.70 + 0.07 * math.sin(u * 4.0 + 2.5) + 0.02 * math.sin(u * 19.0)
    if v > near:
        return mix((70, 40, 30), (30, 15, 10), (v - near) / (1 - near))
    if v > far:
        return mix((130, 60, 50), (90, 45, 40), (v - far) / max(0.01, near - far))
    return sky


def sea(x, y):
    u, v = x / WIDTH, y / HEIGHT
    horizon = 0.45
    if v < horizon:
        c = mix((140, 200, 245), (40, 110, 200), 1 - v / horizon)
        # Two clouds.
        for cx, cy, r in ((0.25, 0.15, 0.07), (0.7, 0.22, 0.05)):
            if math.hypot((u - cx) * 1.0, (v - cy) * 1.8) < r:
                c = (245, 248, 255)
        return c
    wave = 0.5 + 0.5 * math.sin(u * 60.0 + v * 90.0)
    c = mix((30, 120, 160), (10, 50, 90), (v - horizon) / (1 - horizon))
    c = mix(c, (90, 170, 200), 0.25 * wave)
    # The boat: a hull and a white sail.
    if 0.40 < u < 0.60 and 0.50 < v < 0.55 and abs(u - 0.5) < 0.10 - (v - 0.50):
        return (90, 30, 20)
    if 0.49 < u < 0.58 and 0.22 < v < 0.50 and (u - 0.49) < (v - 0.22) * 0.32:
        return (250, 250, 245)
    return c


def draw(shade):
    pixels = bytearray(WIDTH * HEIGHT * 3)
    i = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[i:i + 3] = bytes(shade(x, y))
            i += 3
    return pixels


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    folder = os.path.join(root, "Resources")
    write_rgb_jpeg(draw(sunset), WIDTH, HEIGHT, os.path.join(folder, "A.JPG"))
    write_rgb_jpeg(draw(sea), WIDTH, HEIGHT, os.path.join(folder, "B.JPG"))


if __name__ == "__main__":
    main()
