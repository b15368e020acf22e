"""Low-poly models built from boxes, cylinders, cones and banners, posed once
per animation frame, written in the XML model form and converted to Z3M by
the project's xml2z3m.

The XML form's "twoSided" flag is the game's team-colour bit: meshes with
team=True take the team colour through the transparent pixels of their skin.
"""
import math
import os
import subprocess

# ---- geometry ----------------------------------------------------------------
# A shape is (positions, normals, texcoords, triangles), in local coordinates
# with y up and the shape standing on y = 0.


def box(sx, sy, sz, uv=(0.0, 0.0, 0.5, 0.5)):
    u0, v0, u1, v1 = uv
    hx, hz = sx / 2.0, sz / 2.0
    faces = [  # normal, four corners counter-clockwise seen from outside
        ((0, 0, 1), [(-hx, 0, hz), (hx, 0, hz), (hx, sy, hz), (-hx, sy, hz)]),
        ((0, 0, -1), [(hx, 0, -hz), (-hx, 0, -hz), (-hx, sy, -hz), (hx, sy, -hz)]),
        ((1, 0, 0), [(hx, 0, hz), (hx, 0, -hz), (hx, sy, -hz), (hx, sy, hz)]),
        ((-1, 0, 0), [(-hx, 0, -hz), (-hx, 0, hz), (-hx, sy, hz), (-hx, sy, -hz)]),
        ((0, 1, 0), [(-hx, sy, hz), (hx, sy, hz), (hx, sy, -hz), (-hx, sy, -hz)]),
        ((0, -1, 0), [(-hx, 0, -hz), (hx, 0, -hz), (hx, 0, hz), (-hx, 0, hz)]),
    ]
    corners_uv = [(u0, v0), (u1, v0), (u1, v1), (u0, v1)]
    return quads(faces, corners_uv)


def quads(faces, corners_uv):
    positions, normals, texcoords, triangles = [], [], [], []
    for normal, corners in faces:
        base = len(positions)
        positions += corners
        normals += [normal] * 4
        texcoords += corners_uv
        triangles += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return positions, normals, texcoords, triangles


def cylinder(radius, height, sides=8, top_radius=None, uv=(0.0, 0.0, 0.5, 0.5)):
    """A prism of the given number of sides; top_radius 0 makes a cone."""
    top = radius if top_radius is None else top_radius
    u0, v0, u1, v1 = uv
    positions, normals, texcoords, triangles = [], [], [], []
    slope = (radius - top) / height
    for i in range(sides):
        a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
        am = (a0 + a1) / 2
        length = math.sqrt(1 + slope * slope)
        normal = (math.cos(am) / length, slope / length, math.sin(am) / length)
        base = len(positions)
        positions += [(radius * math.cos(a0), 0, radius * math.sin(a0)),
                      (top * math.cos(a0), height, top * math.sin(a0)),
                      (top * math.cos(a1), height, top * math.sin(a1)),
                      (radius * math.cos(a1), 0, radius * math.sin(a1))]
        normals += [normal] * 4
        uu0 = u0 + (u1 - u0) * i / sides
        uu1 = u0 + (u1 - u0) * (i + 1) / sides
        texcoords += [(uu0, v0), (uu0, v1), (uu1, v1), (uu1, v0)]
        triangles += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    for y, r, up in ((height, top, 1), (0, radius, -1)):
        if r <= 0:
            continue
        centre = len(positions)
        positions.append((0, y, 0))
        normals.append((0, up, 0))
        texcoords.append(((u0 + u1) / 2, (v0 + v1) / 2))
        for i in range(sides):
            a = 2 * math.pi * i / sides
            positions.append((r * math.cos(a), y, r * math.sin(a)))
            normals.append((0, up, 0))
            texcoords.append((u0 + (u1 - u0) * (0.5 + 0.5 * math.cos(a)), v0 + (v1 - v0) * (0.5 + 0.5 * math.sin(a))))
        for i in range(sides):
            a, b = centre + 1 + i, centre + 1 + (i + 1) % sides
            triangles.append((centre, b, a) if up > 0 else (centre, a, b))
    return positions, normals, texcoords, triangles


def cone(radius, height, sides=8, uv=(0.0, 0.0, 0.5, 0.5)):
    return cylinder(radius, height, sides, top_radius=0.0, uv=uv)


