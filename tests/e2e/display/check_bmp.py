"""Checks a BMP file that the display checks use, and its raw RGB dump, before Wine sees them.

    check_bmp.py FILE.bmp FILE.rgb [BMP3|BMP2 BITS]

The file must be an uncompressed bottom-up BMP with the header form and bit count asked for, a
full colour table (the saver reads 2, 16 or 256 entries whatever the header says) and every row
present. Its pixels, decoded here through its own table, must equal the dump, and it must use
more colours than the next smaller bit count could hold. Prints "WIDTH HEIGHT".
"""
import struct
import sys

FORMS = {"BMP3": 40, "BMP2": 12}


def fail(why):
    sys.exit(f"{sys.argv[1]}: {why}")


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    dump = open(sys.argv[2], "rb").read()
    if len(data) < 26 or data[:2] != b"BM":
        fail("no BMP file header")
    offset, header = struct.unpack_from("<II", data, 10)
    if header == 12:
        width, height, planes, bits = struct.unpack_from("<HHHH", data, 18)
        compression, entry = 0, 3
    elif header == 40 and len(data) >= 54:
        width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        entry = 4
    else:
        fail(f"header length {header}")
    if len(sys.argv) == 5:
        if header != FORMS[sys.argv[3]]:
            fail(f"header length {header}, not that of {sys.argv[3]}")
        if bits != int(sys.argv[4]):
            fail(f"{bits} bits per pixel, not {sys.argv[4]}")
    if bits not in (1, 4, 8, 24) or compression != 0 or planes != 1:
        fail(f"{bits} bits, compression {compression}, {planes} planes")
    if width <= 0 or height <= 0:
        fail(f"size {width} x {height}")

    table_at = 14 + header
    colours = 1 << bits if bits <= 8 else 0
    table_end = table_at + colours * entry
    if offset < table_end or (colours and offset != table_end):
        fail(f"pixels at {offset}, the table of {colours} entries ends at {table_end}")
    table = [(data[at + 2], data[at + 1], data[at])
             for at in range(table_at, table_end, entry)]
    stride = (bits * width + 31) // 32 * 4
    if len(data) < offset + stride * height:
        fail(f"{len(data)} bytes hold fewer than {height} rows of {stride} bytes")
    if len(dump) != width * height * 3:
        fail(f"the dump has {len(dump)} bytes for {width} x {height} pixels")

    seen = set()
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:]
        for x in range(width):
            if bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
                rgb = (r, g, b)
            else:
                bit = x * bits
                index = (row[bit // 8] >> (8 - bits - bit % 8)) & (colours - 1)
                rgb = table[index]
            at = (y * width + x) * 3
            if rgb != tuple(dump[at:at + 3]):
                fail(f"pixel {x},{y} is {rgb} in the file, {tuple(dump[at:at + 3])} in the dump")
            seen.add(rgb)
    if len(seen) <= (1 << bits) // 2 and len(seen) < width * height:
        fail(f"only {len(seen)} colours: the picture does not need {bits} bits")
    print(width, height)


main()
