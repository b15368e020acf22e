"""The tech tree "emberfield": four resources, three attack and four armour
types with a full damage table, and two factions built from one plan of
roles (worker, melee, ranged, flyer, main hall, store, tower, study with two
upgrades, a morph and a unit with an attack boost)."""
import os

from . import figures, media
from .common import E, lang_file, tree_xml, value, write_xml
from .models import write_animation

TREE = 'emberfield'
ATTACK_TYPES = ['blade', 'pierce', 'crush']
ARMOR_TYPES = ['cloth', 'mail', 'stone', 'feather']
# attack -> armour -> multiplier; every pair is written.
DAMAGE = {
    'blade': {'cloth': 1.25, 'mail': 0.75, 'stone': 0.75, 'feather': 1.0},
    'pierce': {'cloth': 1.0, 'mail': 0.5, 'stone': 0.75, 'feather': 1.5},
    'crush': {'cloth': 0.75, 'mail': 1.0, 'stone': 1.5, 'feather': 0.5},
}
RESOURCES = {
    'ore': 'Ore', 'timber': 'Timber', 'shelter': 'Shelter', 'provisions': 'Provisions'}

E_ = E
S = tree_xml.skill
C = tree_xml.command
sound_element = tree_xml.sound_element
name_list = tree_xml.name_list
resource_list = tree_xml.resource_list
parameters = tree_xml.parameters

COMMON = '$COMMONDATAPATH/'
# A shape per command kind, so that no two kinds look alike; the commands
# that make a unit or an upgrade show what they make (see command_picture).
COMMAND_GLYPHS = {'stop': 'square', 'move': 'arrow', 'attack': 'sword', 'build': 'hammer', 'harvest': 'pick',
                  'repair': 'cross', 'produce': 'disc', 'upgrade': 'chevron', 'morph': 'ring', 'hold': 'shield',
                  'cancel': 'x', 'meeting_point': 'flag'}
# Commands of these kinds show the unit or upgrade they make, never the
# common picture of their kind.
PICTURED_BY_WHAT_THEY_MAKE = ('produce', 'morph', 'upgrade')
COMMAND_COLOUR = (70, 80, 110)
UPGRADE_COLOUR = (140, 105, 40)
UPGRADE_GLYPHS = {'attack': 'sword', 'armor': 'shield'}


# ---- the two factions ----------------------------------------------------------

FACTIONS = {
    'highguard': {
        'title': 'The Highguard',
        'colour': (150, 150, 165), 'accent': (120, 40, 40),
        'worker': ('delver', 'Delver'), 'melee': ('pikeman', 'Pikeman'), 'ranged': ('crossbowman', 'Crossbowman'),
        'air': ('kestrel_rider', 'Kestrel Rider'), 'elite': ('champion', 'Champion'),
        'main': ('citadel', 'Citadel'), 'store': ('granary', 'Granary'), 'tower': ('watchtower', 'Watchtower'),
        'study': ('archive', 'Archive'),
        'upgrades': [('tempered_steel', 'Tempered Steel', 'attack'), ('mortared_walls', 'Mortared Walls', 'armor')],
        'weapons': {'worker': 'tool', 'melee': 'pike', 'ranged': 'sling', 'elite': 'blade'},
        'attack': {'melee': 'pierce', 'ranged': 'pierce', 'elite': 'blade', 'air': 'blade', 'tower': 'pierce',
                   'worker': 'blade'},
        'strength': 1.0, 'speed': 1.0, 'theme': [0, 4, 7, 11, 12, 7, 4, 2],
    },
    'marshfolk': {
        'title': 'The Marshfolk',
        'colour': (110, 130, 70), 'accent': (90, 60, 30),
        'worker': ('forager', 'Forager'), 'melee': ('clubber', 'Clubber'), 'ranged': ('slinger', 'Slinger'),
        'air': ('marsh_glider', 'Marsh Glider'), 'elite': ('warchief', 'Warchief'),
        'main': ('longhouse', 'Longhouse'), 'store': ('smokehouse', 'Smokehouse'), 'tower': ('stilt_tower', 'Stilt Tower'),
        'study': ('shrine', 'Shrine'),
        'upgrades': [('hardened_hides', 'Hardened Hides', 'armor'), ('river_stones', 'River Stones', 'attack')],
        'weapons': {'worker': 'tool', 'melee': 'club', 'ranged': 'sling', 'elite': 'club'},
        'attack': {'melee': 'crush', 'ranged': 'crush', 'elite': 'crush', 'air': 'pierce', 'tower': 'pierce',
                   'worker': 'crush'},
        'strength': 1.1, 'speed': 0.9, 'theme': [0, 3, 5, 7, 10, 7, 5, 3],
    },
}

