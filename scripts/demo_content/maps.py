"""Three maps in the version-2 map file layout: a 536-byte header, the start
locations, then heights (float32), surfaces and objects (one byte each) by
rows. Terrain is smoothed value noise with lakes below the water level
ringed by cliffs, raised plateaus with sloping sides, and cleared, flattened
start areas with ore veins and woods nearby."""
import math
import os
import struct

from .common import Noise, write_bytes

HEIGHT_FACTOR = 3
WATER_LEVEL = 4
CLIFF_LEVEL = 2
# The fall of a plateau's side per cell, well below the cliff level also
# diagonally, and how far out the side reaches.
PLATEAU_SLOPE = 0.9
PLATEAU_SLOPE_CELLS = 12
ORE = 11          # resource number 1 (ore) stored as number + 10
WOOD = 1          # tileset object kind 1 carries timber

# name, title, players, size, seed, description
MAPS = [
    ('twin_fords', 'Twin Fords', 2, 64, 101, 'Two banks of a shallow river, joined by two fords.'),
    ('four_meres', 'Four Meres', 4, 128, 202, 'Four camps between four lakes around a high moor.'),
    ('eight_hollows', 'Eight Hollows', 8, 256, 303, 'Eight hollows ringed by cliffs around a wide fen.'),
]
MAP_NAMES = [m[0] for m in MAPS]
AUTHOR = 'Zorvan project'


class Grid:
    def __init__(self, size, seed):
        self.size = size
        self.noise = Noise(seed)
        self.height = [[0.0] * size for _ in range(size)]
        self.surface = [[1] * size for _ in range(size)]
        self.objects = [[0] * size for _ in range(size)]

    def cells(self):
        for y in range(self.size):
            for x in range(self.size):
                yield x, y

    def around(self, cx, cy, radius):
        """The cells of the square of that radius around (cx, cy), clipped to the map."""
        for y in range(max(0, int(cy - radius)), min(self.size, int(cy + radius) + 2)):
            for x in range(max(0, int(cx - radius)), min(self.size, int(cx + radius) + 2)):
                yield x, y


def value_noise(size, seed, step):
    """Smoothly interpolated random values on a coarse lattice, -1..1."""
    noise = Noise(seed)
    lattice = size // step + 2
    values = [[noise.next() for _ in range(lattice)] for _ in range(lattice)]

    def at(x, y):
        gx, gy = x / step, y / step
        ix, iy = int(gx), int(gy)
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = values[iy][ix] * (1 - fx) + values[iy][ix + 1] * fx
        bottom = values[iy + 1][ix] * (1 - fx) + values[iy + 1][ix + 1] * fx
        return top * (1 - fy) + bottom * fy
    return at


