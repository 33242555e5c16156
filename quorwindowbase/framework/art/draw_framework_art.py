#!/usr/bin/env python3
"""Draws the framework's bitmaps and icons into a folder (the build runs it; framework.rc
includes the files by name). The menu pictures are drawn in marker colours that
quorui_InitInstance maps to the menu theme; the rest are in the terminal's dark look: black
ground, rising red, falling green, neutral greys.

    draw_framework_art.py OUTPUT_FOLDER
"""
import os
import struct
import sys

# Colours as (r, g, b).
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 51, 51)         # rising
GREEN = (84, 178, 74)       # falling
GREY = (200, 200, 200)      # unchanged, text
DIM = (110, 110, 110)
DARK = (32, 32, 32)


def colorref(value):
    """A COLORREF 0x00BBGGRR as (r, g, b): the markers are written the way the code names them."""
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


class Picture:
    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.pixels = [[ground] * width for _ in range(height)]
        self.alpha = [[255] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour
            self.alpha[y][x] = 255

    def clear(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.alpha[y][x] = 0

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1):
            self.put(x, y0, colour)
            self.put(x, y1 - 1, colour)
        for y in range(y0, y1):
            self.put(x0, y, colour)
            self.put(x1 - 1, y, colour)

    def triangle(self, cx, top, height, colour, up=True):
        """An isosceles triangle of `height` rows, tip at the top (up) or at the bottom."""
        for row in range(height):
            half = row if up else height - 1 - row
            for x in range(cx - half, cx + half + 1):
                self.put(x, top + row, colour)


def save_bmp(picture, path):
    row_bytes = (picture.width * 3 + 3) & ~3
    body = bytearray()
    for y in range(picture.height - 1, -1, -1):
        row = bytearray()
        for r, g, b in picture.pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def save_ico(picture, path):
    """One 32-bit image with its AND mask, so the icon draws alike with and without alpha."""
    w, h = picture.width, picture.height
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b = picture.pixels[y][x]
            a = picture.alpha[y][x]
            xor += bytes((b, g, r, a)) if a else b"\0\0\0\0"
    mask_row = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(w):
            if picture.alpha[y][x] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + image)


def transparent_picture(width, height):
    p = Picture(width, height, BLACK)
    for y in range(height):
        for x in range(width):
            p.clear(x, y)
    return p


# ---- the menu, in marker colours ------------------------------------------------------------

def menu_arrow():
    p = Picture(5, 9, WHITE)
    for x in range(5):
        for y in range(x, 9 - x):
            tip = y == x or y == 8 - x
            p.put(x, y, colorref(0xF0F0F0) if tip and x > 0 else colorref(250))
    return p


def menu_item():
    p = Picture(16, 23, colorref(250))
    for i in range(21):
        for x in range(1, 15):
            p.put(x, 1 + i, (0, 100 + i, 100))
    for x, y in ((0, 0), (15, 0), (0, 22), (15, 22)):
        p.put(x, y, WHITE)
    return p


def menu_highlight():
    p = Picture(16, 23, colorref(0xEBEBEB))
    p.frame(0, 0, 16, 23, colorref(0x6E6E6E))
    # Rounded corners: the outer pixels stay white, which the menu draws as transparent.
    for cx, cy, dx, dy in ((0, 0, 1, 1), (15, 0, -1, 1), (0, 22, 1, -1), (15, 22, -1, -1)):
        for ox, oy in ((0, 0), (1, 0), (0, 1)):
            p.put(cx + dx * ox, cy + dy * oy, WHITE)
        p.put(cx + dx, cy + dy, colorref(0x6E6E6E))
    return p


def menu_separator():
    p = Picture(8, 2, colorref(250))
    p.rect(0, 1, 8, 2, colorref(0xFA00))
    return p


def menu_bar():
    p = Picture(64, 64, colorref(0x00C800))
    p.rect(0, 0, 64, 1, colorref(0x000001))
    for i in range(25):
        p.rect(0, 1 + i, 64, 2 + i, (100 + i, 0, 100))
    p.rect(0, 26, 64, 27, colorref(0x0000C8))
    p.rect(0, 1, 1, 26, colorref(0xC80000))
    p.rect(63, 1, 64, 26, colorref(0x0000FA))
    return p


# ---- shared bitmaps, dark look ----------------------------------------------------------------

def box_sign(plus):
    p = Picture(18, 18, BLACK)
    p.frame(3, 3, 15, 15, DIM)
    p.rect(6, 8, 12, 10, GREY)
    if plus:
        p.rect(8, 6, 10, 12, GREY)
    return p


