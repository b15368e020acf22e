"""The figures of the content: people, flyers, buildings and map objects, as
parts for models.Model. Sizes are in cells (a unit of size 1 fits 1 x 1)."""
from .models import TEAM_UV, Model, Part, banner, box, cone, cylinder, rotate_x, rotate_z, chain, translate

SKIN_UV = (0.0, 0.0, 0.5, 0.5)
ACCENT_UV = (0.5, 0.0, 1.0, 0.5)


def humanoid(name, texture, weapon='blade', stature=1.0, bulk=1.0):
    """Legs, body, head, a team-coloured tabard and a weapon arm."""
    h = stature
    parts = [
        Part(box(0.18 * bulk, 0.5 * h, 0.18), translate(-0.12, 0, 0), role='leg_l', pivot=(0, 0.5 * h, 0)),
        Part(box(0.18 * bulk, 0.5 * h, 0.18), translate(0.12, 0, 0), role='leg_r', pivot=(0, 0.5 * h, 0)),
        Part(box(0.45 * bulk, 0.55 * h, 0.25), translate(0, 0.5 * h, 0), role='body'),
        Part(cylinder(0.13, 0.22 * h, 6, uv=ACCENT_UV), translate(0, 1.07 * h, 0), role='body'),
        Part(box(0.47 * bulk, 0.35 * h, 0.27, uv=TEAM_UV), translate(0, 0.62 * h, 0), team=True, role='body'),
    ]
    shoulder = (0.3 * bulk, 0.98 * h, 0)
    arm = box(0.12, 0.45 * h, 0.12)
    parts.append(Part(arm, chain(translate(shoulder[0], shoulder[1] - 0.45 * h, 0)), role='arm', pivot=shoulder))
    parts.append(Part(box(0.12, 0.45 * h, 0.12), translate(-shoulder[0], shoulder[1] - 0.45 * h, 0), role='body'))
    tools = {
        'blade': box(0.06, 0.7 * h, 0.04, uv=ACCENT_UV),
        'pike': box(0.05, 1.5 * h, 0.05, uv=ACCENT_UV),
        'sling': cylinder(0.06, 0.3 * h, 5, uv=ACCENT_UV),
        'tool': cone(0.1, 0.35 * h, 5, uv=ACCENT_UV),
        'club': cylinder(0.05, 0.7 * h, 5, top_radius=0.12, uv=ACCENT_UV),
    }
    parts.append(Part(tools[weapon], chain(translate(shoulder[0], shoulder[1] - 0.5 * h, 0.08), rotate_x(1.2)),
                      role='arm', pivot=shoulder))
    return Model(name, texture, parts)


def flyer(name, texture):
    """A winged mount with a rider; the wings beat."""
    parts = [
        Part(box(0.3, 0.3, 0.9), translate(0, 1.2, 0), role='body'),
        Part(cone(0.12, 0.35, 5, uv=ACCENT_UV), chain(translate(0, 1.35, 0.45), rotate_x(1.57)), role='body'),
        Part(box(0.9, 0.05, 0.4), translate(0.6, 1.4, 0), role='wing', pivot=(0.15, 1.4, 0)),
        Part(box(0.9, 0.05, 0.4), translate(-0.6, 1.4, 0), role='wing', pivot=(-0.15, 1.4, 0)),
        Part(box(0.2, 0.3, 0.2, uv=TEAM_UV), translate(0, 1.5, -0.1), team=True, role='body'),
        Part(banner(0.3, 0.4), chain(translate(0, 1.0, -0.45)), team=True, role='flag'),
    ]
    return Model(name, texture, parts)