MOBILE = ('worker', 'melee', 'ranged', 'air', 'elite')
BUILDINGS = ('main', 'store', 'tower', 'study')


def unit_name(plan, role):
    return plan[role][0]


# ---- skills ------------------------------------------------------------------------

def anim(skill_node, model):
    skill_node.find('animation').set('path', 'models/%s.z3m' % model)
    return skill_node


def skill_sound(path, start=0.0):
    return sound_element('sound', True, [COMMON + 'sounds/' + path], start_time=start)


def attack_skill(name, plan, role, strength, var, reach, fields, *extra, speed=100, sound='strike.wav'):
    if not any(child.tag in ('projectile', 'projectiles') for child in extra):
        extra = (value('projectile', False), value('splash', False)) + extra
    node = S('attack', name, value('attack-strength', int(strength * plan['strength'])), value('attack-var', var),
             value('attack-range', reach), value('attack-type', plan['attack'][role]),
             value('attack-start-time', 0.5),
             E('attack-fields', None, *[value('field', f) for f in fields]), *extra,
             speed=speed, anim_speed=100, sound=skill_sound(sound, 0.5))
    return anim(node, 'attack')


def projectile(particle, splash=None):
    children = [E('projectile', {'value': 'true'}, E('particle', {'value': 'true', 'path': particle}),
                  sound_element('sound', True, [COMMON + 'sounds/impact.wav']))]
    if splash is None:
        children.append(value('splash', False))
    else:
        children.append(E('splash', {'value': 'true'}, value('radius', 1), value('damage-all', False),
                          E('particle', {'value': 'true', 'path': splash})))
    return children


def die():
    return anim(S('die', 'die_skill', value('fade', False), speed=40, anim_speed=80,
                  sound=skill_sound('fall.wav')), 'die')


# A stopped unit looks around once per completed cycle of its stop skill (ten
# times a second at this speed): with no speed it would never react again.
STOP_SKILL_SPEED = 1000


def stop(anim_speed=40):
    return anim(S('stop', 'stop_skill', speed=STOP_SKILL_SPEED, anim_speed=anim_speed), 'stop')


def move(speed):
    return anim(S('move', 'move_skill', speed=speed, anim_speed=90), 'move')


# The strengths of the mobile units: fights decide within seconds, so that a
# raid that wins the field also reaches the workers behind it. A move speed
# of 180 crosses a cell in about 22 frames: an army crosses the eight-player
# map in about three and a half minutes.
def mobile_skills(plan, role, name):
    speed = int({'worker': 165, 'melee': 180, 'ranged': 165, 'air': 255, 'elite': 195}[role] * plan['speed'])
    skills = [stop(), move(speed)]
    fields_hit = ['land', 'air'] if role in ('ranged', 'air') else ['land']
    if role == 'worker':
        skills.append(attack_skill('attack_skill', plan, role, 15, 3, 1, fields_hit))
        skills.append(anim(S('build', 'build_skill', speed=100, anim_speed=100, sound=skill_sound('hammer.wav', 0.3)),
                           'work'))
        skills.append(anim(S('harvest', 'harvest_skill', speed=100, anim_speed=100,
                             sound=skill_sound('hammer.wav', 0.3)), 'work'))
        skills.append(anim(S('repair', 'repair_skill', speed=100, anim_speed=100), 'work'))
    elif role == 'melee':
        skills.append(attack_skill('attack_skill', plan, role, 36, 6, 1, fields_hit))
        skills.append(anim(S('morph', 'morph_skill', value('anim-progress-bound', True), speed=150), 'work'))
    elif role == 'ranged':
        skills.append(attack_skill('attack_skill', plan, role, 27, 4, 6, fields_hit,
                                   *projectile('missile.xml', 'splash.xml'), speed=90, sound='shot.wav'))
    elif role == 'air':
        skills.append(attack_skill('attack_skill', plan, role, 24, 4, 3, fields_hit, speed=110))
    elif role == 'elite':
        boost = E('attack-boost', None,
                  E('target', {'value': 'ally', 'include-self': 'true'}),
                  value('allow-multiple-boosts', False), value('radius', 4),
                  E('attack-strength', {'value': 4}),
                  E('particles', {'value': 'true'},
                    E('originator-particle-file', {'path': 'rally.xml'}),
                    E('affected-particle-file', {'path': 'rallied.xml'})))
        skills.append(attack_skill('attack_skill', plan, role, 48, 6, 1, fields_hit, boost))
    skills.append(die())
    return E('skills', None, *skills)


