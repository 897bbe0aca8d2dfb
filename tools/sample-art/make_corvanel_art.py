#!/usr/bin/env python3
"""Draws the publisher SDK's window pictures into its resource bundle.

The pictures under OstrelSDK3.0/OstrelInterface/Resources/
CorvanelResources.bundle/Images/ are made here, from code, at two pixels a
point (the SDK shows each at half its pixel size times the layout scale):

    python3 tools/sample-art/make_corvanel_art.py

Plain shapes in the SDK's colours; edges antialiased by supersampling.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import write_png  # noqa: E402

SUPERSAMPLE = 4
WHITE = (255, 255, 255, 255)
BLUE = (42, 139, 214, 255)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) or None, sampled SUPERSAMPLE^2 times a pixel."""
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
                    for i in range(3):
                        total[i] += c[i] * a
                    total[3] += a
            alpha = total[3] / (SUPERSAMPLE * SUPERSAMPLE)
            rgb = [min(255, round(v / total[3])) for v in total[:3]] if total[3] > 0 else [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], min(255, round(alpha * 255))))
        rows.append(row)
    return rows


def rounded(width, height, radius, colour, top_only=False):
    """A rectangle with rounded corners (only the top ones when asked)."""

    def shade(x, y):
        cx = min(max(x, radius), width - radius)
        cy = min(max(y, radius), height - radius)
        if top_only and y > radius:
            return colour
        return colour if math.hypot(x - cx, y - cy) <= radius else None

    return render(width, height, shade)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def strokes(width, height, lines, thickness, colour):
    """Round-capped strokes along the segments."""

    def shade(x, y):
        for ax, ay, bx, by in lines:
            if segment_distance(x, y, ax, ay, bx, by) <= thickness / 2:
                return colour
        return None

    return render(width, height, shade)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "OstrelSDK3.0", "OstrelInterface",
                        "Resources", "CorvanelResources.bundle", "Images")
    os.makedirs(root, exist_ok=True)
    pictures = {
        # The standard window (348.75 points square on a 375-point phone).
        "bg-white.png": (698, 698, rounded(698, 698, 16, WHITE)),
        # Its title bar, 44 points high.
        "top-blue.png": (698, 88, rounded(698, 88, 16, BLUE, top_only=True)),
        # A white cross on the bar, 20 points square.
        "mem-close.png": (40, 40, strokes(40, 40, [(8, 8, 32, 32), (32, 8, 8, 32)], 5, WHITE)),
        # Back chevrons, 12 x 20 points: white on the bar, blue on white.
        "back2.png": (24, 40, strokes(24, 40, [(19, 5, 6, 20), (6, 20, 19, 35)], 5, WHITE)),
        "back.png": (24, 40, strokes(24, 40, [(19, 5, 6, 20), (6, 20, 19, 35)], 5, BLUE)),
    }
    for name, (width, height, pixels) in pictures.items():
        write_png(os.path.join(root, name), width, height, pixels)
        print("wrote", name)


if __name__ == "__main__":
    main()