def tool_arrow(direction, colour):
    p = Picture(18, 18, BLACK)
    for row in range(6):
        for k in range(-row, row + 1):
            if direction == "up":
                p.put(9 + k, 5 + row, colour)
            elif direction == "down":
                p.put(9 + k, 12 - row, colour)
            elif direction == "left":
                p.put(5 + row, 9 + k, colour)
            else:
                p.put(12 - row, 9 + k, colour)
    return p


def magnifier(plus):
    p = Picture(18, 18, BLACK)
    p.frame(3, 3, 12, 12, GREY)
    p.rect(5, 7, 10, 8, GREY)
    if plus:
        p.rect(7, 5, 8, 10, GREY)
    for i in range(4):
        p.put(12 + i, 12 + i, GREY)
        p.put(13 + i, 12 + i, GREY)
    return p


def sort_arrow(up):
    p = Picture(9, 12, BLACK)
    p.rect(4, 3, 5, 11, GREY) if up else p.rect(4, 1, 5, 9, GREY)
    for row in range(4):
        for k in range(-row, row + 1):
            p.put(4 + k, (1 + row) if up else (10 - row), GREY)
    return p


def grip():
    p = Picture(2, 19, BLACK)
    p.rect(0, 2, 1, 17, (26, 26, 26))
    p.rect(1, 2, 2, 17, (106, 106, 106))
    return p


def check_box(checked):
    p = Picture(12, 12, BLACK)
    p.frame(0, 0, 12, 12, DIM)
    if checked:
        for x, y in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)):
            p.put(x, y, RED)
            p.put(x, y - 1, RED)
    return p


def small_marker(kind):
    p = Picture(9, 9, BLACK)
    if kind == "up":
        p.triangle(4, 2, 5, RED, up=True)
    elif kind == "down":
        p.triangle(4, 2, 5, GREEN, up=False)
    else:
        colour = {"flat": GREY, "red": RED, "green": GREEN}[kind]
        p.rect(2, 3, 7, 6, colour)
        p.rect(3, 2, 6, 7, colour)
    return p


# ---- icons ----------------------------------------------------------------------------------

def check_icon():
    p = transparent_picture(16, 16)
    for x, y in ((3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6), (12, 5)):
        for dy in (0, -1):
            p.put(x, y + dy, (24, 24, 24))
    return p


def trend_icon(kind):
    p = transparent_picture(8, 10)
    if kind == "up":
        p.triangle(3, 1, 4, RED, up=True)
        p.rect(2, 5, 5, 9, RED)
    elif kind == "down":
        p.rect(2, 1, 5, 5, GREEN)
        p.triangle(3, 5, 4, GREEN, up=False)
    else:
        p.rect(0, 4, 8, 6, GREY)
    return p


PICTURES = {
    "menu_arrow.bmp": menu_arrow,
    "menu_item.bmp": menu_item,
    "menu_highlight.bmp": menu_highlight,
    "menu_separator.bmp": menu_separator,
    "menu_bar.bmp": menu_bar,
    "expand_plus.bmp": lambda: box_sign(True),
    "expand_minus.bmp": lambda: box_sign(False),
    "tool_up.bmp": lambda: tool_arrow("up", RED),
    "tool_down.bmp": lambda: tool_arrow("down", GREEN),
    "tool_left.bmp": lambda: tool_arrow("left", GREY),
    "tool_right.bmp": lambda: tool_arrow("right", GREY),
    "tool_zoom_in.bmp": lambda: magnifier(True),
    "tool_zoom_out.bmp": lambda: magnifier(False),
    "sort_up.bmp": lambda: sort_arrow(True),
    "sort_down.bmp": lambda: sort_arrow(False),
    "title_grip.bmp": grip,
    "check_off.bmp": lambda: check_box(False),
    "check_on.bmp": lambda: check_box(True),
    "marker_up.bmp": lambda: small_marker("up"),
    "marker_down.bmp": lambda: small_marker("down"),
    "marker_flat.bmp": lambda: small_marker("flat"),
    "marker_red.bmp": lambda: small_marker("red"),
    "marker_green.bmp": lambda: small_marker("green"),
    "menu_check.ico": check_icon,
    "trend_up.ico": lambda: trend_icon("up"),
    "trend_flat.ico": lambda: trend_icon("flat"),
    "trend_down.ico": lambda: trend_icon("down"),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        picture = draw()
        path = os.path.join(out, name)
        (save_ico if name.endswith(".ico") else save_bmp)(picture, path)


if __name__ == "__main__":
    main()
