#!/usr/bin/env python3
"""Whether a player tells the shipped units and buildings apart by their
pictures: each picture of a faction's units and buildings (images/unit.tga)
and each picture of the commands that make one (produce, morph, research)
is read with an independent TGA reader, scaled down to the size the panel
draws it at on the smallest window (32 virtual units of 1000 on 800 pixels:
26 pixels) with a box filter, and compared with every other of its kind in
the faction: the mean colour distance of their pixels (RGB, 0 to 441) must
be above the bound. Prints each faction's closest pair of each kind; exits
1 naming the pairs that look alike."""
import glob
import itertools
import os
import struct
import sys

DRAWN = 26
BOUND = 30.0


def read_tga(path):
    """Width, height and the rows of (r, g, b), top row first: true-colour
    TGA, plain or run-length coded, 24 or 32 bits a pixel."""
    with open(path, 'rb') as f:
        data = f.read()
    id_length, _, kind = data[0], data[1], data[2]
    width, height = struct.unpack_from('<HH', data, 12)
    depth, descriptor = data[16], data[17]
    if kind not in (2, 10) or depth not in (24, 32):
        raise ValueError('%s: not a true-colour TGA (type %d, %d bits)' % (path, kind, depth))
    size = depth // 8
    at = 18 + id_length
    pixels = []
    while len(pixels) < width * height:
        if kind == 2:
            count, repeated = 1, True
        else:
            count, repeated = (data[at] & 0x7f) + 1, bool(data[at] & 0x80)
            at += 1
        for i in range(count):
            if i == 0 or not repeated:
                b, g, r = data[at:at + 3]
                at += size
            pixels.append((r, g, b))
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
    if not descriptor & 0x20:
        rows.reverse()
    return width, height, rows


def scaled(picture, size):
    """Box-filtered to size x size: each new pixel the area-weighted mean of
    the old pixels it covers."""
    width, height, rows = picture
    out = []
    for y in range(size):
        y0, y1 = y * height / size, (y + 1) * height / size
        row = []
        for x in range(size):
            x0, x1 = x * width / size, (x + 1) * width / size
            total, area = [0.0, 0.0, 0.0], 0.0
            for sy in range(int(y0), min(height, int(y1) + 1)):
                wy = min(sy + 1, y1) - max(sy, y0)
                for sx in range(int(x0), min(width, int(x1) + 1)):
                    weight = wy * (min(sx + 1, x1) - max(sx, x0))
                    if weight <= 0:
                        continue
                    for k in range(3):
                        total[k] += rows[sy][sx][k] * weight
                    area += weight
            row.append(tuple(t / area for t in total))
        out.append(row)
    return out


def distance(a, b):
    total = 0.0
    for row_a, row_b in zip(a, b):
        for p, q in zip(row_a, row_b):
            total += sum((u - v) ** 2 for u, v in zip(p, q)) ** 0.5
    return total / (len(a) * len(a[0]))


def main(tech):
    alike = []
    for faction in sorted(glob.glob(os.path.join(tech, 'factions', '*'))):
        name = os.path.basename(faction)
        kinds = {'units and buildings': {}, 'commands that make one': {}}
        for path in sorted(glob.glob(os.path.join(faction, 'units', '*', 'images', '*.tga'))):
            unit = os.path.basename(os.path.dirname(os.path.dirname(path)))
            picture = os.path.basename(path)[:-4]
            kind = 'units and buildings' if picture == 'unit' else 'commands that make one'
            kinds[kind][unit if picture == 'unit' else picture] = scaled(read_tga(path), DRAWN)
        for kind, pictures in kinds.items():
            pairs = sorted((distance(pictures[a], pictures[b]), a, b)
                           for a, b in itertools.combinations(sorted(pictures), 2))
            if not pairs:
                alike.append('%s: no pictures of %s' % (name, kind))
                continue
            print('%s, %s: closest %s and %s, %.0f' % (name, kind, pairs[0][1], pairs[0][2], pairs[0][0]))
            alike += ['%s: %s and %s look alike (%.1f)' % (name, a, b, d) for d, a, b in pairs if d <= BOUND]
    for line in alike:
        print(line, file=sys.stderr)
    return 1 if alike else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
