"""Writes an 8-bit grey picture as a JPEG file through ffmpeg (the drawing scripts' one writer)."""

import os
import subprocess
import tempfile


def write_grey_jpeg(pixels, width, height, path, quality="3"):
    """pixels: bytes of width*height grey values; quality: ffmpeg's mjpeg scale (2 is best).
    The format is named, so a name without a JPEG extension (".mask") is written as JPEG too."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".pgm", delete=False) as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height))
        f.write(bytes(pixels))
        pgm = f.name
    try:
        subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-bitexact", "-i", pgm, "-q:v", quality,
                        "-pix_fmt", "yuvj420p", "-f", "mjpeg", path], check=True)
    finally:
        os.unlink(pgm)
