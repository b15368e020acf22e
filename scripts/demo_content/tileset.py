"""The tileset "fenland": five ground surfaces, ten object kinds (two tree
kinds, rocks, a ruin, an animated brazier, ...), water, fog, light,
weather and ambient sounds."""
import os

from . import figures, media, particles
from .common import E, lang_file, value, write_xml
from .models import write_animation

TILESET = 'fenland'

# name, base colour, noise strength, pattern, variations (probabilities)
SURFACES = [
    ('grass', (100, 170, 70), 0.35, 'grain', (0.6, 0.4)),
    ('mud', (150, 115, 75), 0.3, 'grain', (1.0,)),
    ('rock', (160, 158, 148), 0.4, 'stones', (1.0,)),
    ('sand', (225, 205, 150), 0.2, 'grain', (1.0,)),
    ('moss_road', (135, 140, 100), 0.25, 'stripes', (1.0,)),
]

# kind number (1..10): name, figure maker, walkable, height, animation kind, variations
OBJECTS = [
    ('willow', lambda n, t: figures.tree(n, t, 2.6, 2), False, 2, 'sway', 2),
    ('pine', lambda n, t: figures.tree(n, t, 3.2, 3), False, 2, 'sway', 1),
    ('dead_tree', lambda n, t: figures.tree(n, t, 2.0, 1), False, 2, 'stop', 1),
    ('shrub', lambda n, t: figures.bush(n, t), True, 0, 'sway', 1),
    ('boulder', lambda n, t: figures.rock(n, t, 0.7), False, 1, 'stop', 2),
    ('stone_pile', lambda n, t: figures.rock(n, t, 0.4, 0.8), False, 1, 'stop', 1),
    ('ruin', lambda n, t: figures.ruin(n, t), False, 2, 'stop', 1),
    ('brazier', lambda n, t: figures.brazier(n, t), False, 1, 'sway', 1),
    ('banner_pole', lambda n, t: figures.banner_pole(n, t), False, 1, 'sway', 1),
    ('reeds', lambda n, t: figures.bush(n, t), True, 0, 'sway', 1),
]
OBJECT_COLOURS = {
    'willow': ((80, 60, 40), (60, 110, 50)), 'pine': ((80, 60, 40), (30, 80, 40)),
    'dead_tree': ((90, 80, 70), (70, 60, 50)), 'shrub': ((60, 90, 40), (70, 110, 50)),
    'boulder': ((120, 120, 115), (100, 100, 95)), 'stone_pile': ((130, 125, 120), (110, 105, 100)),
    'ruin': ((140, 135, 125), (110, 100, 90)), 'brazier': ((60, 55, 50), (250, 150, 40)),
    'banner_pole': ((90, 70, 50), (150, 40, 40)), 'reeds': ((120, 140, 70), (150, 160, 80)),
}


def write_surfaces(folder):
    surfaces = []
    for index, (name, colour, strength, pattern, probabilities) in enumerate(SURFACES):
        textures = []
        for v, probability in enumerate(probabilities):
            path = 'textures/%s%d.tga' % (name, v)
            media.save_picture(os.path.join(folder, path),
                               media.ground(index * 31 + v * 7 + 1, colour, strength, pattern=pattern))
            textures.append(E('texture', {'path': path, 'prob': probability}))
        surfaces.append(E('surface', None, *textures))
    return E('surfaces', None, *surfaces)


