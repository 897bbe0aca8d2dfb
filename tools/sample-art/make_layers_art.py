#!/usr/bin/env python3
"""Draws the layers demo's character map and writes its property list.

samples/layers-demo/res/digits.png holds the ten digits '0' to '9' in one
row of 24 x 32 cells, drawn as white seven-segment figures on a transparent
ground; samples/layers-demo/res/digits.plist describes it as a character map
(item size in pixels, first character '0'). Run it again after changing a
shape:

    python3 tools/sample-art/make_layers_art.py

Only the standard library is used.
"""
import os
import plistlib

from make_sample_art import ROOT, write_png


CELL_W = 24
CELL_H = 32
MARGIN = 3
THICK = 4

# Segments lit per digit: a top, b upper right, c lower right, d bottom,
# e lower left, f upper left, g middle.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def segment_boxes():
    """Each segment as (x0, y0, x1, y1), half-open, rows counted from the top."""
    left, right = MARGIN, CELL_W - MARGIN
    top, bottom = MARGIN, CELL_H - MARGIN
    mid = CELL_H // 2
    return {
        "a": (left, top, right, top + THICK),
        "b": (right - THICK, top, right, mid),
        "c": (right - THICK, mid, right, bottom),
        "d": (left, bottom - THICK, right, bottom),
        "e": (left, mid, left + THICK, bottom),
        "f": (left, top, left + THICK, mid),
        "g": (left, mid - THICK // 2, right, mid + THICK // 2),
    }


def digits():
    boxes = segment_boxes()
    width, height = CELL_W * len(SEGMENTS), CELL_H
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for index, digit in enumerate(sorted(SEGMENTS)):
        for name in SEGMENTS[digit]:
            x0, y0, x1, y1 = boxes[name]
            for y in range(y0, y1):
                for x in range(x0, x1):
                    rows[y][index * CELL_W + x] = (255, 255, 255, 255)
    return width, height, rows


def main():
    out_dir = os.path.join(ROOT, "samples", "layers-demo", "res")
    os.makedirs(out_dir, exist_ok=True)
    width, height, rows = digits()
    image = os.path.join(out_dir, "digits.png")
    write_png(image, width, height, rows)
    listing = os.path.join(out_dir, "digits.plist")
    with open(listing, "wb") as out:
        plistlib.dump({"textureFilename": "digits.png", "itemWidth": CELL_W, "itemHeight": CELL_H,
                       "firstChar": ord("0")}, out)
    for path in (image, listing):
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
