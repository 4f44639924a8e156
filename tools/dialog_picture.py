#!/usr/bin/env python3
"""Writes the picture of velmora's settings dialog (dialog 2003) for the README.

Usage: tools/dialog_picture.py [--out docs/velmora-settings.png]

Builds the Linux program, runs `velmora /c` headless with a private runtime home, takes the
frame the runtime writes half a second in, and keeps the dialog: the part of the screen that is
not the black desktop. Only the standard library is used to read and write the PNG.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA frames are read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([bytes(line[j:j + 3]) for j in range(0, stride, channels)])
        previous = line
    return width, height, rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + b"".join(row) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "velmora-settings.png"))
    args = parser.parse_args()
    subprocess.run(["cmake", "--preset", "host"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "host", "--target", "velmora"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as frames:
        env = dict(os.environ, HOSTWIN_HOME=home, HOSTWIN_FRAMES_DIR=frames,
                   HOSTWIN_FRAME_MS="500", HOSTWIN_INPUT="1200 key escape")
        subprocess.run([os.path.join(ROOT, "build", "host", "velmora"), "/c"], env=env,
                       check=True, timeout=60)
        width, height, rows = read_png(os.path.join(frames, "frame-0001.png"))
    black = b"\x00\x00\x00"
    inked = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != black]
    if not inked:
        sys.exit("the frame shows no dialog")
    left = min(x for x, _ in inked)
    right = max(x for x, _ in inked) + 1
    top = min(y for _, y in inked)
    bottom = max(y for _, y in inked) + 1
    write_png(args.out, [row[left:right] for row in rows[top:bottom]])
    print(f"{args.out}: {right - left} x {bottom - top} pixels")


if __name__ == "__main__":
    main()
