#!/usr/bin/env python3
"""Draws the transitions demo's bar picture and writes it as an RGBA PNG.

- samples/transitions-demo/res/bar.png: 320 x 40, opaque white. The demo's
  progress timer shows part of it, tinted yellow, over a dark track.

Run it again after changing it:

    python3 tools/sample-art/make_transitions_art.py

Only the standard library is used.
"""
import os

from make_sample_art import res_dir, write_picture

RES = res_dir("transitions-demo")

WIDTH = 320
HEIGHT = 40
WHITE = (255, 255, 255, 255)


def main():
    write_picture(os.path.join(RES, "bar.png"), WIDTH, HEIGHT, lambda x, y: WHITE)


if __name__ == "__main__":
    main()
