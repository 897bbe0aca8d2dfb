#!/usr/bin/env python3
"""Draws the tile-map demo's tilesets and writes its isometric map file.

- samples/tilemap-demo/res/terrain.png: eight 32 x 32 tiles in two rows of
  four, one pixel of margin around them and two between them. The first row
  is opaque ground (grass, water, sand, stone path); the second row is
  decoration on a transparent surround (tree, flowers, wall, chest). The
  orthogonal map that uses it is written by the demo's own script.
- samples/tilemap-demo/res/iso.png: four 64 x 32 isometric diamonds (grass,
  water, sand, rock) on a transparent surround.
- samples/tilemap-demo/res/island.tmx: an 8 x 8 isometric island over
  iso.png, its cells stored as Base64 text of a zlib stream.

Every tile keeps a flat colour around its middle, so a check of a cell's
centre reads one known colour. Run it again after changing a tile:

    python3 tools/sample-art/make_tilemap_art.py

Only the standard library is used.
"""
import base64
import os
import struct
import zlib

from make_sample_art import ROOT, res_dir, write_png

OUT = res_dir("tilemap-demo")

TILE = 32
MARGIN = 1
SPACING = 2

GRASS = (70, 160, 80, 255)
WATER = (40, 90, 200, 255)
SAND = (225, 205, 130, 255)
STONE = (140, 140, 150, 255)
WALL = (150, 75, 55, 255)
GOLD = (240, 190, 40, 255)


def ground(colour, speck):
    """A flat tile with a few specks near its edges."""
    def shade(x, y):
        edge = min(x, y, TILE - 1 - x, TILE - 1 - y)
        if edge < 6 and (x * 7 + y * 3) % 11 == 0:
            return speck
        return colour
    return shade


def tree(x, y):
    dx, dy = x - 15.5, y - 12.0
    if dx * dx + dy * dy < 11.5 ** 2:
        return (25, 105, 40, 255)
    if 13 <= x <= 18 and 20 <= y <= 29:
        return (110, 70, 35, 255)
    return None


def flowers(x, y):
    for fx, fy, c in ((8, 9, (220, 50, 60, 255)), (22, 14, (250, 220, 60, 255)), (12, 24, (220, 50, 60, 255))):
        if abs(x - fx) <= 1 and abs(y - fy) <= 1:
            return c
    return None


def wall(x, y):
    if y >= 28:
        return (95, 45, 35, 255)
    return WALL


def chest(x, y):
    if 6 <= x <= 25 and 8 <= y <= 25:
        if y == 14 and 6 <= x <= 25:
            return (120, 80, 20, 255)
        return GOLD
    return None


def terrain():
    tiles = [
        ground(GRASS, (90, 185, 95, 255)),
        ground(WATER, (80, 130, 230, 255)),
        ground(SAND, (200, 180, 110, 255)),
        ground(STONE, (115, 115, 125, 255)),
        tree, flowers, wall, chest,
    ]
    width = 2 * MARGIN + 4 * TILE + 3 * SPACING
    height = 2 * MARGIN + 2 * TILE + SPACING
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for index, shade in enumerate(tiles):
        ox = MARGIN + (index % 4) * (TILE + SPACING)
        oy = MARGIN + (index // 4) * (TILE + SPACING)
        for y in range(TILE):
            for x in range(TILE):
                c = shade(x, y)
                if c is not None:
                    pixels[oy + y][ox + x] = c
    return width, height, pixels


def iso():
    colours = [GRASS, WATER, SAND, (105, 100, 95, 255)]
    w, h = 64, 32
    pixels = [[(0, 0, 0, 0)] * (w * 4) for _ in range(h)]
    for index, colour in enumerate(colours):
        for y in range(h):
            for x in range(w):
                # Inside the diamond touching the tile's four edge midpoints.
                if abs(x + 0.5 - w / 2) / (w / 2) + abs(y + 0.5 - h / 2) / (h / 2) <= 1.0:
                    rim = abs(x + 0.5 - w / 2) / (w / 2) + abs(y + 0.5 - h / 2) / (h / 2) > 0.9
                    c = colour if not rim else tuple(max(0, v - 40) for v in colour[:3]) + (255,)
                    pixels[y][index * w + x] = c
    return w * 4, h, pixels


def island():
    """8 x 8 cells: water around, a ring of sand, grass inside, a rock in
    the middle. GIDs: 1 grass, 2 water, 3 sand, 4 rock."""
    size = 8
    cells = []
    for y in range(size):
        for x in range(size):
            ring = min(x, y, size - 1 - x, size - 1 - y)
            if ring == 0:
                gid = 2
            elif ring == 1:
                gid = 3
            elif (x, y) == (3, 3):
                gid = 4
            else:
                gid = 1
            cells.append(gid)
    data = base64.b64encode(zlib.compress(struct.pack("<%dI" % len(cells), *cells), 9)).decode("ascii")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<map version="1.0" orientation="isometric" width="8" height="8" tilewidth="64" tileheight="32">\n'
        ' <properties>\n  <property name="title" value="Gull Island"/>\n </properties>\n'
        ' <tileset firstgid="1" name="iso" tilewidth="64" tileheight="32">\n'
        '  <image source="iso.png" width="256" height="32"/>\n'
        ' </tileset>\n'
        ' <layer name="island" width="8" height="8">\n'
        '  <data encoding="base64" compression="zlib">\n   %s\n  </data>\n'
        ' </layer>\n'
        ' <objectgroup name="harbour">\n'
        '  <object name="pier" x="32" y="224" width="32" height="32"/>\n'
        ' </objectgroup>\n'
        '</map>\n' % data
    )


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, pixels) in (("terrain.png", terrain()), ("iso.png", iso())):
        path = os.path.join(OUT, name)
        write_png(path, w, h, pixels)
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))
    path = os.path.join(OUT, "island.tmx")
    with open(path, "w") as out:
        out.write(island())
    print("wrote %s" % os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
