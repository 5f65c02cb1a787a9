#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) from palette PNG pictures of at most 16 colours, one image
each, stored as 4-bit device-independent bitmaps: the form every Windows from XP reads (PNG
images inside an icon came with Vista). The directory gives each image's true colour count."""
import struct
import sys

import png_reader

PALETTE_COLOUR_TYPE = 3
BITS_PER_PIXEL = 4
COLOURS = 1 << BITS_PER_PIXEL


def read_palette_png(data):
    """(width, height, palette as (r, g, b) tuples, rows of indices) of a palette PNG."""
    width, height, colour, palette, _, rows = png_reader.read(data)
    if colour != PALETTE_COLOUR_TYPE:
        raise SystemExit("an icon picture must be an 8-bit palette PNG (make-images writes them)")
    if len(palette) > COLOURS:
        raise SystemExit(f"an icon picture has at most {COLOURS} colours, not {len(palette)}")
    return width, height, palette, rows


def padded(row):
    return row + bytes(-len(row) % 4)


def bitmap(width, height, palette, rows):
    """The icon image: header (twice the height: picture and mask), palette, 4-bit picture and
    the 1-bit mask (all opaque), rows from the bottom up, each padded to 4 bytes."""
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, BITS_PER_PIXEL, 0, 0, 0, 0,
                         COLOURS, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    colours += bytes(4 * (COLOURS - len(palette)))
    picture = b"".join(padded(bytes((row[x] << 4) | (row[x + 1] if x + 1 < width else 0)
                                    for x in range(0, width, 2))) for row in reversed(rows))
    mask = padded(bytes((width + 7) // 8)) * height
    return header + colours + picture + mask


def main(output, *pictures):
    images = []
    for path in pictures:
        width, height, palette, rows = read_palette_png(open(path, "rb").read())
        images.append((width, height, bitmap(width, height, palette, rows)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b"", b""
    for width, height, body in images:
        entries += struct.pack("<BBBBHHII", width, height, COLOURS, 0, 1, BITS_PER_PIXEL,
                               len(body), offset)
        offset += len(body)
        bodies += body
    with open(output, "wb") as out:
        out.write(header + entries + bodies)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit("usage: make_icon.py OUT.ico PICTURE.png...")
    main(*sys.argv[1:])
