#!/usr/bin/env python3
"""Makes the model demo's file.

- samples/model-demo/res/cube.obj: a cube of edge 1 centred on the origin,
  each face two triangles with its outward normal (no texture coordinates).

Run it again after changing it:

    python3 tools/sample-art/make_model_art.py

Only the standard library is used.
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "samples", "model-demo", "res")

# Each face: its normal and its corners counter-clockwise seen from outside.
FACES = [
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
    ((0, 1, 0), [(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)]),
    ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]),
    ((0, 0, -1), [(1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)]),
]


def main():
    os.makedirs(RES, exist_ok=True)
    lines = ["# A cube of edge 1 centred on the origin, made by tools/sample-art/make_model_art.py."]
    for normal, corners in FACES:
        for corner in corners:
            lines.append("v %g %g %g" % tuple(c * 0.5 for c in corner))
    for normal, _ in FACES:
        lines.append("vn %d %d %d" % normal)
    for face in range(len(FACES)):
        v = [face * 4 + i + 1 for i in range(4)]
        n = face + 1
        lines.append("f %d//%d %d//%d %d//%d" % (v[0], n, v[1], n, v[2], n))
        lines.append("f %d//%d %d//%d %d//%d" % (v[0], n, v[2], n, v[3], n))
    with open(os.path.join(RES, "cube.obj"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
