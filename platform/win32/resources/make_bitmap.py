#!/usr/bin/env python3
"""Writes a PNG picture as a 32-bit bitmap file (BMP), which a Windows program draws without
any picture codec of the system. Reads 8-bit, non-interlaced PNGs: grey, RGB, palette, with or
without alpha (alpha is laid on white)."""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG picture")
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, step):
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(line)
        previous = line
    return rows


def decode(data):
    header, palette, alpha, body = None, [], b"", b""
    for kind, content in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", content)
        elif kind == b"PLTE":
            palette = [tuple(content[i:i + 3]) for i in range(0, len(content), 3)]
        elif kind == b"tRNS":
            alpha = content
        elif kind == b"IDAT":
            body += content
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace or colour not in CHANNELS:
        raise SystemExit("only 8-bit, non-interlaced PNG pictures are read")
    step = CHANNELS[colour]
    pixels = []
    for line in unfilter(zlib.decompress(body), width, height, step):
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
