#!/usr/bin/env python3
"""Makes velmora's default bitmap and wave file, the same bytes on every run.

    tools/make_media.py [OUTDIR] [--preview PNG]

Writes OUTDIR/Velmora.bmp (an 8-bit picture with its own 256-colour table) and
OUTDIR/Velmply.wav (a short chime, 16-bit mono PCM at 22050 Hz). OUTDIR defaults to
resources/install.
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 160, 120


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def palette():
    """Sky gradient, sun, two mountain ranges, a lake, and its reflections."""
    colours = []
    sky_top, sky_low = (18, 24, 78), (250, 150, 90)
    for i in range(96):
        colours.append(lerp(sky_top, sky_low, i / 95))
    for i in range(32):  # sun: from glowing edge to white-yellow core
        colours.append(lerp((255, 170, 60), (255, 250, 210), i / 31))
    for i in range(32):  # far mountains
        colours.append(lerp((70, 50, 110), (140, 90, 130), i / 31))
    for i in range(32):  # near mountains
        colours.append(lerp((20, 24, 40), (60, 56, 80), i / 31))
    for i in range(64):  # lake: the sky's colours, darker
        colours.append(lerp((10, 14, 50), (170, 100, 80), i / 63))
    return colours


def ridge(x, base, parts):
    return base + sum(a * math.sin(x * f + p) for a, f, p in parts)


def picture():
    horizon = 84
    sun_x, sun_y, sun_r = 104, 60, 17
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            far = ridge(x, 62, [(7, 0.045, 0.3), (3, 0.13, 1.7)])
            near = ridge(x, 74, [(6, 0.07, 2.1), (2.5, 0.21, 0.4)])
            if y >= horizon:  # the lake mirrors the sky, broken by ripples
                my = 2 * horizon - y
                ripple = (y * 7 + int(3 * math.sin(x * 0.35 + y))) % 9 == 0
                d = math.hypot(x - sun_x, (my - sun_y) * 1.6)
                if d < sun_r and not ripple:
                    index = 96 + 8 + int(12 * (1 - d / sun_r))
                else:
                    shade = max(0, min(63, int(63 * (my / horizon) ** 1.4)))
                    index = 192 + (max(0, shade - 10) if ripple else shade)
            elif y >= near:
                index = 160 + min(31, int((y - near) * 2 + (x % 7 == 0)))
            elif y >= far:
                index = 128 + min(31, int((y - far) * 3))
            else:
                d = math.hypot(x - sun_x, y - sun_y)
                if d < sun_r:
                    index = 96 + int(31 * (1 - d / sun_r) ** 0.6)
                else:
                    glow = max(0.0, 1 - (d - sun_r) / 40) * 10
                    index = min(95, int(95 * y / horizon + glow))
            row.append(index)
        rows.append(row)
    return rows


def write_bmp(path, rows, colours):
    stride = (WIDTH + 3) & ~3
    pixels = b"".join(bytes(row) + b"\0" * (stride - WIDTH) for row in reversed(rows))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + pixels)


def write_png(path, rows, colours):
    raw = b"".join(b"\0" + bytes(c for i in row for c in colours[i]) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_wav(path):
    """Three bell-like notes rising over a major triad, each with a soft attack and long decay."""
    rate, seconds = 22050, 1.6
    notes = [(0.00, 659.26), (0.18, 830.61), (0.36, 987.77)]
    samples = []
    for n in range(int(rate * seconds)):
        t = n / rate
        value = 0.0
        for start, freq in notes:
            if t >= start:
                u = t - start
                envelope = min(1.0, u / 0.008) * math.exp(-u * 3.2)
                value += envelope * (math.sin(2 * math.pi * freq * u)
                                     + 0.35 * math.sin(2 * math.pi * 2.01 * freq * u) * math.exp(-u * 6))
        samples.append(max(-32767, min(32767, round(value * 7000))))
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    outdir = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "resources", "install")
    os.makedirs(outdir, exist_ok=True)
    rows, colours = picture(), palette()
    write_bmp(os.path.join(outdir, "Velmora.bmp"), rows, colours)
    write_wav(os.path.join(outdir, "Velmply.wav"))
    if "--preview" in argv:
        write_png(argv[argv.index("--preview") + 1], rows, colours)


if __name__ == "__main__":
    main(sys.argv[1:])
