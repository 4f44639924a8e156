#!/usr/bin/env python3
"""Draws velmora's class icon and writes it as resources/velmora.ico.

The picture: a small monitor whose black screen shows a framed landscape tile that has just
bounced off the bottom edge, with fading outlines of where it was a moment ago. One 32 x 32
image with 16 colours and its transparency mask, the form every Windows version shows as a
class icon. Only the standard library is used, and the output is the same on every run.

    python3 tools/make_icon.py [--out resources/velmora.ico] [--preview /tmp/velmora-icon.png]
"""

import argparse
import os
import struct
import sys
import zlib

SIZE = 32
TRANSPARENT = None

# The standard 16-colour palette, in the order the system's 4-bit bitmaps use.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Canvas:
    def __init__(self):
        self.px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def set(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with both corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def outline(self, x0, y0, x1, y1, colour, step=1):
        """Draws the border of the rectangle; step 2 gives a dotted border."""
        for x in range(x0, x1 + 1):
            if (x - x0) % step == 0:
                self.set(x, y0, colour)
                self.set(x, y1, colour)
        for y in range(y0, y1 + 1):
            if (y - y0) % step == 0:
                self.set(x0, y, colour)
                self.set(x1, y, colour)


# Where the screen's black area is, and the tile's size, shared by the drawing steps below.
SCREEN = (3, 3, 28, 21)
TILE_W, TILE_H = 10, 8


def draw_monitor(c):
    # Bezel lit from the top left, shadowed bottom right, like the system's 3-D frames.
    c.fill(0, 0, 31, 24, SILVER)
    c.fill(1, 0, 31, 0, WHITE)
    c.fill(0, 0, 0, 23, WHITE)
    c.fill(1, 24, 31, 24, GREY)
    c.fill(31, 1, 31, 24, GREY)
    c.fill(0, 24, 0, 24, GREY)
    x0, y0, x1, y1 = SCREEN
    # Sunken edge around the screen glass.
    c.fill(x0 - 1, y0 - 1, x1 + 1, y0 - 1, GREY)
    c.fill(x0 - 1, y0 - 1, x0 - 1, y1 + 1, GREY)
    c.fill(x0 - 1, y1 + 1, x1 + 1, y1 + 1, WHITE)
    c.fill(x1 + 1, y0 - 1, x1 + 1, y1 + 1, WHITE)
    c.fill(x0, y0, x1, y1, BLACK)
    # Power light.
    c.set(27, 23, LIME)
    c.set(28, 23, LIME)
    # Neck and foot.
    c.fill(12, 25, 19, 27, GREY)
    c.fill(13, 25, 18, 26, SILVER)
    c.fill(7, 28, 24, 30, SILVER)
    c.fill(8, 28, 23, 28, WHITE)
    c.fill(7, 31, 24, 31, GREY)
    c.fill(24, 28, 24, 31, GREY)


def tile_position(ticks_ago, x, y):
    """Where the tile was `ticks_ago` ticks before it reached (x, y) moving up and right, having
    bounced off the floor of the screen on the way (one pixel per axis per tick)."""
    floor_y = SCREEN[3] - TILE_H + 1
    since_bounce = floor_y - y
    if ticks_ago <= since_bounce:
        return x - ticks_ago, y + ticks_ago
    return x - ticks_ago, floor_y - (ticks_ago - since_bounce)


def draw_trail(c, tile_x, tile_y):
    """A faint outline where the tile touched the floor of the screen, and dotted traces of its
    corners, fading with age: down from the upper left, the bounce, and up to the tile."""
    floor_y = SCREEN[3] - TILE_H + 1
    since_bounce = floor_y - tile_y
    bx, by = tile_position(since_bounce, tile_x, tile_y)
    c.outline(bx, by, bx + TILE_W - 1, by + TILE_H - 1, GREY, step=2)
    for ticks_ago in range(1, 40):
        x, y = tile_position(ticks_ago, tile_x, tile_y)
        if ticks_ago < since_bounce:
            # Rising: the lower left corner, between the outline and the tile.
            c.set(x, y + TILE_H - 1, SILVER)
        elif ticks_ago > since_bounce + 1 and ticks_ago % 2 == 0 and x >= SCREEN[0]:
            # Falling: the upper left corner, older and fainter.
            c.set(x, y, GREY if ticks_ago < since_bounce + 8 else NAVY)


def draw_tile(c, x, y):
    """The bitmap itself: a small landscape in a white frame."""
    x1, y1 = x + TILE_W - 1, y + TILE_H - 1
    c.outline(x, y, x1, y1, WHITE)
    c.fill(x + 1, y + 1, x1 - 1, y1 - 1, AQUA)
    c.fill(x + 6, y + 2, x + 7, y + 3, YELLOW)  # sun
    # A far teal hill on the left and a near green one rising to the right.
    far = {1: 5, 2: 4, 3: 3, 4: 3, 5: 4, 6: 5}
    near = {1: 6, 2: 6, 3: 6, 4: 6, 5: 6, 6: 5, 7: 5, 8: 4}
    for i in range(1, TILE_W - 1):
        for j in range(far.get(i, TILE_H - 1), TILE_H - 1):
            c.set(x + i, y + j, TEAL)
        for j in range(near.get(i, TILE_H - 1), TILE_H - 1):
            c.set(x + i, y + j, GREEN)


def draw():
    c = Canvas()
    draw_monitor(c)
    tile_x, tile_y = 17, 4
    draw_trail(c, tile_x, tile_y)
    draw_tile(c, tile_x, tile_y)
    return c.px


def ico_bytes(px):
    """One 4-bit image: BITMAPINFOHEADER (height counts colour and mask), the palette, the colour
    rows and the mask rows, both bottom-up. A mask bit of 1 lets the background through; such
    pixels carry colour 0 so the screen is left unchanged where the mask is set."""
    colour_rows = []
    mask_rows = []
    for row in reversed(px):
        packed = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            packed.append((hi << 4) | lo)
        colour_rows.append(bytes(packed))  # 16 bytes: already a multiple of four
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask_rows.append(struct.pack(">I", bits))
    colour = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(colour) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(px, scale):
    """An enlarged picture of the icon for looking at; a checkerboard marks transparency."""
    rows = []
    for y in range(SIZE * scale):
        row = bytearray([0])
        for x in range(SIZE * scale):
            p = px[y // scale][x // scale]
            if p is None:
                shade = 0xD8 if ((x // 4) + (y // 4)) % 2 else 0xF0
                row += bytes((shade, shade, shade))
            else:
                row += bytes(PALETTE[p])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", SIZE * scale, SIZE * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(root, "resources", "velmora.ico"))
    ap.add_argument("--preview", help="also write an enlarged PNG of the icon here")
    ap.add_argument("--scale", type=int, default=8)
    args = ap.parse_args(argv)
    px = draw()
    write(args.out, ico_bytes(px))
    if args.preview:
        write(args.preview, png_bytes(px, args.scale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
