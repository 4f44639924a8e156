#!/usr/bin/env python3
"""Writes each image of a Windows icon file as a PNG with its transparency, into the folders of
an icon theme: OUT/<W>x<H>/apps/NAME.png, the deepest image of each size. Images held as PNG
inside the icon are copied as they are. Only the standard library is used.

    python3 tools/icon_to_png.py ICON.ico NAME OUT
"""

import os
import struct
import sys
import zlib


def bitmap_rgba(data):
    """The pixels of an icon's DIB image (colour rows, then the 1-bit mask) as RGBA rows."""
    size, width, height2, _planes, bits = struct.unpack_from("<IiiHH", data, 0)
    height = height2 // 2
    colours = struct.unpack_from("<I", data, 32)[0] or (1 << bits if bits <= 8 else 0)
    palette = []
    for i in range(colours):
        b, g, r, _ = data[size + 4 * i:size + 4 * i + 4]
        palette.append((r, g, b))
    pixels = size + 4 * colours
    stride = (width * bits + 31) // 32 * 4
    mask_at = pixels + stride * height
    mask_stride = (width + 31) // 32 * 4
    rows = []
    for y in range(height):
        src = pixels + stride * (height - 1 - y)  # bottom-up
        msk = mask_at + mask_stride * (height - 1 - y)
        row = bytearray()
        for x in range(width):
            if bits == 32:
                b, g, r, a = data[src + 4 * x:src + 4 * x + 4]
            elif bits == 24:
                b, g, r = data[src + 3 * x:src + 3 * x + 3]
                a = 255
            else:
                per_byte = 8 // bits
                byte = data[src + x // per_byte]
                shift = 8 - bits * (x % per_byte + 1)
                r, g, b = palette[(byte >> shift) & ((1 << bits) - 1)]
                a = 255
            if bits != 32 and data[msk + x // 8] & (0x80 >> (x % 8)):
                a = 0
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    return width, height, rows


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    icon_path, name, out = sys.argv[1:4]
    data = open(icon_path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        sys.exit("%s: not an icon file" % icon_path)
    best = {}
    for i in range(count):
        w, h, _, _, _, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        image = data[offset:offset + length]
        if image.startswith(b"\x89PNG"):
            w, h = struct.unpack_from(">II", image, 16)
            bits = 32
        else:
            bits = struct.unpack_from("<H", image, 14)[0]
            w, h = w or 256, h or 256
        if (w, h) not in best or bits > best[(w, h)][0]:
            best[(w, h)] = (bits, image)
    for (w, h), (_, image) in sorted(best.items()):
        folder = os.path.join(out, "%dx%d" % (w, h), "apps")
        os.makedirs(folder, exist_ok=True)
        if not image.startswith(b"\x89PNG"):
            image = png(*bitmap_rgba(image))
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(image)


if __name__ == "__main__":
    main()
