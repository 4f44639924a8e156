#!/usr/bin/env python3
"""Paints QuorvexSCR2's five pictures and its icon, and writes them under slideshow/art/.

The "Quorvex" theme: five landscapes of one imaginary world, each with its own hue, so that a
glance tells the pictures apart as they come and go.

    horizon.bmp     303 x 228, 128 colours  the middle picture: a striped sun setting behind
                                             mountains over a glowing grid plain
    tide.bmp        300 x 210, 256 colours  upper left: morning waves under a low sun
    peaks.bmp       300 x 210, 256 colours  upper right: faceted crystal mountains by moonlight
    aurora.bmp      300 x 212, 256 colours  lower left: aurora curtains over a still lake
    dunes.bmp       300 x 212, 256 colours  lower right: a ringed planet rising over dunes
    QuorvexSCR2.ico  32 x 32,   16 colours  the striped sun in a round badge

Every picture is an uncompressed 8-bit bitmap whose colour table has exactly the size above.
Each colour table is a set of ramps (a sky from top to horizon, a sea from deep to light, ...)
and every pixel picks a place on one ramp; a fixed 4 x 4 ordered dither between neighbouring
ramp entries keeps the gradients smooth. No colour is darker than DARKEST_SUM, so a picture
never melts into the black window around it. Only the standard library is used and every run
writes the same bytes.

    python3 tools/make_slideshow_art.py [--out slideshow/art] [--preview /tmp/slideshow-art]

The previews are PNG files at twice the size, plus screen.png: the five pictures placed as the
slideshow shows them when all five are visible.
"""

import argparse
import math
import os
import struct
import sys
import zlib

DARKEST_SUM = 60  # lowest r + g + b of any colour in any picture

BAYER4 = [
    [0, 8, 2, 10],
    [12, 4, 14, 6],
    [3, 11, 1, 9],
    [15, 7, 13, 5],
]


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hash2(x, y, seed):
    """A repeatable pseudo-random number in [0, 1) for a pixel, from integers only."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


class Palette:
    """Named ramps laid end to end in one colour table."""

    def __init__(self, size):
        self.size = size
        self.colours = []
        self.ramps = {}

    def ramp(self, name, stops, count):
        """A ramp of count colours through the (position, colour) stops, position 0 to 1."""
        start = len(self.colours)
        for i in range(count):
            t = i / (count - 1) if count > 1 else 0.0
            for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
                if p0 <= t <= p1:
                    self.colours.append(mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0))
                    break
        self.ramps[name] = (start, count)

    def finish(self):
        if len(self.colours) != self.size:
            raise ValueError(f"palette has {len(self.colours)} colours, not {self.size}")
        for c in self.colours:
            if sum(c) < DARKEST_SUM:
                raise ValueError(f"colour {c} is too dark to stand out from the black window")


class Picture:
    def __init__(self, width, height, palette):
        self.width = width
        self.height = height
        self.palette = palette
        self.layer = [[None] * width for _ in range(height)]

    def put(self, x, y, ramp, t):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.layer[y][x] = (ramp, clamp(t))

    def fill(self, fn):
        """fn(x, y) gives (ramp, t) or None to leave the pixel as it is."""
        for y in range(self.height):
            row = self.layer[y]
            for x in range(self.width):
                v = fn(x, y)
                if v is not None:
                    row[x] = (v[0], clamp(v[1]))

    def indices(self):
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                ramp, t = self.layer[y][x]
                start, count = self.palette.ramps[ramp]
                pos = t * (count - 1) + (BAYER4[y & 3][x & 3] + 0.5) / 16.0 - 0.5
                row.append(start + int(clamp(round(pos), 0, count - 1)))
            out.append(row)
        return out


# ---------------------------------------------------------------------------------------------
# File formats


def bmp_bytes(width, height, colours, rows, table_size):
    """An uncompressed bottom-up 8-bit DIB with a colour table of table_size entries."""
    stride = (width + 3) & ~3
    image = bytearray()
    for row in reversed(rows):
        image += bytes(row) + b"\0" * (stride - width)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835,
                       table_size, table_size)
    return header + info + table + bytes(image)


def ico_bytes(colours, rows, mask):
    """One 32 x 32 image of 16 colours with its AND mask (1 = transparent)."""
    size = 32
    xor = bytearray()
    for row in reversed(rows):
        for x in range(0, size, 2):
            xor.append((row[x] << 4) | row[x + 1])
    andmask = bytearray()
    for row in reversed(mask):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | row[x]
        andmask += struct.pack(">I", bits)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(andmask), 0,
                       0, 0, 0)
    image = info + table + bytes(xor) + bytes(andmask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(width, height, pixels):
    """pixels: rows of (r, g, b)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def scaled(pixels, factor):
    out = []
    for row in pixels:
        wide = [p for p in row for _ in range(factor)]
        out.extend([wide] * factor)
    return out


