"""Writes grey and colour pictures as JPEG files through ffmpeg (the drawing scripts' one writer)."""

import os
import subprocess
import tempfile


def _write_jpeg(header, data, suffix, pix_fmt, path, quality):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=suffix, delete=False) as f:
        f.write(header)
        f.write(bytes(data))
        source = f.name
    try:
        subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-bitexact", "-i", source, "-q:v", quality,
                        "-pix_fmt", pix_fmt, "-f", "mjpeg", path], check=True)
    finally:
        os.unlink(source)


def write_grey_jpeg(pixels, width, height, path, quality="3"):
    """pixels: bytes of width*height grey values; quality: ffmpeg's mjpeg scale (2 is best).
    The format is named, so a name without a JPEG extension (".mask") is written as JPEG too."""
    _write_jpeg(b"P5\n%d %d\n255\n" % (width, height), pixels, ".pgm", "yuvj420p", path, quality)


def write_rgb_jpeg(pixels, width, height, path, quality="3"):
    """pixels: bytes of width*height R, G, B triples, top row first."""
    _write_jpeg(b"P6\n%d %d\n255\n" % (width, height), pixels, ".ppm", "yuvj420p", path, quality)
