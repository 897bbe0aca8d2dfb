#!/usr/bin/env python3
"""Draws the samples' pictures and writes them as RGBA PNGs.

Every image under samples/sprites-demo/res/, samples/easing-demo/res/,
bench/sprite-game/res/ and bench/sprite-game-2px/res/ is made here, from code, so the samples carry no art
of unknown origin. Run it again after changing a shape:

    python3 tools/sample-art/make_sample_art.py

Only the standard library is used (zlib and struct for the PNG container).
Edges are antialiased by sampling each pixel on a 4x4 grid.
"""
import base64
import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4
# The checkout's top folder: every script writes below it.
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def res_dir(sample):
    """The resource folder of a sample, by the sample's folder name."""
    return os.path.join(ROOT, "samples", sample, "res")


def png_bytes(width, height, pixels, grey_alpha=False):
    """pixels: rows top first, each a list of (r, g, b, a) tuples, 0..255.
    With grey_alpha the image is stored as 8-bit grey with alpha (r is the grey)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type None; zlib does the packing
        for r, g, b, a in row:
            raw += bytes((r, a)) if grey_alpha else bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 4 if grey_alpha else 6  # 8-bit grey+alpha or RGBA
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write_png(path, width, height, pixels):
    with open(path, "wb") as out:
        out.write(png_bytes(width, height, pixels))


def render_rect(width, height, shade):
    """shade(x, y) -> (r, g, b, a) or None for a sample point in [0, width) x [0, height)."""
    step = 1.0 / SUPERSAMPLE
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    c = shade(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    if c is None:
                        continue
                    a = c[3] / 255.0
                    # Colours are summed weighted by coverage so that the
                    # antialiased edge does not darken towards black.
                    total[0] += c[0] * a
                    total[1] += c[1] * a
                    total[2] += c[2] * a
                    total[3] += a
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = total[3] / n
            if total[3] > 0:
                rgb = [min(255, round(v / total[3])) for v in total[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], min(255, round(alpha * 255))))
        rows.append(row)
    return rows


def render(size, shade):
    """A square picture: shade(x, y) as for render_rect."""
    return render_rect(size, size, shade)


def write_picture(path, width, height, pixel):
    """Writes a picture of pixel(x, y) -> (r, g, b, a), rows from the top, unsampled."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    write_png(path, width, height, rows)


def sheet_listing(frames, texture, width, height):
    """The property list of a sprite sheet: frames maps a name to (x, y, w, h)."""
    listed = {}
    for name, (x, y, w, h) in frames.items():
        listed[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    return {
        "frames": listed,
        "metadata": {
            "format": 2,
            "textureFileName": texture,
            "realTextureFileName": texture,
            "size": "{%d,%d}" % (width, height),
        },
    }


def ball(size=64):
    """An orange ball lit from the upper left, on a transparent surround."""
    cx = cy = size / 2.0
    radius = size / 2.0 - 2

    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return None
        # Distance from a highlight up and to the left gives the shading.
        h = math.hypot(x - (cx - radius * 0.35), y - (cy - radius * 0.35)) / (radius * 1.4)
        light = max(0.0, 1.0 - h)
        base = (235, 110, 30)
        r = base[0] + (255 - base[0]) * light ** 3
        g = base[1] + (230 - base[1]) * light ** 3
        b = base[2] + (170 - base[2]) * light ** 3
        dim = 0.55 + 0.45 * min(1.0, light + 0.4)
        return (round(r * dim), round(g * dim), round(b * dim), 255)

    return size, render(size, shade)


def tile(size=48):
    """An opaque teal square with a darker rim: flat colour inside, so a
    check of its centre reads one known colour."""
    rim = 4

    def shade(x, y):
        inside = rim <= x < size - rim and rim <= y < size - rim
        return (40, 190, 170, 255) if inside else (20, 95, 85, 255)

    return size, render(size, shade)


def star(size=64):
    """A five-pointed yellow star on a transparent surround."""
    cx = cy = size / 2.0
    outer = size / 2.0 - 2
    inner = outer * 0.45
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))

    def inside(x, y):
        # Even-odd rule over the star's outline.
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    def shade(x, y):
        return (255, 215, 40, 255) if inside(x, y) else None

    return size, render(size, shade)


def arrow(size=64):
    """A white arrow pointing right, meant to be tinted by the node colour."""
    mid = size / 2.0

    def shade(x, y):
        shaft = 6 <= x < size * 0.55 and abs(y - mid) < size * 0.12
        head_x = x - size * 0.55
        head = 0 <= head_x < size * 0.4 and abs(y - mid) < (size * 0.4 - head_x) * 0.9
        return (255, 255, 255, 255) if shaft or head else None

    return size, render(size, shade)


def dot(size=2):
    """A flat orange square, as small as a picture gets: at 2 x 2 px a
    sprite costs the rasteriser next to nothing, so a benchmark of many of
    them measures the engine's own work per sprite."""
    return size, [[(235, 110, 30, 255)] * size for _ in range(size)]


def page_dot(size=32):
    """The page indicator's built-in dot: a white disc on transparency, grey
    with alpha, tinted by the sprite colour. The engine embeds it as Base64
    (ui/PageViewIndicator.cpp); `--page-dot` prints that text."""
    centre = size / 2.0
    radius = size * 0.4

    def shade(x, y):
        return (255, 255, 255, 255) if math.hypot(x - centre, y - centre) <= radius else None

    return size, render(size, shade)


# The signal lamp's colours, one per frame of its animation.
LAMP_COLOURS = ((235, 60, 60), (245, 170, 40), (70, 200, 90), (70, 130, 240))


def lamp(colour, size=64):
    """A signal lamp: a dark housing with a lit disc of one flat colour, so
    that a check of its centre reads that colour."""
    cx = cy = size / 2.0
    radius = size * 0.34
    rim = 3

    def shade(x, y):
        if math.hypot(x - cx, y - cy) <= radius:
            return colour + (255,)
        inside = rim <= x < size - rim and rim <= y < size - rim
        return (40, 44, 56, 255) if inside else (90, 96, 116, 255)

    return size, render(size, shade)


def main():
    if "--page-dot" in sys.argv[1:]:
        size, pixels = page_dot()
        print(base64.b64encode(png_bytes(size, size, pixels, grey_alpha=True)).decode("ascii"))
        return
    outputs = [
        (res_dir("sprites-demo"),
         (("ball.png", ball), ("tile.png", tile), ("star.png", star), ("arrow.png", arrow))),
        # The benchmark's sprites are small so that the frame's cost is the
        # engine's and the script's, not the rasteriser's fill rate.
        (os.path.join(ROOT, "bench", "sprite-game", "res"), (("dot.png", lambda: ball(16)),)),
        # The same game with 2 x 2 px sprites: the CPU-bound case.
        (os.path.join(ROOT, "bench", "sprite-game-2px", "res"), (("dot.png", dot),)),
        # The particle benchmark's texture: the same 2 x 2 px dot.
        (os.path.join(ROOT, "bench", "particle-game", "res"), (("dot.png", dot),)),
        (res_dir("easing-demo"),
         tuple(("lamp-%d.png" % i, (lambda c=c: lamp(c))) for i, c in enumerate(LAMP_COLOURS))),
    ]
    for out_dir, images in outputs:
        os.makedirs(out_dir, exist_ok=True)
        for name, make in images:
            size, pixels = make()
            path = os.path.join(out_dir, name)
            write_png(path, size, size, pixels)
            print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
