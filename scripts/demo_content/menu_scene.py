"""The menu backdrop's models: the background scene (a keep on an island of
grass with towers, trees and fire bowls around it), the five characters
that stand before the about screen's camera, and the intro's two figures (a
warden with a pike, then a winged rider) that stand one after the other in
the middle of the intro's picture."""
import os

from . import figures, media
from .models import Model, Part, apply_point, box, chain, rotate_y, scale, translate, write_animation

MENU_FOLDER = os.path.join('data', 'core', 'menu')
# Below MENU_FOLDER; made anew by every run.
OWNED = ['main_model', 'about_models']

SKIN = 'skin.tga'


def placed(model, place, keep_team=False):
    """The model's parts moved by place; the team-coloured parts are left out,
    as the menus draw without team colours."""
    return [Part(p.shape, chain(place, p.place), p.team, p.role, p.pivot) for p in model.parts
            if keep_team or not p.team]


def main_scene():
    parts = [Part(box(34.0, 0.6, 14.0), translate(0, -0.6, -4.0), role='still')]
    parts += placed(figures.building('hall', SKIN, 'hall'), chain(translate(0, 0, -4.0), rotate_y(0.3)))
    for x, z in ((-6.0, -3.0), (6.5, -2.5)):
        parts += placed(figures.building('tower', SKIN, 'tower'), translate(x, 0, z))
    for x, z, height in ((-10, -6, 3.2), (-8.5, 0, 2.6), (9, -7, 3.0), (11, -1, 2.4), (-13, -3, 2.8), (13, -5, 3.4)):
        parts += placed(figures.tree('tree', SKIN, height=height), translate(x, 0, z))
    for x, z in ((-2.5, 1.0), (2.5, 1.0)):
        parts += placed(figures.brazier('fire', SKIN), translate(x, 0, z))
    parts += placed(figures.banner_pole('pole', SKIN), translate(0, 0, 2.0))
    return Model('menu_main', SKIN, parts)


def characters():
    kinds = (('blade', 1.0, 1.0), ('pike', 1.1, 0.9), ('sling', 0.9, 1.0), ('tool', 1.0, 1.2), ('club', 1.2, 1.3))
    return [Model('character%d' % i, SKIN, placed(figures.humanoid('character%d' % i, SKIN, weapon, stature, bulk),
                                                   rotate_y(3.14159)))
            for i, (weapon, stature, bulk) in enumerate(kinds)]


def enlarged(model, factor):
    """The model turned to face the camera and scaled by factor, its pivots
    moved along; the team-coloured parts are left out as in placed."""
    place = chain(scale(factor, factor, factor), rotate_y(3.14159))
    return [Part(p.shape, chain(place, p.place), p.team, p.role, apply_point(place, p.pivot)) for p in model.parts
            if not p.team]


def intro_figures():
    """The intro draws each figure 1.4 units below and 7.5 before its camera:
    enlarged (the warden twice, the rider 1.6 times) they fill the middle of
    the picture."""
    return [Model('intro1_warden', SKIN, enlarged(figures.humanoid('intro1_warden', SKIN, 'pike', 1.0, 1.2), 2.0)),
            Model('intro2_rider', SKIN, enlarged(figures.flyer('intro2_rider', SKIN), 1.6))]


def write_menu_scene(converter, data_root):
    menu = os.path.join(data_root, MENU_FOLDER)
    main_folder = os.path.join(menu, 'main_model')
    os.makedirs(main_folder, exist_ok=True)
    media.save_picture(os.path.join(main_folder, SKIN), media.skin((95, 120, 70), (150, 110, 70)))
    write_animation(converter, os.path.join(main_folder, 'menu_main.z3m'), main_scene(), 'sway',
                    'The menu backdrop.')
    # The intro finds its figures by the name pattern "intro*.z3m" here.
    for figure in intro_figures():
        write_animation(converter, os.path.join(main_folder, figure.name + '.z3m'), figure, 'stop',
                        'A figure of the intro.')
    about_folder = os.path.join(menu, 'about_models')
    os.makedirs(about_folder, exist_ok=True)
    media.save_picture(os.path.join(about_folder, SKIN), media.skin((170, 140, 110), (90, 60, 130)))
    for i, character in enumerate(characters()):
        write_animation(converter, os.path.join(about_folder, 'character%d.z3m' % i), character, 'stop',
                        'A character of the about screen.')