def building(name, texture, kind):
    """Buildings of a footprint of `size` cells: a hall, a store, a tower or a
    house of learning, each with a team-coloured banner."""
    if kind == 'hall':
        parts = [Part(box(2.6, 1.4, 2.6), translate(0, 0, 0), role='still'),
                 Part(cone(1.9, 1.2, 4, uv=ACCENT_UV), translate(0, 1.4, 0), role='still'),
                 Part(cylinder(0.35, 2.6, 6), translate(1.0, 0, 1.0), role='still'),
                 Part(box(2.64, 0.3, 2.64, uv=TEAM_UV), translate(0, 1.0, 0), team=True, role='still'),
                 Part(banner(0.6, 0.8), translate(1.0, 2.0, 1.36), team=True, role='flag')]
    elif kind == 'store':
        parts = [Part(box(1.8, 1.0, 1.8), translate(0, 0, 0), role='still'),
                 Part(cylinder(0.6, 1.4, 8, top_radius=0.5), translate(-0.4, 0, -0.4), role='still'),
                 Part(cone(0.65, 0.5, 8, uv=ACCENT_UV), translate(-0.4, 1.4, -0.4), role='still'),
                 Part(banner(0.5, 0.6), translate(0.5, 0.5, 0.91), team=True, role='flag')]
    elif kind == 'tower':
        parts = [Part(cylinder(0.7, 2.8, 8, top_radius=0.55), translate(0, 0, 0), role='still'),
                 Part(cylinder(0.75, 0.5, 8, uv=ACCENT_UV), translate(0, 2.8, 0), role='turret'),
                 Part(cylinder(0.72, 0.25, 8, uv=TEAM_UV), translate(0, 2.3, 0), team=True, role='still'),
                 Part(banner(0.4, 0.5), translate(0, 3.0, 0.78), team=True, role='flag')]
    else:  # 'study'
        parts = [Part(box(1.8, 1.2, 1.8), translate(0, 0, 0), role='still'),
                 Part(cylinder(0.5, 0.6, 8), translate(0, 1.2, 0), role='still'),
                 Part(cone(0.7, 0.7, 8, uv=ACCENT_UV), translate(0, 1.8, 0), role='turret'),
                 Part(box(1.84, 0.25, 1.84, uv=TEAM_UV), translate(0, 0.8, 0), team=True, role='still'),
                 Part(banner(0.5, 0.6), translate(0.6, 0.4, 0.91), team=True, role='flag')]
    return Model(name, texture, parts)


def tree(name, texture, height=2.5, crowns=2):
    parts = [Part(cylinder(0.12, height * 0.45, 6), translate(0, 0, 0), role='still')]
    for i in range(crowns):
        parts.append(Part(cone(0.7 - 0.2 * i, height * 0.4, 7, uv=ACCENT_UV),
                          translate(0, height * (0.35 + 0.22 * i), 0), role='crown'))
    return Model(name, texture, parts)


def rock(name, texture, size=0.6, tilt=0.3):
    parts = [Part(cylinder(size, size * 0.7, 5, top_radius=size * 0.5), rotate_z(tilt * 0.2), role='still'),
             Part(cylinder(size * 0.5, size * 0.5, 5, top_radius=size * 0.2, uv=ACCENT_UV),
                  translate(size * 0.5, 0, size * 0.3), role='still')]
    return Model(name, texture, parts)


def ore_pile(name, texture):
    parts = [Part(cone(0.8, 0.7, 6), translate(0, 0, 0), role='still'),
             Part(cone(0.4, 0.6, 5, uv=ACCENT_UV), translate(0.4, 0, 0.3), role='still'),
             Part(cone(0.35, 0.5, 5, uv=ACCENT_UV), translate(-0.4, 0, -0.2), role='still')]
    return Model(name, texture, parts)


def bush(name, texture):
    return Model(name, texture, [Part(cylinder(0.4, 0.5, 6, top_radius=0.25, uv=ACCENT_UV), translate(0, 0, 0),
                                      role='crown')])


def ruin(name, texture):
    return Model(name, texture, [Part(box(0.3, 1.2, 0.3), translate(-0.4, 0, 0), role='still'),
                                 Part(box(0.3, 0.7, 0.3), translate(0.4, 0, 0.1), role='still'),
                                 Part(box(1.1, 0.2, 0.3, uv=ACCENT_UV), translate(0, 0, -0.4), role='still')])


def brazier(name, texture):
    """The animated object: a standing fire bowl whose flame flickers."""
    return Model(name, texture, [Part(cylinder(0.08, 0.8, 5), translate(0, 0, 0), role='still'),
                                 Part(cylinder(0.3, 0.2, 7, top_radius=0.4), translate(0, 0.8, 0), role='still'),
                                 Part(cone(0.25, 0.45, 6, uv=ACCENT_UV), translate(0, 1.0, 0), role='flame',
                                      pivot=(0, 1.0, 0))])


def banner_pole(name, texture):
    return Model(name, texture, [Part(cylinder(0.05, 1.8, 5), translate(0, 0, 0), role='still'),
                                 Part(banner(0.6, 0.5, uv=ACCENT_UV), translate(0.3, 1.2, 0), role='flag',
                                      pivot=(0, 1.2, 0))])
