#!/usr/bin/env python3
"""Converts an X window dump (xwd -root -silent > shot.xwd) to a PNG file.

Usage: scripts/xwd2png.py shot.xwd shot.png

Pixels are read as the dump's header describes them: bits per pixel,
bytes per line, byte order and the red, green and blue masks. An Xvfb
screen of depth 24 may be dumped with 24 bits (3 bytes) per pixel;
reading such a dump as 4 bytes per pixel squeezes the picture to three
quarters of its width and turns every solid colour into one-pixel stripes
of its rotated channels. Colour maps are not applied (true-colour and
Xvfb's direct-colour screens map each channel to itself).
"""
import struct
import sys
import zlib


def channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def convert(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32):
        raise ValueError(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits per pixel")
    step = bits_per_pixel // 8
    if bytes_per_line < width * step:
        raise ValueError("bytes per line shorter than a row of pixels")
    start = header_size + ncolors * 12
    if len(data) < start + height * bytes_per_line:
        raise ValueError("the dump is cut short")
    order = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        out = bytearray(b"\x00")  # PNG filter: none
        for x in range(0, len(line), step):
            v = int.from_bytes(line[x:x + step], order)
            out += bytes((channel(v, red_mask), channel(v, green_mask), channel(v, blue_mask)))
        rows.append(bytes(out))
    return width, height, b"".join(rows)


def png(width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 3:
        print("usage: xwd2png.py shot.xwd shot.png", file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        width, height, raw = convert(data)
    except (ValueError, struct.error) as e:
        print(f"xwd2png: {argv[1]}: {e}", file=sys.stderr)
        return 1
    with open(argv[2], "wb") as f:
        f.write(png(width, height, raw))
    print(width, height)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
