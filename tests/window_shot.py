#!/usr/bin/env python3
"""Reads a window dump of xwd: writes it as a PNG and prints the colour at each point asked.

Usage: window_shot.py DUMP.xwd OUT.png [X,Y | count=RRGGBB[@X0,Y0,X1,Y1] ...]
Each point prints one line, the colour there as six hex digits (RRGGBB); each count prints how
many pixels have that colour, in the whole window or in the rectangle X0..X1, Y0..Y1.
"""
import struct
import sys
import zlib


def read_dump(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
    step = bits_per_pixel // 8
    pixels = data[header_size + colours * 12:]
    rows = []
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        out = bytearray()
        for x in range(width):
            blue, green, red = row[x * step:x * step + 3]
            out += bytes((red, green, blue))
        rows.append(bytes(out))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    raw = b''.join(b'\0' + row for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw)))
        out.write(chunk(b'IEND', b''))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    width, height, rows = read_dump(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    for point in sys.argv[3:]:
        if point.startswith('count='):
            colour, _, box = point[6:].partition('@')
            colour = bytes.fromhex(colour)
            x0, y0, x1, y1 = (int(v) for v in box.split(',')) if box else (0, 0, width - 1,
                                                                          height - 1)
            print(sum(rows[y][x * 3:x * 3 + 3] == colour
                      for y in range(max(0, y0), min(height, y1 + 1))
                      for x in range(max(0, x0), min(width, x1 + 1))))
            continue
        x, y = (int(v) for v in point.split(','))
        if not (0 <= x < width and 0 <= y < height):
            print('outside')
            continue
        print(rows[y][x * 3:x * 3 + 3].hex())


main()
