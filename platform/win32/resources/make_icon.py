#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) from palette PNG pictures of at most 16 colours, one image
each, stored as 4-bit device-independent bitmaps: the form every Windows from XP reads (PNG
images inside an icon came with Vista). The directory gives each image's true colour count."""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PALETTE_COLOUR_TYPE = 3
BITS_PER_PIXEL = 4
COLOURS = 1 << BITS_PER_PIXEL


def png_chunks(data):
    if data[:8] != PNG_SIGNATURE:
        raise SystemExit("not a PNG picture")
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return (left, up, up_left)[distances.index(min(distances))]


def unfilter(raw, width, height):
    """The rows of palette indices of an 8-bit image, each scanline's filter undone."""
    rows, previous, at = [], bytes(width), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width])
        at += 1 + width
        for x in range(width):
            left = line[x - 1] if x else 0
            up, up_left = previous[x], previous[x - 1] if x else 0
            line[x] = (line[x] + (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]) % 256
        rows.append(bytes(line))
        previous = line
    return rows


def read_palette_png(data):
    """(width, height, palette as (r, g, b) tuples, rows of indices) of a palette PNG."""
    chunks = list(png_chunks(data))
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[0][1][:10])
    if colour_type != PALETTE_COLOUR_TYPE or depth != 8:
        raise SystemExit("an icon picture must be an 8-bit palette PNG (make-images writes them)")
    palette_bytes = b"".join(body for kind, body in chunks if kind == b"PLTE")
    palette = [tuple(palette_bytes[i:i + 3]) for i in range(0, len(palette_bytes), 3)]
    if len(palette) > COLOURS:
        raise SystemExit(f"an icon picture has at most {COLOURS} colours, not {len(palette)}")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    return width, height, palette, unfilter(raw, width, height)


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
