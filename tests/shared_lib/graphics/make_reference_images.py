#!/usr/bin/env python3
"""Writes reference image files, made without any image library, and the pixels
the program must read from them.

usage: make_reference_images.py OUTPUT_FOLDER

For every file NAME it writes NAME.expect (the pixmap bytes, bottom row first,
in the layout the readers give when the pixmap's component count is left open)
and a line "NAME COMPONENTS WIDTH HEIGHT" in manifest.txt. It also writes
src_rgb.png and src_rgba.png, the sources of the ImageMagick files, with the
expected pixels of the lossless files made from them.
"""

import os
import struct
import sys
import zlib

W, H = 9, 7
OUT = sys.argv[1]
manifest = []


def rgba(x, y):
    return ((x * 29 + y * 7) & 255, (y * 37 + x * 3) & 255, (x * y * 11 + 9) & 255, (x * 23 + y * 31 + 15) & 255)


def grey(x, y, depth):
    return (x * 5 + y * 3) % (1 << depth) if depth < 8 else (x * 29 + y * 7) & 255


def expect(name, components, pixel):
    """pixel(x, y) gives the expected components of pixel (x, y), y = 0 at the top."""
    data = bytearray()
    for y in reversed(range(H)):
        for x in range(W):
            values = pixel(x, y)
            assert len(values) == components
            data += bytes(values)
    open(os.path.join(OUT, name + ".expect"), "wb").write(data)
    manifest.append("%s %d %d %d" % (name, components, W, H))


