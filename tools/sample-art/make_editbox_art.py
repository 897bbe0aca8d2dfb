#!/usr/bin/env python3
"""Draws the edit box demo's picture.

samples/editbox-demo/res/field.png: a 48 x 40 light text field with rounded
corners and a blue-grey 3-pixel rim, nine-sliced by the edit boxes, drawn
like the widgets demo's buttons (make_widgets_art.py).

Run it again after changing a colour or a shape:

    python3 tools/sample-art/make_editbox_art.py

Only the standard library is used.
"""
import os

from make_sample_art import write_png
from make_widgets_art import ROOT, framed

FIELD_FILL = (245, 245, 238)
FIELD_RIM = (90, 110, 140)


def main():
    out_dir = os.path.join(ROOT, "samples", "editbox-demo", "res")
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "field.png")
    write_png(path, 48, 40, framed(48, 40, 8, 3, FIELD_FILL, FIELD_RIM))
    print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