def banner(width, height, uv=(0.5, 0.5, 1.0, 1.0)):
    """A flat cloth hanging from y = height down to 0, both faces."""
    u0, v0, u1, v1 = uv
    w = width / 2.0
    faces = [((0, 0, 1), [(-w, 0, 0), (w, 0, 0), (w, height, 0), (-w, height, 0)]),
             ((0, 0, -1), [(w, 0, 0), (-w, 0, 0), (-w, height, 0), (w, height, 0)])]
    return quads(faces, [(u0, v0), (u1, v0), (u1, v1), (u0, v1)])


TEAM_UV = (0.5, 0.5, 1.0, 1.0)   # the transparent quarter of a skin (its upper right: t grows upward)


# ---- posing --------------------------------------------------------------------
# A pose is a 3x4 affine matrix as three rows.

def identity():
    return [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]]


def multiply(a, b):
    rows = []
    for i in range(3):
        row = [sum(a[i][k] * b[k][j] for k in range(3)) for j in range(4)]
        row[3] += a[i][3]
        rows.append(row)
    return rows


def translate(x, y, z):
    return [[1, 0, 0, x], [0, 1, 0, y], [0, 0, 1, z]]


def scale(sx, sy, sz):
    return [[sx, 0, 0, 0], [0, sy, 0, 0], [0, 0, sz, 0]]


def rotate_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return [[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0]]


def rotate_y(angle):
    c, s = math.cos(angle), math.sin(angle)
    return [[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0]]


def rotate_z(angle):
    c, s = math.cos(angle), math.sin(angle)
    return [[c, -s, 0, 0], [s, c, 0, 0], [0, 0, 1, 0]]


def chain(*matrices):
    result = identity()
    for m in matrices:
        result = multiply(result, m)
    return result


def apply_point(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3))


def apply_normal(m, n):
    v = [m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2] for i in range(3)]
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


class Part:
    """A shape placed at rest by `place` and moved in each frame by
    `motion(phase, role)` (phase 0..1 over the animation), applied around
    the pivot."""

    def __init__(self, shape, place, team=False, role=None, pivot=(0, 0, 0)):
        self.shape, self.place, self.team, self.role, self.pivot = shape, place, team, role, pivot


class Model:
    """Parts in two meshes (skin and team colour), posed over the frames."""

    def __init__(self, name, texture, parts):
        self.name, self.texture, self.parts = name, texture, parts


def posed(part, frame_pose, whole_pose):
    px, py, pz = part.pivot
    return chain(whole_pose, translate(px, py, pz), frame_pose, translate(-px, -py, -pz), part.place)


def number(v):
    v = round(v, 6)
    if abs(v) < 5e-7:
        v = 0.0
    return '%.6f' % v


def mesh_xml(name, texture, parts, frames, motions, team):
    motion, whole = motions
    lines = []
    frame_vertices, frame_normals = [], []
    texcoords, indices = [], []
    for f in range(frames):
        vertices, normals = [], []
        for part in parts:
            phase = f / (frames - 1) if frames > 1 else 0.0
            pose = posed(part, motion(phase, part.role), whole(phase))
            positions, part_normals, _, _ = part.shape
            vertices += [apply_point(pose, p) for p in positions]
            normals += [apply_normal(pose, n) for n in part_normals]
        frame_vertices.append(vertices)
        frame_normals.append(normals)
    base = 0
    for part in parts:
        positions, _, part_uv, triangles = part.shape
        texcoords += part_uv
        for t in triangles:
            indices += [base + i for i in t]
        base += len(positions)
    lines.append('\t<Mesh name="%s" frameCount="%d" vertexCount="%d" indexCount="%d" specularPower="%s" '
                 'opacity="1.000000" twoSided="%s" customColor="false" diffuseTexture="true">'
                 % (name, frames, base, len(indices), number(10), 'true' if team else 'false'))
    lines.append('\t\t<Diffuse>\n\t\t\t<Color r="1.000000" g="1.000000" b="1.000000"/>\n\t\t</Diffuse>')
    lines.append('\t\t<Specular>\n\t\t\t<Color r="0.300000" g="0.300000" b="0.300000"/>\n\t\t</Specular>')
    lines.append('\t\t<Texture name="%s"/>' % texture)
    for tag, item, per_frame in (('Vertices', 'Vertex', frame_vertices), ('Normals', 'Normal', frame_normals)):
        for f, values in enumerate(per_frame):
            lines.append('\t\t<%s frame="%d">' % (tag, f))
            lines += ['\t\t\t<%s x="%s" y="%s" z="%s"/>' % ((item,) + tuple(number(c) for c in v)) for v in values]
            lines.append('\t\t</%s>' % tag)
    lines.append('\t\t<TexCoords>')
    lines += ['\t\t\t<ST s="%s" t="%s"/>' % (number(s), number(t)) for s, t in texcoords]
    lines.append('\t\t</TexCoords>')
    lines.append('\t\t<Indices>')
    lines += ['\t\t\t<Ix i="%d"/>' % i for i in indices]
    lines.append('\t\t</Indices>')
    lines.append('\t</Mesh>')
    return lines


