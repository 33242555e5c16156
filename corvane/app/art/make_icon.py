#!/usr/bin/env python3
"""Draws the terminal's icon (resource 128: the window and the notification-area icon).

A gold ring open to the right, a "C" for Corvane, on a round black ground; 32 x 32 and 16 x 16,
32-bit with alpha, written as one .ico file. Usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys

GOLD = (0xE8, 0xB8, 0x4A)
GROUND = (0x10, 0x10, 0x10)
SUB = 4


def draw(size):
    c = size / 2.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            ground = ring = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB - c, y + (sy + 0.5) / SUB - c
                    r = math.hypot(px, py) / c
                    if r <= 1.0:
                        ground += 1
                    angle = math.degrees(math.atan2(-py, px))
                    if 0.46 <= r <= 0.78 and not (-40 <= angle <= 40):
                        ring += 1
            g, k = ground / SUB ** 2, ring / SUB ** 2
            colour = tuple(int(round(b + (f - b) * k)) for b, f in zip(GROUND, GOLD))
            row.append(colour + (int(round(255 * g)),))
        rows.append(row)
    return rows


def image(size):
    rows = draw(size)
    head = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return head + pixels + mask


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    import os
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    try:
        with open(sys.argv[1], "rb") as f:
            if f.read() == out:
                return   # unchanged: the resource scripts need not be compiled again
    except OSError:
        pass
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
