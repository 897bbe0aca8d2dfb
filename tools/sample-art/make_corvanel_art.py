#!/usr/bin/env python3
"""Draws the publisher SDK's window pictures into its resource bundle.

The pictures under OstrelSDK3.0/OstrelInterface/Resources/
CorvanelResources.bundle/Images/ are made here, from code, at two pixels a
point (the SDK shows each at half its pixel size times the layout scale):

    python3 tools/sample-art/make_corvanel_art.py [picture.png ...]

(only the pictures named, when any are).

Plain shapes in the SDK's colours; edges antialiased by supersampling.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import render_rect as render, write_png  # noqa: E402

WHITE = (255, 255, 255, 255)
BLUE = (42, 139, 214, 255)
ORANGE = (255, 136, 0, 255)
LIGHT_GREY = (219, 219, 219, 255)
ICON_GREY = (150, 150, 150, 255)
FACEBOOK_BLUE = (59, 89, 152, 255)


def rounded(width, height, radius, colour, top_only=False):
    """A rectangle with rounded corners (only the top ones when asked)."""

    def shade(x, y):
        cx = min(max(x, radius), width - radius)
        cy = min(max(y, radius), height - radius)
        if top_only and y > radius:
            return colour
        return colour if math.hypot(x - cx, y - cy) <= radius else None

    return render(width, height, shade)


def speech_bubble(width, height, radius, tail, tail_on_right, colour):
    """A rounded body with a tail of the given width at one side near the
    top, pointing out towards the writer's icon. The corners and the tail
    lie within the caps the dialogue stretches the picture between."""
    left = 0 if tail_on_right else tail
    right = width - tail if tail_on_right else width
    tip_y, tail_top, tail_bottom = 20, 14, 36

    def shade(x, y):
        if left <= x <= right:
            cx = min(max(x, left + radius), right - radius)
            cy = min(max(y, radius), height - radius)
            if math.hypot(x - cx, y - cy) <= radius:
                return colour
        # The tail: a triangle from the body's side to its tip.
        reach = (x - right) if tail_on_right else (left - x)
        if 0 <= reach <= tail:
            t = reach / tail
            top = tail_top + (tip_y - tail_top) * t
            bottom = tail_bottom + (tip_y - tail_bottom) * t
            if top <= y <= bottom:
                return colour
        return None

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


def in_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and math.hypot(x - cx, y - cy) <= radius


def button(width, height, fill, border=None, border_width=2):
    """A pill-shaped button face, with a border when asked."""
    radius = height / 2

    def face(x, y):
        if not in_rounded(x, y, 0, 0, width, height, radius):
            return None
        if border and not in_rounded(x, y, border_width, border_width, width - border_width, height - border_width,
                                     radius - border_width):
            return border
        return fill

    return render(width, height, face)


def field(width, height):
    """The white input frame: a rounded rectangle with a light grey edge."""
    def shade(x, y):
        if not in_rounded(x, y, 0, 0, width, height, 12):
            return None
        return WHITE if in_rounded(x, y, 2, 2, width - 2, height - 2, 10) else LIGHT_GREY

    return render(width, height, shade)


def spinner_frame(size, lit, colour=WHITE):
    """Twelve spokes around the centre; spoke `lit` is the strongest and the
    ones behind it fade, so the frames in turn make the wheel go round."""
    c = size / 2
    inner, outer = size * 0.22, size * 0.42
    spokes = []
    for i in range(12):
        angle = math.radians(i * 30 - 90)
        behind = (lit - i) % 12
        alpha = max(60, 255 - behind * 20)
        spokes.append(((c + inner * math.cos(angle), c + inner * math.sin(angle),
                        c + outer * math.cos(angle), c + outer * math.sin(angle)), colour[:3] + (alpha,)))

    def shade(x, y):
        for line, colour in spokes:
            if segment_distance(x, y, *line) <= size * 0.045:
                return colour
        return None

    return render(size, size, shade)


def eye(size, colour, crossed):
    """An eye outline with its pupil; crossed out while the text is hidden."""
    c = size / 2

    def shade(x, y):
        if crossed and segment_distance(x, y, size * 0.18, size * 0.18, size * 0.82, size * 0.82) <= size * 0.05:
            return colour
        # Two arcs meeting at the corners of the eye.
        dy = abs(y - c)
        half_width = size * 0.4
        if abs(x - c) <= half_width:
            lid = size * 0.25 * (1 - ((x - c) / half_width) ** 2)
            if abs(dy - lid) <= size * 0.04:
                return colour
        if math.hypot(x - c, y - c) <= size * 0.12:
            return colour
        return None

    return render(size, size, shade)


def lock(size, colour):
    def shade(x, y):
        if in_rounded(x, y, size * 0.2, size * 0.45, size * 0.8, size * 0.88, size * 0.06):
            return colour
        ring = math.hypot(x - size / 2, y - size * 0.42)
        if y <= size * 0.45 and size * 0.14 <= ring <= size * 0.22:
            return colour
        return None

    return render(size, size, shade)


def phone(size, colour):
    def shade(x, y):
        if in_rounded(x, y, size * 0.28, size * 0.1, size * 0.72, size * 0.9, size * 0.08):
            inside = in_rounded(x, y, size * 0.34, size * 0.2, size * 0.66, size * 0.74, size * 0.02)
            dot = math.hypot(x - size / 2, y - size * 0.82) <= size * 0.04
            return None if inside or dot else colour
        return None

    return render(size, size, shade)


def envelope(width, height, colour, stroke):
    def shade(x, y):
        on_frame = (in_rounded(x, y, 0, 0, width, height, stroke * 2)
                    and not in_rounded(x, y, stroke, stroke, width - stroke, height - stroke, stroke))
        flap = min(segment_distance(x, y, stroke, stroke, width / 2, height * 0.55),
                   segment_distance(x, y, width - stroke, stroke, width / 2, height * 0.55)) <= stroke / 2
        return colour if on_frame or flap else None

    return render(width, height, shade)


def badge(size, fill, symbol, padding=0):
    """A round badge with a white symbol drawn by `symbol(x, y, size)`,
    `padding` pixels inside the picture's edge all round."""
    inner = size - 2 * padding

    def shade(x, y):
        if math.hypot(x - size / 2, y - size / 2) > inner / 2:
            return None
        return WHITE if symbol(x - padding, y - padding, inner) else fill

    return render(size, size, shade)


