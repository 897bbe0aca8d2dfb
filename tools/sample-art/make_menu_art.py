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

from make_sample_art import ROOT, res_dir, write_png
from make_widgets_art import framed

WIDTH = 240
HEIGHT = 60
RADIUS = 16
RIM = 4

STATES = {
    "button.png": ((40, 120, 200), (150, 200, 250)),
    "button-down.png": ((25, 70, 130), (90, 140, 200)),
    "button-off.png": ((90, 90, 96), (140, 140, 146)),
}


def main():
    out_dir = res_dir("menu-demo")
    os.makedirs(out_dir, exist_ok=True)
    for name, (fill, rim) in STATES.items():
        path = os.path.join(out_dir, name)
        write_png(path, WIDTH, HEIGHT, framed(WIDTH, HEIGHT, RADIUS, RIM, fill, rim))
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
