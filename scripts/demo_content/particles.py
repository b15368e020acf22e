"""Particle systems: fire on damaged buildings and the brazier, the missiles
of slingers, crossbows and towers with their splash, and the rally effect of
the units with an attack boost."""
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


def fire(folder, prefix='particles/'):
    """Flames rising from a point: used on buildings below 40 % health and on
    the tileset's brazier."""
    write_sprite(folder, 'flame.tga', (1, 0.6, 0.2))
    write_xml(os.path.join(folder, 'particles', 'fire.xml'), E('unit-particle-system', None,
              texture(prefix + 'flame.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 1, 'z': 0}),
              colour('color', (1, 0.55, 0.15, 0.9)), colour('color-no-energy', (0.3, 0.1, 0, 0)),
              value('size', 0.6), value('size-no-energy', 0.2), value('speed', 3), value('gravity', -0.5),
              value('emission-rate', 6), value('energy-max', 30), value('energy-var', 8),
              value('mode', 'normal'), E('direction', {'x': 0, 'y': 1, 'z': 0}), value('radius', 0.4),
              value('relative', True), value('fixed', False)),
              'Fire.')


def missile(folder):
    write_sprite(folder, 'spark.tga', (1, 1, 0.7))
    write_xml(os.path.join(folder, 'particles', 'missile.xml'), E('projectile-particle-system', None,
              texture('particles/spark.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 1, 'z': 0}),
              colour('color', (1, 0.9, 0.6, 1)), colour('color-no-energy', (0.5, 0.4, 0.2, 0)),
              value('size', 0.25), value('size-no-energy', 0.1), value('speed', 2), value('gravity', 0),
              value('emission-rate', 8), value('energy-max', 12), value('energy-var', 2),
              E('trajectory', {'type': 'parabolic'}, value('speed', 8), value('scale', 1.5))),
              'A missile in flight with its trail.')


def splash(folder):
    write_xml(os.path.join(folder, 'particles', 'splash.xml'), E('splash-particle-system', None,
              texture('particles/spark.tga'), value('primitive', 'quad'), E('offset', {'x': 0, 'y': 0, 'z': 0}),
              colour('color', (0.8, 0.7, 0.5, 0.8)), colour('color-no-energy', (0.3, 0.3, 0.3, 0)),
              value('size', 0.5), value('size-no-energy', 0.9), value('speed', 0.15), value('gravity', 0.3),
              value('emission-rate', 5), value('energy-max', 25), value('energy-var', 5),
              value('emission-rate-fade', 1), E('vertical-spread', {'a': 0, 'b': -1}),
              E('horizontal-spread', {'a': 1, 'b': 1})),
              'The dust thrown up where a missile lands.')


def rally(folder):
    """The attack boost: a ring of light around the boosting unit and a glow on
    each ally it strengthens."""
    write_sprite(folder, 'glow.tga', (0.6, 0.8, 1))
    common = [texture('particles/glow.tga'), value('primitive', 'quad')]
    write_xml(os.path.join(folder, 'particles', 'rally.xml'), E('unit-particle-system', None, *common,
              E('offset', {'x': 0, 'y': 0.2, 'z': 0}), colour('color', (0.5, 0.8, 1, 0.8)),
              colour('color-no-energy', (0.2, 0.3, 1, 0)), value('size', 0.4), value('size-no-energy', 0.2),
              value('speed', 1), value('gravity', 0), value('emission-rate', 4), value('energy-max', 30),
              value('energy-var', 5), E('direction', {'x': 0, 'y': 1, 'z': 0}), value('radius', 1.2),
              value('relative', True), value('fixed', True)),
              'The ring around a unit that boosts its allies.')
    write_xml(os.path.join(folder, 'particles', 'rallied.xml'), E('unit-particle-system', None, *common,
              E('offset', {'x': 0, 'y': 1.5, 'z': 0}), colour('color', (0.7, 0.9, 1, 0.7)),
              colour('color-no-energy', (0.2, 0.3, 1, 0)), value('size', 0.3), value('size-no-energy', 0.1),
              value('speed', 1.5), value('gravity', 0), value('emission-rate', 2), value('energy-max', 20),
              value('energy-var', 4), E('direction', {'x': 0, 'y': 1, 'z': 0}), value('radius', 0.3),
              value('relative', True), value('fixed', False)),
              'The glow over an ally that a boost strengthens.')


# Which unit roles carry which particle files.
UNIT_PARTICLES = {
    'ranged': (missile, splash),
    'tower': (missile, fire),
    'elite': (rally,),
    'main': (fire,), 'store': (fire,), 'study': (fire,),
}