# ---------------------------------------------------------------------------------------------
# The middle picture: the horizon


def paint_horizon():
    w, h = 303, 228
    pal = Palette(128)
    pal.ramp("sky", [(0, (28, 16, 72)), (0.45, (112, 28, 124)), (0.8, (236, 72, 112)),
                     (1, (255, 160, 96))], 40)
    pal.ramp("sun", [(0, (255, 246, 150)), (0.5, (255, 170, 72)), (1, (246, 60, 120))], 32)
    pal.ramp("ridge", [(0, (40, 20, 70)), (1, (96, 40, 110))], 12)
    pal.ramp("plain", [(0, (36, 14, 64)), (1, (60, 20, 92))], 14)
    pal.ramp("grid", [(0, (90, 40, 150)), (0.5, (60, 200, 255)), (1, (200, 250, 255))], 22)
    pal.ramp("star", [(0, (150, 140, 200)), (1, (255, 255, 255))], 8)
    pal.finish()
    pic = Picture(w, h, pal)

    horizon = 150
    sx, sy, sr = 151, 112, 66

    def sky(x, y):
        return "sky", y / horizon

    pic.fill(sky)
    for i in range(60):
        x = int(hash2(i, 1, 7) * w)
        y = int(hash2(i, 2, 7) * (horizon - 60))
        if (x - sx) ** 2 + (y - sy) ** 2 > (sr + 8) ** 2:
            pic.put(x, y, "star", hash2(i, 3, 7))

    def sun(x, y):
        d = math.hypot(x - sx, y - sy)
        if d > sr or y >= horizon:
            return None
        # Gaps that widen toward the bottom, as the sun sinks into the haze.
        rel = (y - sy) / sr
        if rel > -0.3:
            band = (rel + 0.3) * 8.0
            gap = 0.12 + 0.4 * (rel + 0.3)
            if band - math.floor(band) < gap:
                return None
        return "sun", (y - (sy - sr)) / (2 * sr)

    pic.fill(sun)

    def ridge_height(x):
        # Two crossing saw-tooth ranges make a jagged skyline.
        a = abs(((x + 20) % 96) - 48) / 48.0
        b = abs(((x * 1.7 + 7) % 62) - 31) / 31.0
        return horizon - 8 - 26 * (1 - a) * (0.6 + 0.4 * math.sin(x / 40.0) ** 2) - 10 * (1 - b)

    def ridge(x, y):
        top = ridge_height(x)
        if top <= y < horizon:
            return "ridge", 0.2 + 0.8 * (y - top) / max(1.0, horizon - top)
        return None

    pic.fill(ridge)

    vx = w / 2.0
    # Rows of the grid lie at equal steps of distance on the plain, so on the picture they
    # crowd toward the horizon; those closer than three pixels melt into the glow.
    rows = set()
    k = 1
    while True:
        y = horizon + int(round(300.0 / k))
        if k > 1 and prev - y < 3:
            break
        if y < h:
            rows.add(y)
        prev = y
        k += 1

    def plain(x, y):
        if y <= horizon:
            return None
        depth = (y - horizon) / (h - horizon)
        glow = (1.0 - depth) ** 2
        # Lines toward the vanishing point at the middle of the horizon.
        u = (x - vx) / (y - horizon)
        lane = u * 1.5
        on_col = (y - horizon > 6 and abs(round(lane)) <= 12 and
                  abs(lane - round(lane)) * (y - horizon) < 0.6 + 0.5 * abs(lane))
        if y in rows or on_col:
            return "grid", 0.6 + 0.4 * depth ** 0.5
        return "plain", glow

    pic.fill(plain)
    # A bright rim where the plain meets the sky.
    for x in range(w):
        pic.put(x, horizon, "grid", 1.0)
    return pic


