"""Particle systems: fire on damaged buildings and the brazier, the missiles
of slingers, crossbows and towers with their splash, and the rally effect of
the units with an attack boost.

A unit's particle files lie in the unit's own folder beside its XML, and
their sprites in its particles/ folder: a sprite's path is taken below the
folder of the file that names it, and the model viewer reads the unit's size
and height from the unit XML beside a particle file."""
import os

from . import media
from .common import E, value, write_xml


def colour(tag, rgba):
    return E(tag, dict(zip(('red', 'green', 'blue', 'alpha'), rgba)))


def texture(path):
    """A sprite; its path is taken below the folder of the unit or tileset."""
    return E('texture', {'value': 'true', 'path': path, 'luminance': 'false'})


def write_sprite(folder, name, rgba):
    media.save_picture(os.path.join(folder, 'particles', name), media.sprite(tuple(int(255 * c) for c in rgba[:3])))


def fire(folder, prefix='particles/', xml_folder=None):
    """Flames rising from a point: used on buildings below 40 % health and on
    the tileset's brazier (whose file lies in xml_folder)."""
    write_sprite(folder, 'flame.tga', (1, 0.6, 0.2))
    write_xml(os.path.join(xml_folder or folder, 'fire.xml'), E('unit-particle-system', None,
              texture(prefix + 'flame.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 1, 'z': 0}),
              colour('color', (1, 0.55, 0.15, 0.9)), colour('color-no-energy', (0.3, 0.1, 0, 0)),
              value('size', 0.6), value('size-no-energy', 0.2), value('speed', 3), value('gravity', -0.5),
              value('emission-rate', 6), value('energy-max', 30), value('energy-var', 8),
              value('mode', 'normal'), E('direction', {'x': 0, 'y': 1, 'z': 0}), value('radius', 0.4),
              value('relative', True), value('fixed', False)),
              'Fire.')


def missile(folder):
    write_sprite(folder, 'spark.tga', (1, 1, 0.7))
    write_xml(os.path.join(folder, 'missile.xml'), E('projectile-particle-system', None,
              texture('particles/spark.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 1, 'z': 0}),
              colour('color', (1, 0.9, 0.6, 1)), colour('color-no-energy', (0.5, 0.4, 0.2, 0)),
              value('size', 0.25), value('size-no-energy', 0.1), value('speed', 2), value('gravity', 0),
              value('emission-rate', 8), value('energy-max', 12), value('energy-var', 2),
              E('trajectory', {'type': 'parabolic'}, value('speed', 8), value('scale', 1.5))),
              'A missile in flight with its trail.')


def splash(folder):
    write_xml(os.path.join(folder, 'splash.xml'), E('splash-particle-system', None,
              texture('particles/spark.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 0, 'z': 0}),
              colour('color', (0.8, 0.7, 0.5, 0.8)), colour('color-no-energy', (0.3, 0.3, 0.3, 0)),
              value('size', 0.5), value('size-no-energy', 0.9), value('speed', 0.15), value('gravity', 0.3),
              value('emission-rate', 5), value('energy-max', 25), value('energy-var', 5),
              value('emission-rate-fade', 1), E('vertical-spread', {'a': 0, 'b': -1}),
              E('horizontal-spread', {'a': 1, 'b': 1})),
              'The dust thrown up where a missile lands.')


def glow(folder, name, height, rgba, size, speed, rate, energy, radius, fixed, comment):
    """A blue-white unit effect rising around a unit."""
    write_xml(os.path.join(folder, name), E('unit-particle-system', None,
              texture('particles/glow.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': height, 'z': 0}),
              colour('color', rgba), colour('color-no-energy', (0.2, 0.3, 1, 0)), value('size', size),
              value('size-no-energy', size / 2), value('speed', speed), value('gravity', 0),
              value('emission-rate', rate), value('energy-max', energy), value('energy-var', energy // 5),
              E('direction', {'x': 0, 'y': 1, 'z': 0}), value('radius', radius), value('relative', True),
              value('fixed', fixed)),
              comment)


def rally(folder):
    """The attack boost: a ring of light around the boosting unit and a glow on
    each ally it strengthens."""
    write_sprite(folder, 'glow.tga', (0.6, 0.8, 1))
    glow(folder, 'rally.xml', 0.2, (0.5, 0.8, 1, 0.8), 0.4, 1, 4, 30, 1.2, True,
         'The ring around a unit that boosts its allies.')
    glow(folder, 'rallied.xml', 1.5, (0.7, 0.9, 1, 0.7), 0.3, 1.5, 2, 20, 0.3, False,
         'The glow over an ally that a boost strengthens.')


# Which unit roles carry which particle files.
UNIT_PARTICLES = {
    'ranged': (missile, splash),
    'tower': (missile, fire),
    'elite': (rally,),
    'main': (fire,), 'store': (fire,), 'study': (fire,),
}
