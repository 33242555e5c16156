#!/usr/bin/env python3
"""Draws the icons of the chart's drawing tools into a folder (the build runs it; chartTools.rc
includes the files by name): the up mark (red arrow) and the down mark (green arrow), each
plain and in its selected form (a white ring around the arrow), 16 x 16, transparent ground.

    draw_tools_art.py OUTPUT_FOLDER
"""
import os
import sys

# The framework's picture and icon writer serve here too (no byte-code left in the sources).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "framework", "art"))
from draw_framework_art import WHITE, save_ico, transparent_picture  # noqa: E402

RED = (240, 40, 40)
GREEN = (40, 200, 60)


def arrow(colour, up):
    """A broad arrow: a triangle head of 7 rows over a 4-pixel shaft, pointing up or down."""
    p = transparent_picture(16, 16)
    rows = [(7 - row, 8 + row) for row in range(7)] + [(6, 10)] * 7   # head widening from the tip, shaft
    for i, (x0, x1) in enumerate(rows):
        y = 1 + i if up else 14 - i
        for x in range(x0, x1 + 1):
            p.put(x, y, colour)
    return p


def selected(picture):
    """The selected form: every empty pixel next to the arrow turns white."""
    out = transparent_picture(16, 16)
    for y in range(16):
        for x in range(16):
            if picture.alpha[y][x]:
                out.put(x, y, picture.pixels[y][x])
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < 16 and 0 <= ny < 16 and picture.alpha[ny][nx]:
                    out.put(x, y, WHITE)
                    break
    return out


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
