#!/usr/bin/env python3
"""Draws the widgets demo's pictures, and those of them the choices and rich text
demos use.

samples/widgets-demo/res/ holds:
- button.png, button-down.png, button-off.png: one rounded button of 64 x 48
  pixels in three states (green, dark green, grey), a flat fill inside a
  lighter rim, made to be nine-sliced with 16-pixel caps;
- panel.png: a 48 x 48 dark panel with a light 6-pixel frame, nine-sliced
  with 12-pixel caps as a layout's background;
- check-box.png: a 40 x 40 light box with a dark rim, and check-box-off.png
  the same in greys for a disabled box;
- check-cross.png: a 40 x 40 green tick on a transparent ground, drawn over
  the box, and check-cross-off.png the same tick in grey.
- bar.png: a 200 x 24 orange loading bar with a lighter rim, and
  bar-track.png a 48 x 24 dark track behind it, nine-sliced with 10-pixel
  caps by an image view;
- photo.png: a 48 x 48 landscape (sky over grass, a sun) that an image view
  stretches;
- digits.png: the character map of a text atlas, the digits 0 to 9 as amber
  seven-segment figures in cells of 20 x 28 on a transparent ground.

The bitmap font fonts/score.fnt (and its page) is written by the engine's
fw_bmfont_writer from DejaVu Sans Bold at 28 pixels, characters
"SCORE 0123456789".

Run it again after changing a colour or a shape:

    python3 tools/sample-art/make_widgets_art.py

Only the standard library is used. Edges are antialiased by sampling each
pixel on a 4 x 4 grid.
"""
import os

from make_sample_art import ROOT, res_dir, write_png

SUPERSAMPLE = 4

BUTTON_STATES = {
    "button.png": ((60, 170, 90), (150, 230, 170)),
    "button-down.png": ((30, 110, 55), (100, 180, 120)),
    "button-off.png": ((110, 110, 116), (160, 160, 166)),
}


def inside_rounded(x, y, left, top, right, bottom, radius):
    """Whether (x, y) lies in the rectangle with rounded corners."""
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def sample_points(px, py):
    """The SUPERSAMPLE x SUPERSAMPLE points at which pixel (px, py) is sampled."""
    step = 1.0 / SUPERSAMPLE
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            yield px + (sx + 0.5) * step, py + (sy + 0.5) * step


def framed(width, height, radius, rim, fill, rim_colour):
    """A rounded rectangle: fill inside a rim of the given width."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            cover = 0
            fill_hits = 0
            for x, y in sample_points(px, py):
                if inside_rounded(x, y, 0, 0, width, height, radius):
                    cover += 1
                    if inside_rounded(x, y, rim, rim, width - rim, height - rim, max(radius - rim, 0)):
                        fill_hits += 1
            if cover == 0:
                row.append((0, 0, 0, 0))
                continue
            t = fill_hits / cover
            colour = tuple(round(f * t + r * (1 - t)) for f, r in zip(fill, rim_colour))
            row.append(colour + (round(255 * cover / (SUPERSAMPLE * SUPERSAMPLE)),))
        rows.append(row)
    return rows


def distance_to_segment(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return ((x - px) ** 2 + (y - py) ** 2) ** 0.5


def stroked(width, height, strokes, half_width, colour):
    """Round-capped strokes of the given half width, antialiased."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            hits = sum(1 for x, y in sample_points(px, py)
                       if any(distance_to_segment(x, y, *s) <= half_width for s in strokes))
            alpha = round(255 * hits / (SUPERSAMPLE * SUPERSAMPLE))
            row.append(colour + (alpha,) if alpha else (0, 0, 0, 0))
        rows.append(row)
    return rows


def tick(size, colour):
    """A tick of two strokes, 5 pixels thick."""
    return stroked(size, size, [(9, 21, 17, 30), (17, 30, 32, 11)], 2.5, colour)


# Segments a to g of each digit, as in the usual seven-segment order.
DIGIT_SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def digits(cell_width, cell_height, colour):
    """The digits 0-9 side by side, each as segments 3 pixels thick."""
    left, right, top, middle, bottom = 4, cell_width - 4, 3, cell_height // 2, cell_height - 3
    segments = {
        "a": (left, top, right, top), "b": (right, top, right, middle), "c": (right, middle, right, bottom),
        "d": (left, bottom, right, bottom), "e": (left, middle, left, bottom), "f": (left, top, left, middle),
        "g": (left, middle, right, middle),
    }
    cells = [stroked(cell_width, cell_height, [segments[name] for name in names], 1.5, colour)
             for names in DIGIT_SEGMENTS]
    return [[pixel for cell in cells for pixel in cell[py]] for py in range(cell_height)]


def photo(size):
    """Sky over grass with a sun in the upper left."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if (x - 14) ** 2 + (y - 13) ** 2 <= 36:
                row.append((250, 220, 80, 255))
            elif y < size * 0.6:
                row.append((110, 170, 230, 255))
            else:
                row.append((70, 150, 70, 255))
        rows.append(row)
    return rows

CHOICES_PICTURES = ("bar-track.png", "bar.png", "check-box.png", "check-cross.png", "button.png", "button-down.png")
RICH_TEXT_PICTURES = ("photo.png",)


def main():
    out_dir = res_dir("widgets-demo")
    os.makedirs(out_dir, exist_ok=True)
    pictures = {name: (64, 48, framed(64, 48, 14, 4, fill, rim)) for name, (fill, rim) in BUTTON_STATES.items()}
    pictures["panel.png"] = (48, 48, framed(48, 48, 10, 6, (36, 44, 60), (170, 180, 200)))
    pictures["check-box.png"] = (40, 40, framed(40, 40, 6, 3, (235, 235, 225), (70, 70, 80)))
    pictures["check-box-off.png"] = (40, 40, framed(40, 40, 6, 3, (170, 170, 170), (110, 110, 110)))
    pictures["check-cross.png"] = (40, 40, tick(40, (40, 150, 60)))
    pictures["check-cross-off.png"] = (40, 40, tick(40, (120, 120, 120)))
    pictures["bar.png"] = (200, 24, framed(200, 24, 8, 3, (240, 150, 40), (255, 200, 120)))
    pictures["bar-track.png"] = (48, 24, framed(48, 24, 8, 3, (50, 55, 66), (90, 96, 110)))
    pictures["photo.png"] = (48, 48, photo(48))
    pictures["digits.png"] = (200, 28, digits(20, 28, (255, 190, 60)))
    for name, (width, height, pixels) in pictures.items():
        path = os.path.join(out_dir, name)
        write_png(path, width, height, pixels)
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))
    # The choices demo draws its slider, radio buttons and tab headers from
    # the same pictures, and the rich text demo its inline picture.
    for sample, names in (("choices-demo", CHOICES_PICTURES), ("rich-text-demo", RICH_TEXT_PICTURES)):
        sample_dir = res_dir(sample)
        os.makedirs(sample_dir, exist_ok=True)
        for name in names:
            width, height, pixels = pictures[name]
            path = os.path.join(sample_dir, name)
            write_png(path, width, height, pixels)
            print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
