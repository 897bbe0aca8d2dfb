#!/usr/bin/env python3
"""Draws the colour picker's sprite sheet and writes its property list.

extensions/FWControlColourPickerSpriteSheet.png holds six frames, described
by extensions/FWControlColourPickerSpriteSheet.plist (a format 2 sheet):

- "menuColourPanelBackground.png", 196 x 176: the panel behind everything;
- "huePickerBackground.png", 160 x 160: the hue ring, between radius 60 and
  80, each hue where the hue picker reads it from a touch (0 at the left,
  90 at the bottom, 180 at the right, 270 at the top);
- "colourPickerBackground.png", 120 x 120: a white disc that the picker
  tints with the pure hue;
- "colourPickerOverlay.png", 120 x 120: over the tinted disc, whitens to
  the right and darkens to the bottom, so that each point of the 60 x 60
  selection box (35 points in from the disc's corner) shows the colour of
  its saturation and brightness;
- "colourPickerShadow.png", 120 x 120: a soft dark rim around the disc;
- "colourPicker.png", 14 x 14: the slider, a white ring with a dark edge.

The sizes follow from where the colour picker places its parts: the ring
and the disc share their centre, which the hue picker's ring test expects
10 points left of the panel's centre. The sheet goes where the tests read
it (tests/extensions/res/extensions/) and where the controls demo reads
it (samples/controls-demo/res/extensions/). Run it again after changing a shape:

    python3 tools/sample-art/make_colour_picker_art.py

Only the standard library is used.
"""
import colorsys
import math
import os
import plistlib

from make_sample_art import ROOT, sheet_listing, write_png

SHEET = "FWControlColourPickerSpriteSheet"
OUT_DIRS = [
    os.path.join(ROOT, "tests", "extensions", "res", "extensions"),
    os.path.join(ROOT, "samples", "controls-demo", "res", "extensions"),
]

SHEET_W, SHEET_H = 512, 512
CLEAR = (0, 0, 0, 0)

# name: (x, y, width, height) in the sheet, rows counted from the top.
FRAMES = {
    "menuColourPanelBackground.png": (0, 0, 196, 176),
    "huePickerBackground.png": (196, 0, 160, 160),
    "colourPickerBackground.png": (0, 176, 120, 120),
    "colourPickerOverlay.png": (120, 176, 120, 120),
    "colourPickerShadow.png": (240, 176, 120, 120),
    "colourPicker.png": (360, 176, 14, 14),
}

BOX_OFFSET = 35
BOX_SIZE = 60


def byte(value):
    return max(0, min(255, int(round(value * 255))))


def panel(x, y, w, h):
    """A grey panel with rounded corners and a lighter border."""
    radius = 12
    cx = min(max(x + 0.5, radius), w - radius)
    cy = min(max(y + 0.5, radius), h - radius)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if d > radius:
        return CLEAR
    if d > radius - 2 or x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
        return (150, 150, 156, 255)
    return (62, 62, 68, 255)


def hue_ring(x, y, w, h):
    dx = x + 0.5 - w / 2
    dy = h / 2 - (y + 0.5)  # up is positive, as in the scene
    r = math.hypot(dx, dy)
    if r < 60 or r >= 80:
        return CLEAR
    hue = (math.degrees(math.atan2(dy, dx)) + 180.0) % 360.0
    red, green, blue = colorsys.hsv_to_rgb(hue / 360.0, 1.0, 1.0)
    return (byte(red), byte(green), byte(blue), 255)


def disc(x, y, w, h):
    r = math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2)
    return (255, 255, 255, 255) if r < w / 2 else CLEAR


def overlay(x, y, w, h):
    """Over a disc tinted with the pure hue c, gives v * (s * c + (1 - s))."""
    if math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) >= w / 2:
        return CLEAR
    bx = min(max(x + 0.5 - BOX_OFFSET, 0.0), BOX_SIZE)
    by = min(max((h - (y + 0.5)) - BOX_OFFSET, 0.0), BOX_SIZE)
    saturation = 1.0 - bx / BOX_SIZE
    value = by / BOX_SIZE
    alpha = 1.0 - value * saturation
    grey = value * (1.0 - saturation) / alpha if alpha > 0 else 0.0
    return (byte(grey), byte(grey), byte(grey), byte(alpha))


def shadow(x, y, w, h):
    r = math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2)
    edge = w / 2
    if r >= edge or r < edge - 6:
        return CLEAR
    return (0, 0, 0, byte((r - (edge - 6)) / 6 * 0.6))


def slider(x, y, w, h):
    r = math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2)
    if r >= 7:
        return CLEAR
    if r >= 5.5:
        return (30, 30, 30, 255)
    if r >= 3.5:
        return (255, 255, 255, 255)
    return CLEAR


DRAW = {
    "menuColourPanelBackground.png": panel,
    "huePickerBackground.png": hue_ring,
    "colourPickerBackground.png": disc,
    "colourPickerOverlay.png": overlay,
    "colourPickerShadow.png": shadow,
    "colourPicker.png": slider,
}


def sheet():
    rows = [[CLEAR] * SHEET_W for _ in range(SHEET_H)]
    for name, (fx, fy, w, h) in FRAMES.items():
        draw = DRAW[name]
        for y in range(h):
            for x in range(w):
                rows[fy + y][fx + x] = draw(x, y, w, h)
    return rows


def listing():
    return sheet_listing(FRAMES, SHEET + ".png", SHEET_W, SHEET_H)


def main():
    rows = sheet()
    for out_dir in OUT_DIRS:
        os.makedirs(out_dir, exist_ok=True)
        image = os.path.join(out_dir, SHEET + ".png")
        write_png(image, SHEET_W, SHEET_H, rows)
        plist = os.path.join(out_dir, SHEET + ".plist")
        with open(plist, "wb") as out:
            plistlib.dump(listing(), out)
        for path in (image, plist):
            print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