def headset(x, y, size):
    c = size / 2
    r = math.hypot(x - c, y - c * 1.05)
    band = y <= c * 1.05 and size * 0.24 <= r <= size * 0.29
    cups = (in_rounded(x, y, size * 0.2, size * 0.48, size * 0.32, size * 0.68, size * 0.04)
            or in_rounded(x, y, size * 0.68, size * 0.48, size * 0.8, size * 0.68, size * 0.04))
    mic = segment_distance(x, y, size * 0.74, size * 0.66, size * 0.56, size * 0.76) <= size * 0.025
    return band or cups or mic


def letter(x, y, size):
    left, top, right, bottom = size * 0.26, size * 0.34, size * 0.74, size * 0.66
    stroke = size * 0.035
    edge = (left <= x <= right and top <= y <= bottom
            and (x - left <= stroke or right - x <= stroke or y - top <= stroke or bottom - y <= stroke))
    flap = min(segment_distance(x, y, left, top, size / 2, size * 0.52),
               segment_distance(x, y, right, top, size / 2, size * 0.52)) <= stroke / 2
    return edge or flap


def handset(x, y, size):
    """A phone handset: a tall rounded body with a screen cut out."""
    body = in_rounded(x, y, size * 0.36, size * 0.24, size * 0.64, size * 0.76, size * 0.05)
    screen = in_rounded(x, y, size * 0.40, size * 0.31, size * 0.60, size * 0.64, size * 0.01)
    return body and not screen


def tick(x, y, size):
    return min(segment_distance(x, y, size * 0.28, size * 0.52, size * 0.44, size * 0.68),
               segment_distance(x, y, size * 0.44, size * 0.68, size * 0.74, size * 0.34)) <= size * 0.06


def cross(x, y, size):
    return min(segment_distance(x, y, size * 0.32, size * 0.32, size * 0.68, size * 0.68),
               segment_distance(x, y, size * 0.68, size * 0.32, size * 0.32, size * 0.68)) <= size * 0.06