def model_xml(model, frames, motion, comment):
    lines = ['<?xml version="1.0" encoding="ASCII" ?>', '<!DOCTYPE Z3M SYSTEM "z3m.dtd">',
             '<!-- %s -->' % comment, '<Z3M version="4">']
    for team in (False, True):
        parts = [p for p in model.parts if p.team == team]
        if parts:
            lines += mesh_xml(model.name + ('_team' if team else ''), model.texture, parts, frames, motion, team)
    lines.append('</Z3M>')
    return '\n'.join(lines) + '\n'


class Converter:
    """Writes model XML next to the output (or into a kept folder) and runs
    xml2z3m on it."""

    def __init__(self, xml2z3m, keep_xml_root=None, out_root=None):
        self.xml2z3m, self.keep_xml_root, self.out_root = xml2z3m, keep_xml_root, out_root
        self.written = 0

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if self.keep_xml_root:
            source = os.path.join(self.keep_xml_root, os.path.relpath(path, self.out_root)) + '.xml'
            os.makedirs(os.path.dirname(source), exist_ok=True)
        else:
            source = path + '.xml'
        with open(source, 'w', encoding='ascii', newline='\n') as out:
            out.write(text)
        subprocess.run([self.xml2z3m, source, path], check=True, stdout=subprocess.DEVNULL)
        if not self.keep_xml_root:
            os.remove(source)
        self.written += 1


# ---- animations ------------------------------------------------------------------
# motion(phase, role) gives the frame pose of parts of that role.

def swing(phase):
    return math.sin(phase * 2 * math.pi)


def animation(kind):
    """The part motion and the whole-model motion of an animation kind."""
    def still(phase):
        return identity()

    def stop(phase, role):
        if role == 'body':
            return translate(0, 0.03 * swing(phase), 0)
        if role == 'flag':
            return rotate_y(0.2 * swing(phase))
        if role == 'wing':
            return rotate_z(0.3 * swing(phase))
        return identity()

    def move(phase, role):
        s = swing(phase)
        return {'leg_l': rotate_x(0.6 * s), 'leg_r': rotate_x(-0.6 * s), 'arm': rotate_x(-0.4 * s),
                'body': translate(0, 0.05 * abs(s), 0), 'wing': rotate_z(0.8 * s),
                'flag': rotate_y(0.4 * s)}.get(role, identity())

    def attack(phase, role):
        strike = math.sin(phase * math.pi)
        return {'arm': rotate_x(-1.6 * strike), 'body': rotate_y(0.2 * strike),
                'wing': rotate_z(0.5 * swing(phase)), 'turret': rotate_y(0.4 * strike)}.get(role, identity())

    def die(phase, role):
        return identity()

    def fall(phase):
        return chain(translate(0, -0.1 * phase, 0), rotate_z(1.4 * phase * phase))

    def work(phase, role):
        return {'arm': rotate_x(-1.0 * abs(swing(phase))), 'body': rotate_x(0.2 * abs(swing(phase)))}.get(
            role, identity())

    def rise(phase):
        return scale(1.0, 0.15 + 0.85 * phase, 1.0)

    def produce(phase, role):
        return {'flag': rotate_y(0.6 * swing(phase)), 'turret': rotate_y(0.3 * swing(phase))}.get(role, identity())

    def sway(phase, role):
        return {'crown': rotate_z(0.05 * swing(phase)), 'flag': rotate_y(0.3 * swing(phase)),
                'flame': scale(1.0, 0.8 + 0.3 * abs(swing(phase)), 1.0)}.get(role, identity())

    return {'stop': (stop, still), 'move': (move, still), 'attack': (attack, still), 'die': (die, fall),
            'work': (work, still), 'built': (die, rise), 'produce': (produce, still), 'sway': (sway, still)}[kind]


FRAMES = {'stop': 3, 'move': 6, 'attack': 5, 'die': 5, 'work': 5, 'built': 5, 'produce': 4, 'sway': 4}


def write_animation(converter, path, model, kind, comment):
    converter.write(path, model_xml(model, FRAMES[kind], animation(kind), comment))