def start_locations(players, size):
    """Around a circle, far from the edges."""
    if players == 2:
        return [(size // 5, size // 5), (size - 1 - size // 5, size - 1 - size // 5)]
    centre = (size - 1) / 2.0
    radius = size * 0.36
    locations = []
    for i in range(players):
        angle = 2 * math.pi * i / players + math.pi / 4
        locations.append((int(round(centre + radius * math.cos(angle))), int(round(centre + radius * math.sin(angle)))))
    return locations


def shape_terrain(grid, seed, players, starts):
    size = grid.size
    rolling = value_noise(size, seed, 8)
    broad = value_noise(size, seed + 1, 24)
    for x, y in grid.cells():
        grid.height[y][x] = 7.0 + 2.0 * rolling(x, y) + 3.0 * broad(x, y)
    # Water: a river across a two-player map, lakes between camps otherwise.
    centre = (size - 1) / 2.0
    if players == 2:
        for x, y in grid.cells():
            distance = abs((x + y) - (size - 1)) / math.sqrt(2)
            ford = min(abs(x - size * 0.3), abs(x - size * 0.7)) < 3
            if distance < 4 and not ford:
                grid.height[y][x] = min(grid.height[y][x], 2.0 + 0.4 * distance)
    else:
        for i in range(players):
            angle = 2 * math.pi * (i + 0.5) / players + math.pi / 4
            lx, ly = centre + size * 0.3 * math.cos(angle), centre + size * 0.3 * math.sin(angle)
            for x, y in grid.around(lx, ly, size * 0.07):
                d = math.hypot(x - lx, y - ly)
                if d < size * 0.07:
                    grid.height[y][x] = min(grid.height[y][x], 1.5 + 2.0 * d / (size * 0.07))
    # Plateaus: the middle of the map and, on larger maps, a ring. Their sides
    # slope down gently instead of ending in cliffs: the path search of the
    # units goes straight for its goal, and a plateau walled by cliffs with
    # bays between its lobes caught whole armies that crossed it toward a camp
    # on the far side.
    plateaus = [(centre, centre, size * 0.12)]
    if players > 2:
        for i in range(players):
            angle = 2 * math.pi * i / players + math.pi / 4
            plateaus.append((centre + size * 0.16 * math.cos(angle), centre + size * 0.16 * math.sin(angle),
                             size * 0.04))
    for px, py, radius in plateaus:
        for x, y in grid.around(px, py, radius + PLATEAU_SLOPE_CELLS):
            rise = 12.0 - PLATEAU_SLOPE * max(0.0, math.hypot(x - px, y - py) - radius)
            grid.height[y][x] = max(grid.height[y][x], rise)
    # Flat, dry start areas.
    for sx, sy in starts:
        for x, y in grid.around(sx, sy, 9):
            d = math.hypot(x - sx, y - sy)
            if d < 9:
                blend = max(0.0, min(1.0, (d - 6) / 3))
                grid.height[y][x] = 8.0 * (1 - blend) + grid.height[y][x] * blend
    for x, y in grid.cells():
        grid.height[y][x] = round(max(0.0, min(20.0, grid.height[y][x])), 3)


def is_cliff(grid, x, y):
    h = grid.height[y][x]
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            nx, ny = x + dx, y + dy
            if 0 <= nx < grid.size and 0 <= ny < grid.size and abs(int(h - grid.height[ny][nx])) >= CLIFF_LEVEL:
                return True
    return False


def paint_surfaces(grid, starts):
    """1 grass, 2 mud, 3 rock, 4 sand, 5 moss road."""
    for x, y in grid.cells():
        h = grid.height[y][x]
        if is_cliff(grid, x, y) or h >= 11.5:
            s = 3
        elif h < WATER_LEVEL + 0.8:
            s = 4
        elif any(math.hypot(x - sx, y - sy) < 5 for sx, sy in starts):
            s = 2
        else:
            s = 1
        grid.surface[y][x] = s
    # Roads from each camp towards the middle.
    centre = (grid.size - 1) / 2.0
    for sx, sy in starts:
        steps = int(math.hypot(centre - sx, centre - sy))
        for i in range(steps):
            x = int(round(sx + (centre - sx) * i / steps))
            y = int(round(sy + (centre - sy) * i / steps))
            if grid.surface[y][x] in (1, 2):
                grid.surface[y][x] = 5


def place_objects(grid, seed, starts):
    size = grid.size
    woods = value_noise(size, seed + 7, 10)
    scatter = Noise(seed + 9)
    for x, y in grid.cells():
        h = grid.height[y][x]
        near_start = min(math.hypot(x - sx, y - sy) for sx, sy in starts)
        roll = scatter.next()
        if near_start < 7 or h < WATER_LEVEL + 0.5 or grid.surface[y][x] == 5 or is_cliff(grid, x, y):
            continue
        if woods(x, y) > 0.35 and roll > -0.2:
            grid.objects[y][x] = WOOD if roll > 0.3 else 2
        elif roll > 0.985:
            grid.objects[y][x] = 3 + int((roll - 0.985) * 1000) % 8   # kinds 3..10
    for index, (sx, sy) in enumerate(starts):
        # An ore vein beside the camp and a wood behind it.
        ox, oy = sx + (5 if sx < size / 2 else -5), sy
        for dx in range(-1, 2):
            for dy in range(-1, 2):
                grid.objects[oy + dy][ox + dx] = ORE if (dx + dy) % 2 == 0 else 0
        wx, wy = sx, sy + (7 if sy < size / 2 else -7)
        for dx in range(-3, 4):
            for dy in range(-1, 2):
                if 0 <= wx + dx < size and 0 <= wy + dy < size:
                    grid.objects[wy + dy][wx + dx] = WOOD
    # A second ore vein at the middle of each map, on the plateau.
    c = size // 2
    for dx, dy in ((0, 0), (1, 1), (-1, 1), (1, -1)):
        grid.objects[c + dy][c + dx] = ORE


def text_field(text, width):
    data = text.encode('ascii')[:width - 1]
    return data + b'\0' * (width - len(data))


def encode(grid, title, description, starts):
    size = grid.size
    header = struct.pack('<iiiiii', 2, len(starts), size, size, HEIGHT_FACTOR, WATER_LEVEL)
    header += text_field(title, 128) + text_field(AUTHOR, 128) + text_field(description, 128)
    header += struct.pack('<iii', 0x01020304, CLIFF_LEVEL, 0) + b'\0' * 116
    assert len(header) == 536
    body = b''.join(struct.pack('<ii', x, y) for x, y in starts)
    body += b''.join(struct.pack('<f', grid.height[y][x]) for x, y in grid.cells())
    body += bytes(grid.surface[y][x] for x, y in grid.cells())
    body += bytes(grid.objects[y][x] for x, y in grid.cells())
    return header + body


def write_maps(maps_dir):
    for name, title, players, size, seed, description in MAPS:
        grid = Grid(size, seed)
        starts = start_locations(players, size)
        shape_terrain(grid, seed, players, starts)
        paint_surfaces(grid, starts)
        place_objects(grid, seed, starts)
        write_bytes(os.path.join(maps_dir, name + '.qvm'), encode(grid, title, description, starts))