def exclamation(x, y, size):
    bar = segment_distance(x, y, size / 2, size * 0.24, size / 2, size * 0.56) <= size * 0.06
    dot = math.hypot(x - size / 2, y - size * 0.74) <= size * 0.07
    return bar or dot


def emblem(size, colour):
    """A ring with a diamond inside: the start screen's logo."""
    centre = size / 2.0

    def shade(x, y):
        dx, dy = x - centre, y - centre
        distance = math.hypot(dx, dy)
        if size * 0.40 <= distance <= size * 0.46:
            return colour
        if abs(dx) + abs(dy) <= size * 0.26:
            return colour
        return None

    return render(size, size, shade)


def person(x, y, size):
    """A head over shoulders."""
    c = size / 2
    head = math.hypot(x - c, y - size * 0.38) <= size * 0.14
    shoulders = y <= size * 0.78 and math.hypot((x - c) / 1.2, y - size * 0.78) <= size * 0.24
    return head or shoulders


def small_f(x, y, size):
    """A lower-case f of two strokes."""
    stroke = size * 0.05
    stem = segment_distance(x, y, size * 0.52, size * 0.32, size * 0.52, size * 0.76) <= stroke
    bar = segment_distance(x, y, size * 0.40, size * 0.48, size * 0.64, size * 0.48) <= stroke
    hook = (y <= size * 0.32 and abs(math.hypot(x - size * 0.64, y - size * 0.32) - size * 0.12) <= stroke
            and x <= size * 0.66)
    return stem or bar or hook


def check_box(size, ticked):
    """A rounded square with a grey edge; orange with a white tick when ticked."""

    def shade(x, y):
        if not in_rounded(x, y, 0, 0, size, size, size * 0.2):
            return None
        if ticked:
            tick = (segment_distance(x, y, size * 0.25, size * 0.52, size * 0.43, size * 0.7) <= size * 0.07
                    or segment_distance(x, y, size * 0.43, size * 0.7, size * 0.76, size * 0.32) <= size * 0.07)
            return WHITE if tick else ORANGE
        inner = in_rounded(x, y, 3, 3, size - 3, size - 3, size * 0.2 - 3)
        return WHITE if inner else ICON_GREY

    return render(size, size, shade)


def symbol_icon(size, colour, symbol):
    """A symbol alone, in one colour on a clear ground."""
    return render(size, size, lambda x, y: colour if symbol(x, y, size) else None)


def double_field(width, height):
    """The white frame of two input lines, one over the other, with a light
    grey edge and a rule between them (two points above the middle, where
    the upper line ends)."""
    def shade(x, y):
        if not in_rounded(x, y, 0, 0, width, height, 12):
            return None
        if not in_rounded(x, y, 2, 2, width - 2, height - 2, 10):
            return LIGHT_GREY
        return LIGHT_GREY if height / 2 - 4 <= y < height / 2 - 2 else WHITE

    return render(width, height, shade)