def building_skills(plan, role):
    skills = [stop(20), anim(S('be_built', 'be_built_skill', value('anim-progress-bound', True), speed=300,
                                anim_speed=100, sound=skill_sound('hammer.wav')), 'built')]
    if role in ('main', 'study'):
        skills.append(anim(S('produce', 'produce_skill', value('anim-progress-bound', False), speed=100,
                             anim_speed=60), 'produce'))
    if role == 'study':
        skills.append(anim(S('upgrade', 'upgrade_skill', value('anim-progress-bound', False), speed=100,
                             anim_speed=60), 'produce'))
    if role == 'tower':
        skills.append(attack_skill('attack_skill', plan, role, 20, 4, 7, ['land', 'air'], *projectile('missile.xml'),
                                   speed=80, sound='shot.wav'))
    skills.append(die())
    return E('skills', None, *skills)


# ---- commands ------------------------------------------------------------------------

def cmd(class_word, name, *children, glyph=None, image=None, **requirements):
    return C(class_word, name, *children, image=image or COMMON + 'icons/%s.tga' % (glyph or class_word),
             **requirements)


# The pictures of the commands that make something, beside the unit that
# gives them: the made unit's portrait with the command's shape in a corner,
# or the upgrade's picture.
def command_picture(name):
    return 'images/%s.tga' % name


# What a worker carries home in one trip, a unit a hit. The veins and woods
# lie a walk from the hall, so the load sets the income: with ten a trip the
# computer players earned about a hundred a minute and could never field more
# than some ten warriors.
HARVEST_LOAD = 40


def mobile_commands(plan, role):
    commands = [cmd('stop', 'stop', value('stop-skill', 'stop_skill')),
                cmd('move', 'move', value('move-skill', 'move_skill')),
                cmd('attack', 'attack', value('move-skill', 'move_skill'), value('attack-skill', 'attack_skill'))]
    if role == 'worker':
        buildings = [unit_name(plan, b) for b in BUILDINGS]
        commands.append(cmd('build', 'build', value('move-skill', 'move_skill'), value('build-skill', 'build_skill'),
                            E('buildings', None, *[E('building', {'name': b}) for b in buildings]),
                            sound_element('start-sound', True, [COMMON + 'sounds/hammer.wav']),
                            sound_element('built-sound', True, [COMMON + 'sounds/done.wav'])))
        commands.append(cmd('harvest', 'harvest', value('move-skill', 'move_skill'),
                            value('harvest-skill', 'harvest_skill'), value('stop-loaded-skill', 'stop_skill'),
                            value('move-loaded-skill', 'move_skill'),
                            E('harvested-resources', None, E('resource', {'name': 'ore'}),
                              E('resource', {'name': 'timber'})),
                            value('max-load', HARVEST_LOAD), value('hits-per-unit', 1)))
        commands.append(cmd('repair', 'repair', value('move-skill', 'move_skill'),
                            value('repair-skill', 'repair_skill'),
                            E('repaired-units', None, *[E('unit', {'name': b}) for b in buildings])))
    if role == 'ranged':
        commands.append(cmd('attack_stopped', 'hold_and_shoot', value('stop-skill', 'stop_skill'),
                            value('attack-skill', 'attack_skill'), glyph='hold'))
    if role == 'melee':
        elite = unit_name(plan, 'elite')
        commands.append(cmd('morph', 'become_' + elite, value('morph-skill', 'morph_skill'),
                            E('morph-unit', {'name': elite}), value('discount', 0),
                            image=command_picture('become_' + elite), units=[unit_name(plan, 'study')], upgrades=[plan['upgrades'][0][0]]))
    return E('commands', None, *commands)


