#!/usr/bin/env python3
"""Writes the bitmap files that fixtures.rc embeds: small .BMP files in each header form and
depth, whose pixels follow the formulas that resource_bitmap_test.cpp checks them against."""
import argparse
import os
import struct


def colour(i):
    """Entry i of every colour table here: (red, green, blue)."""
    return (i * 29) % 256, 255 - i, (i * 7) % 256


def index(x, y, bits):
    """The colour index of pixel (x, y), counted from the top."""
    return (x * 3 + y * 5) % (1 << bits)


def rgb(x, y):
    """The colour of pixel (x, y) of a 24-bit picture."""
    return (x * 40) % 256, (y * 60) % 256, (x * y * 9) % 256


def pack_row(values, bits):
    out = bytearray()
    if bits == 24:
        for r, g, b in values:
            out += bytes((b, g, r))
    else:
        per_byte = 8 // bits
        for start in range(0, len(values), per_byte):
            byte = 0
            for k, v in enumerate(values[start:start + per_byte]):
                byte |= v << (8 - bits * (k + 1))
            out.append(byte)
    while len(out) % 4:
        out.append(0)
    return bytes(out)


def bmp(width, height, bits, core=False, top_down=False, colours_used=0):
    rows = []
    for y in range(height):
        if bits == 24:
            rows.append(pack_row([rgb(x, y) for x in range(width)], bits))
        else:
            rows.append(pack_row([index(x, y, bits) for x in range(width)], bits))
    if not top_down:
        rows.reverse()
    pixels = b"".join(rows)
    table_size = 0 if bits == 24 else (colours_used or (1 << bits))
    if core:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in map(colour, range(table_size)))
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                             0, len(pixels), 2835, 2835, colours_used, 0)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in map(colour, range(table_size)))
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + table + pixels


FIXTURES = {
    "bottom_up_8.bmp": dict(width=7, height=5, bits=8),
    "top_down_8.bmp": dict(width=6, height=4, bits=8, top_down=True, colours_used=40),
    "core_4.bmp": dict(width=5, height=3, bits=4, core=True),
    "mono_1.bmp": dict(width=19, height=3, bits=1),
    "true_24.bmp": dict(width=3, height=2, bits=24),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    for name, shape in FIXTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(**shape))


if __name__ == "__main__":
    main()
