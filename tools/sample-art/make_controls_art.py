#!/usr/bin/env python3
"""Draws the controls demo's pictures into samples/controls-demo/res/.

- slider-track.png, 300 x 20: a dark rounded track with a lighter rim;
- slider-progress.png, 300 x 20: the same shape in orange, cut to the value;
- slider-thumb.png, 32 x 32: a light disc with a darker rim;
- switch-mask.png, 96 x 36: the switch's outline, a white rounded shape
  whose alpha clips the moving strip;
- switch-on.png and switch-off.png, 78 x 36: the strip's halves, green and
  grey; with the 36-pixel thumb between them the strip is one mask wide
  either way (78 + 18);
- switch-thumb.png, 36 x 36: a light disc.

The colour picker's sheet (res/extensions/) is drawn by
make_colour_picker_art.py. Run this again after changing a colour or a shape:

    python3 tools/sample-art/make_controls_art.py

Only the standard library is used.
"""
import os

from make_sample_art import ROOT, write_png
from make_widgets_art import framed

OUT_DIR = os.path.join(ROOT, "samples", "controls-demo", "res")

PICTURES = {
    # name: (width, height, radius, rim, fill, rim colour)
    "slider-track.png": (300, 20, 10, 2, (50, 55, 66), (90, 96, 110)),
    "slider-progress.png": (300, 20, 10, 2, (240, 150, 40), (250, 200, 120)),
    "slider-thumb.png": (32, 32, 16, 3, (235, 235, 225), (120, 120, 130)),
    "switch-mask.png": (96, 36, 18, 0, (255, 255, 255), (255, 255, 255)),
    "switch-on.png": (78, 36, 0, 0, (40, 150, 60), (40, 150, 60)),
    "switch-off.png": (78, 36, 0, 0, (110, 110, 116), (110, 110, 116)),
    "switch-thumb.png": (36, 36, 18, 2, (235, 235, 225), (150, 150, 160)),
}


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, (width, height, radius, rim, fill, rim_colour) in PICTURES.items():
        write_png(os.path.join(OUT_DIR, name), width, height, framed(width, height, radius, rim, fill, rim_colour))


if __name__ == "__main__":
    main()