def building_commands(plan, role):
    commands = [cmd('stop', 'stop', value('stop-skill', 'stop_skill'))]
    produced = {'main': ('worker', 'melee'), 'study': ('ranged', 'air')}.get(role, ())
    for made in produced:
        name = unit_name(plan, made)
        commands.append(cmd('produce', 'produce_' + name, value('produce-skill', 'produce_skill'),
                            E('produced-unit', {'name': name}), image=command_picture('produce_' + name)))
    if role == 'study':
        for upgrade, _, _ in plan['upgrades']:
            commands.append(cmd('upgrade', 'research_' + upgrade, value('upgrade-skill', 'upgrade_skill'),
                                E('produced-upgrade', {'name': upgrade}), image=command_picture('research_' + upgrade)))
    if role == 'tower':
        commands.append(cmd('attack_stopped', 'attack', value('stop-skill', 'stop_skill'),
                            value('attack-skill', 'attack_skill'), glyph='attack'))
    return E('commands', None, *commands)


# ---- unit parameters ----------------------------------------------------------------

# Units are paid in timber as much as in ore: a camp has one ore vein, and the
# computer players send at most six workers to each resource, so ore alone
# held every army at about ten.
MOBILE_STATS = {  # hp, armour, armour type, sight, time, costs (ore, timber)
    'worker': (140, 0, 'cloth', 9, 30, (40, 10)),
    'melee': (320, 4, 'mail', 9, 45, (50, 50)),
    'ranged': (220, 1, 'cloth', 11, 50, (40, 60)),
    'air': (260, 2, 'feather', 13, 70, (80, 80)),
    'elite': (520, 6, 'mail', 10, 60, (100, 80)),
}
# A store houses and feeds ten, so that the computer players, which raise a
# store when housing runs short, are not held at their unit count. The study
# asks little ore and its upgrades no timber: the computer players spend both
# on units as they come in and never saved the price of either.
BUILDING_STATS = {  # size, height, hp, armour, time, costs (ore, timber), shelter, provisions, stores
    'main': (3, 3, 1200, 4, 300, (400, 300), -10, -12, [('ore', 2000), ('timber', 2000), ('provisions', 200)]),
    'store': (2, 2, 500, 2, 120, (0, 150), -10, -12, [('ore', 500), ('timber', 500), ('provisions', 100)]),
    'tower': (2, 4, 600, 3, 150, (150, 100), 0, 0, []),
    'study': (2, 3, 800, 3, 200, (80, 200), 0, 0, []),
}


def mobile_parameters(plan, role):
    hp, armor, armor_type, sight, time, (ore, timber) = MOBILE_STATS[role]
    costs = [('ore', ore), ('timber', timber), ('shelter', 1), ('provisions', 1)]
    costs = [c for c in costs if c[1] != 0]
    reqs = {'melee': [], 'ranged': [unit_name(plan, 'study')], 'air': [unit_name(plan, 'study')]}.get(role, [])
    upgrade_reqs = [plan['upgrades'][1][0]] if role == 'air' else []
    params = parameters(1, 2 if role != 'air' else 3, (hp, 1, {}), armor_type, ['air'] if role == 'air' else ['land'],
                        time=time, sight=sight, armor=armor, costs=costs, unit_reqs=reqs, upgrade_reqs=upgrade_reqs,
                        selection_sounds=[COMMON + 'sounds/select.wav'],
                        command_sounds=[COMMON + 'sounds/order.wav'])
    params.find('image-cancel').set('path', COMMON + 'icons/cancel.tga')
    if role == 'elite':
        params.find('levels').append(E('level', {'name': 'veteran', 'kills': 5}))
    # A faction lives by its people: it is beaten when its last worker or
    # warrior falls. Buildings alone cannot win it back (without a worker and
    # the ore for one its hall stands idle for good), and the computer players
    # attack only what their units see, so an empty camp would stand unfound.
    params.append(value('count-in-victory-conditions', True))
    return params


