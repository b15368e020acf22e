#!/usr/bin/env python3
"""Writes map files (.qvm) of our own with python's struct module, apart from
the program's own reader and writer, and beside each one NAME.expect: the
values the file holds, as plain "key value" lines and, for small maps, one
"cell x y height surface objectByte" line per cell.

    map_file_writer.py OUTPUT_FOLDER [NAME ...]

Without names every map but the large ones is written.

The layout: a 536-byte little-endian header (version, players, width, height,
height factor, water level as int32; title and author, 128 bytes each; a
256-byte description area, which version 2 splits into a 128-byte text, a
marker, the cliff level, the camera height and reserved bytes), then the start
locations (int32 x, y), the heights (float32), the surfaces (bytes) and the
objects (bytes), rows by y outer and x inner.
"""

import os
import struct
import sys


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def text_field(text, width, terminate=True):
    data = text.encode('latin-1')
    if terminate:
        data = data[:width - 1]
    return data[:width].ljust(width, b'\0')


class MapFile:
    def __init__(self, width=32, height=16, players=4, version=2):
        self.version = version
        self.players = players
        self.width = width
        self.height = height
        self.height_factor = 3
        self.water_level = 4
        self.title = 'Twin Rivers'
        self.author = 'the test writer'
        self.description = 'two rivers meet under the hills'
        self.terminate_texts = True
        self.cliff_level = 2
        self.camera_height = 30
        self.starts = [(2 + 3 * i, 1 + 2 * i) for i in range(max(players, 0))]
        self.heights = None
        self.surfaces = None
        self.objects = None
        self.cut = 0           # bytes cut from the end of the file
        self.only_header = False

    def fill_pattern(self):
        cells = self.width * self.height
        self.heights = [f32(((x * 7 + y * 3) % 21) + (x % 4) * 0.25)
                        for y in range(self.height) for x in range(self.width)]
        for i in range(len(self.heights)):
            if self.heights[i] > 20.0:
                self.heights[i] = f32(20.0)
        self.surfaces = [1 + (x + 2 * y) % 5 for y in range(self.height) for x in range(self.width)]
        # Empty cells, the ten object kinds and the resources 1..5 (stored + 10).
        self.objects = [(x * 3 + y * 5) % 16 for y in range(self.height) for x in range(self.width)]
        assert len(self.objects) == cells

    def header(self):
        data = struct.pack('<6i', self.version, self.players, self.width, self.height,
                           self.height_factor, self.water_level)
        data += text_field(self.title, 128, self.terminate_texts)
        data += text_field(self.author, 128, self.terminate_texts)
        if self.version == 1:
            data += text_field(self.description, 256, self.terminate_texts)
        else:
            data += text_field(self.description, 128, self.terminate_texts)
            data += struct.pack('<3i', 0x01020304, self.cliff_level, self.camera_height)
            data += b'\0' * 116
        assert len(data) == 536
        return data

    def body(self):
        data = b''.join(struct.pack('<2i', x, y) for x, y in self.starts)
        data += struct.pack('<%df' % len(self.heights), *self.heights)
        data += bytes(self.surfaces)
        data += bytes(self.objects)
        return data

    def write(self, folder, name):
        if self.heights is None and not self.only_header:
            self.fill_pattern()
        data = self.header() + (b'' if self.only_header else self.body())
        if self.cut:
            data = data[:-self.cut]
        with open(os.path.join(folder, name + '.qvm'), 'wb') as out:
            out.write(data)
        self.write_expect(folder, name)

    def write_expect(self, folder, name):
        lines = ['version %d' % self.version, 'players %d' % self.players,
                 'width %d' % self.width, 'height %d' % self.height,
                 'heightFactor %d' % self.height_factor, 'waterLevel %d' % self.water_level,
                 'cliffLevel %d' % (self.cliff_level if self.version == 2 else 0),
                 'cameraHeight %d' % self.camera_height]
        for key, value, width in (('title', self.title, 128), ('author', self.author, 128),
                                  ('description', self.description, 256 if self.version == 1 else 128)):
            shown = value[:width - 1] if self.terminate_texts else value[:width]
            lines.append('%s %s' % (key, shown))
        for i, (x, y) in enumerate(self.starts):
            lines.append('start %d %d %d' % (i, x, y))
        if self.heights is not None and self.width * self.height <= 4096:
            for y in range(self.height):
                for x in range(self.width):
                    i = y * self.width + x
                    lines.append('cell %d %d %.9g %d %d' % (x, y, self.heights[i], self.surfaces[i], self.objects[i]))
        with open(os.path.join(folder, name + '.expect'), 'w') as out:
            out.write('\n'.join(lines) + '\n')


