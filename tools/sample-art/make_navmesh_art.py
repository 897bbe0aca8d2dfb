#!/usr/bin/env python3
"""Makes the navigation demo's files.

- samples/navmesh-demo/res/trail.png: 8 x 8 opaque white (the 3D motion
  streak's texture; its colour and fading come from its vertices).
- samples/navmesh-demo/res/floor.set: the navigation set of a 19.2 x 19.2
  floor, written by the test tree's tile generator (the program
  navmesh_write_floor of a build tree, given as the first argument).

Run it again after changing one:

    python3 tools/sample-art/make_navmesh_art.py build/test/tests/navmesh/navmesh_write_floor

Only the standard library is used.
"""
import os
import subprocess
import sys

from make_sample_art import res_dir, write_png

RES = res_dir("navmesh-demo")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_navmesh_art.py PATH/TO/navmesh_write_floor")
    os.makedirs(RES, exist_ok=True)
    write_png(os.path.join(RES, "trail.png"), 8, 8, [[(255, 255, 255, 255)] * 8 for _ in range(8)])
    subprocess.run([sys.argv[1], os.path.join(RES, "floor.set"), "19.2"], check=True)


if __name__ == "__main__":
    main()