def building_parameters(plan, role):
    size, height, hp, armor, time, (ore, timber), shelter, provisions, stores = BUILDING_STATS[role]
    costs = [('ore', ore), ('timber', timber), ('shelter', shelter), ('provisions', provisions)]
    costs = [c for c in costs if c[1] != 0]
    reqs = [] if role == 'main' else [unit_name(plan, 'main')]
    damage = E('damage-particles', {'value': 'true'},
               E('particle-file', {'path': 'fire.xml', 'minHp': 0, 'maxHp': 40, 'ispercentbased': 'true'}))
    params = parameters(size, height, (hp, 0, {}), 'stone', ['land'], time=time, sight=12 if role == 'tower' else 9,
                        armor=armor, multi_selection=False, costs=costs, stores=stores, unit_reqs=reqs,
                        meeting_point=role in ('main', 'study'),
                        selection_sounds=[COMMON + 'sounds/select.wav'], command_sounds=[COMMON + 'sounds/order.wav'])
    params.insert(list(params).index(params.find('light')), damage)
    params.find('image-cancel').set('path', COMMON + 'icons/cancel.tga')
    if role in ('main', 'study'):
        params.find('meeting-point').set('image-path', COMMON + 'icons/meeting_point.tga')
    params.find('properties').append(value('property', 'burnable'))
    params.append(value('count-in-victory-conditions', False))
    return params


# ---- writing a faction --------------------------------------------------------------

MOBILE_ANIMATIONS = {'worker': ('stop', 'move', 'attack', 'work', 'die'), 'melee': ('stop', 'move', 'attack', 'work', 'die'),
                     'ranged': ('stop', 'move', 'attack', 'die'), 'air': ('stop', 'move', 'attack', 'die'),
                     'elite': ('stop', 'move', 'attack', 'die')}
BUILDING_ANIMATIONS = {'main': ('stop', 'built', 'produce', 'die'), 'store': ('stop', 'built', 'die'),
                       'tower': ('stop', 'built', 'attack', 'die'), 'study': ('stop', 'built', 'produce', 'die')}
BUILDING_FIGURES = {'main': 'hall', 'store': 'store', 'tower': 'tower', 'study': 'study'}


def unit_figure(plan, role, name):
    if role == 'air':
        return figures.flyer(name, 'skin.tga')
    if role in BUILDINGS:
        return figures.building(name, 'skin.tga', BUILDING_FIGURES[role])
    stature = 1.25 if role == 'elite' else 1.0
    return figures.humanoid(name, 'skin.tga', plan['weapons'][role], stature=stature,
                            bulk=1.2 if role in ('melee', 'elite') else 1.0)


# The backdrop and emblem of each role's picture. At the panel's size (some
# 26 pixels on an 800 x 600 window) the small figures alone read alike: the
# worker and the bowman, or three of the four buildings, differed by a few
# pixels. A colour of its own behind each and an emblem in the corner
# opposite the command badge tell them apart at a glance (and without
# telling red from green).
ROLE_BACKDROPS = {'worker': (175, 135, 40), 'melee': (165, 45, 45), 'ranged': (40, 135, 70),
                  'air': (60, 125, 200), 'elite': (125, 55, 165), 'main': (200, 170, 70),
                  'store': (120, 70, 35), 'tower': (55, 65, 120), 'study': (35, 150, 150)}
ROLE_EMBLEMS = {'worker': 'pick', 'melee': 'shield', 'ranged': 'slash', 'air': 'chevron', 'elite': 'flag',
                'main': 'house', 'store': 'bar', 'tower': 'ring', 'study': 'diamond'}


def unit_portrait(plan, role, badge=None):
    accent = plan['accent'] if role in MOBILE else tuple(min(255, c + 40) for c in plan['accent'])
    background = media.mix(ROLE_BACKDROPS[role], plan['colour'], 0.15)
    return media.portrait(unit_figure(plan, role, unit_name(plan, role)), plan['colour'], accent, background,
                          badge=badge, emblem=ROLE_EMBLEMS[role])


def upgrade_picture(kind):
    return media.icon(UPGRADE_COLOUR, UPGRADE_GLYPHS[kind])


