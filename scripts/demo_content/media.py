"""Generated pictures and sounds: unit skins with team-colour areas, icons,
ground and water textures, particle sprites, effect sounds and music."""
import math
import os
import subprocess
import tempfile

from .common import Noise, Picture, RATE, clamp_byte, core_media, write_tga, write_wav


def mix(a, b, t):
    return tuple(clamp_byte(x + (y - x) * t) for x, y in zip(a, b))


def skin(colour, accent, size=32):
    """A unit or building skin: bands of the base colour with an accent stripe.
    The upper-right quarter (as an image viewer shows it) is transparent:
    meshes that take the team colour map their faces there, and the renderer
    shows the team colour through the transparent pixels. The game reads a
    skin with its bottom row at t = 0, so that quarter is the texture
    coordinates (0.5, 0.5) to (1, 1), and the opaque lower-right quarter is
    (0.5, 0) to (1, 0.5)."""
    picture = Picture(size, size, 4)
    noise = Noise(sum(colour) * 7 + sum(accent))

    def shade(x, y):
        if x >= size // 2 and y < size // 2:
            return (255, 255, 255, 0)
        grain = 0.85 + 0.15 * noise.next()
        base = accent if (y // 4) % 4 == 1 else colour
        return tuple(clamp_byte(c * grain) for c in base[:3]) + (255,)
    picture.paint(shade)
    return picture


def icon(colour, glyph, size=32):
    """A command or unit picture: a framed square with a simple glyph."""
    picture = Picture(size, size, 4)
    centre = (size - 1) / 2.0

    def inside(x, y):
        dx, dy = (x - centre) / centre, (y - centre) / centre
        return {
            'disc': dx * dx + dy * dy < 0.35,
            'bar': abs(dy) < 0.2,
            'cross': abs(dx) < 0.18 or abs(dy) < 0.18,
            'arrow': abs(dx) < 0.6 - dy * 0.6 and dy > -0.6,
            'square': max(abs(dx), abs(dy)) < 0.55,
            'ring': 0.2 < dx * dx + dy * dy < 0.45,
            'diamond': abs(dx) + abs(dy) < 0.7,
            'slash': abs(dx - dy) < 0.25,
        }[glyph]

    def shade(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return (30, 30, 30, 255)
        if inside(x, y):
            return (240, 235, 210, 255)
        return mix(colour, (20, 20, 20), y / (2.0 * size)) + (255,)
    picture.paint(shade)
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
