#!/usr/bin/env python3
"""Makes the skeleton demo's files.

- samples/skeleton-demo/res/hero.png: the atlas page, 32 x 8, three solid
  6 x 6 squares with a clear pixel round each: red (torso), blue (arm),
  yellow (head).
- samples/skeleton-demo/res/hero.atlas: the page and its three regions.
- samples/skeleton-demo/res/hero.json: a figure of bones root, torso, arm
  and head; the slots draw torso, head, then arm. Animation "wave" (1 s)
  turns the arm from 0 to 90 degrees and fires "step" (int 3) at 0.5 s;
  animation "rest" holds the arm at 0.

Run it again after changing it:

    python3 tools/sample-art/make_skeleton_art.py

Only the standard library is used.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import res_dir, write_png  # noqa: E402

RES = res_dir("skeleton-demo")

PAGE_W, PAGE_H = 32, 8
# name: (x on the page, colour); every region is 6 x 6 at y 1.
REGIONS = {
    "torso": (1, (220, 40, 40, 255)),
    "arm": (9, (40, 80, 230, 255)),
    "head": (17, (240, 210, 40, 255)),
}


def page():
    rows = [[(0, 0, 0, 0)] * PAGE_W for _ in range(PAGE_H)]
    for x0, colour in REGIONS.values():
        for y in range(1, 7):
            for x in range(x0, x0 + 6):
                rows[y][x] = colour
    return rows


def atlas():
    lines = ["", "hero.png", "size: %d,%d" % (PAGE_W, PAGE_H), "format: RGBA8888", "filter: Nearest,Nearest",
             "repeat: none"]
    for name, (x0, _) in REGIONS.items():
        lines += [name, "  rotate: false", "  xy: %d, 1" % x0, "  size: 6, 6", "  orig: 6, 6", "  offset: 0, 0",
                  "  index: -1"]
    return "\n".join(lines) + "\n"


def skeleton():
    return {
        "skeleton": {"hash": "skeleton-demo", "sinew": "3.5", "width": 120, "height": 200},
        "bones": [
            {"name": "root"},
            {"name": "torso", "parent": "root", "y": 60},
            {"name": "arm", "parent": "torso", "y": 40},
            {"name": "head", "parent": "torso", "y": 80},
        ],
        "slots": [
            {"name": "torso", "bone": "torso", "attachment": "torso"},
            {"name": "head", "bone": "head", "attachment": "head"},
            {"name": "arm", "bone": "arm", "attachment": "arm"},
        ],
        "skins": {"default": {
            "torso": {"torso": {"width": 60, "height": 120}},
            "head": {"head": {"y": 10, "width": 40, "height": 40}},
            "arm": {"arm": {"x": 50, "width": 100, "height": 20}},
        }},
        "events": {"step": {"int": 3}},
        "animations": {
            "wave": {
                "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
                "events": [{"time": 0.5, "name": "step"}],
            },
            "rest": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}]}}},
        },
    }


def main():
    os.makedirs(RES, exist_ok=True)
    write_png(os.path.join(RES, "hero.png"), PAGE_W, PAGE_H, page())
    with open(os.path.join(RES, "hero.atlas"), "w") as out:
        out.write(atlas())
    with open(os.path.join(RES, "hero.json"), "w") as out:
        json.dump(skeleton(), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
