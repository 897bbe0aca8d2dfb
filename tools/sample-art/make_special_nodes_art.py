#!/usr/bin/env python3
"""Draws the special-nodes demo's pictures and writes them as RGBA PNGs.

- samples/special-nodes-demo/res/bands.png: 64 x 64, four horizontal bands,
  top to bottom red, orange, green and blue (the clipped picture).
- samples/special-nodes-demo/res/gauge.png: 32 x 32, light green with a
  darker two-pixel rim (the progress timers' picture).
- samples/special-nodes-demo/res/trail.png: 8 x 8 opaque white (the motion
  streak's texture; the streak's colour and fading come from its vertices).

The shapes are flat, with hard edges, so that the launch test can check
exact colours. Run it again after changing one:

    python3 tools/sample-art/make_special_nodes_art.py

Only the standard library is used.
"""
import os

from make_sample_art import res_dir, write_png

RES = res_dir("special-nodes-demo")

BANDS = [(230, 50, 50, 255), (245, 160, 40, 255), (60, 190, 90, 255), (50, 110, 230, 255)]
GAUGE_RIM = (40, 140, 70, 255)
GAUGE_FILL = (140, 230, 120, 255)


def picture(size, pixel):
    return [[pixel(x, y) for x in range(size)] for y in range(size)]


def main():
    os.makedirs(RES, exist_ok=True)
    write_png(os.path.join(RES, "bands.png"), 64, 64, picture(64, lambda x, y: BANDS[y // 16]))
    write_png(os.path.join(RES, "gauge.png"), 32, 32,
              picture(32, lambda x, y: GAUGE_RIM if min(x, y, 31 - x, 31 - y) < 2 else GAUGE_FILL))
    write_png(os.path.join(RES, "trail.png"), 8, 8, picture(8, lambda x, y: (255, 255, 255, 255)))


if __name__ == "__main__":
    main()
