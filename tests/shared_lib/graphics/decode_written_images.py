#!/usr/bin/env python3
"""Decodes the image files the program wrote, without any image library.

usage: decode_written_images.py FOLDER NAME...

For each PNG, BMP and TGA file NAME it writes NAME.decoded (the pixels, top row
first, in the file's own channels) and prints one line:
  NAME WIDTH HEIGHT CHANNELS DETAILS
DETAILS: for PNG the colour type and bit depth; for BMP the bits per pixel and
the file size; for TGA the image type, bits per pixel and descriptor; for JPEG
(not decoded here) the frame's component count. A file that breaks its
format's rules prints NAME FAIL and the reason.
"""

import os
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def decode_png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "crc of " + kind.decode()
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and interlace == 0, "depth/interlace"
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, b"".join(rows), "%d %d" % (colour_type, depth)


def decode_bmp(data):
    assert data[:2] == b"BM", "signature"
    size, offset = struct.unpack("<I4xI", data[2:14])
    info, width, height, planes, bits = struct.unpack("<IiiHH", data[14:30])
    assert size == len(data) and bits == 24 and planes == 1 and info == 40, "header"
    stride = (3 * width + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = data[offset + y * stride:offset + y * stride + 3 * width]
        assert data[offset + y * stride + 3 * width:offset + (y + 1) * stride] == b"\0" * (stride - 3 * width), "padding"
        rows.append(b"".join(bytes((row[i + 2], row[i + 1], row[i])) for i in range(0, len(row), 3)))
    return width, height, 3, b"".join(reversed(rows)), "%d %d" % (bits, len(data))


def decode_tga(data):
    id_length, map_type, image_type = data[0], data[1], data[2]
    width, height, bits, descriptor = struct.unpack("<HHBB", data[12:18])
    assert id_length == 0 and map_type == 0 and image_type in (2, 3), "header"
    channels = bits // 8
    assert len(data) == 18 + width * height * channels, "size"
    rows = []
    for y in range(height):
        row = data[18 + y * width * channels:18 + (y + 1) * width * channels]
        if channels >= 3:
            row = b"".join(bytes((row[i + 2], row[i + 1], row[i])) + row[i + 3:i + channels]
                           for i in range(0, len(row), channels))
        rows.append(row)
    # Origin bottom left unless bit 5 says top.
    if not descriptor & 0x20:
        rows.reverse()
    return width, height, channels, b"".join(rows), "%d %d %d" % (image_type, bits, descriptor)


def jpeg_components(data):
    assert data[:2] == b"\xFF\xD8" and data[-2:] == b"\xFF\xD9", "markers"
    i = 2
    while i < len(data):
        marker, length = data[i + 1], data[i + 2] * 256 + data[i + 3]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height, data[i + 9]
        i += 2 + length
    raise AssertionError("no frame")


folder = sys.argv[1]
for name in sys.argv[2:]:
    data = open(os.path.join(folder, name), "rb").read()
    try:
        if name.endswith(".jpg"):
            width, height, components = jpeg_components(data)
            print(name, width, height, components, components)
            continue
        decoder = {"png": decode_png, "bmp": decode_bmp, "tga": decode_tga}[name[-3:]]
        width, height, channels, pixels, details = decoder(data)
        open(os.path.join(folder, name + ".decoded"), "wb").write(pixels)
        print(name, width, height, channels, details)
    except Exception as error:  # a broken file is a result, not a crash of the checker
        print(name, "FAIL", repr(error))
