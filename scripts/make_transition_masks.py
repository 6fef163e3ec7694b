#!/usr/bin/env python3
"""Draws the pictures of the mask transition: data/Resources/Masks/0.jpg .. 43.jpg.

A mask is a grey picture read by brightness: the next slide appears first where the mask is
darkest and last where it is brightest, so each picture is a field of "arrival times" from
black (0) to white (255). Wipes, irises, clocks, blinds, spirals, checkers and seeded noise
give the 44 shapes. Mask 43 is played without smoothing, so it is drawn with hard steps.

Only the standard library is used to draw; ffmpeg turns the grey PGM pictures into JPEG files.
Everything is deterministic (fixed seeds), so running the script again reproduces the files.

    python3 scripts/make_transition_masks.py [output data folder, default: data/ of the repository]
"""

import math
import os
import random
import sys

from grey_jpeg import write_grey_jpeg

WIDTH, HEIGHT = 640, 480
COUNT = 44
JPEG_QUALITY = "3"  # ffmpeg's mjpeg scale: 2 is best; 3 is about quality 85


def clamp01(v):
    return 0.0 if v < 0 else (1.0 if v > 1 else v)


def value_noise(seed, cells_x, cells_y):
    """A smooth noise field 0..1 over the picture: bilinear-smoothstep between seeded lattice values."""
    rnd = random.Random(seed)
    lattice = [[rnd.random() for _ in range(cells_x + 1)] for _ in range(cells_y + 1)]

    def at(u, v):
        x, y = u * cells_x, v * cells_y
        ix, iy = min(int(x), cells_x - 1), min(int(y), cells_y - 1)
        fx, fy = x - ix, y - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = lattice[iy][ix] + (lattice[iy][ix + 1] - lattice[iy][ix]) * fx
        b = lattice[iy + 1][ix] + (lattice[iy + 1][ix + 1] - lattice[iy + 1][ix]) * fx
        return a + (b - a) * fy

    return at


def block_field(seed, cols, rows):
    """Each block of a cols x rows grid gets its own seeded arrival time."""
    rnd = random.Random(seed)
    times = [[rnd.random() for _ in range(cols)] for _ in range(rows)]
    return lambda u, v: times[min(int(v * rows), rows - 1)][min(int(u * cols), cols - 1)]


def strip_field(seed, count, horizontal):
    rnd = random.Random(seed)
    times = [rnd.random() for _ in range(count)]
    if horizontal:
        return lambda u, v: times[min(int(v * count), count - 1)]
    return lambda u, v: times[min(int(u * count), count - 1)]


