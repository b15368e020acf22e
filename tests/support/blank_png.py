#!/usr/bin/python3
"""Writes a black 8-bit grey PNG of any size without holding its pixels: the
rows are compressed as they are made, so an image of gigapixels takes a
moment and a few kilobytes of memory.

  blank_png.py width height path"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def main():
    width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    packer = zlib.compressobj(9)
    row = bytes(1 + width)  # filter byte 0, then black
    data = b''.join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)))
        out.write(chunk(b'IDAT', data))
        out.write(chunk(b'IEND', b''))
    return 0


if __name__ == '__main__':
    sys.exit(main())