def preview_map():
    """Gentle ground with a river (under the water level), a plateau whose rim
    is a cliff, objects of every kind and resources on open ground."""
    m = MapFile(32, 16, 3)
    m.cliff_level = 3
    m.water_level = 5
    m.starts = [(3, 3), (16, 12), (29, 2)]
    m.heights, m.surfaces, m.objects = [], [], []
    for y in range(16):
        for x in range(32):
            if 10 <= x <= 12:
                height = 1.5 + 0.25 * (y % 3)
            elif x >= 24:
                height = 16.0
            else:
                height = 8.0 + 0.5 * (x % 3)
            m.heights.append(f32(height))
            m.surfaces.append(1 + (x // 2 + y) % 5)
            obj = 0
            if y == 6 and x < 22 and x % 2 == 0:
                obj = 1 + (x // 2) % 10
            elif y == 9 and x < 22 and x % 3 == 0:
                obj = 11 + (x // 3) % 5
            m.objects.append(obj)
    return m


def maps():
    made = {}

    made['rivers_v2'] = MapFile()
    made['preview'] = preview_map()

    old = MapFile(16, 16, 2, version=1)
    old.description = ''.join(chr(ord('a') + i % 26) for i in range(255))
    made['old_v1'] = old

    made['version3'] = MapFile(16, 16, 2, version=3)
    made['players0'] = MapFile(16, 16, 0)
    made['players9'] = MapFile(16, 16, 9)
    made['side8'] = MapFile(8, 16, 2)
    made['side24'] = MapFile(24, 24, 2)
    made['side16'] = MapFile(16, 16, 1)
    made['side1024'] = MapFile(1024, 1024, 8)
    big = MapFile(2048, 16, 2)
    big.only_header = True
    made['side2048'] = big
    huge = MapFile(1 << 30, 1 << 30, 2)
    huge.only_header = True
    made['side2p30'] = huge
    negative = MapFile(-16, 16, 2)
    negative.only_header = True
    made['side_negative'] = negative

    flat = MapFile(16, 16, 2)
    flat.height_factor = 0
    made['height_factor0'] = flat

    unterminated = MapFile(16, 16, 2)
    unterminated.terminate_texts = False
    unterminated.title = 'T' * 128
    unterminated.author = 'A' * 128
    unterminated.description = 'D' * 128
    made['texts_unterminated'] = unterminated

    old_unterminated = MapFile(16, 16, 2, version=1)
    old_unterminated.terminate_texts = False
    old_unterminated.description = 'E' * 256
    made['texts_unterminated_v1'] = old_unterminated

    author36 = MapFile(16, 16, 3)
    author36.author = 'abcdefghijklmnopqrstuvwxyz0123456789'
    made['author36'] = author36
    author35 = MapFile(16, 16, 3)
    author35.author = 'abcdefghijklmnopqrstuvwxyz012345678'
    made['author35'] = author35

    odd_bytes = MapFile(16, 16, 2)
    odd_bytes.fill_pattern()
    odd_bytes.objects[0] = 200    # read as a signed byte: -56
    odd_bytes.objects[1] = 127    # resource 117
    odd_bytes.surfaces[0] = 0
    odd_bytes.surfaces[1] = 9
    odd_bytes.surfaces[2] = 255
    made['odd_bytes'] = odd_bytes

    short = MapFile(16, 16, 2)
    short.only_header = True
    short.cut = 436
    made['short_header'] = short

    cut_objects = MapFile(16, 16, 2)
    cut_objects.cut = 5
    made['cut_objects'] = cut_objects

    cut_heights = MapFile(16, 16, 2)
    cut_heights.cut = 16 * 16 * 2 + 10
    made['cut_heights'] = cut_heights

    # Start locations outside the map: beyond its side, negative, and one
    # that doubled overflows a 32-bit number.
    for name, side, start in (('start_beyond', 32, (40, 40)), ('start_negative', 16, (-5, 3)),
                              ('start_2p30', 16, (3, 1 << 30))):
        outside = MapFile(side, side, 2)
        outside.starts = [(2, 2), start]
        made[name] = outside

    # A surface cell's height that is no number, infinite or near the
    # float's end.
    for name, height in (('height_nan', float('nan')), ('height_inf', float('inf')),
                         ('height_3e38', 3e38), ('height_minus3e38', -3e38)):
        odd_height = MapFile(16, 16, 2)
        odd_height.fill_pattern()
        odd_height.heights[3 * 16 + 5] = f32(height)
        made[name] = odd_height

    made['starts_only'] = MapFile(16, 16, 8)
    made['starts_only'].only_header = True
    return made


# Written only when named: a 1024 x 1024 map takes a while in python.
LARGE = ('side1024',)


def main():
    folder = sys.argv[1]
    names = sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    made = maps()
    chosen = names or [name for name in made if name not in LARGE]
    for name in chosen:
        made[name].write(folder, name)
    print('written %d maps' % len(chosen))


if __name__ == '__main__':
    main()