def write_command_pictures(folder, plan, role):
    made = {'main': ('worker', 'melee'), 'study': ('ranged', 'air')}.get(role, ())
    for made_role in made:
        media.save_picture(os.path.join(folder, command_picture('produce_' + unit_name(plan, made_role))),
                           unit_portrait(plan, made_role, badge=COMMAND_GLYPHS['produce']))
    if role == 'melee':
        media.save_picture(os.path.join(folder, command_picture('become_' + unit_name(plan, 'elite'))),
                           unit_portrait(plan, 'elite', badge=COMMAND_GLYPHS['morph']))
    if role == 'study':
        for upgrade, _, kind in plan['upgrades']:
            media.save_picture(os.path.join(folder, command_picture('research_' + upgrade)), upgrade_picture(kind))


def write_unit(converter, faction_dir, plan, role, particles):
    name, title = plan[role]
    folder = os.path.join(faction_dir, 'units', name)
    if role in MOBILE:
        root = E('unit', None, mobile_parameters(plan, role), mobile_skills(plan, role, name),
                 mobile_commands(plan, role))
        kinds = MOBILE_ANIMATIONS[role]
    else:
        root = E('unit', None, building_parameters(plan, role), building_skills(plan, role),
                 building_commands(plan, role))
        kinds = BUILDING_ANIMATIONS[role]
    write_xml(os.path.join(folder, name + '.xml'), root, 'The %s of %s.' % (title, plan['title']))
    accent = plan['accent'] if role in MOBILE else tuple(min(255, c + 40) for c in plan['accent'])
    media.save_picture(os.path.join(folder, 'models', 'skin.tga'), media.skin(plan['colour'], accent))
    figure = unit_figure(plan, role, name)
    media.save_picture(os.path.join(folder, 'images', 'unit.tga'), unit_portrait(plan, role))
    write_command_pictures(folder, plan, role)
    for kind in kinds:
        write_animation(converter, os.path.join(folder, 'models', kind + '.z3m'), figure, kind,
                        '%s: %s animation' % (title, kind))
    for particle in particles.get(role, ()):
        particle(folder)


def write_upgrades(faction_dir, plan):
    melee, ranged, elite = (unit_name(plan, r) for r in ('melee', 'ranged', 'elite'))
    buildings = [unit_name(plan, b) for b in BUILDINGS]
    for index, (upgrade, title, kind) in enumerate(plan['upgrades']):
        bonus = (E('attack-strenght', {'value': 15, 'value-percent-multiplier': 'true'}) if kind == 'attack'
                 else E('armor', {'value': 3}))
        affected = [melee, ranged, elite] if kind == 'attack' else buildings + [melee]
        write_xml(os.path.join(faction_dir, 'upgrades', upgrade, upgrade + '.xml'), E('upgrade', None,
                  # The game never loads an upgrade's own image: it names the
                  # picture its research command shows.
                  E('image', {'path': '../../units/%s/%s' % (unit_name(plan, 'study'),
                                                             command_picture('research_' + upgrade))}),
                  E('image-cancel', {'path': COMMON + 'icons/cancel.tga'}),
                  value('time', 60 + 30 * index),
                  name_list('unit-requirements', 'unit', [unit_name(plan, 'study')]),
                  name_list('upgrade-requirements', 'upgrade', [plan['upgrades'][0][0]] if index else []),
                  resource_list('resource-requirements', [('ore', 80 + 50 * index)]),
                  E('effects', None, *[E('unit', {'name': u}) for u in affected]), bonus),
                  '%s: %s.' % (plan['title'], title))


