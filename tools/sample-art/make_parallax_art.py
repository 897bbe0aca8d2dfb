#!/usr/bin/env python3
"""Draws the parallax map demo's tilesets and writes its cloud map.

- samples/parallax-map-demo/res/ground.png: three 32 x 32 tiles in a row:
  grass, soil, and a marker post (a white bar on a transparent surround).
- samples/parallax-map-demo/res/hills.png: two 32 x 32 tiles: a hill's body
  and its crest (the body with a lighter band along the top).
- samples/parallax-map-demo/res/clouds.png: three 64 x 32 tiles: the first
  left empty (a map pixel whose red byte is 0 draws nothing), a white cloud
  and a grey one.
- samples/parallax-map-demo/res/clouds.tga: the cloud map, 16 x 1 pixels of
  24 bits; each pixel's red byte names the cloud tile of its cell.

Every tile keeps a flat colour around its middle, so a check of a cell's
centre reads one known colour. The two TMX maps are written by the demo's
own script. Run it again after changing a tile:

    python3 tools/sample-art/make_parallax_art.py

Only the standard library is used.
"""
import os
import struct

from make_sample_art import ROOT, res_dir, write_png

OUT = res_dir("parallax-map-demo")

CLEAR = (0, 0, 0, 0)
GRASS = (70, 160, 80, 255)
SOIL = (120, 85, 50, 255)
POST = (230, 230, 230, 255)
HILL = (60, 110, 90, 255)
CREST = (90, 140, 110, 255)
CLOUD = (240, 240, 250, 255)
RAIN_CLOUD = (170, 170, 190, 255)

# The red byte of each cell of the cloud map, left to right.
CLOUD_CELLS = [1, 1, 0, 2, 0, 1, 0, 0, 2, 2, 0, 1, 0, 0, 1, 0]


def strip(tile_w, tile_h, shades):
    """Tiles side by side, each shade(x, y) giving a pixel of its tile."""
    pixels = [[CLEAR] * (tile_w * len(shades)) for _ in range(tile_h)]
    for index, shade in enumerate(shades):
        for y in range(tile_h):
            for x in range(tile_w):
                pixels[y][index * tile_w + x] = shade(x, y)
    return tile_w * len(shades), tile_h, pixels


def flat(colour):
    return lambda x, y: colour


def post(x, y):
    return POST if 12 <= x <= 19 else CLEAR


def crest(x, y):
    return CREST if y < 4 else HILL


def cloud(colour):
    """A band with rounded ends, flat in the middle."""
    def shade(x, y):
        if not 4 <= y <= 27:
            return CLEAR
        dy = abs(y - 15.5)
        if x < 12 and (12 - x) ** 2 + dy ** 2 > 12.5 ** 2:
            return CLEAR
        if x > 51 and (x - 51) ** 2 + dy ** 2 > 12.5 ** 2:
            return CLEAR
        return colour
    return shade


def tga(cells):
    """An uncompressed true-colour image, one row, blue-green-red pixels."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, len(cells), 1, 24, 0)
    return header + b"".join(bytes((0, 0, red)) for red in cells)


def main():
    os.makedirs(OUT, exist_ok=True)
    images = (
        ("ground.png", strip(32, 32, [flat(GRASS), flat(SOIL), post])),
        ("hills.png", strip(32, 32, [flat(HILL), crest])),
        ("clouds.png", strip(64, 32, [flat(CLEAR), cloud(CLOUD), cloud(RAIN_CLOUD)])),
    )
    for name, (w, h, pixels) in images:
        path = os.path.join(OUT, name)
        write_png(path, w, h, pixels)
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))
    path = os.path.join(OUT, "clouds.tga")
    with open(path, "wb") as out:
        out.write(tga(CLOUD_CELLS))
    print("wrote %s" % os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
