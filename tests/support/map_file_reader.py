#!/usr/bin/env python3
"""Reads a version 2 map file (.qvm) with python's struct module, apart from
the program's own reader, and writes what it holds in the form of
map_file_writer.py's NAME.expect ("key value" lines, then one "cell x y
height surface objectByte" line per cell), plus the layout checks:

    map_file_reader.py MAP_FILE OUTPUT_FILE

"marker" is the version 2 marker, "reservedZero" 1 when the 116 bytes after
the camera height and every byte after each text's first zero are zero,
"lengthOk" 1 when the file is exactly as long as its header promises.
"""

import struct
import sys


def text_of(field):
    end = field.find(b'\0')
    return (field if end < 0 else field[:end]).decode('latin-1'), end >= 0 and not field[end:].strip(b'\0')


def main():
    data = open(sys.argv[1], 'rb').read()
    version, players, width, height, factor, water = struct.unpack_from('<6i', data, 0)
    title, title_clean = text_of(data[24:152])
    author, author_clean = text_of(data[152:280])
    description, description_clean = text_of(data[280:408])
    marker, cliff, camera = struct.unpack_from('<3i', data, 408)
    reserved_zero = data[420:536] == b'\0' * 116 and title_clean and author_clean and description_clean
    offset = 536
    starts = [struct.unpack_from('<2i', data, offset + 8 * i) for i in range(players)]
    offset += 8 * players
    cells = width * height
    heights = struct.unpack_from('<%df' % cells, data, offset)
    offset += 4 * cells
    surfaces = data[offset:offset + cells]
    offset += cells
    objects = data[offset:offset + cells]
    offset += cells
    lines = ['version %d' % version, 'players %d' % players, 'width %d' % width, 'height %d' % height,
             'heightFactor %d' % factor, 'waterLevel %d' % water, 'cliffLevel %d' % cliff,
             'cameraHeight %d' % camera, 'title %s' % title, 'author %s' % author,
             'description %s' % description, 'marker %d' % marker,
             'reservedZero %d' % (1 if reserved_zero else 0), 'lengthOk %d' % (1 if offset == len(data) else 0)]
    for i, (x, y) in enumerate(starts):
        lines.append('start %d %d %d' % (i, x, y))
    for y in range(height):
        for x in range(width):
            i = y * width + x
            lines.append('cell %d %d %.9g %d %d' % (x, y, heights[i], surfaces[i], objects[i]))
    with open(sys.argv[2], 'w') as out:
        out.write('\n'.join(lines) + '\n')


main()