def in_segment(x, y, left, top, right, bottom, radius, round_left, round_right):
    """Inside a rectangle whose corners are rounded on the chosen sides only."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    if round_left and x < left + radius:
        cx = left + radius
    elif round_right and x > right - radius:
        cx = right - radius
    else:
        return True
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def segment(width, height, fill, edge, round_left, round_right, inner_stroke=2, radius=12, stroke=2):
    """One part of a row of tabs: rounded only at the row's ends, an edge all
    round (`inner_stroke` wide on a side that meets the next tab)."""
    left_stroke = stroke if round_left else inner_stroke
    right_stroke = stroke if round_right else inner_stroke

    def shade(x, y):
        if not in_segment(x, y, 0, 0, width, height, radius, round_left, round_right):
            return None
        inside = in_segment(x, y, left_stroke, stroke, width - right_stroke, height - stroke, radius - stroke,
                            round_left, round_right)
        return fill if inside else edge

    return render(width, height, shade)


def card(width, height, fill, edge, open_top=False, open_bottom=False, radius=12, stroke=2):
    """A rounded card with an edge. An open side has neither edge nor rounded
    corners, so that the top of a card drawn on one picture and its bottom
    drawn on another join into one card."""
    top = -2 * radius if open_top else 0
    bottom = height + 2 * radius if open_bottom else height

    def shade(x, y):
        if not in_rounded(x, y, 0, top, width, bottom, radius):
            return None
        inside = in_rounded(x, y, stroke, top + stroke, width - stroke, bottom - stroke, radius - stroke)
        return fill if inside else edge

    return render(width, height, shade)


def line(width, height, colour):
    return render(width, height, lambda x, y: colour)


# Strokes of capital letters in a box one unit wide and one high (y down);
# arcs are short polylines.
def _arc(cx, cy, rx, ry, start, end, steps=10):
    points = [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
               cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    return [(a[0], a[1], b[0], b[1]) for a, b in zip(points, points[1:])]


LETTERS = {
    "C": _arc(0.55, 0.5, 0.45, 0.5, 50, 310),
    "O": _arc(0.5, 0.5, 0.45, 0.5, 0, 360, 16),
    "R": [(0.1, 1, 0.1, 0), (0.1, 0, 0.55, 0)] + _arc(0.55, 0.25, 0.35, 0.25, -90, 90, 6)
         + [(0.55, 0.5, 0.1, 0.5), (0.45, 0.5, 0.9, 1)],
    "V": [(0.05, 0, 0.5, 1), (0.5, 1, 0.95, 0)],
    "A": [(0.05, 1, 0.5, 0), (0.5, 0, 0.95, 1), (0.25, 0.62, 0.75, 0.62)],
    "N": [(0.1, 1, 0.1, 0), (0.1, 0, 0.9, 1), (0.9, 1, 0.9, 0)],
    "E": [(0.85, 0, 0.1, 0), (0.1, 0, 0.1, 1), (0.1, 1, 0.85, 1), (0.1, 0.5, 0.7, 0.5)],
    "L": [(0.1, 0, 0.1, 1), (0.1, 1, 0.85, 1)],
}


def wordmark_segments(text, left, top, height, width, gap):
    """The word's strokes, each letter `width` wide and `height` high."""
    segments = []
    x = left
    for ch in text:
        for ax, ay, bx, by in LETTERS[ch]:
            segments.append((x + ax * width, top + ay * height, x + bx * width, top + by * height))
        x += width + gap
    return segments


def logo(width, height):
    """The publisher's mark: the emblem's ring and diamond beside its name."""
    c = height / 2
    name = wordmark_segments("CORVANEL", height * 1.02, height * 0.33, height * 0.34, height * 0.19, height * 0.05)

    def shade(x, y):
        distance = math.hypot(x - c, y - c)
        if height * 0.36 <= distance <= height * 0.44:
            return BLUE
        if abs(x - c) + abs(y - c) <= height * 0.24:
            return ORANGE
        for segment in name:
            if segment_distance(x, y, *segment) <= height * 0.035:
                return BLUE
        return None

    return render(width, height, shade)


def captioned_badge(size, fill, band, symbol):
    """A rounded square whose upper half carries the symbol (drawn into the
    upper half) and whose lower half is a darker band for a white caption."""

    def shade(x, y):
        if not in_rounded(x, y, 0, 0, size, size, size * 0.2):
            return None
        if y >= size / 2:
            return band
        # The symbol drawn at the upper half's size, centred in it.
        half = size / 2
        sx, sy = (x - size / 4) * 2, y * 2
        return WHITE if 0 <= sx <= size and symbol(sx, sy - half * 0.1, size) else fill

    return render(size, size, shade)


def door_arrow(x, y, size):
    """A door frame open on the right with an arrow leaving through it."""
    stroke = size * 0.06
    frame = min(segment_distance(x, y, size * 0.55, size * 0.2, size * 0.2, size * 0.2),
                segment_distance(x, y, size * 0.2, size * 0.2, size * 0.2, size * 0.8),
                segment_distance(x, y, size * 0.2, size * 0.8, size * 0.55, size * 0.8)) <= stroke
    arrow = min(segment_distance(x, y, size * 0.4, size * 0.5, size * 0.85, size * 0.5),
                segment_distance(x, y, size * 0.85, size * 0.5, size * 0.68, size * 0.34),
                segment_distance(x, y, size * 0.85, size * 0.5, size * 0.68, size * 0.66)) <= stroke
    return frame or arrow


