#!/usr/bin/env python3
"""Exits 0 when the screen (a binary PPM) shows the 8-bit BMP somewhere, pixel for pixel."""
import struct
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def read_bmp8(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    size, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    if bits != 8 or height <= 0:
        raise SystemExit("not a bottom-up 8-bit BMP")
    colours = struct.unpack_from("<I", data, 46)[0] or 256
    palette = [data[14 + size + 4 * i:14 + size + 4 * i + 3][::-1] for i in range(colours)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:width]
        rows.append(b"".join(palette[index] for index in row))
    return width, rows


def main():
    screen_width, screen_height, pixels = read_ppm(sys.argv[1])
    width, rows = read_bmp8(sys.argv[2])
    line = 3 * screen_width
    for y in range(screen_height - len(rows) + 1):
        start = y * line
        at = pixels.find(rows[0], start, start + line)
        while at != -1:
            if (at - start) % 3 == 0 and all(
                    pixels[at + i * line:at + i * line + 3 * width] == rows[i]
                    for i in range(len(rows))):
                return 0
            at = pixels.find(rows[0], at + 1, start + line)
    return 1


sys.exit(main())
