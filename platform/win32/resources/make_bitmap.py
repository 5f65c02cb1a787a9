#!/usr/bin/env python3
"""Writes a PNG picture as a 32-bit bitmap file (BMP), which a Windows program draws without
any picture codec of the system. Reads 8-bit, non-interlaced PNGs: grey, RGB, palette, with or
without alpha (alpha is laid on white)."""
import struct
import sys

import png_reader



def decode(data):
    """(width, height, rows of (r, g, b) pixels), alpha laid on white."""
    width, height, colour, palette, alpha, lines = png_reader.read(data)
    step = png_reader.CHANNELS[colour]
    pixels = []
    for line in lines:
        row = []
        for x in range(width):
            p = line[x * step:(x + 1) * step]
            if colour == 3:
                rgba = palette[p[0]] + ((alpha[p[0]] if p[0] < len(alpha) else 255),)
            elif colour in (0, 4):
                rgba = (p[0], p[0], p[0], p[1] if colour == 4 else 255)
            else:
                rgba = tuple(p[:3]) + ((p[3] if colour == 6 else 255),)
            r, g, b, a = rgba
            row.append(tuple((c * a + 255 * (255 - a)) // 255 for c in (r, g, b)))
        pixels.append(row)
    return width, height, pixels


def main(source, output):
    width, height, rows = decode(open(source, "rb").read())
    body = b"".join(bytes((b, g, r, 0)) for row in reversed(rows) for (r, g, b) in row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(body), 3780, 3780, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    with open(output, "wb") as out:
        out.write(header + info + body)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: make_bitmap.py PICTURE.png OUT.bmp")
    main(*sys.argv[1:])
