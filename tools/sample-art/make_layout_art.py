#!/usr/bin/env python3
"""Makes the layout demo's files.

- samples/layout-demo/res/menu.atb: a binary layout, 960 x 640. Its root node
  "root" holds the panel "panel" (x 180..780, y 120..520, solid dark blue),
  and on the panel: the text "title" ("Layout demo", white, centred at
  480, 470), the buttons "play" (green, 160 x 60, centred at 380, 380,
  title "Play") and "quit" (red, centred at 580, 380, title "Quit"), the
  image "picture" (yellow, 80 x 80, centred at 660, 220) and the sprite
  "star" (orange, 64 x 64). The layout's own timeline (30 frames, at 60
  frames a second) moves the star from (300, 220) to (520, 220) and fades
  the picture in from alpha 0 to 255.
- samples/layout-demo/res/button-play.png, button-quit.png, picture.png: the
  solid pictures those objects show; star.png: a five-pointed orange star on
  a transparent surround.

Run it again after changing it:

    python3 tools/sample-art/make_layout_art.py

Only the standard library is used: the layout's bytes are written here
table by table, each object before the objects it points to.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import res_dir, star, write_png  # noqa: E402

RES = res_dir("layout-demo")

PANEL_BLUE = (40, 60, 120)
PLAY_GREEN = (40, 170, 70, 255)
QUIT_RED = (200, 50, 50, 255)
PICTURE_YELLOW = (240, 210, 40, 255)
STAR_ORANGE = (250, 140, 20, 255)

STAR_TAG = 101
PICTURE_TAG = 102
DURATION = 30


# A value of a table field; a table is a list of these by field index, with
# None for a field left out.
class Scalar:
    def __init__(self, fmt, value):
        self.fmt, self.value = fmt, value


class Struct:
    def __init__(self, fmt, *values):
        self.fmt, self.values = fmt, values


def boolean(v):
    return Scalar("<B", 1 if v else 0)


def ubyte(v):
    return Scalar("<B", v)


def integer(v):
    return Scalar("<i", v)


def real(v):
    return Scalar("<f", v)


def point(x, y):
    return Struct("<ff", x, y)


def colour(r, g, b, a=255):
    return Struct("<BBBB", a, r, g, b)


class Table:
    def __init__(self, *fields):
        self.fields = list(fields)


class Vector:
    def __init__(self, items):
        self.items = list(items)


class Writer:
    """Writes objects front to back: a table's children follow it, so every
    offset points forward as the format wants."""

    def __init__(self):
        self.buf = bytearray(4)  # the root offset

    def pad(self, n):
        while len(self.buf) % n:
            self.buf.append(0)

    def patch(self, at, target):
        struct.pack_into("<I", self.buf, at, target - at)

    def finish(self, root):
        self.patch(0, self.write(root))
        return bytes(self.buf)

    def write(self, obj):
        if isinstance(obj, str):
            data = obj.encode("utf-8")
            self.pad(4)
            at = len(self.buf)
            self.buf += struct.pack("<I", len(data)) + data + b"\0"
            return at
        if isinstance(obj, Vector):
            self.pad(4)
            at = len(self.buf)
            self.buf += struct.pack("<I", len(obj.items)) + bytes(4 * len(obj.items))
            for i, item in enumerate(obj.items):
                self.patch(at + 4 + 4 * i, self.write(item))
            return at
        return self.write_table(obj)

    def write_table(self, table):
        # The inline part: the vtable offset, then each field at its alignment.
        layout, size, later = [], 4, []
        for index, field in enumerate(table.fields):
            if field is None:
                layout.append(None)
                continue
            if isinstance(field, Scalar):
                data = struct.pack(field.fmt, field.value)
                align = len(data)
            elif isinstance(field, Struct):
                data = struct.pack(field.fmt, *field.values)
                align = 4 if "f" in field.fmt or "i" in field.fmt else 1
            else:
                data, align = bytes(4), 4
                later.append(index)
            size += (-size) % align
            layout.append((size, data))
            size += len(data)
        size += (-size) % 4
        vtable = struct.pack("<HH", 4 + 2 * len(layout), size)
        vtable += b"".join(struct.pack("<H", 0 if f is None else f[0]) for f in layout)
        self.pad(2)
        vt_at = len(self.buf)
        self.buf += vtable
        self.pad(4)
        at = len(self.buf)
        inline = bytearray(size)
        struct.pack_into("<i", inline, 0, at - vt_at)
        for f in layout:
            if f is not None:
                inline[f[0]:f[0] + len(f[1])] = f[1]
        self.buf += inline
        for index in later:
            self.patch(at + layout[index][0], self.write(table.fields[index]))
        return at


def node_options(name, x, y, w, h, tag=0, alpha=255, anchor=(0.5, 0.5)):
    return Table(name, integer(tag), point(0, 0), integer(0), boolean(True), ubyte(alpha), integer(0), point(x, y),
                 point(1, 1), point(*anchor), colour(255, 255, 255), point(w, h), boolean(False), boolean(False),
                 boolean(False), boolean(False), "", "", "", "")


def resource(path):
    return Table(path, "", integer(0))


def tree(classname, options, children=()):
    return Table(classname, Vector(children), Table(options), "")


def no_effects():
    # outline on, outline colour, outline size, shadow on, shadow colour,
    # shadow x, shadow y, shadow blur, localized
    return [boolean(False), colour(0, 0, 0), integer(1), boolean(False), colour(0, 0, 0), real(2), real(-2),
            integer(0), boolean(False)]


def button(name, x, text, picture):
    return tree("Button", Table(
        node_options(name, x, 260, 160, 60), resource(picture), resource(picture), resource(picture), resource(""),
        text, "DejaVu Sans", integer(26), colour(255, 255, 255), Struct("<ffff", 0, 0, 0, 0), Struct("<ff", 160, 60),
        boolean(False), boolean(True), *no_effects()))


def layout():
    title = tree("Text", Table(
        node_options("title", 300, 350, 0, 0), resource(""), "DejaVu Sans", integer(36), "Layout demo", integer(0),
        integer(0), integer(1), integer(0), boolean(False), boolean(False), *no_effects()))
    picture = tree("ImageView", Table(
        node_options("picture", 480, 100, 80, 80, tag=PICTURE_TAG, alpha=0), resource("picture.png"),
        Struct("<ffff", 0, 0, 0, 0), Struct("<ff", 80, 80), boolean(False)))
    star = tree("Sprite", Table(
        node_options("star", 120, 100, 64, 64, tag=STAR_TAG), resource("star.png"), Struct("<ii", 1, 771)))
    panel = tree("Panel", Table(
        node_options("panel", 180, 120, 600, 400, anchor=(0, 0)), resource(""), boolean(False), colour(*PANEL_BLUE),
        colour(255, 255, 255), colour(255, 255, 255), integer(1), ubyte(255), Struct("<ff", 0, -1),
        Struct("<ffff", 0, 0, 0, 0), Struct("<ff", 600, 400), boolean(False)),
        [title, button("play", 200, "Play", "button-play.png"), button("quit", 400, "Quit", "button-quit.png"),
         picture, star])
    root = tree("Node", node_options("root", 0, 0, 960, 640, anchor=(0, 0)), [panel])

    def frame(slot, frame_index, value):
        # point, scale, colour, texture, event, int, bool, inner action, blend
        fields = [None] * 9
        fields[slot] = Table(integer(frame_index), boolean(True), value)
        return Table(*fields)

    timelines = [
        Table("Position", integer(STAR_TAG), Vector([frame(0, 0, point(120, 100)),
                                                     frame(0, DURATION, point(340, 100))])),
        Table("Alpha", integer(PICTURE_TAG), Vector([frame(5, 0, integer(0)), frame(5, DURATION, integer(255))])),
    ]
    action = Table(integer(DURATION), real(1.0), Vector(timelines), "")
    return Table("2.3.2.3", Vector([]), Vector([]), root, action, Vector([]))


def solid(w, h, rgba):
    return [[rgba] * w for _ in range(h)]


def main():
    os.makedirs(RES, exist_ok=True)
    with open(os.path.join(RES, "menu.atb"), "wb") as out:
        out.write(Writer().finish(layout()))
    write_png(os.path.join(RES, "button-play.png"), 160, 60, solid(160, 60, PLAY_GREEN))
    write_png(os.path.join(RES, "button-quit.png"), 160, 60, solid(160, 60, QUIT_RED))
    write_png(os.path.join(RES, "picture.png"), 80, 80, solid(80, 80, PICTURE_YELLOW))
    size, star_rows = star(64)
    orange_star = [[STAR_ORANGE[:3] + (a,) for (_, _, _, a) in row] for row in star_rows]
    write_png(os.path.join(RES, "star.png"), size, size, orange_star)


if __name__ == "__main__":
    main()