# ---- PNG ----

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_samples(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    per_byte = 8 // depth
    packed = bytearray()
    for i in range(0, len(samples), per_byte):
        byte = 0
        for j, value in enumerate(samples[i:i + per_byte]):
            byte |= value << (8 - depth * (j + 1))
        packed.append(byte)
    return bytes(packed)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filter_rows(rows, bpp):
    """Every row with the next of the five filter types, so that all are decoded."""
    out = bytearray()
    previous = bytes(len(rows[0]))
    for i, row in enumerate(rows):
        kind = i % 5
        out.append(kind)
        for j, value in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            b = previous[j]
            c = previous[j - bpp] if j >= bpp else 0
            predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            out.append((value - predictor) & 255)
        previous = row
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def write_png(name, colour_type, depth, samples, interlace=False, extra=b"", width=W, height=H):
    bpp = max(1, CHANNELS[colour_type] * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            raw += filter_rows([pack_samples([s for x in xs for s in samples(x, y)], depth) for y in ys], bpp)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    compressed = zlib.compress(raw, 9)
    # Two IDAT chunks: the stream may be split anywhere.
    data += chunk(b"IDAT", compressed[:len(compressed) // 2]) + chunk(b"IDAT", compressed[len(compressed) // 2:])
    data += chunk(b"IEND", b"")
    open(os.path.join(OUT, name), "wb").write(data)


def scaled(value, depth):
    return value * 255 // ((1 << depth) - 1)


for depth in (1, 2, 4, 8, 16):
    g8 = lambda x, y, d=depth: scaled(grey(x, y, min(d, 8)), min(d, 8))
    sample = (lambda x, y: [grey(x, y, 8) * 257]) if depth == 16 else (lambda x, y, d=depth: [grey(x, y, d)])
    write_png("grey%d.png" % depth, 0, depth, sample)
    expect("grey%d.png" % depth, 3, lambda x, y, g=g8: (g(x, y),) * 3)

# A transparent grey: the colour key becomes alpha 0, every other pixel alpha 255.
key = grey(4, 2, 8)
write_png("grey8_trns.png", 0, 8, lambda x, y: [grey(x, y, 8)], extra=chunk(b"tRNS", struct.pack(">H", key)))
expect("grey8_trns.png", 4, lambda x, y: (grey(x, y, 8),) * 3 + (0 if grey(x, y, 8) == key else 255,))
write_png("grey4_interlaced.png", 0, 4, lambda x, y: [grey(x, y, 4)], interlace=True)
expect("grey4_interlaced.png", 3, lambda x, y: (scaled(grey(x, y, 4), 4),) * 3)

write_png("rgb8.png", 2, 8, lambda x, y: list(rgba(x, y)[:3]))
expect("rgb8.png", 3, lambda x, y: rgba(x, y)[:3])
write_png("rgb16.png", 2, 16, lambda x, y: [v * 257 for v in rgba(x, y)[:3]])
expect("rgb16.png", 3, lambda x, y: rgba(x, y)[:3])
key_rgb = rgba(3, 1)[:3]
write_png("rgb8_trns.png", 2, 8, lambda x, y: list(rgba(x, y)[:3]), extra=chunk(b"tRNS", struct.pack(">HHH", *key_rgb)))
expect("rgb8_trns.png", 4, lambda x, y: rgba(x, y)[:3] + (0 if rgba(x, y)[:3] == key_rgb else 255,))
write_png("rgb8_interlaced.png", 2, 8, lambda x, y: list(rgba(x, y)[:3]), interlace=True)
expect("rgb8_interlaced.png", 3, lambda x, y: rgba(x, y)[:3])


def palette_entry(k):
    return ((k * 53) & 255, (k * 97 + 11) & 255, (k * 13 + 200) & 255)


for depth, transparent, interlace in ((1, False, False), (2, False, True), (4, False, False), (4, True, False),
                                      (8, False, False), (8, True, True)):
    count = 37 if depth == 8 else 1 << depth
    index = lambda x, y, n=count: (x + 3 * y) % n
    palette = b"".join(bytes(palette_entry(k)) for k in range(count))
    extra = chunk(b"PLTE", palette)
    # The transparency table is one entry short: the last entry stays opaque.
    alpha = lambda k, n=count: 255 if k >= n - 1 else (k * 71 + 5) & 255
    if transparent:
        extra += chunk(b"tRNS", bytes(alpha(k) for k in range(count - 1)))
    name = "palette%d%s%s.png" % (depth, "_trns" if transparent else "", "_interlaced" if interlace else "")
    write_png(name, 3, depth, lambda x, y, i=index: [i(x, y)], interlace=interlace, extra=extra)
    if transparent:
        expect(name, 4, lambda x, y, i=index, a=alpha: palette_entry(i(x, y)) + (a(i(x, y)),))
    else:
        expect(name, 3, lambda x, y, i=index: palette_entry(i(x, y)))

# Grey with alpha keeps its alpha; 16-bit samples become 8-bit ones.
write_png("grey_alpha8.png", 4, 8, lambda x, y: [grey(x, y, 8), rgba(x, y)[3]])
expect("grey_alpha8.png", 4, lambda x, y: (grey(x, y, 8),) * 3 + (rgba(x, y)[3],))
write_png("grey_alpha16.png", 4, 16, lambda x, y: [grey(x, y, 8) * 257, rgba(x, y)[3] * 257])
expect("grey_alpha16.png", 4, lambda x, y: (grey(x, y, 8),) * 3 + (rgba(x, y)[3],))
write_png("rgba8.png", 6, 8, lambda x, y: list(rgba(x, y)))
expect("rgba8.png", 4, rgba)
write_png("rgba16_interlaced.png", 6, 16, lambda x, y: [v * 257 for v in rgba(x, y)], interlace=True)
expect("rgba16_interlaced.png", 4, rgba)

# A 2 x 2 picture: red top row, blue bottom row.
write_png("red_over_blue.png", 2, 8, lambda x, y: [255, 0, 0] if y == 0 else [0, 0, 255], width=2, height=2)

# Sources of the ImageMagick files, and what its lossless files must give.
write_png("src_rgb.png", 2, 8, lambda x, y: list(rgba(x, y)[:3]))
write_png("src_rgba.png", 6, 8, lambda x, y: list(rgba(x, y)))
for name in ("im24.tga", "im_rle24.tga", "im3.bmp", "im4.bmp"):
    expect(name, 3, lambda x, y: rgba(x, y)[:3])
for name in ("im32.tga", "im_rle32.tga"):
    expect(name, 4, rgba)


# ---- BMP ----

def bmp_rows(bits):
    """Pixel rows bottom first, each padded to four bytes."""
    out = b""
    for y in reversed(range(H)):
        row = b""
        for x in range(W):
            r, g, b, a = rgba(x, y)
            row += bytes((b, g, r, a) if bits == 32 else (b, g, r))
        out += row + b"\0" * ((4 - len(row) % 4) % 4)
    return out


def write_bmp(name, bits=24, info_size=40, height=H, gap=0, drop=0):
    rows = bmp_rows(bits)
    offset = 14 + info_size + gap
    info = struct.pack("<IiiHHIIiiII", info_size, W, height, 1, bits, 0, len(rows), 2835, 2835, 0, 0)
    info += b"\0" * (info_size - 40)
    data = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + b"\xAA" * gap + rows
    open(os.path.join(OUT, name), "wb").write(data[:len(data) - drop])


write_bmp("plain24.bmp")
expect("plain24.bmp", 3, lambda x, y: rgba(x, y)[:3])
# A version 5 header and a gap before the rows: the header's offset says where they are.
write_bmp("v5_offset.bmp", info_size=124, gap=6)
expect("v5_offset.bmp", 3, lambda x, y: rgba(x, y)[:3])
# Without the padding of the last row.
write_bmp("last_row_unpadded.bmp", drop=1)
expect("last_row_unpadded.bmp", 3, lambda x, y: rgba(x, y)[:3])
write_bmp("bits32.bmp", bits=32)
write_bmp("top_down.bmp", height=-H)


# ---- TGA ----

def tga_pixel(x, y, bits):
    r, g, b, a = rgba(x, y)
    return bytes((grey(x, y, 8),)) if bits == 8 else bytes((b, g, r, a) if bits == 32 else (b, g, r))


def run_length(pixels, size):
    """Packets that also run across row ends: runs of equal pixels, raw packets between."""
    out = b""
    i = 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
            run += 1
        if run > 1:
            out += bytes((0x80 | (run - 1),)) + pixels[i]
        else:
            start = i
            while i + run < len(pixels) and run < 128 and pixels[i + run] != pixels[i + run - 1]:
                run += 1
            out += bytes((run - 1,)) + b"".join(pixels[start:start + run])
        i += run
    return out


def write_tga(name, bits, rle=False, same=None):
    image_type = (3 if bits == 8 else 2) + (8 if rle else 0)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, W, H, bits, 8 if bits == 32 else 0)
    pixel = same or tga_pixel
    pixels = [pixel(x, y, bits) for y in reversed(range(H)) for x in range(W)]
    body = run_length(pixels, bits // 8) if rle else b"".join(pixels)
    open(os.path.join(OUT, name), "wb").write(header + body)


for bits in (8, 24, 32):
    for rle in (False, True):
        name = "tga%d%s.tga" % (bits, "_rle" if rle else "")
        # Every third column repeats its neighbour, so that runs appear.
        source = lambda x, y, b: tga_pixel(x - x % 3, y, b) if rle else tga_pixel(x, y, b)
        write_tga(name, bits, rle, source)
        column = (lambda x: x - x % 3) if rle else (lambda x: x)
        if bits == 8:
            expect(name, 1, lambda x, y, c=column: (grey(c(x), y, 8),))
        elif bits == 24:
            expect(name, 3, lambda x, y, c=column: rgba(c(x), y)[:3])
        else:
            expect(name, 4, lambda x, y, c=column: rgba(c(x), y))

open(os.path.join(OUT, "manifest.txt"), "w").write("\n".join(manifest) + "\n")