def angle01(dx, dy):
    """Angle of (dx, dy) clockwise from 12 o'clock, as 0..1."""
    return (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0


def shapes():
    """44 functions of (u, v) in 0..1 (u right, v down) giving arrival times 0..1."""
    hyp = math.hypot(0.5, 0.5)

    def radial(u, v):
        return math.hypot(u - 0.5, v - 0.5) / hyp

    def star(u, v):
        dx, dy = u - 0.5, v - 0.5
        r = math.hypot(dx, dy) / hyp
        a = math.atan2(dy, dx)
        return clamp01(r * (0.75 + 0.25 * math.cos(5 * a)))

    def spiral(arms):
        def f(u, v):
            dx, dy = u - 0.5, v - 0.5
            r = math.hypot(dx, dy) / hyp
            return (angle01(dx, dy) / arms + r * 0.999) % 1.0 if arms else r
        return f

    noise_big = value_noise(101, 4, 3)
    noise_small = value_noise(102, 16, 12)
    plasma_a, plasma_b = value_noise(103, 3, 3), value_noise(104, 9, 7)
    blocks = block_field(105, 16, 12)
    hstrips = strip_field(106, 40, True)
    vstrips = strip_field(107, 48, False)
    hard_blocks = block_field(108, 8, 6)

    return [
        lambda u, v: u,                                             # 0 wipe to the right
        lambda u, v: 1 - u,                                         # 1 wipe to the left
        lambda u, v: v,                                             # 2 wipe down
        lambda u, v: 1 - v,                                         # 3 wipe up
        lambda u, v: (u + v) / 2,                                   # 4 diagonal from top left
        lambda u, v: (1 - u + v) / 2,                               # 5 diagonal from top right
        radial,                                                     # 6 iris out
        lambda u, v: 1 - radial(u, v),                              # 7 iris in
        lambda u, v: angle01(u - 0.5, v - 0.5),                     # 8 clock
        lambda u, v: 1 - angle01(u - 0.5, v - 0.5),                 # 9 clock backwards
        lambda u, v: (v * 8) % 1.0,                                 # 10 horizontal blinds
        lambda u, v: (u * 10) % 1.0,                                # 11 vertical blinds
        lambda u, v: ((int(u * 8) + int(v * 6)) % 2) * 0.5 + ((u * 8) % 1.0) * 0.5,  # 12 checkers
        lambda u, v: abs(u - 0.5) + abs(v - 0.5),                   # 13 diamond out
        lambda u, v: max(abs(u - 0.5), abs(v - 0.5)) * 2,           # 14 box out
        lambda u, v: 1 - max(abs(u - 0.5), abs(v - 0.5)) * 2,       # 15 box in
        spiral(1),                                                  # 16 spiral
        spiral(2),                                                  # 17 double spiral
        lambda u, v: abs(u - 0.5) * 2,                              # 18 barn doors open sideways
        lambda u, v: abs(v - 0.5) * 2,                              # 19 barn doors open up and down
        lambda u, v: clamp01(math.hypot((u * 8) % 1.0 - 0.5, (v * 6) % 1.0 - 0.5) / hyp),  # 20 dots
        lambda u, v: clamp01(abs((u * 8) % 1.0 - 0.5) + abs((v * 6) % 1.0 - 0.5)),           # 21 diamonds
        lambda u, v: clamp01(v + 0.08 * math.sin(u * 6 * math.pi)) * 0.86 + 0.07,            # 22 wave down
        lambda u, v: clamp01(u + 0.08 * math.sin(v * 6 * math.pi)) * 0.86 + 0.07,            # 23 wave right
        noise_big,                                                  # 24 clouds
        noise_small,                                                # 25 fine clouds
        star,                                                       # 26 star
        lambda u, v: min(abs(u - 0.5), abs(v - 0.5)) * 2,           # 27 cross
        lambda u, v: min(abs(u - v), abs(u + v - 1)) * 1.4,         # 28 saltire
        lambda u, v: clamp01((v + abs((u * 6) % 1.0 - 0.5) * 0.3) / 1.15),  # 29 zigzag down
        lambda u, v: (radial(u, v) * 6) % 1.0,                      # 30 ripples
        lambda u, v: clamp01(abs(math.atan2(u - 0.5, 1.0 - v)) / (math.pi / 2)),  # 31 fan from below
        lambda u, v: clamp01(abs(math.atan2(u - 0.5, v)) / (math.pi / 2)),         # 32 fan from above
        lambda u, v: math.hypot(u, v) / math.sqrt(2),               # 33 from the top left corner
        lambda u, v: math.hypot(1 - u, 1 - v) / math.sqrt(2),       # 34 from the bottom right corner
        lambda u, v: ((u + v) * 6) % 1.0,                           # 35 diagonal stripes
        blocks,                                                     # 36 random blocks
        hstrips,                                                    # 37 random rows
        vstrips,                                                    # 38 random columns
        lambda u, v: clamp01(0.7 * plasma_a(u, v) + 0.3 * plasma_b(u, v)),  # 39 plasma
        lambda u, v: (angle01(u - 0.5, v - 0.5) * 12) % 1.0,        # 40 rays
        lambda u, v: 1 - max(abs(u - 0.5), abs(v - 0.5)) * 2 if (u < 0.5) == (v < 0.5)
        else max(abs(u - 0.5), abs(v - 0.5)) * 2,                   # 41 split quarters
        lambda u, v: clamp01(radial(u, v) * 0.6 + noise_small(u, v) * 0.4),  # 42 soft iris
        lambda u, v: int(hard_blocks(u, v) * 6) / 5.0,              # 43 hard blocks, six steps
    ]


def render(shape):
    px = bytearray(WIDTH * HEIGHT)
    for y in range(HEIGHT):
        v = (y + 0.5) / HEIGHT
        row = y * WIDTH
        for x in range(WIDTH):
            px[row + x] = int(round(clamp01(shape((x + 0.5) / WIDTH, v)) * 255))
    return px


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")
    table = shapes()
    assert len(table) == COUNT
    for n, shape in enumerate(table):
        write_grey_jpeg(render(shape), WIDTH, HEIGHT, os.path.join(data, "Resources", "Masks", "%d.jpg" % n), JPEG_QUALITY)


if __name__ == "__main__":
    main()
