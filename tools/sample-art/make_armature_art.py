#!/usr/bin/env python3
"""Makes the armature demo's files.

- samples/armature-demo/res/figure.png: the sheet, 256 x 128, four solid
  parts with clear pixels round each: torso (red, 60 x 120), legs (purple,
  50 x 60), head (yellow, 40 x 40) and arm (blue, 100 x 20).
- samples/armature-demo/res/figure.plist: the sheet's frames ("torso.png"
  and so on), a format 2 sprite sheet.
- samples/armature-demo/res/figure.json: armature "figure" and its
  animation, in the armature JSON format. Bones: torso (60 above the
  armature's origin), and under it legs (hanging from the torso's foot),
  head (on top) and arm (at the right shoulder, pointing right). Each part
  turns about its pivot: the torso's and head's bottom middle, the legs'
  top middle and the arm's left middle. Movement "swing" (60 frames,
  looping) raises the arm from level to straight up by frame 30, where the
  arm's key frame carries event "top", and lowers it again by frame 60.
  The file names the sheet, so loading it loads the frames too.

Run it again after changing it:

    python3 tools/sample-art/make_armature_art.py

Only the standard library is used.
"""
import json
import math
import os
import plistlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import res_dir, sheet_listing, write_png  # noqa: E402

RES = res_dir("armature-demo")

SHEET = "figure"
SHEET_W, SHEET_H = 256, 128
# name: (x, y on the sheet, width, height, colour, pivot)
PARTS = {
    "torso": (2, 2, 60, 120, (220, 40, 40, 255), (0.5, 0.0)),
    "legs": (66, 2, 50, 60, (150, 70, 200, 255), (0.5, 1.0)),
    "head": (66, 66, 40, 40, (240, 210, 40, 255), (0.5, 0.0)),
    "arm": (120, 2, 100, 20, (40, 80, 230, 255), (0.0, 0.5)),
}
CLEAR = (0, 0, 0, 0)

SWING_FRAMES = 60
# Angles turn clockwise, in radians: a quarter turn back raises the arm.
RAISED = -math.pi / 2


def sheet():
    rows = [[CLEAR] * SHEET_W for _ in range(SHEET_H)]
    for x0, y0, w, h, colour, _ in PARTS.values():
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                rows[y][x] = colour
    return rows


def listing():
    frames = {name + ".png": (x, y, w, h) for name, (x, y, w, h, _, _) in PARTS.items()}
    return sheet_listing(frames, SHEET + ".png", SHEET_W, SHEET_H)


def bone(name, parent, x, y, z):
    return {
        "name": name, "parent": parent, "x": x, "y": y, "z": z, "kX": 0, "kY": 0, "cX": 1, "cY": 1,
        "display_data": [{"name": name + ".png", "displayType": 0,
                          "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}],
    }


def key(index, angle=0.0, event=None):
    # A turn is the same angle on both skews; kY runs the other way.
    frame = {"fi": index, "x": 0, "y": 0, "cX": 1, "cY": 1, "kX": angle, "kY": -angle, "dI": 0}
    if event:
        frame["evt"] = event
    return frame


def figure():
    still = [key(0)]
    return {
        "content_scale": 1,
        "armature_data": [{
            "name": "figure",
            "version": 1.0,
            "bone_data": [
                bone("torso", "", 0, 60, 1),
                bone("legs", "torso", 0, 0, 0),
                bone("head", "torso", 0, 120, 2),
                bone("arm", "torso", 30, 100, 3),
            ],
        }],
        "animation_data": [{
            "name": "figure",
            "mov_data": [{
                "name": "swing",
                "dr": SWING_FRAMES,
                "sc": 1,
                "to": 0,
                "drTW": SWING_FRAMES,
                "lp": True,
                "twE": 0,
                "mov_bone_data": [
                    {"name": "torso", "dl": 0, "frame_data": still},
                    {"name": "legs", "dl": 0, "frame_data": still},
                    {"name": "head", "dl": 0, "frame_data": still},
                    {"name": "arm", "dl": 0, "frame_data": [
                        key(0), key(SWING_FRAMES // 2, RAISED, "top"), key(SWING_FRAMES)]},
                ],
            }],
        }],
        "texture_data": [
            {"name": name, "width": w, "height": h, "pX": pivot[0], "pY": pivot[1]}
            for name, (_, _, w, h, _, pivot) in PARTS.items()
        ],
        "config_file_path": [SHEET + ".plist"],
    }


def main():
    os.makedirs(RES, exist_ok=True)
    write_png(os.path.join(RES, SHEET + ".png"), SHEET_W, SHEET_H, sheet())
    with open(os.path.join(RES, SHEET + ".plist"), "wb") as out:
        plistlib.dump(listing(), out)
    with open(os.path.join(RES, SHEET + ".json"), "w") as out:
        json.dump(figure(), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