# ---------------------------------------------------------------------------------------------
# Upper left: the tide


def paint_tide():
    w, h = 300, 210
    pal = Palette(256)
    pal.ramp("sky", [(0, (92, 150, 220)), (0.6, (190, 210, 236)), (1, (255, 214, 170))], 64)
    pal.ramp("sun", [(0, (255, 252, 230)), (1, (255, 200, 120))], 24)
    pal.ramp("sea", [(0, (10, 52, 96)), (0.5, (16, 110, 150)), (1, (70, 190, 200))], 112)
    pal.ramp("foam", [(0, (150, 220, 226)), (1, (250, 255, 255))], 32)
    pal.ramp("cloud", [(0, (210, 200, 220)), (1, (255, 246, 240))], 24)
    pal.finish()
    pic = Picture(w, h, pal)

    horizon = 92
    sx, sy = 212, 78

    def sky(x, y):
        d = math.hypot(x - sx, (y - sy) * 1.4)
        if d < 17:
            return "sun", d / 17
        glow = clamp(1 - d / 110)
        return "sky", clamp(y / horizon + 0.35 * glow * glow)

    pic.fill(sky)

    def cloud(x, y):
        for cx, cy, rx, ry in ((70, 30, 46, 7), (118, 22, 30, 5), (250, 40, 36, 5)):
            q = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if q < 1 and y < horizon:
                return "cloud", 1 - q * 0.8
        return None

    pic.fill(cloud)

    # Wave crests: each band's crest line is a sum of two sines; bands nearer the viewer are
    # taller and move with a longer wavelength.
    bands = 9

    def crest(i, x):
        depth = (i + 1) / bands
        y0 = horizon + (h - horizon) * (depth ** 1.6)
        amp = 2 + 9 * depth
        lam = 30 + 60 * depth
        return y0 + amp * math.sin(2 * math.pi * x / lam + i * 1.9) + \
            amp * 0.4 * math.sin(2 * math.pi * x / (lam * 0.47) + i * 0.7)

    def sea(x, y):
        if y < horizon:
            return None
        band = -1
        for i in range(bands):
            if y >= crest(i, x):
                band = i
        if band < 0:
            # Far water between the horizon and the first crest, lit by the sun's path.
            path = clamp(1 - abs(x - sx) / 40)
            return "sea", 0.45 + 0.5 * path * hash2(x, y, 3)
        top = crest(band, x)
        below = crest(band + 1, x) if band + 1 < bands else h + 20
        f = (y - top) / max(1.0, below - top)
        if f < 0.08 + 0.05 * hash2(x // 3, band, 5):
            return "foam", 1 - f * 6
        return "sea", clamp(0.95 - f * 0.9 - band * 0.04)

    pic.fill(sea)
    return pic


# ---------------------------------------------------------------------------------------------
# Upper right: the crystal peaks


def paint_peaks():
    w, h = 300, 210
    pal = Palette(256)
    pal.ramp("sky", [(0, (20, 14, 60)), (0.7, (64, 40, 120)), (1, (120, 80, 170))], 56)
    pal.ramp("moon", [(0, (200, 200, 230)), (1, (255, 255, 240))], 16)
    pal.ramp("star", [(0, (120, 110, 180)), (1, (255, 255, 255))], 8)
    pal.ramp("rock", [(0, (34, 24, 80)), (0.5, (96, 70, 170)), (1, (196, 170, 240))], 120)
    pal.ramp("snow", [(0, (170, 170, 230)), (1, (250, 250, 255))], 40)
    pal.ramp("mist", [(0, (70, 50, 130)), (1, (150, 130, 200))], 16)
    pal.finish()
    pic = Picture(w, h, pal)

    pic.fill(lambda x, y: ("sky", y / h))
    for i in range(90):
        x, y = int(hash2(i, 1, 11) * w), int(hash2(i, 2, 11) * 120)
        pic.put(x, y, "star", hash2(i, 3, 11))
    mx, my, mr = 64, 42, 17

    def moon(x, y):
        d = math.hypot(x - mx, y - my)
        if d < mr and math.hypot(x - mx - 8, y - my + 5) > mr * 0.9:
            return "moon", 1 - d / mr * 0.5
        return None

    pic.fill(moon)

    # Faceted ranges: each range is a chain of peaks; every triangle between a peak, its
    # valleys and the ground is split in two faces lit from the moon's side.
    light = (-0.6, -0.5, 0.62)

    def shade(nx, ny, nz):
        n = math.sqrt(nx * nx + ny * ny + nz * nz)
        return clamp((nx * light[0] + ny * light[1] + nz * light[2]) / n * 0.8 + 0.25)

    def faces(y_base, peaks):
        tris = []
        for (x0, y0), (x1, y1), (x2, y2) in zip(peaks, peaks[1:], peaks[2:]):
            if y1 >= min(y0, y2):
                continue
            # A peak (x1, y1) between valleys (x0, y0) and (x2, y2), with a ridge line down
            # the middle of its front.
            mid = (x1 + (x0 + x2) / 2) / 2
            tris.append(((x0, y0), (x1, y1), (mid, y_base), shade(-(y_base - y1), -0.6, 0.9)))
            tris.append(((x1, y1), (x2, y2), (mid, y_base), shade(y_base - y1, -0.6, 0.9)))
            tris.append(((x0, y0), (mid, y_base), (x0, y_base), shade(-0.2, -0.3, 1)))
            tris.append(((x2, y2), (x2, y_base), (mid, y_base), shade(0.3, -0.3, 1)))
        return tris

    def inside(p, a, b, c):
        def s(p1, p2, p3):
            return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
        d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)

    ranges = [
        (150, [(-40, 150), (10, 92), (52, 128), (98, 70), (150, 120), (196, 58), (250, 112),
               (290, 84), (340, 150)], 0.55),
        (210, [(-30, 210), (30, 140), (76, 176), (132, 112), (182, 170), (236, 124),
               (280, 166), (330, 210)], 1.0),
    ]
    for y_base, peaks, near in ranges:
        tris = faces(y_base, [(x, y) for x, y in peaks])
        for a, b, c, lit in tris:
            x_lo, x_hi = int(min(a[0], b[0], c[0])), int(max(a[0], b[0], c[0])) + 1
            y_lo, y_hi = int(min(a[1], b[1], c[1])), int(max(a[1], b[1], c[1])) + 1
            peak_y = min(a[1], b[1], c[1])
            for y in range(max(0, y_lo), min(h, y_hi)):
                for x in range(max(0, x_lo), min(w, x_hi)):
                    if inside((x + 0.5, y + 0.5), a, b, c):
                        if y < peak_y + 14 and lit > 0.3:
                            pic.put(x, y, "snow", lit)
                        else:
                            pic.put(x, y, "rock", lit * (0.5 + 0.5 * near))
        # Mist pooled at the foot of the far range.
        if near < 1:
            for y in range(y_base - 14, y_base + 6):
                for x in range(w):
                    pic.put(x, y, "mist", 0.15 + 0.85 * (y - y_base + 14) / 20)
    return pic