def strip_button(width, height, symbol, colour):
    """The member centre's pill button with its symbol in the left part that
    its title leaves free (its first 20 points, 40 pixels)."""
    radius = height / 2
    side = height * 0.6
    left = 24 - side / 2

    def face(x, y):
        if not in_rounded(x, y, 0, 0, width, height, radius):
            return None
        if not in_rounded(x, y, 2, 2, width - 2, height - 2, radius - 2):
            return LIGHT_GREY
        sx, sy = x - left, y - (height - side) / 2
        if 0 <= sx <= side and 0 <= sy <= side and symbol(sx, sy, side):
            return colour
        return WHITE

    return render(width, height, face)


def account_card(width, height, boxes, band_top, header):
    """The saved account picture's background: a white card with a blue
    header, light boxes behind the values and a dark band for the message."""

    def shade(x, y):
        if y < header:
            return BLUE
        if y >= band_top:
            return (60, 64, 72, 255)
        for top, bottom in boxes:
            if in_rounded(x, y, 40, top, width - 40, bottom, 12):
                return (238, 242, 246, 255)
        return WHITE

    return render(width, height, shade)


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    root = os.path.join(top, "OstrelSDK3.0", "OstrelInterface", "Resources", "CorvanelResources.bundle", "Images")
    # The publisher demo ships its own copy of the bundle, so that a copied
    # sample runs; it gets the same pictures.
    sample = os.path.join(top, "samples", "publisher-demo", "CorvanelResources.bundle", "Images")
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
        # The alert's two buttons, 120 x 40 points: white with an orange
        # title (cancel) and orange with a white one (confirm).
        "btn-white.png": (240, 80, button(240, 80, WHITE, ORANGE, 3)),
        "btn-orange2.png": (240, 80, button(240, 80, ORANGE)),
        # The white frame of a form's input line.
        "input-white.png": (600, 100, field(600, 100)),
        # Input icons, 22 points: lock, phone, envelope; the password's eye
        # (crossed while hidden, open while shown).
        "icon3.png": (44, 44, lock(44, ICON_GREY)),
        "icon4.png": (44, 44, phone(44, ICON_GREY)),
        "icon7.png": (44, 44, envelope(44, 44, ICON_GREY, 4)),
        "icon2.png": (44, 44, eye(44, ICON_GREY, True)),
        "icon2-2.png": (44, 44, eye(44, ICON_GREY, False)),
        # The verification code's tick.
        "icon5.png": (44, 44, strokes(44, 44, [(10, 23, 19, 32), (19, 32, 35, 13)], 4, ICON_GREY)),
        # The area list's chevron, 12 points.
        "icon6.png": (24, 24, strokes(24, 24, [(5, 8, 12, 16), (12, 16, 19, 8)], 3, ICON_GREY)),
        # Customer service: online (a headset) and e-mail, 50 points.
        "icon-olkf.png": (100, 100, badge(100, BLUE, headset)),
        "icon-email.png": (100, 100, badge(100, ORANGE, letter)),
        # The start screen's logo, shown scaled to fit the screen.
        "loading-logo.png": (320, 320, emblem(320, BLUE)),
        # The server picker: a server (new, hot, normal; 112 x 34 points)
        # and a group of the column, plain and selected (72.5 x 34.5).
        "server-normal.png": (224, 68, button(224, 68, WHITE, LIGHT_GREY)),
        "server-new.png": (224, 68, button(224, 68, (228, 247, 233, 255), (76, 175, 80, 255))),
        "server-hot.png": (224, 68, button(224, 68, (255, 238, 222, 255), ORANGE)),
        "server-list_normal.png": (145, 69, line(145, 69, (245, 243, 244, 255))),
        "server-list_select.png": (145, 69, line(145, 69, WHITE)),
        # The ways to secure a guest account, 50 points.
        "icon-phone.png": (100, 100, badge(100, (76, 175, 80, 255), handset)),
        # The service window's dividers.
        "lin1.png": (600, 2, line(600, 2, LIGHT_GREY)),
        "line2.png": (600, 2, line(600, 2, LIGHT_GREY)),
        # The debug window's row marks, 18 points: called, required but
        # never called, never called.
        "point-safe.png": (36, 36, badge(36, (46, 170, 80, 255), tick)),
        "pointer-danger.png": (36, 36, badge(36, (214, 48, 49, 255), exclamation)),
        "pointer-warn.png": (36, 36, badge(36, ORANGE, exclamation)),
    }
    dark_panel = (40, 40, 40, 225)
    pictures.update({
        # The sign-in screens: the logo over the buttons, the guest, member
        # and Facebook buttons, the customer-service button and
        # the service-terms check box. The buttons are 55 points, so that
        # their captions (and the member button's second line) stay within
        # the 95-point row.
        "logo.png": (300, 100, logo(300, 100)),
        "icon-sw.png": (110, 110, badge(110, ORANGE, person)),
        "icon-cv.png": (110, 110, badge(110, BLUE, person)),
        "icon-fb.png": (110, 110, badge(110, FACEBOOK_BLUE, small_f)),
        # The caption covers the lower half of the customer-service button:
        # its headset keeps to the upper half.
        "icon-kf.png": (100, 100, captioned_badge(100, BLUE, (24, 96, 160, 255), headset)),
        "checkbox-off.png": (36, 36, check_box(36, False)),
        "checkbox-on.png": (36, 36, check_box(36, True)),
        "btn-orange-b.png": (600, 100, button(600, 100, ORANGE)),
        "btn-gray.png": (240, 80, button(240, 80, LIGHT_GREY)),
        # The prompt offering a guest's bound accounts: its dark panel, the
        # line between two account cards (PNG data under the name the
        # screens ask for; the loader reads either kind) and its button.
        "acc_tips.png": (600, 500, rounded(600, 500, 16, dark_panel)),
        "acc_line.jpg": (2, 300, line(2, 300, LIGHT_GREY)),
        "btn-acc.png": (300, 70, button(300, 70, ORANGE)),
        # Automatic sign-in: its panel, its switch button, the guest
        # banner's arrow.
        "tips-bg.png": (500, 300, rounded(500, 300, 16, dark_panel)),
        "tips-btn.png": (200, 60, button(200, 60, ORANGE)),
        "jt.png": (30, 30, strokes(30, 30, [(10, 6, 20, 15), (20, 15, 10, 24)], 4, ORANGE)),
        # Account switching: the list's arrows, the delete button and the
        # sign-in type icons (own account, Facebook, QQ, WeChat, guest).
        "kefu-select.png": (30, 20, strokes(30, 20, [(7, 6, 15, 14), (15, 14, 23, 6)], 3, ICON_GREY)),
        "kefu-select-up.png": (30, 20, strokes(30, 20, [(7, 14, 15, 6), (15, 6, 23, 14)], 3, ICON_GREY)),
        "del.png": (36, 36, strokes(36, 36, [(10, 10, 26, 26), (26, 10, 10, 26)], 4, ICON_GREY)),
        "icon-9.png": (44, 44, badge(44, BLUE, person)),
        "icon_1.png": (44, 44, badge(44, FACEBOOK_BLUE, small_f)),
        "icon_qq.png": (44, 44, badge(44, (18, 183, 245, 255), person)),
        "icon_wechat.png": (44, 44, badge(44, (9, 187, 7, 255), person)),
        "icon-8.png": (44, 44, badge(44, ORANGE, person)),
    })
    # The automatic sign-in's small wheel, 20 points.
    for frame in range(12):
        pictures["s-loading%d.png" % (frame + 1)] = (40, 40, spinner_frame(40, frame))
    # The member centre: the avatar (45 points), the sign-out and message
    # buttons (84 x 26), the function buttons (75 x 40) and the gift
    # code's copy button (60 x 28); the account-kind icons, the state dots
    # and the grey button are the sign-in screens' and the debug window's.
    pictures.update({
        "member-head.png": (90, 90, rounded(90, 90, 45, ICON_GREY)),
        # The sign-out and message buttons carry their symbol in the part
        # left of the title; the function buttons (75 x 40) leave the
        # strip's title room above them.
        "mem-off.png": (168, 52, strip_button(168, 52, door_arrow, ICON_GREY)),
        "mem-inf.png": (168, 52, strip_button(168, 52, letter, ICON_GREY)),
        "men-btn.png": (150, 80, rounded(150, 80, 16, BLUE)),
        "btn-orange-s.png": (120, 56, button(120, 56, ORANGE)),
        # The question list: a pencil on the title bar, the state marks
        # (waiting, replied, completed), the reply count's bubble.
        "write.png": (40, 40, strokes(40, 40, [(8, 32, 30, 10), (8, 32, 8, 26), (8, 32, 14, 32)], 4, WHITE)),
        "kefu-1.png": (120, 44, rounded(120, 44, 10, ORANGE)),
        "kefu--3.png": (120, 44, rounded(120, 44, 10, BLUE)),
        "kefu--2.png": (120, 44, rounded(120, 44, 10, ICON_GREY)),
        "inf.png": (28, 24, strokes(28, 24, [(3, 3, 25, 3), (25, 3, 25, 16), (25, 16, 10, 16), (10, 16, 4, 22)], 3, BLUE)),
        # A service address's icon.
        "icon-yun.png": (60, 60, badge(60, BLUE, letter)),
    })
    # A question's form and dialogue: the bottom bar (50 points high) and
    # the line its text view is centred in, the photo button's camera, the
    # writers' icons (40 points), the speech bubbles (player's orange,
    # service's light grey, each with its tail towards its writer's icon,
    # its corners of 5 points and its tail within the caps the dialogue
    # keeps) and the rating's stars (empty and full).
    pictures.update({
        "kefu-bottom.png": (698, 100, rounded(698, 100, 0, LIGHT_GREY)),
        "kefu-bottp.png": (698, 100, rounded(698, 100, 0, LIGHT_GREY)),
        "icon8.png": (48, 40, strokes(48, 40, [(4, 10, 44, 10), (44, 10, 44, 36), (44, 36, 4, 36), (4, 36, 4, 10),
                                               (16, 10, 20, 4), (20, 4, 28, 4), (28, 4, 32, 10)], 3, ICON_GREY)),
        "icon-member.png": (80, 80, badge(80, ORANGE, person)),
        "icon-kft.png": (80, 80, badge(80, BLUE, headset)),
        "kefu-input-member.png": (100, 80, speech_bubble(100, 80, 10, 14, True, ORANGE)),
        "kefu-input-kf.png": (100, 80, speech_bubble(100, 80, 10, 14, False, (240, 240, 240, 255))),
        "icon-stzr2.png": (48, 48, strokes(48, 48, [(24, 4, 30, 18), (30, 18, 44, 18), (44, 18, 33, 28), (33, 28, 37, 43),
                                                    (37, 43, 24, 34), (24, 34, 11, 43), (11, 43, 15, 28), (15, 28, 4, 18),
                                                    (4, 18, 18, 18), (18, 18, 24, 4)], 3, LIGHT_GREY)),
        "icon-star.png": (48, 48, strokes(48, 48, [(24, 4, 30, 18), (30, 18, 44, 18), (44, 18, 33, 28), (33, 28, 37, 43),
                                                   (37, 43, 24, 34), (24, 34, 11, 43), (11, 43, 15, 28), (15, 28, 4, 18),
                                                   (4, 18, 18, 18), (18, 18, 24, 4), (24, 12, 24, 30), (16, 22, 32, 22)],
                                           5, ORANGE)),
    })
    # The saved account pictures (guest, and member), drawn on at their own
    # pixels: values in the light boxes, the message in the dark band.
    pictures["fint2.png"] = (700, 800, account_card(700, 800, [(208, 276), (318, 386), (428, 496)], 580, 120))
    pictures["fint1.png"] = (700, 760, account_card(700, 760, [(243, 311), (407, 475)], 555, 120))
    # The hints for a player without questions, one per language area.
    for area in ("en", "id", "th", "ko", "zh-Hans", "zh-Hant"):
        pictures["tips_%s.png" % area] = (698, 698, rounded(698, 698, 16, dark_panel))
    # The member centre's unread badge (16 points: "99" in its 9-point
    # white text fits) and a read message's mark (the unread mark's size).
    pictures["point-red.png"] = (32, 32, badge(32, (230, 57, 53, 255), lambda x, y, size: False))
    pictures["kefu-4.png"] = (120, 44, rounded(120, 44, 10, ICON_GREY))
    # The payment-channel chooser's confirm button, shown 200 x 40 points.
    pictures["btn-blue.png"] = (400, 80, button(400, 80, BLUE))
    # The member sign-in form: the account line's icon (22 points, as the
    # password's lock) and the frame of the two lines, 328.75 x 110 points.
    # The password reset's two tabs (phone, e-mail), each half of a row
    # 328.75 x 47.5 points: white with a blue edge, and blue when chosen.
    tab_blue = (7, 157, 218, 255)
    pictures.update({
        "icon1.png": (44, 44, symbol_icon(44, ICON_GREY, person)),
        "iput-big.png": (658, 220, double_field(658, 220)),
        "tab-w-l.png": (329, 95, segment(329, 95, WHITE, tab_blue, True, False, inner_stroke=1)),
        "tab-w-r.png": (329, 95, segment(329, 95, WHITE, tab_blue, False, True, inner_stroke=1)),
        "tab-b-l.png": (329, 95, segment(329, 95, tab_blue, tab_blue, True, False, inner_stroke=1)),
        "tab-b-r.png": (329, 95, segment(329, 95, tab_blue, tab_blue, False, True, inner_stroke=1)),
    })
    # The order inquiry, whose content row is 328.75 points wide. Its three
    # filter tabs, 109.5 x 35 points (their height sets where the list
    # begins): white with a blue edge, and blue when chosen; the row is
    # rounded at its ends. The month buttons, which are also the store's
    # price buttons (100 x 34). An order's card, 329 x 34 points (as high
    # as a server button): closed, and an opened one's top over its detail
    # (72.5 points: three lines of 20 and the copy button). The state marks,
    # 22 points with the mark 17 across, so that it keeps clear of the
    # card's rounded edge.
    order_blue = (11, 156, 216, 255)
    opened = (234, 245, 252, 255)
    for i in range(3):
        pictures["oder-tab-%d-w.png" % i] = (219, 70, segment(219, 70, WHITE, order_blue, i == 0, i == 2))
        pictures["oder-tab-%d-b.png" % i] = (219, 70, segment(219, 70, order_blue, order_blue, i == 0, i == 2))
    pictures.update({
        "order-btn.png": (200, 68, button(200, 68, WHITE, order_blue)),
        "order-cell-normal.png": (658, 68, card(658, 68, (247, 247, 248, 255), LIGHT_GREY)),
        "order-m-top.png": (658, 68, card(658, 68, opened, order_blue, open_bottom=True)),
        "order-m-bottom.png": (658, 145, card(658, 145, opened, order_blue, open_top=True)),
        "order-right.png": (44, 44, badge(44, (46, 170, 80, 255), tick, padding=5)),
        "order-wrong.png": (44, 44, badge(44, (214, 48, 49, 255), cross, padding=5)),
    })
    only = set(sys.argv[1:])
    # The loading wheel, 40 points, twelve frames a turn: white, for the
    # dark overlay that covers a window while it waits.
    for frame in range(12):
        pictures["loading%d.png" % (frame + 1)] = (80, 80, spinner_frame(80, frame))
    # The same wheel in dark grey, for a dialogue's photo still loading on
    # its white strip, where a white wheel would not show; the strip turns
    # it by every other frame, so only those are drawn.
    for frame in range(0, 12, 2):
        pictures["kefu-loading%d.png" % (frame + 1)] = (80, 80, spinner_frame(80, frame, (96, 96, 96, 255)))
    for name, (width, height, pixels) in pictures.items():
        if only and name not in only:
            continue
        write_png(os.path.join(root, name), width, height, pixels)
        if os.path.isdir(sample):
            write_png(os.path.join(sample, name), width, height, pixels)
        print("wrote", name)


if __name__ == "__main__":
    main()
