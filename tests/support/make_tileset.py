#!/usr/bin/env python3
"""Writes a small tileset of our own for the tests.

    make_tileset.py FOLDER NAME XML2Z3M MODEL_XML

FOLDER/NAME/NAME.xml with: three surfaces (the game takes the third for the
other three): two variation images with chances 0.5 and 0.3, one 256 x 256
image cut into 64 x 64 parts, and one image; ten object kinds whose models
XML2Z3M converts from MODEL_XML (its texture, quad.tga, written here); the
ambient sounds (two of them enabled, as WAV files); water, fog, light, weather
and air height. The images are PNG files made with zlib; every colour the
tests check is stated in FOLDER/NAME/colours.txt.
"""

import os
import shutil
import struct
import subprocess
import sys
import wave
import zlib


def png(path, width, height, pixel, alpha=False):
    """pixel(x, y) gives (r, g, b) with y counted from the top row."""
    channels = 4 if alpha else 3
    rows = b''
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            colour = pixel(x, y)
            row.extend(colour[:3])
            if alpha:
                row.append(255)
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
    with open(path, 'wb') as out:
        out.write(data)
    assert channels


def tga(path, width, height, colour):
    """Uncompressed 24-bit, one colour (stored as blue, green, red)."""
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
    with open(path, 'wb') as out:
        out.write(header + bytes([colour[2], colour[1], colour[0]]) * (width * height))


def wav(path):
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(8000)
        out.writeframes(bytes([128, 160, 128, 96] * 100))


GRASS_A = (40, 200, 60)
GRASS_B = (90, 160, 30)
ROCK = (120, 110, 100)
QUAD = (255, 128, 0)


def part_colour(l, m):
    """The colour of the part in column l, row m (from the top) of the cut image."""
    return (30 + 60 * l, 20 + 70 * m, 200 - 40 * l)


def tileset_xml(name):
    objects = []
    for j in range(10):
        if j == 0:
            models = '<model path="models/tree.z3m" anim-speed="7"/><model path="models/tree.z3m"/>'
            attrs = 'walkable="true" height="5"'
        elif j == 1:
            models = ('<model path="models/tree.z3m" rotationAllowed="false" randomPositionEnabled="false" '
                      'smoothTwoFrameAnim="true"><rotationAllowed value="true"/></model>')
            attrs = 'walkable="false" height="2"'
        elif j == 2:
            models = ('<model path="models/tree.z3m"><particles value="true">'
                      '<particle-file path="particles/smoke.xml"/></particles></model>')
            attrs = 'walkable="false"'
        elif j == 3:
            models = '<model path="models/tree.z3m"><rotationAllowed value="false"/></model>'
            attrs = 'walkable="true"'
        elif j == 9:
            models = ''
            attrs = 'walkable="false" height="1"'
        else:
            models = '<model path="models/tree.z3m"/>'
            attrs = 'walkable="%s"' % ('true' if j % 2 else 'false')
        objects.append('<object %s>%s</object>' % (attrs, models))
    return '''<?xml version="1.0" standalone="yes"?>
<tileset>
  <surfaces>
    <surface>
      <texture path="textures/grass_a.png" prob="0.5"/>
      <texture path="textures/grass_b.png" prob="0.3"/>
    </surface>
    <surface partsize="64">
      <texture path="textures/cut.png" prob="1"/>
    </surface>
    <surface partsize="0">
      <texture path="textures/rock.png" prob="1.0"/>
    </surface>
  </surfaces>
  <objects>
    %s
  </objects>
  <ambient-sounds>
    <day-sound enabled="true" path="sounds/day.wav" play-always="true"/>
    <night-sound enabled="false"/>
    <rain-sound enabled="false"/>
    <snow-sound enabled="false"/>
    <day-start-sound enabled="true" path="sounds/morning.wav"/>
    <night-start-sound enabled="false"/>
  </ambient-sounds>
  <parameters>
    <water effects="true">
      <wave amplitude="0.5" frequency="2" speed="3" angle="180"/>
      <wave amplitude="1" frequency="1" speed="1" angle="90"/>
      <texture path="water/water1.png"/>
      <texture path="water/water2.png"/>
    </water>
    <fog enabled="true" mode="2" density="0.5" color-red="0.25" color-green="0.5" color-blue="0.75"/>
    <sun-light red="1" green="0.9" blue="0.8"/>
    <moon-light red="0.2" green="0.3" blue="0.5"/>
    <weather sun="0.3" rain="0.3"/>
    <air-height value="20"/>
  </parameters>
</tileset>
''' % '\n    '.join(objects)


def main():
    folder, name, xml2z3m, model_xml = sys.argv[1:5]
    root = os.path.join(folder, name)
    for sub in ('textures', 'models', 'particles', 'sounds', 'water'):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    png(os.path.join(root, 'textures', 'grass_a.png'), 64, 64, lambda x, y: GRASS_A)
    png(os.path.join(root, 'textures', 'grass_b.png'), 64, 64, lambda x, y: GRASS_B)
    png(os.path.join(root, 'textures', 'rock.png'), 64, 64, lambda x, y: ROCK)
    png(os.path.join(root, 'textures', 'cut.png'), 256, 256, lambda x, y: part_colour(x // 64, y // 64))
    png(os.path.join(root, 'textures', 'wide.png'), 200, 200, lambda x, y: ROCK)
    png(os.path.join(root, 'textures', 'small.png'), 32, 32, lambda x, y: ROCK)
    for i in (1, 2):
        png(os.path.join(root, 'water', 'water%d.png' % i), 16, 16, lambda x, y: (0, 0, 100 * i), alpha=True)
    shutil.copyfile(model_xml, os.path.join(root, 'models', 'tree.xml'))
    subprocess.run([xml2z3m, os.path.join(root, 'models', 'tree.xml'), os.path.join(root, 'models', 'tree.z3m')],
                   check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(root, 'models', 'tree.xml'))
    tga(os.path.join(root, 'models', 'quad.tga'), 4, 4, QUAD)
    here = os.path.dirname(os.path.abspath(__file__))
    shutil.copyfile(os.path.join(here, '..', 'fixtures', 'particles', 'minimal.xml'),
                    os.path.join(root, 'particles', 'smoke.xml'))
    wav(os.path.join(root, 'sounds', 'day.wav'))
    wav(os.path.join(root, 'sounds', 'morning.wav'))
    with open(os.path.join(root, name + '.xml'), 'w') as out:
        out.write(tileset_xml(name))
    lines = ['grass_a %d %d %d' % GRASS_A, 'grass_b %d %d %d' % GRASS_B, 'rock %d %d %d' % ROCK,
             'quad %d %d %d' % QUAD]
    for l in range(4):
        for m in range(4):
            lines.append('part %d %d %d %d %d' % ((l, m) + part_colour(l, m)))
    with open(os.path.join(root, 'colours.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
