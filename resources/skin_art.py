#!/usr/bin/env python3
"""Draws the pictures of the product skins as PNG files (RGBA), at build time.

Every picture here is ours: a few shapes in the skins' colours, drawn with 4 x 4 supersampling so
that edges are smooth. The build runs `skin_art.py OUTDIR...` when it is configured; each OUTDIR
receives every picture, and the build puts them into the skin's `icons` folder in bin/ and in the
product archive. A skin declares the ones it uses with <image name="..." file="icons/....png"/>.
Files are rewritten only when their bytes change.
"""
import os
import struct
import sys
import zlib

RED = (0xFF, 0x32, 0x32)
GREEN = (0x00, 0xD2, 0x00)
GREY = (0xA8, 0xA8, 0xA8)
WHITE = (0xE6, 0xE6, 0xE6)
GOLD = (0xE8, 0xB8, 0x4A)

SUB = 4  # subsamples per pixel and axis


class Canvas:
    """A transparent picture; shapes are painted with coverage from the subsamples."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def paint(self, inside, colour):
        """Paints `colour` wherever inside(x, y) holds, x and y in pixel units."""
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if inside(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB):
                            hits += 1
                if hits:
                    self.blend(px, py, colour, hits / (SUB * SUB))

    def blend(self, x, y, colour, alpha):
        r, g, b, a = self.pixels[y][x]
        a0 = a / 255.0
        out = alpha + a0 * (1 - alpha)
        mix = lambda new, old: round((new * alpha + old * a0 * (1 - alpha)) / out)
        self.pixels[y][x] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), round(out * 255))

    def png(self):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.pixels)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        head = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def polygon(points):
    """Point-in-polygon test (even-odd rule) for a list of (x, y) corners."""
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def segment(x1, y1, x2, y2, width):
    """A stroke of the given width from (x1, y1) to (x2, y2)."""
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        ex, ey = x1 + t * dx - x, y1 + t * dy - y
        return ex * ex + ey * ey <= (width / 2) ** 2
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def frame(left, top, right, bottom, width):
    outer, inner = rect(left, top, right, bottom), rect(left + width, top + width, right - width, bottom - width)
    return lambda x, y: outer(x, y) and not inner(x, y)


def up_triangle(size, colour):
    c = Canvas(size, size)
    c.paint(polygon([(size / 2, 1.5), (size - 1, size - 2), (1, size - 2)]), colour)
    return c


def down_triangle(size, colour):
    c = Canvas(size, size)
    c.paint(polygon([(1, 2), (size - 1, 2), (size / 2, size - 1.5)]), colour)
    return c


def equal_sign(size, colour):
    c = Canvas(size, size)
    c.paint(rect(2, size / 2 - 2.5, size - 2, size / 2 - 1), colour)
    c.paint(rect(2, size / 2 + 1, size - 2, size / 2 + 2.5), colour)
    return c


def arrow(width, height, colour, up):
    """A small arrow for a tick line: shaft and head."""
    c = Canvas(width, height)
    mid = width / 2
    if up:
        c.paint(polygon([(mid, 0.5), (width - 0.5, height * 0.5), (0.5, height * 0.5)]), colour)
        c.paint(rect(mid - 1, height * 0.45, mid + 1, height - 0.5), colour)
    else:
        c.paint(polygon([(0.5, height * 0.5), (width - 0.5, height * 0.5), (mid, height - 0.5)]), colour)
        c.paint(rect(mid - 1, 0.5, mid + 1, height * 0.55), colour)
    return c


def dot(width, height, colour):
    c = Canvas(width, height)
    c.paint(circle(width / 2, height / 2, min(width, height) / 2 - 1.5), colour)
    return c


# Caption buttons: a 10-pixel glyph in the middle of a transparent 40 x 30 picture, the size of
# the skins' caption buttons, so the button's own background shows around it.
SYS_W, SYS_H = 40, 30
GX, GY = SYS_W / 2 - 5, SYS_H / 2 - 5


def sys_minimize():
    c = Canvas(SYS_W, SYS_H)
    c.paint(rect(GX, GY + 8, GX + 10, GY + 9.2), WHITE)
    return c


def sys_maximize():
    c = Canvas(SYS_W, SYS_H)
    c.paint(frame(GX, GY, GX + 10, GY + 10, 1.2), WHITE)
    return c


def sys_restore():
    c = Canvas(SYS_W, SYS_H)
    front = frame(GX, GY + 2.5, GX + 7.5, GY + 10, 1.2)
    back_top = rect(GX + 2.5, GY, GX + 10, GY + 1.2)
    back_right = rect(GX + 8.8, GY, GX + 10, GY + 7.5)
    c.paint(lambda x, y: front(x, y) or back_top(x, y) or back_right(x, y), WHITE)
    return c


def sys_close():
    c = Canvas(SYS_W, SYS_H)
    a, b = segment(GX, GY, GX + 10, GY + 10, 1.3), segment(GX + 10, GY, GX, GY + 10, 1.3)
    c.paint(lambda x, y: a(x, y) or b(x, y), WHITE)
    return c


def drag_return():
    """A detached page goes back to the tab bar: an arrow to the left into a bar."""
    c = Canvas(SYS_W, SYS_H)
    bar = rect(GX, GY, GX + 1.2, GY + 10)
    shaft = rect(GX + 4, GY + 4.4, GX + 10, GY + 5.6)
    head = polygon([(GX + 2.2, GY + 5), (GX + 5.6, GY + 1.8), (GX + 5.6, GY + 8.2)])
    c.paint(lambda x, y: bar(x, y) or shaft(x, y) or head(x, y), WHITE)
    return c


def logo():
    """The product's mark: three candles, rising red, falling green, rising red, on gold ground."""
    c = Canvas(20, 20)
    c.paint(lambda x, y: (x - 10) ** 2 + (y - 10) ** 2 <= 81 and (x - 10) ** 2 + (y - 10) ** 2 > 64, GOLD)
    for left, top, bottom, colour in ((5.2, 8, 13, RED), (8.9, 6, 11.5, GREEN), (12.6, 5.5, 12, RED)):
        c.paint(rect(left + 0.8, top - 1.5, left + 1.4, bottom + 1.5), colour)   # wick
        c.paint(rect(left, top, left + 2.2, bottom), colour)                    # body
    return c


PICTURES = {
    "chart_control_increase.png": lambda: up_triangle(12, RED),
    "chart_control_lose.png": lambda: down_triangle(12, GREEN),
    "chart_control_equal.png": lambda: equal_sign(12, GREY),
    "position_wnd_red_icon.png": lambda: arrow(8, 12, RED, True),
    "position_wnd_green_icon.png": lambda: arrow(8, 12, GREEN, False),
    "position_wnd_white_icon.png": lambda: dot(8, 12, GREY),
    "sysbtn_min.png": sys_minimize,
    "sysbtn_max.png": sys_maximize,
    "sysbtn_restore.png": sys_restore,
    "sysbtn_close.png": sys_close,
    "logo.png": logo,
    "drag_wnd_return.png": drag_return,
}


def main(folders):
    if not folders:
        sys.exit("usage: skin_art.py OUTDIR...")
    drawn = {name: draw().png() for name, draw in PICTURES.items()}
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
        for name, data in drawn.items():
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as old:
                    if old.read() == data:
                        continue
            except OSError:
                pass
            with open(path + ".tmp", "wb") as out:
                out.write(data)
            os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main(sys.argv[1:])