def write_objects(converter, folder):
    kinds = []
    for name, make, walkable, height, kind, variations in OBJECTS:
        base, accent = OBJECT_COLOURS[name]
        object_dir = os.path.join(folder, 'objects', name)
        # The minimap shows the kind in its accent: a wood's crowns, a
        # brazier's flame.
        media.save_picture(os.path.join(object_dir, 'skin.tga'), media.skin(base, accent, plain_quarter=accent))
        models = []
        for v in range(variations):
            model_path = 'objects/%s/%s%d.z3m' % (name, name, v)
            figure = make(name, 'skin.tga')
            if v:
                for part in figure.parts:
                    part.place = [[c * (1.0 - 0.2 * v) if i < 3 else c for i, c in enumerate(row)]
                                  for row in part.place]
            write_animation(converter, os.path.join(folder, model_path), figure, kind, 'Tileset object %s.' % name)
            attrs = {'path': model_path}
            if kind == 'sway':
                attrs['anim-speed'] = 20 if name != 'brazier' else 60
            model = E('model', attrs)
            if name == 'brazier':
                particles.fire(object_dir, 'objects/brazier/particles/', os.path.join(object_dir, 'particles'))
                model.append(E('particles', {'value': 'true'},
                               E('particle-file', {'path': 'objects/brazier/particles/fire.xml'})))
            models.append(model)
        attrs = {'walkable': 'true' if walkable else 'false'}
        if not walkable:
            attrs['height'] = height
        kinds.append(E('object', attrs, *models))
    return E('objects', None, *kinds)


def write_sounds(folder):
    loops = {
        'day': media.looped_noise(21, 3.0, 0.03, 0.6), 'night': media.looped_noise(22, 3.0, 0.01, 0.5),
        'rain': media.looped_noise(23, 3.0, 0.6, 0.35), 'snow': media.looped_noise(24, 3.0, 0.005, 0.6),
    }
    elements = []
    for serial, (name, values) in enumerate(sorted(loops.items()), start=30):
        media.save_ogg(os.path.join(folder, 'sounds', name + '.ogg'), values, serial)
    for name in ('day', 'night', 'rain', 'snow'):
        attrs = {'enabled': 'true', 'path': 'sounds/%s.ogg' % name}
        if name in ('day', 'night'):
            attrs['play-always'] = 'false'
        elements.append(E(name + '-sound', attrs))
    media.save_sound(os.path.join(folder, 'sounds', 'day_start.wav'), media.tone_sound(990, 0.8, 4))
    media.save_sound(os.path.join(folder, 'sounds', 'night_start.wav'), media.tone_sound(330, 1.0, 3))
    elements.append(E('day-start-sound', {'enabled': 'true', 'path': 'sounds/day_start.wav'}))
    elements.append(E('night-start-sound', {'enabled': 'true', 'path': 'sounds/night_start.wav'}))
    return E('ambient-sounds', None, *elements)


def write_parameters(folder):
    slices = []
    for i in range(4):
        path = 'water/water%d.tga' % i
        media.save_picture(os.path.join(folder, path), media.water_slice(i))
        slices.append(E('texture', {'path': path}))
    return E('parameters', None,
             E('water', {'effects': 'true'},
               E('wave', {'amplitude': 0.06, 'frequency': 0.8, 'speed': 1.0, 'angle': 30}),
               E('wave', {'amplitude': 0.03, 'frequency': 1.7, 'speed': 0.6, 'angle': 120}), *slices),
             E('fog', {'enabled': 'true', 'mode': 2, 'density': 0.012, 'color-red': 0.65, 'color-green': 0.7,
                       'color-blue': 0.72}),
             E('sun-light', {'red': 1.0, 'green': 0.97, 'blue': 0.9}),
             E('moon-light', {'red': 0.35, 'green': 0.4, 'blue': 0.6}),
             value('shadow-intensity', 0.4),
             E('weather', {'sun': 0.6, 'rain': 0.3}),
             value('air-height', 6))


def write_tileset(converter, tilesets_dir):
    folder = os.path.join(tilesets_dir, TILESET)
    root = E('tileset', None, write_surfaces(folder), write_objects(converter, folder), write_sounds(folder),
             write_parameters(folder))
    write_xml(os.path.join(folder, TILESET + '.xml'), root,
              'Fenland: wet lowland with willows, reeds, old ruins and rain.')
    lang_file(os.path.join(folder, 'lang', TILESET + '_english.lng'), {'TilesetName': 'Fenland'})
    return folder
