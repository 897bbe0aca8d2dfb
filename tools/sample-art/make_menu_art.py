#!/usr/bin/env python3
"""Draws the menu demo's button images.

samples/menu-demo/res/button.png, button-down.png and button-off.png are one
rounded button of 240 x 60 pixels in three states: normal (blue), pressed
(dark blue) and disabled (grey), each a flat fill inside a lighter rim. Run
it again after changing a colour or the shape:

    python3 tools/sample-art/make_menu_art.py

Only the standard library is used. Edges are antialiased by sampling each
pixel on a 4 x 4 grid.
"""
import os

from make_sample_art import write_png

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

WIDTH = 240
HEIGHT = 60
RADIUS = 16
RIM = 4
SUPERSAMPLE = 4

STATES = {
    "button.png": ((40, 120, 200), (150, 200, 250)),
    "button-down.png": ((25, 70, 130), (90, 140, 200)),
    "button-off.png": ((90, 90, 96), (140, 140, 146)),
}


def inside_rounded(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies in the rectangle with rounded corners."""
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def button(fill, rim):
    step = 1.0 / SUPERSAMPLE
    rows = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            cover = 0
            fill_hits = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    if inside_rounded(x, y, 0, 0, WIDTH, HEIGHT, RADIUS):
                        cover += 1
                        if inside_rounded(x, y, RIM, RIM, WIDTH - RIM, HEIGHT - RIM, RADIUS - RIM):
                            fill_hits += 1
            if cover == 0:
                row.append((0, 0, 0, 0))
                continue
            t = fill_hits / cover
            colour = tuple(round(f * t + r * (1 - t)) for f, r in zip(fill, rim))
            row.append(colour + (round(255 * cover / (SUPERSAMPLE * SUPERSAMPLE)),))
        rows.append(row)
    return rows


def main():
    out_dir = os.path.join(ROOT, "samples", "menu-demo", "res")
    os.makedirs(out_dir, exist_ok=True)
    for name, (fill, rim) in STATES.items():
        path = os.path.join(out_dir, name)
        write_png(path, WIDTH, HEIGHT, button(fill, rim))
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
