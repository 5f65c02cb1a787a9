"""Reads 8-bit, non-interlaced PNG pictures for the resource tools, without any library."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> bytes a pixel


def chunks(data):
    if data[:8] != SIGNATURE:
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


def unfilter(raw, width, height, step):
    """The rows of an image of `step` bytes a pixel, each scanline's filter undone."""
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, up_left = previous[i], previous[i - step] if i >= step else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    return rows


def read(data):
    """(width, height, colour type, palette as (r, g, b) tuples, palette alphas, rows of bytes)."""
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
    rows = unfilter(zlib.decompress(body), width, height, CHANNELS[colour])
    return width, height, colour, palette, alpha, rows
