#!/usr/bin/env python3
"""Draws the icons of the chart's drawing tools into a folder (the build runs it; chartTools.rc
includes the files by name): the up mark (red arrow) and the down mark (green arrow), each
plain and in its selected form (a white ring around the arrow), 16 x 16, transparent ground.

    draw_tools_art.py OUTPUT_FOLDER
"""
import os
import struct
import sys

RED = (240, 40, 40)
GREEN = (40, 200, 60)
WHITE = (255, 255, 255)


def blank():
    return [[None] * 16 for _ in range(16)]


def arrow(colour, up):
    """A broad arrow: a triangle head of 7 rows over a 4-pixel shaft, pointing up or down."""
    p = blank()
    rows = []
    for row in range(7):               # the head, widening from the tip
        half = row
        rows.append((7 - half, 8 + half))
    for row in range(7):               # the shaft
        rows.append((6, 10))
    for i, (x0, x1) in enumerate(rows):
        y = 1 + i if up else 14 - i
        for x in range(x0, x1 + 1):
            if 0 <= x < 16:
                p[y][x] = colour
    return p


def selected(picture):
    """The selected form: every empty pixel next to the arrow turns white."""
    out = [row[:] for row in picture]
    for y in range(16):
        for x in range(16):
            if picture[y][x] is not None:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < 16 and 0 <= ny < 16 and picture[ny][nx] is not None:
                    out[y][x] = WHITE
                    break
    return out


def save_ico(picture, path):
    """One 32-bit image with its AND mask, so the icon draws alike with and without alpha."""
    w = h = 16
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            c = picture[y][x]
            xor += bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0"
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(4)
        for x in range(w):
            if picture[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + image)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    up = arrow(RED, True)
    down = arrow(GREEN, False)
    for name, picture in (("mark_up.ico", up), ("mark_up_selected.ico", selected(up)),
                          ("mark_down.ico", down), ("mark_down_selected.ico", selected(down))):
        save_ico(picture, os.path.join(out, name))


if __name__ == "__main__":
    main()