# The computer players attack beyond their base only while it counts as stable,
# with more pure warriors than their minWarriors, which every massive attack
# (one a second while an enemy stays in sight) raised by the level's step up to
# MaxMinWarriors: fourteen after the first skirmish, or drawn anew up to twenty-
# four at the mega level, so armies of about ten held back for good. The steps
# are nought: every level marches out with four pure warriors (and the mega
# level, staying below MaxMinWarriors, never draws its minimum anew).
def ai_behavior(plan):
    u = lambda role, minimum: E('unit', {'name': unit_name(plan, role), 'minimum': minimum})
    return E('ai-behavior', None,
             E('static-values', None, E('static', {'type-name': 'MaxBuildRadius', 'value': 35}),
               E('static', {'type-name': 'VillageRadius', 'value': 15}),
               E('static', {'type-name': 'MinStaticResourceCount', 'value': 3}),
               E('static', {'type-name': 'MinMinWarriors', 'value': 3}),
               E('static', {'type-name': 'MaxMinWarriors', 'value': 6}),
               E('static', {'type-name': 'MinMinWarriorsExpandCpuEasy', 'value': 0}),
               E('static', {'type-name': 'MinMinWarriorsExpandCpuNormal', 'value': 0}),
               E('static', {'type-name': 'MinMinWarriorsExpandCpuUltra', 'value': 0}),
               E('static', {'type-name': 'MinMinWarriorsExpandCpuMega', 'value': 0}),
               E('static', {'type-name': 'MaxExpansions', 'value': 2})),
             E('worker-units', None, u('worker', 5)),
             E('warrior-units', None, u('melee', 4), u('ranged', 4), u('air', 2), u('elite', 1)),
             E('resource-producer-units', None, u('store', 3)),
             E('building-units', None, u('main', 1), u('store', 1), u('study', 1), u('tower', 2)),
             E('upgrades', None, *[E('upgrade', {'name': up[0]}) for up in plan['upgrades']]))


def write_faction(converter, tree_dir, name, plan, particles, serial):
    faction_dir = os.path.join(tree_dir, 'factions', name)
    for role in MOBILE + BUILDINGS:
        write_unit(converter, faction_dir, plan, role, particles)
    write_upgrades(faction_dir, plan)
    media.save_ogg(os.path.join(faction_dir, 'music', 'theme.ogg'), media.melody(plan['theme'], 0.4), serial)
    write_xml(os.path.join(faction_dir, name + '.xml'), E('faction', None,
              E('starting-resources', None, *[E('resource', {'name': r, 'amount': a}) for r, a in
                                              [('ore', 600), ('timber', 400), ('shelter', 0), ('provisions', 40)]]),
              E('starting-units', None, E('unit', {'name': unit_name(plan, 'main'), 'amount': 1}),
                E('unit', {'name': unit_name(plan, 'worker'), 'amount': 4}),
                E('unit', {'name': unit_name(plan, 'melee'), 'amount': 1})),
              E('music', {'value': 'true', 'path': 'music/theme.ogg'}),
              ai_behavior(plan)),
              '%s: what a match starts with, its music and the computer player\'s tables.' % plan['title'])


# ---- resources, tree file, texts -------------------------------------------------------

def write_resources(converter, tree_dir):
    def image(name, colour, glyph):
        media.save_picture(os.path.join(tree_dir, 'resources', name, 'images', name + '.tga'), media.icon(colour, glyph))

    folder = os.path.join(tree_dir, 'resources', 'ore')
    image('ore', (150, 110, 60), 'diamond')
    media.save_picture(os.path.join(folder, 'models', 'skin.tga'), media.skin((120, 110, 100), (200, 160, 60)))
    write_animation(converter, os.path.join(folder, 'models', 'ore.z3m'), figures.ore_pile('ore', 'skin.tga'),
                    'stop', 'An ore vein.')
    write_xml(os.path.join(folder, 'ore.xml'), E('resource', None, E('image', {'path': 'images/ore.tga'}),
              E('type', {'value': 'tech'}, E('model', {'path': 'models/ore.z3m'}, value('particles', False)),
                value('default-amount', 2000), value('resource-number', 1))), 'Mined from veins on the map.')
    image('timber', (90, 60, 30), 'bar')
    write_xml(os.path.join(tree_dir, 'resources', 'timber', 'timber.xml'), E('resource', None,
              E('image', {'path': 'images/timber.tga'}),
              E('type', {'value': 'tileset'}, value('default-amount', 400), value('tileset-object', 1))),
              'Felled from the tileset\'s trees (object kind 1).')
    image('shelter', (120, 120, 160), 'square')
    write_xml(os.path.join(tree_dir, 'resources', 'shelter', 'shelter.xml'), E('resource', None,
              E('image', {'path': 'images/shelter.tga'}), E('type', {'value': 'static'}), value('display', True)),
              'Housing: held by every unit for as long as it lives, given by halls and stores.')
    image('provisions', (170, 140, 50), 'disc')
    write_xml(os.path.join(tree_dir, 'resources', 'provisions', 'provisions.xml'), E('resource', None,
              E('image', {'path': 'images/provisions.tga'}), E('type', {'value': 'consumable'}, value('interval', 30)),
              value('display', True)),
              'Eaten by every unit each half minute, made by halls and stores.')


