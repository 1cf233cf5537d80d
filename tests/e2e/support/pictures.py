"""Pixels of image files (the art the shell draws) and the colour
comparisons the tests make between them and the screen."""

import functools
import subprocess


@functools.lru_cache(maxsize=None)
def _decoded(path):
    """(width, RGBA bytes) of the image, decoded once."""
    width = int(subprocess.run(["identify", "-format", "%w", path], check=True, stdout=subprocess.PIPE,
                               text=True, timeout=30).stdout)
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, stdout=subprocess.PIPE,
                          timeout=30).stdout
    return width, data


def image_rgba(path, x, y):
    """The image's pixel at (x, y) as (r, g, b, a), alpha 0..255."""
    width, data = _decoded(path)
    offset = (y * width + x) * 4
    return tuple(data[offset:offset + 4])


def image_pixel(path, x, y):
    """The image's colour at (x, y) as (r, g, b)."""
    return image_rgba(path, x, y)[:3]


def close_to(a, b, tolerance=2):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def blended(rgba, under):
    """rgba drawn over the colour under, as a compositing manager does."""
    return tuple(round((c * rgba[3] + u * (255 - rgba[3])) / 255) for c, u in zip(rgba[:3], under))


def golden(rgb):
    """The demo pages' golden buttons, against their dark background."""
    r, g, b = rgb[:3]
    return r > 150 and g > 90 and b < 110
