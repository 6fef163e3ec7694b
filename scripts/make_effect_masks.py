#!/usr/bin/env python3
"""Draws the mask pictures of the vignette and old-photo effects.

Vignette masks (data/Resources/Vignette/0..2.jpg) are read by luma: white leaves the photo
alone, black darkens it by the effect's opacity, so each one is a radial fall-off from a white
centre to black edges.

Old-photo masks (data/Resources/OldPhoto/0..5.jpg) work the other way round: black leaves the
photo alone and white turns it black, so each one is a dark sheet carrying paper grain, dust,
hairs and film scratches in lighter tones.

Only the standard library is used to draw; ffmpeg turns the grey PGM pictures into JPEG files.
The pictures are deterministic (fixed seeds), so running the script again reproduces them.

    python3 scripts/make_effect_masks.py [output data folder, default: data/ of the repository]
"""

import math
import os
import random
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 800, 600
JPEG_QUALITY = "3"  # ffmpeg's mjpeg scale: 2 is best; 3 is about quality 85


def clamp(v):
    return 0 if v < 0 else (255 if v > 255 else int(v))


def smoothstep(e0, e1, x):
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0 else (1.0 if t > 1 else t)
    return t * t * (3 - 2 * t)


def write_jpeg(pixels, path):
    """pixels: bytearray of WIDTH*HEIGHT grey values."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".pgm", delete=False) as f:
        f.write(b"P5\n%d %d\n255\n" % (WIDTH, HEIGHT))
        f.write(bytes(pixels))
        pgm = f.name
    try:
        subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-i", pgm, "-q:v", JPEG_QUALITY,
                        "-pix_fmt", "yuvj420p", path], check=True)
    finally:
        os.unlink(pgm)


def vignette(start, end, power):
    """White inside `start`, black beyond `end`; distance is a superellipse of the given power
    over the half sides (1 at the middle of each edge)."""
    px = bytearray(WIDTH * HEIGHT)
    cx, cy = (WIDTH - 1) / 2, (HEIGHT - 1) / 2
    for y in range(HEIGHT):
        dy = abs(y - cy) / cy
        row = y * WIDTH
        for x in range(WIDTH):
            dx = abs(x - cx) / cx
            d = (dx ** power + dy ** power) ** (1.0 / power)
            px[row + x] = clamp(255 * (1 - smoothstep(start, end, d)))
    return px


def old_photo(seed, grain, dust, hairs, scratches, edge_wear):
    rnd = random.Random(seed)
    px = bytearray(WIDTH * HEIGHT)
    cx, cy = (WIDTH - 1) / 2, (HEIGHT - 1) / 2

    # Paper grain: low noise everywhere, plus darker edges when the print is worn.
    for y in range(HEIGHT):
        dy = abs(y - cy) / cy
        row = y * WIDTH
        for x in range(WIDTH):
            v = rnd.random() * grain
            if edge_wear:
                dx = abs(x - cx) / cx
                d = (dx ** 6 + dy ** 6) ** (1 / 6)
                v += edge_wear * smoothstep(0.82, 1.02, d)
            px[row + x] = clamp(v)

    def plot(x, y, v):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            i = y * WIDTH + x
            if v > px[i]:
                px[i] = clamp(v)

    # Dust: small soft specks.
    for _ in range(dust):
        x0, y0 = rnd.randrange(WIDTH), rnd.randrange(HEIGHT)
        r = rnd.choice((0.8, 1.2, 1.6, 2.2, 3.0))
        bright = rnd.randint(140, 255)
        ri = int(math.ceil(r))
        for yy in range(-ri, ri + 1):
            for xx in range(-ri, ri + 1):
                d = math.hypot(xx, yy)
                if d <= r:
                    plot(x0 + xx, y0 + yy, bright * (1 - 0.5 * d / r))

    # Hairs: thin wandering curves.
    for _ in range(hairs):
        x, y = rnd.uniform(0, WIDTH), rnd.uniform(0, HEIGHT)
        a = rnd.uniform(0, 2 * math.pi)
        bright = rnd.randint(120, 220)
        for _ in range(rnd.randint(40, 160)):
            a += rnd.uniform(-0.25, 0.25)
            x += math.cos(a)
            y += math.sin(a)
            plot(int(x), int(y), bright)

    # Scratches: long, nearly vertical lines, sometimes broken.
    for _ in range(scratches):
        x = rnd.uniform(0, WIDTH)
        y0 = rnd.randrange(0, HEIGHT // 2)
        y1 = rnd.randrange(y0 + HEIGHT // 4, HEIGHT + 1)
        drift = rnd.uniform(-0.05, 0.05)
        bright = rnd.randint(110, 230)
        for y in range(y0, y1):
            x += drift
            if rnd.random() < 0.03:
                continue  # a short gap in the scratch
            plot(int(x), y, bright)
            if rnd.random() < 0.3:
                plot(int(x) + 1, y, bright // 2)
    return px


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")

    vignettes = [
        (0.45, 1.35, 2.0),  # 0: soft oval
        (0.25, 1.10, 2.0),  # 1: strong oval
        (0.70, 1.05, 4.0),  # 2: rounded rectangle, dark corners only
    ]
    for n, (start, end, power) in enumerate(vignettes):
        write_jpeg(vignette(start, end, power), os.path.join(data, "Resources", "Vignette", "%d.jpg" % n))

    old_photos = [
        # seed, grain, dust, hairs, scratches, edge wear
        (11, 18, 120, 3, 4, 0),
        (12, 28, 300, 6, 8, 0),
        (13, 20, 80, 2, 14, 0),
        (14, 34, 500, 10, 6, 90),
        (15, 24, 200, 4, 3, 160),
        (16, 40, 700, 14, 18, 120),
    ]
    for n, args in enumerate(old_photos):
        write_jpeg(old_photo(*args), os.path.join(data, "Resources", "OldPhoto", "%d.jpg" % n))


if __name__ == "__main__":
    main()