# ---------------------------------------------------------------------------------------------
# Lower left: the aurora


def paint_aurora():
    w, h = 300, 212
    pal = Palette(256)
    pal.ramp("sky", [(0, (12, 24, 52)), (1, (30, 60, 96))], 48)
    pal.ramp("aurora", [(0, (24, 80, 90)), (0.5, (60, 220, 150)), (0.85, (170, 255, 190)),
                        (1, (230, 160, 255))], 96)
    pal.ramp("star", [(0, (110, 130, 160)), (1, (255, 255, 255))], 8)
    pal.ramp("lake", [(0, (14, 30, 50)), (0.6, (30, 110, 100)), (1, (120, 230, 170))], 64)
    pal.ramp("pine", [(0, (16, 36, 40)), (1, (30, 60, 62))], 16)
    pal.ramp("shore", [(0, (30, 44, 60)), (1, (60, 80, 96))], 24)
    pal.finish()
    pic = Picture(w, h, pal)

    shore = 140

    def curtain_strength(x, y):
        # Two hanging curtains: a wavy lower edge and rays that fade upward.
        total = 0.0
        for k, (base, amp, lam, phase, height) in enumerate(
                ((78, 16, 120, 0.3, 60), (104, 10, 80, 2.1, 44))):
            edge = base + amp * math.sin(2 * math.pi * x / lam + phase) + \
                5 * math.sin(x / 17.0 + k)
            if y > edge:
                continue
            up = (edge - y) / height
            if up > 1:
                continue
            rays = 0.6 + 0.4 * math.sin(x * 0.45 + k * 3 + math.sin(x * 0.07) * 4)
            total = max(total, (1 - up) ** 1.5 * rays)
        return total

    def sky(x, y):
        if y >= shore:
            return None
        s = curtain_strength(x, y)
        if s > 0.08:
            return "aurora", s
        return "sky", y / shore

    pic.fill(sky)
    for i in range(70):
        x, y = int(hash2(i, 1, 23) * w), int(hash2(i, 2, 23) * shore * 0.7)
        if curtain_strength(x, y) < 0.08:
            pic.put(x, y, "star", hash2(i, 3, 23))

    def hills(x):
        return shore - 6 - 6 * math.sin(x / 37.0) - 3 * math.sin(x / 11.0 + 1)

    def pine_top(x):
        # Trees along the shore: a spike every few pixels of varying height.
        best = None
        for t in range(-2, 3):
            cx = (x // 9 + t) * 9 + int(hash2(x // 9 + t, 0, 29) * 5)
            tall = 10 + 22 * hash2(x // 9 + t, 1, 29) * (0.4 + 0.6 * (abs(cx - 150) > 40))
            half = tall * 0.28
            if abs(x - cx) <= half:
                top = shore - tall + abs(x - cx) / half * tall * 0.85
                best = top if best is None else min(best, top)
        return best

    def land(x, y):
        if y >= shore:
            return None
        top = pine_top(x)
        if top is not None and y >= top:
            return "pine", (y - top) / 30
        if y >= hills(x):
            return "shore", (shore - y) / 14
        return None

    pic.fill(land)

    def lake(x, y):
        if y < shore:
            return None
        # The reflection of the sky, mirrored at the shore line and broken by ripples.
        my = 2 * shore - y - 1
        ripple = int(round((hash2(0, y, 41) - 0.5) * (2 + 6 * (y - shore) / (h - shore))))
        src = pic.layer[max(0, my)][min(w - 1, max(0, x + ripple))] if my >= 0 else None
        fade = 1 - 0.55 * (y - shore) / (h - shore)
        if src is not None and src[0] == "aurora":
            return "lake", 0.3 + 0.6 * src[1] * fade
        if src is not None and src[0] == "pine":
            return "pine", 0.1
        return "lake", 0.05 + 0.2 * fade * hash2(x // 4, y, 31)

    pic.fill(lake)
    return pic


# ---------------------------------------------------------------------------------------------
# Lower right: the ringed dunes


def paint_dunes():
    w, h = 300, 212
    pal = Palette(256)
    pal.ramp("sky", [(0, (70, 30, 90)), (0.5, (190, 70, 80)), (1, (255, 170, 90))], 64)
    pal.ramp("planet", [(0, (120, 70, 80)), (0.6, (230, 150, 110)), (1, (255, 220, 170))], 40)
    pal.ramp("ring", [(0, (160, 110, 130)), (1, (255, 236, 200))], 24)
    pal.ramp("sand", [(0, (90, 36, 50)), (0.5, (200, 110, 60)), (1, (255, 200, 120))], 120)
    pal.ramp("star", [(0, (160, 120, 150)), (1, (255, 240, 220))], 8)
    pal.finish()
    pic = Picture(w, h, pal)

    pic.fill(lambda x, y: ("sky", y / 130))
    for i in range(40):
        x, y = int(hash2(i, 1, 37) * w), int(hash2(i, 2, 37) * 50)
        pic.put(x, y, "star", hash2(i, 3, 37))

    px, py, pr = 196, 66, 34
    tilt = math.radians(-16)
    ca, sa = math.cos(tilt), math.sin(tilt)

    def ring_at(x, y):
        u = (x - px) * ca - (y - py) * sa
        v = ((x - px) * sa + (y - py) * ca) / 0.28
        d = math.hypot(u, v)
        if 44 < d < 66 and not (52 < d < 55):
            return d, v
        return None

    def planet(x, y):
        r = ring_at(x, y)
        d = math.hypot(x - px, y - py)
        on_planet = d < pr
        if r is not None and (not on_planet or r[1] > 0):
            # The front half of the ring passes before the planet.
            return "ring", 1 - abs(r[0] - 55) / 14
        if on_planet:
            lit = clamp(0.75 - ((x - px) * 0.6 + (y - py) * 0.5) / pr * 0.6)
            bands = 0.12 * math.sin((y - py) * 0.5 + (x - px) * 0.1)
            return "planet", lit + bands
        return None

    pic.fill(planet)

    def dune_line(i, x):
        base = 120 + i * 26
        return base - (12 + 6 * i) * (0.5 + 0.5 * math.sin(x / (40.0 + 12 * i) + i * 2.3)) - \
            4 * math.sin(x / 13.0 + i)

    def dunes(x, y):
        layer = -1
        for i in range(4):
            if y >= dune_line(i, x):
                layer = i
        if layer < 0:
            return None
        top = dune_line(layer, x)
        slope = dune_line(layer, x + 1) - dune_line(layer, x - 1)
        depth = (y - top) / 30
        # Faces that lean away from the low sun on the left fall into shade.
        lit = 0.9 - depth * 0.45 - clamp(slope, -0.5, 1.5) * 0.35 - (3 - layer) * 0.1
        # Wind ripples on the sunlit faces.
        lit += 0.05 * math.sin((y + x * 0.3) * 1.3)
        return "sand", lit

    pic.fill(dunes)
    return pic


# ---------------------------------------------------------------------------------------------
# The icon: the horizon's striped sun in a round badge


ICON_COLOURS = [
    (0, 0, 0),        # 0 under the transparent corners
    (28, 16, 72),     # 1 night
    (112, 28, 124),   # 2 dusk
    (236, 72, 112),   # 3 glow
    (255, 160, 96),   # 4 haze
    (255, 246, 150),  # 5 sun top
    (255, 190, 80),   # 6 sun middle
    (255, 120, 60),   # 7 sun bottom
    (40, 20, 70),     # 8 ridge
    (36, 14, 64),     # 9 plain
    (60, 200, 255),   # 10 grid
    (200, 250, 255),  # 11 rim
    (255, 255, 255),  # 12 star
    (90, 40, 150),    # 13 far grid
    (150, 60, 160),   # 14 badge edge
    (70, 30, 110),    # 15 badge shade
]


def paint_icon():
    size = 32
    rows = [[0] * size for _ in range(size)]
    mask = [[1] * size for _ in range(size)]
    c = 15.5
    horizon = 20
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if d > 15.6:
                continue
            mask[y][x] = 0
            if d > 14.4:
                rows[y][x] = 14
            elif y < horizon:
                colour = 1 if y < 6 else 2 if y < 12 else 3
                if math.hypot(x - c, y - 13.5) < 8.6 and not (y >= 13 and y % 2 == 0):
                    colour = 5 if y < 10 else 6 if y < 14 else 7
                # Two dark ridges at the sides, in front of the sun's lower edge.
                if y >= horizon - (6 - abs(x - 6) * 0.9) or y >= horizon - (5 - abs(x - 26)):
                    colour = 8
                rows[y][x] = colour
            elif y == horizon:
                rows[y][x] = 11
            else:
                rows[y][x] = 9
                if y in (22, 25, 29) or (y == horizon + 1):
                    rows[y][x] = 10
                for k in range(-3, 4):
                    if abs(x - c - k * (y - horizon) * 2.0) < 0.75 + abs(k) * 0.5:
                        rows[y][x] = 10 if y > 22 else 13
    for x, y in ((8, 5), (22, 4), (26, 9), (5, 10)):
        rows[y][x] = 12
    return rows, mask


# ---------------------------------------------------------------------------------------------

PICTURES = [
    ("horizon.bmp", paint_horizon, 128),
    ("tide.bmp", paint_tide, 256),
    ("peaks.bmp", paint_peaks, 256),
    ("aurora.bmp", paint_aurora, 256),
    ("dunes.bmp", paint_dunes, 256),
]

# Where the slideshow puts each picture, and at what size, for the screen preview; the middle
# picture is stretched and drawn last, on top.
SCREEN_PLACES = {
    "tide.bmp": (64, 32, 300, 210),
    "peaks.bmp": (424, 32, 300, 210),
    "aurora.bmp": (64, 296, 300, 212),
    "dunes.bmp": (424, 296, 300, 212),
    "horizon.bmp": (208, 152, 409, 297),
}


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "slideshow", "art"))
    parser.add_argument("--preview", default="/tmp/slideshow-art",
                        help="folder for PNG previews ('' for none)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)

    screen = [[(0, 0, 0)] * 800 for _ in range(540)]
    rgb_of = {}
    for name, paint, table in PICTURES:
        pic = paint()
        rows = pic.indices()
        colours = pic.palette.colours
        write(os.path.join(args.out, name), bmp_bytes(pic.width, pic.height, colours, rows, table))
        rgb = [[colours[i] for i in row] for row in rows]
        rgb_of[name] = rgb
        if args.preview:
            png = png_bytes(pic.width * 2, pic.height * 2, scaled(rgb, 2))
            write(os.path.join(args.preview, name[:-4] + ".png"), png)
        print(f"{name}: {pic.width} x {pic.height}, {table} colours")

    icon, mask = paint_icon()
    write(os.path.join(args.out, "QuorvexSCR2.ico"), ico_bytes(ICON_COLOURS, icon, mask))
    print("QuorvexSCR2.ico: 32 x 32, 16 colours")

    if args.preview:
        for name in ("tide.bmp", "peaks.bmp", "aurora.bmp", "dunes.bmp", "horizon.bmp"):
            left, top, width, height = SCREEN_PLACES[name]
            src = rgb_of[name]
            sh, sw = len(src), len(src[0])
            for y in range(height):
                for x in range(width):
                    screen[top + y][left + x] = src[y * sh // height][x * sw // width]
        write(os.path.join(args.preview, "screen.png"), png_bytes(800, 540, screen))
        badge = [[(40, 40, 40) if mask[y][x] else ICON_COLOURS[icon[y][x]] for x in range(32)]
                 for y in range(32)]
        write(os.path.join(args.preview, "icon.png"), png_bytes(256, 256, scaled(badge, 8)))
        print(f"previews in {args.preview}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
