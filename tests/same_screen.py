#!/usr/bin/env python3
"""Compares two screens, PNG files of the same size (RGB, or indexed with a palette): exit
status 0 when every pixel has the same colour, else 1 with how many differ and where the first
does.

Usage: same_screen.py A.png B.png
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG')
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE':
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    if depth != 8 or colour_type not in (2, 3):
        sys.exit(f'{path}: only 8-bit RGB or indexed PNG files are read')
    step = 3 if colour_type == 2 else 1
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            add = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
            row[i] = (row[i] + add) & 0xff
        rows.append(row)
        previous = row
    if colour_type == 3:
        rows = [b''.join(palette[i] for i in row) for row in rows]
    return width, height, [bytes(r) for r in rows]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wa, ha, a = read_png(sys.argv[1])
    wb, hb, b = read_png(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print(f'the screens differ in size: {wa}x{ha} and {wb}x{hb}')
        return 1
    differ = [(x, y) for y in range(ha) for x in range(wa)
              if a[y][3 * x:3 * x + 3] != b[y][3 * x:3 * x + 3]]
    if differ:
        x, y = differ[0]
        print(f'{len(differ)} pixels differ, the first at ({x}, {y}): '
              f'{a[y][3 * x:3 * x + 3].hex()} and {b[y][3 * x:3 * x + 3].hex()}')
        return 1
    return 0


sys.exit(main())
