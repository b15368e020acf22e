#!/usr/bin/env python3
"""An independent reader of the shipped maps: reads each .qvm with struct and
checks the version-2 layout and what a playable map needs (start locations
on dry flat land, ore near each, water, cliffs, woods). Prints one line per
map; exits 1 with the reasons when a map fails."""
import struct
import sys

EXPECTED = {'twin_fords': (2, 64), 'four_meres': (4, 128), 'eight_hollows': (8, 256)}


def read(path):
    with open(path, 'rb') as f:
        data = f.read()
    version, players, width, height, factor, water = struct.unpack_from('<iiiiii', data, 0)
    title = data[24:152].split(b'\0')[0].decode('ascii')
    marker, cliff, camera = struct.unpack_from('<iii', data, 408)
    offset = 536
    starts = [struct.unpack_from('<ii', data, offset + 8 * i) for i in range(players)]
    offset += 8 * players
    cells = width * height
    heights = struct.unpack_from('<%df' % cells, data, offset)
    offset += 4 * cells
    surfaces = data[offset:offset + cells]
    objects = data[offset + cells:offset + 2 * cells]
    return dict(version=version, players=players, width=width, height=height, factor=factor, water=water,
                title=title, marker=marker, cliff=cliff, camera=camera, starts=starts, heights=heights,
                surfaces=surfaces, objects=objects, size=len(data))


def problems(name, m):
    players, size = EXPECTED[name]
    w = m['width']
    found = []
    expect = lambda ok, text: ok or found.append(text)
    expect(m['version'] == 2, 'version %d' % m['version'])
    expect(m['marker'] == 0x01020304, 'marker')
    expect((m['players'], m['width'], m['height']) == (players, size, size), 'players or size')
    expect(m['size'] == 536 + 8 * players + 6 * size * size, 'file size %d' % m['size'])
    expect(m['title'] != '', 'no title')
    expect(1 <= m['cliff'] < 5000, 'no cliff level')
    expect(all(0 <= h <= 20 for h in m['heights']), 'height outside 0..20')
    expect(all(1 <= s <= 5 for s in m['surfaces']), 'surface outside 1..5')
    expect(all(o <= 11 for o in m['objects']), 'object byte above 11')
    expect(sum(h < m['water'] for h in m['heights']) > size, 'no water')
    expect(sum(o == 1 for o in m['objects']) > size, 'too few trees')
    h = lambda x, y: m['heights'][y * w + x]
    cliffs = sum(1 for y in range(size - 1) for x in range(size - 1)
                 if abs(int(h(x, y) - h(x + 1, y))) >= m['cliff'] or abs(int(h(x, y) - h(x, y + 1))) >= m['cliff'])
    expect(cliffs > 0, 'no cliffs')
    for i, (x, y) in enumerate(m['starts']):
        if not (0 <= x < size and 0 <= y < size):
            found.append('start %d outside' % i)
            continue
        expect(h(x, y) > m['water'], 'start %d under water' % i)
        near = [(x + dx, y + dy) for dx in range(-8, 9) for dy in range(-8, 9) if 0 <= x + dx < size and 0 <= y + dy < size]
        expect(any(m['objects'][cy * w + cx] == 11 for cx, cy in near), 'no ore near start %d' % i)
        expect(all(m['objects'][cy * w + cx] == 0 for cx, cy in near if abs(cx - x) <= 2 and abs(cy - y) <= 2),
               'start %d not clear' % i)
    for i, a in enumerate(m['starts']):
        for b in m['starts'][i + 1:]:
            expect(abs(a[0] - b[0]) + abs(a[1] - b[1]) > size // 4, 'start locations too close')
    return found


def main():
    folder = sys.argv[1]
    failed = False
    for name in sorted(EXPECTED):
        m = read('%s/%s.qvm' % (folder, name))
        found = problems(name, m)
        print('%s: %s' % (name, 'ok' if not found else '; '.join(found)))
        failed = failed or bool(found)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
