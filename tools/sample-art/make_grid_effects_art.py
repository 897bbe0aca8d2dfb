#!/usr/bin/env python3
"""Draws the grid-effects demo's picture and writes it as an RGBA PNG.

- samples/grid-effects-demo/res/quads.png: 32 x 24, four flat quarters, top
  left orange, top right green, bottom left blue, bottom right purple, with a
  white 8 x 6 block in the middle. The demo shows it ten times as large
  under each effect, so the launch test can find each quarter's colour where
  the effect put it.

Run it again after changing it:

    python3 tools/sample-art/make_grid_effects_art.py

Only the standard library is used.
"""
import os

from make_sample_art import res_dir, write_picture

RES = res_dir("grid-effects-demo")

ORANGE = (240, 150, 40, 255)
GREEN = (70, 190, 90, 255)
BLUE = (60, 110, 230, 255)
PURPLE = (170, 80, 200, 255)
WHITE = (255, 255, 255, 255)

WIDTH = 32
HEIGHT = 24


def pixel(x, y):
    # Rows run from the top.
    if 12 <= x < 20 and 9 <= y < 15:
        return WHITE
    if y < HEIGHT // 2:
        return ORANGE if x < WIDTH // 2 else GREEN
    return BLUE if x < WIDTH // 2 else PURPLE


def main():
    write_picture(os.path.join(RES, "quads.png"), WIDTH, HEIGHT, pixel)


if __name__ == "__main__":
    main()
