"""Generated pictures and sounds: unit skins with team-colour areas, icons,
ground and water textures, particle sprites, effect sounds and music."""
import math
import os
import subprocess
import tempfile

from .common import Noise, Picture, RATE, clamp_byte, core_media, write_tga, write_wav


def mix(a, b, t):
    return tuple(clamp_byte(x + (y - x) * t) for x, y in zip(a, b))


def skin(colour, accent, size=32, plain_quarter=None):
    """A unit or building skin: bands of the base colour with an accent stripe.
    The upper-right quarter (as an image viewer shows it) is transparent:
    meshes that take the team colour map their faces there, and the renderer
    shows the team colour through the transparent pixels. The game reads a
    skin with its bottom row at t = 0, so that quarter is the texture
    coordinates (0.5, 0.5) to (1, 1), and the opaque lower-right quarter is
    (0.5, 0) to (1, 0.5).

    A skin of something that wears no team colour (a tileset object) fills
    that quarter with plain_quarter instead: the minimap paints the object in
    its skin's centre pixel, the quarter's corner, which a transparent
    quarter would turn white."""
    picture = Picture(size, size, 4)
    noise = Noise(sum(colour) * 7 + sum(accent))

    def shade(x, y):
        if x >= size // 2 and y < size // 2:
            return tuple(plain_quarter) + (255,) if plain_quarter is not None else (255, 255, 255, 0)
        grain = 0.85 + 0.15 * noise.next()
        base = accent if (y // 4) % 4 == 1 else colour
        return tuple(clamp_byte(c * grain) for c in base[:3]) + (255,)
    picture.paint(shade)
    return picture


def _glyph_inside(glyph, dx, dy):
    """Whether the point (dx, dy), both -1..1 with y down, lies on the glyph."""
    return {
        'disc': dx * dx + dy * dy < 0.35,
        'bar': abs(dy) < 0.2,
        'cross': abs(dx) < 0.18 or abs(dy) < 0.18,
        'arrow': abs(dx) < 0.6 - dy * 0.6 and dy > -0.6,
        'square': max(abs(dx), abs(dy)) < 0.55,
        'ring': 0.2 < dx * dx + dy * dy < 0.45,
        'diamond': abs(dx) + abs(dy) < 0.7,
        'slash': abs(dx - dy) < 0.25,
        # A sword: a blade from the upper right, a cross guard and a grip.
        'sword': (abs(dx + dy) < 0.16 and -0.75 < dx < 0.45) or (abs(dx - dy - 0.55) < 0.12 and abs(dx + dy) < 0.5),
        # A house: a gable over a wall.
        'house': (abs(dx) < 0.5 and -0.1 < dy < 0.65) or (dy <= -0.1 and dy > -0.7 + abs(dx)),
        # A hammer: a head across the top, a handle down the middle.
        'hammer': (abs(dy + 0.45) < 0.18 and abs(dx) < 0.6) or (abs(dx) < 0.1 and -0.45 < dy < 0.75),
        # Two crossing strokes: an X.
        'x': abs(abs(dx) - abs(dy)) < 0.2 and max(abs(dx), abs(dy)) < 0.7,
        # A pick: a bent head over a handle.
        'pick': (0.25 < dx * dx + (dy + 0.9) ** 2 < 0.5 and dy > -0.65) or (abs(dx) < 0.1 and -0.4 < dy < 0.75),
        # A flag on a pole.
        'flag': (abs(dx + 0.45) < 0.09 and abs(dy) < 0.75) or (-0.45 < dx < 0.55 and -0.75 < dy < -0.1),
        # An upward chevron.
        'chevron': abs(dy + 0.3 - abs(dx) * 0.9) < 0.2 and abs(dx) < 0.7,
        # A shield with a bar across: hold position.
        'shield': (abs(dx) < 0.55 and -0.65 < dy < 0.1) or (dy >= 0.1 and dx * dx + (dy - 0.1) ** 2 < 0.3),
    }[glyph]


def icon(colour, glyph, size=32):
    """A command or resource picture: a framed square with a simple glyph."""
    picture = Picture(size, size, 4)
    centre = (size - 1) / 2.0

    def shade(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return (30, 30, 30, 255)
        if _glyph_inside(glyph, (x - centre) / centre, (y - centre) / centre):
            return (240, 235, 210, 255)
        return mix(colour, (20, 20, 20), y / (2.0 * size)) + (255,)
    picture.paint(shade)
    return picture


# The light of a portrait: from the upper left and in front.
PORTRAIT_LIGHT = (-0.45, 0.75, 0.5)
# The colour the team-coloured parts show in a portrait (the game tints the
# model itself, not its picture).
PORTRAIT_TEAM = (200, 60, 50)


def portrait(model, colour, accent, background, size=32, badge=None, emblem=None):
    """A unit's or building's picture: its own model at rest, seen from the
    front and a little above, drawn small with flat light over a framed
    background. badge, a glyph, is drawn in the lower right corner (a
    command's kind over the unit it makes); emblem, a glyph, upright in the
    opposite corner (the unit's role), both over the model."""
    from .models import apply_normal, apply_point, chain, rotate_x, rotate_y
    view = chain(rotate_x(0.45), rotate_y(0.6))
    triangles = []
    for part in model.parts:
        place = chain(view, part.place)
        positions, normals, texcoords, faces = part.shape
        points = [apply_point(place, p) for p in positions]
        for a, b, c in faces:
            normal = apply_normal(place, normals[a])
            u = (texcoords[a][0] + texcoords[b][0] + texcoords[c][0]) / 3.0
            v = (texcoords[a][1] + texcoords[b][1] + texcoords[c][1]) / 3.0
            base = PORTRAIT_TEAM if part.team else (accent if u >= 0.5 else colour)
            light = 0.45 + 0.55 * max(0.0, sum(n * l for n, l in zip(normal, PORTRAIT_LIGHT)))
            triangles.append(((points[a], points[b], points[c]), tuple(clamp_byte(k * light) for k in base)))
    xs = [p[0] for t, _ in triangles for p in t]
    ys = [p[1] for t, _ in triangles for p in t]
    span = max(max(xs) - min(xs), max(ys) - min(ys)) or 1.0
    inner = size - 6
    scale = inner / span
    mid_x, mid_y = (max(xs) + min(xs)) / 2.0, (max(ys) + min(ys)) / 2.0
    depth = [[-1e9] * size for _ in range(size)]
    pixels = {}
    for corners, shade in triangles:
        screen = [((p[0] - mid_x) * scale + size / 2.0, size / 2.0 - (p[1] - mid_y) * scale, p[2]) for p in corners]
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = screen
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            continue
        for y in range(max(0, int(min(y0, y1, y2))), min(size, int(max(y0, y1, y2)) + 1)):
            for x in range(max(0, int(min(x0, x1, x2))), min(size, int(max(x0, x1, x2)) + 1)):
                px, py = x + 0.5, y + 0.5
                w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
                w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
                w2 = 1.0 - w0 - w1
                if min(w0, w1, w2) < 0:
                    continue
                z = w0 * z0 + w1 * z1 + w2 * z2
                if z > depth[y][x]:
                    depth[y][x] = z
                    pixels[(x, y)] = shade
    picture = Picture(size, size, 4)
    centre = (size - 1) / 2.0

    def paint(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return (30, 30, 30, 255)
        if badge is not None:
            bx, by = (x - size * 0.78) / (size * 0.2), (y - size * 0.78) / (size * 0.2)
            if max(abs(bx), abs(by)) <= 1.0:
                return (240, 235, 210, 255) if _glyph_inside(badge, bx, by) else (30, 30, 30, 255)
        if emblem is not None:
            # The picture's rows run upwards: the glyph's y runs down.
            ex, ey = (x - size * 0.2) / (size * 0.16), (size * 0.2 - y) / (size * 0.16)
            if max(abs(ex), abs(ey)) <= 1.0 and _glyph_inside(emblem, ex, ey):
                return (245, 240, 220, 255)
        if (x, y) in pixels:
            return pixels[(x, y)] + (255,)
        return mix(background, (20, 20, 20), abs(y - centre) / size) + (255,)
    picture.paint(paint)
    return picture


def ground(seed, colour, variation, size=64, pattern='grain'):
    """An opaque ground texture that tiles: a base colour under smoothed noise."""
    picture = Picture(size, size, 4)
    noise = Noise(seed)
    field = [[noise.next() for _ in range(size)] for _ in range(size)]

    def smooth(x, y):
        total = 0.0
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                total += field[(y + dy) % size][(x + dx) % size]
        return total / 9.0

    def shade(x, y):
        n = smooth(x, y)
        if pattern == 'stones' and ((x // 8 + y // 8) % 2 == 0) and abs(n) < 0.1:
            n -= 0.6
        if pattern == 'stripes':
            n += 0.3 * math.sin((x + y) * 2 * math.pi / 16)
        return tuple(clamp_byte(c * (1.0 + variation * n)) for c in colour) + (255,)
    picture.paint(shade)
    return picture


def sprite(colour, size=16):
    """A soft round particle sprite: the colour fading out to the rim."""
    picture = Picture(size, size, 4)
    centre = (size - 1) / 2.0

    def shade(x, y):
        d = min(1.0, math.hypot(x - centre, y - centre) / (size / 2.0))
        return colour[:3] + (clamp_byte(255 * (1.0 - d) ** 2),)
    picture.paint(shade)
    return picture


def water_slice(index, size=32):
    """One slice of the animated water texture: moving ripples."""
    picture = Picture(size, size, 4)

    def shade(x, y):
        wave = math.sin((x + index * 2) * 2 * math.pi / size) * math.sin((y + index) * 4 * math.pi / size)
        return (clamp_byte(40 + 20 * wave), clamp_byte(90 + 30 * wave), clamp_byte(170 + 40 * wave), 160)
    picture.paint(shade)
    return picture


def save_picture(path, picture):
    write_tga(path, picture)


# ---- sounds ------------------------------------------------------------------

def samples(seconds, voice):
    return core_media.samples(seconds, voice)


def tone_sound(frequency, seconds=0.2, decay=12.0):
    return samples(seconds, core_media.tone(frequency, decay))


def noise_sound(seed, seconds=0.3, cutoff=0.2, decay=8.0, volume=1.2):
    """Low-passed noise under an envelope: hits, steps, wind and rain."""
    noise = Noise(seed)
    smooth = 0.0
    values = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        smooth += (noise.next() - smooth) * cutoff
        envelope = min(1.0, t / 0.01) * math.exp(-t * decay)
        values.append(volume * smooth * envelope)
    return values


def looped_noise(seed, seconds, cutoff, volume):
    """Noise without a fade, for ambient loops."""
    noise = Noise(seed)
    smooth = 0.0
    values = []
    for _ in range(int(seconds * RATE)):
        smooth += (noise.next() - smooth) * cutoff
        values.append(volume * smooth)
    return values


def save_sound(path, values):
    write_wav(path, values)


def save_ogg(path, values, serial):
    """An Ogg Vorbis file; the fixed stream serial keeps the bytes the same
    from run to run."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'source.wav')
        write_wav(source, values)
        subprocess.run(['oggenc', '--quiet', '-q', '0', '--serial', str(serial), '-o', path, source], check=True)


def melody(notes, beat):
    return core_media.melody(notes, beat)
