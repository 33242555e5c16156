#!/usr/bin/env python3
"""Draws the capture program's artwork into a folder: the nine button bitmaps and the icon.

Run by the build (see ../CMakeLists.txt); the pictures are ours, drawn here from simple shapes
in the product's dark look: black ground, grey frame, red for cancel, green for finish.
Usage: make_art.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

GROUND = {"normal": (0x1A, 0x1A, 0x1A), "hover": (0x2C, 0x2C, 0x2C), "pressed": (0x08, 0x08, 0x08)}
FRAME = {"normal": (0x50, 0x50, 0x50), "hover": (0x90, 0x90, 0x90), "pressed": None}  # None: the accent
RED = (0xE8, 0x30, 0x30)
GREEN = (0x20, 0xC8, 0x50)
GREY = (0xC8, 0xC8, 0xC8)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(pixels, w, h, segments, colour, width):
    """Thick lines with a one-pixel soft edge, blended over what is there."""
    half = width / 2.0
    for y in range(h):
        for x in range(w):
            d = min(segment_distance(x + 0.5, y + 0.5, *s) for s in segments)
            cover = max(0.0, min(1.0, half + 0.5 - d))
            if cover > 0:
                old = pixels[y][x]
                pixels[y][x] = tuple(int(round(o + (c - o) * cover)) for o, c in zip(old, colour))


def brighter(colour, amount):
    return tuple(min(255, int(c + (255 - c) * amount)) for c in colour)


# Glyphs as line segments in a 16x16 box, placed in the middle of the button.
GLYPHS = {
    "cancel": ([(3, 3, 13, 13), (13, 3, 3, 13)], RED),
    "save": ([(8, 2, 8, 10), (4, 6.5, 8, 10.5), (12, 6.5, 8, 10.5), (2, 10, 2, 14), (2, 14, 14, 14),
              (14, 14, 14, 10)], GREY),
    "finish": ([(2, 8.5, 6.5, 13), (6.5, 13, 14, 3.5)], GREEN),
}


def button(kind, state, w, h):
    ground = GROUND[state]
    segments, accent = GLYPHS[kind]
    if state == "hover":
        accent = brighter(accent, 0.25)
    frame = FRAME[state] or accent
    pixels = [[ground] * w for _ in range(h)]
    for x in range(w):
        pixels[0][x] = pixels[h - 1][x] = frame
    for y in range(h):
        pixels[y][0] = pixels[y][w - 1] = frame
    shift = 1 if state == "pressed" else 0   # the glyph sinks a pixel while pressed
    ox, oy = (w - 16) / 2.0 + shift, (h - 16) / 2.0 + shift
    placed = [(ax + ox, ay + oy, bx + ox, by + oy) for ax, ay, bx, by in segments]
    stroke(pixels, w, h, placed, accent, 2.2)
    return pixels


def bmp24(pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    rows = []
    for row in reversed(pixels):  # bottom-up, blue first
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        rows.append(line + b"\0" * (stride - len(line)))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return head + info + bits


def icon_image(size):
    """The program's icon: red crop corners around a green-framed area on black."""
    ground = (0x10, 0x10, 0x10)
    pixels = [[ground] * size for _ in range(size)]
    s = size / 32.0
    inner = [(9 * s, 11 * s, 23 * s, 11 * s), (23 * s, 11 * s, 23 * s, 21 * s), (23 * s, 21 * s, 9 * s, 21 * s),
             (9 * s, 21 * s, 9 * s, 11 * s)]
    stroke(pixels, size, size, inner, GREEN, max(1.2, 1.6 * s))
    arm = 7 * s
    lo, hi = 3.5 * s, 28.5 * s
    corners = [(lo, lo, lo + arm, lo), (lo, lo, lo, lo + arm), (hi, lo, hi - arm, lo), (hi, lo, hi, lo + arm),
               (lo, hi, lo + arm, hi), (lo, hi, lo, hi - arm), (hi, hi, hi - arm, hi), (hi, hi, hi, hi - arm)]
    stroke(pixels, size, size, corners, RED, max(1.5, 2.4 * s))
    xor = b"".join(bytes((b, g, r, 255)) for row in reversed(pixels) for r, g, b in row)
    mask_stride = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_stride * size)  # every pixel opaque
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return info + xor + and_mask


def ico(sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    sizes = {"cancel": 62, "save": 62, "finish": 64}   # the strip under the selection is 190 wide
    for kind, width in sizes.items():
        for state in ("normal", "hover", "pressed"):
            with open(os.path.join(folder, "%s_%s.bmp" % (kind, state)), "wb") as f:
                f.write(bmp24(button(kind, state, width, 30)))
    with open(os.path.join(folder, "capture.ico"), "wb") as f:
        f.write(ico([16, 32]))


if __name__ == "__main__":
    main()