def write_tree_file(tree_dir):
    write_xml(os.path.join(tree_dir, TREE + '.xml'), E('tech-tree', None,
              E('description', {'value': 'Two peoples fight over the ember fields.'}),
              E('attack-types', None, *[E('attack-type', {'name': n}) for n in ATTACK_TYPES]),
              E('armor-types', None, *[E('armor-type', {'name': n}) for n in ARMOR_TYPES]),
              E('damage-multipliers', None, *[E('damage-multiplier', {'attack': a, 'armor': r, 'value': DAMAGE[a][r]})
                                              for a in ATTACK_TYPES for r in ARMOR_TYPES])),
              'Attack and armour kinds with the whole damage table.')


def command_titles():
    return {'stop': 'Stop', 'move': 'Move', 'attack': 'Attack', 'build': 'Build', 'harvest': 'Harvest',
            'repair': 'Repair', 'hold_and_shoot': 'Hold And Shoot'}


def write_texts(tree_dir):
    texts = {'TechTreeName': 'Emberfield'}
    texts.update({'ResourceTypeName_' + k: v for k, v in RESOURCES.items()})
    texts.update({'AttackTypeName_' + a: a.capitalize() for a in ATTACK_TYPES})
    texts.update({'ArmorTypeName_' + a: a.capitalize() for a in ARMOR_TYPES})
    texts.update({'CommandName_' + k: v for k, v in command_titles().items()})
    texts['LevelName_veteran'] = 'Veteran'
    for faction, plan in FACTIONS.items():
        texts['FactionName_' + faction] = plan['title']
        for role in MOBILE + BUILDINGS:
            name, title = plan[role]
            texts['UnitTypeName_' + name] = title
            if role in ('main', 'study'):
                made = {'main': ('worker', 'melee'), 'study': ('ranged', 'air')}[role]
                for m in made:
                    texts['CommandName_produce_' + unit_name(plan, m)] = 'Train ' + plan[m][1]
        texts['CommandName_become_' + unit_name(plan, 'elite')] = 'Become ' + plan['elite'][1]
        for upgrade, title, _ in plan['upgrades']:
            texts['UpgradeTypeName_' + upgrade] = title
            texts['CommandName_research_' + upgrade] = 'Research ' + title
    lang_file(os.path.join(tree_dir, 'lang', TREE + '_english.lng'), texts)
    return texts


def write_common(tree_dir):
    common = os.path.join(tree_dir, 'commondata')
    for name, glyph in COMMAND_GLYPHS.items():
        if name in PICTURED_BY_WHAT_THEY_MAKE:
            continue
        media.save_picture(os.path.join(common, 'icons', name + '.tga'), media.icon(COMMAND_COLOUR, glyph))
    sounds = {
        'select.wav': media.tone_sound(660, 0.12, 20), 'order.wav': media.tone_sound(520, 0.12, 20),
        'strike.wav': media.noise_sound(3, 0.2, 0.5, 20), 'shot.wav': media.noise_sound(5, 0.15, 0.8, 30),
        'impact.wav': media.noise_sound(7, 0.25, 0.3, 16), 'fall.wav': media.noise_sound(11, 0.5, 0.1, 6),
        'hammer.wav': media.noise_sound(13, 0.15, 0.6, 25), 'done.wav': media.tone_sound(880, 0.3, 8),
    }
    for name, values in sounds.items():
        media.save_sound(os.path.join(common, 'sounds', name), values)


def write_tree(converter, techs_dir, particles):
    tree_dir = os.path.join(techs_dir, TREE)
    write_tree_file(tree_dir)
    write_resources(converter, tree_dir)
    write_common(tree_dir)
    for serial, (name, plan) in enumerate(sorted(FACTIONS.items()), start=10):
        write_faction(converter, tree_dir, name, plan, particles, serial)
    write_texts(tree_dir)
    return tree_dir
