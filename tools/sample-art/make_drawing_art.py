#!/usr/bin/env python3
"""Draws the drawing demo's badge and writes it as an RGBA PNG.

- samples/drawing-demo/res/badge.png: 24 x 24, a light grey disc of radius 10
  (hard edged, so that its outline can be traced) with a white dot at its
  centre, on full transparency. The demo traces it into a polygon sprite and
  draws it in grey tones through its own shader.

Run it again after changing it:

    python3 tools/sample-art/make_drawing_art.py

Only the standard library is used.
"""
import os

from make_sample_art import res_dir, write_picture

RES = res_dir("drawing-demo")

SIZE = 24
GREY = (200, 200, 200, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def pixel(x, y):
    dx = x + 0.5 - SIZE / 2
    dy = y + 0.5 - SIZE / 2
    d2 = dx * dx + dy * dy
    if d2 <= 2 * 2:
        return WHITE
    if d2 <= 10 * 10:
        return GREY
    return CLEAR


def main():
    write_picture(os.path.join(RES, "badge.png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    main()
