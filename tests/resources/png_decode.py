#!/usr/bin/env python3
"""Decodes an 8-bit RGB PNG with nothing but zlib, as a check independent of the writer.

    png_decode.py IN.png OUT.rgb    writes width, height (4 bytes each, big-endian), then RGB rows

Every chunk's CRC, the zlib stream's own checksum, the chunk order and every row filter are
checked; any fault ends the script with status 1 and a message.
"""

import struct
import sys
import zlib


def fail(message):
    sys.stderr.write("png_decode: " + message + "\n")
    sys.exit(1)


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    pos = 8
    while pos < len(data):
        if len(data) - pos < 12:
            fail("truncated chunk at %d" % pos)
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or len(data) < pos + 12 + length:
            fail("chunk %r runs past the end" % kind)
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in chunk %r" % kind)
        yield kind, body
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height):
    stride = width * 3
    if len(raw) != (stride + 1) * height:
        fail("image data is %d bytes, expected %d" % (len(raw), (stride + 1) * height))
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind > 4:
            fail("row %d has filter %d" % (y, kind))
        for i in range(stride if kind else 0):
            left = line[i - 3] if i >= 3 else 0
            up = prev[i]
            upleft = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            else:
                line[i] = (line[i] + paeth(left, up, upleft)) & 0xFF
        out += line
        prev = line
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        fail("usage: png_decode.py IN.png OUT.rgb")
    with open(argv[1], "rb") as f:
        data = f.read()
    seen = list(chunks(data))
    kinds = [k for k, _ in seen]
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        fail("chunks out of order: %r" % kinds)
    ihdr = seen[0][1]
    if len(ihdr) != 13:
        fail("IHDR has %d bytes" % len(ihdr))
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", ihdr)
    if (depth, colour, compression, filtering, interlace) != (8, 2, 0, 0, 0):
        fail("not 8-bit RGB without interlace")
    stream = b"".join(body for kind, body in seen if kind == b"IDAT")
    decoder = zlib.decompressobj()
    try:
        raw = decoder.decompress(stream) + decoder.flush()
    except zlib.error as e:
        fail("zlib: %s" % e)
    if not decoder.eof or decoder.unused_data:
        fail("zlib stream incomplete or followed by extra bytes")
    pixels = unfilter(raw, width, height)
    with open(argv[2], "wb") as f:
        f.write(struct.pack(">II", width, height) + pixels)


if __name__ == "__main__":
    main(sys.argv)
