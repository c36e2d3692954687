#!/usr/bin/env python3
"""Draws the application icon, tenebryx.png: a warm crescent on a deep indigo rounded square.

The mark is built to read at 16 px: one bold shape on a filled tile, so it stands out on light
and on dark taskbars alike. Standard library only; the output is the same on every run.

    python3 assets/make_icon.py [SIZE] [OUTPUT]      (default: 256, assets/tenebryx.png)
"""

import math
import os
import struct
import sys
import zlib

SIZE = int(sys.argv[1]) if len(sys.argv) > 1 else 256
OUTPUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "tenebryx.png")
SAMPLES = 4  # per axis, for smooth edges

# Geometry in units of the icon's side.
TILE_MARGIN = 0.03
TILE_RADIUS = 0.21
MOON_CENTRE = (0.47, 0.53)
MOON_RADIUS = 0.31
BITE_CENTRE = (0.63, 0.39)
BITE_RADIUS = 0.265

TILE_TOP = (0x52, 0x5A, 0xD6)
TILE_BOTTOM = (0x23, 0x27, 0x7A)
RIM = (0x8C, 0x93, 0xF0)
RIM_WIDTH = 0.025
MOON = (0xFF, 0xC4, 0x4D)


def inside_tile(x, y):
    lo, hi = TILE_MARGIN, 1.0 - TILE_MARGIN
    cx = min(max(x, lo + TILE_RADIUS), hi - TILE_RADIUS)
    cy = min(max(y, lo + TILE_RADIUS), hi - TILE_RADIUS)
    if not (lo <= x <= hi and lo <= y <= hi):
        return None
    distance = math.hypot(x - cx, y - cy)
    if distance > TILE_RADIUS:
        return None
    # Distance to the tile's edge, for the rim.
    edge = min(x - lo, hi - x, y - lo, hi - y)
    if distance > 0:
        edge = min(edge, TILE_RADIUS - distance)
    return edge


def inside_moon(x, y):
    in_disc = math.hypot(x - MOON_CENTRE[0], y - MOON_CENTRE[1]) <= MOON_RADIUS
    in_bite = math.hypot(x - BITE_CENTRE[0], y - BITE_CENTRE[1]) <= BITE_RADIUS
    return in_disc and not in_bite


def sample(x, y):
    """Straight RGBA (floats 0..1 for alpha) of one point."""
    edge = inside_tile(x, y)
    if edge is None:
        return (0.0, 0.0, 0.0, 0.0)
    if inside_moon(x, y):
        return (*MOON, 1.0)
    if edge < RIM_WIDTH:
        return (*RIM, 1.0)
    t = (y - TILE_MARGIN) / (1.0 - 2 * TILE_MARGIN)
    colour = tuple(a + (b - a) * t for a, b in zip(TILE_TOP, TILE_BOTTOM))
    return (*colour, 1.0)


def render():
    rows = []
    step = 1.0 / (SIZE * SAMPLES)
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    y = (py * SAMPLES + sy + 0.5) * step
                    cr, cg, cb, ca = sample(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a > 0:
                pixel = (round(r / a), round(g / a), round(b / a), round(255 * a / SAMPLES**2))
            else:
                pixel = (0, 0, 0, 0)
            row.extend(pixel)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", header)
    png += chunk(b"IDAT", zlib.compress(render(), 9))
    png += chunk(b"IEND", b"")
    with open(OUTPUT, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
