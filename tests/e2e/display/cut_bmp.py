"""Writes a copy of an uncompressed bottom-up BMP (40-byte header, 8 or 24 bits) that ends
inside its pixel rows, and the raw RGB dump of what the copy must show: the bytes it still holds
as they are, every byte after them as zero (colour 0 of the table at 8 bits, black at 24).

    cut_bmp.py FROM.bmp TO.bmp TO.rgb ROWS EXTRA

The copy keeps ROWS whole stored rows (the bottom ones) and EXTRA bytes of the next. Prints
"WIDTH HEIGHT".
"""
import struct
import sys


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    source, target, dump_path = sys.argv[1:4]
    rows, extra = int(sys.argv[4]), int(sys.argv[5])
    data = open(source, "rb").read()
    offset, header = struct.unpack_from("<II", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if header != 40 or bits not in (8, 24) or compression != 0 or width <= 0 or height <= 0:
        sys.exit(f"{source}: not an uncompressed bottom-up 8- or 24-bit BMP3 file")
    stride = (bits * width + 31) // 32 * 4
    kept = rows * stride + extra
    if not 0 <= extra < stride or kept >= stride * height or len(data) < offset + stride * height:
        sys.exit(f"{source}: cannot keep {rows} rows and {extra} bytes of {height} x {stride}")
    table = [(data[at + 2], data[at + 1], data[at]) for at in range(54, offset, 4)]
    with open(target, "wb") as f:
        f.write(data[:offset + kept])

    pixels = data[offset:offset + kept] + bytes(stride * height - kept)
    dump = bytearray()
    for y in range(height):
        row = pixels[(height - 1 - y) * stride:]
        for x in range(width):
            if bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
                dump += bytes((r, g, b))
            else:
                dump += bytes(table[row[x]])
    with open(dump_path, "wb") as f:
        f.write(dump)
    print(width, height)


main()
