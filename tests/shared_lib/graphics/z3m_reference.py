#!/usr/bin/env python3
"""Reference writer and checker of Z3M model files, written from the byte
layout alone so that the model reader and writer are checked against an
independent implementation.

  z3m_reference.py write SPEC.json OUT.z3m   writes a version 2, 3 or 4 file
  z3m_reference.py check FILE.z3m SPEC.json  reads a version-4 file and exits 0
                                             when it holds exactly the spec

A spec is {"version": 2|3|4, "type": 0, "meshes": [...]}; each mesh gives
"frames" (vertex positions per frame), "normals" (per frame), "indices" and,
depending on the version, the header fields below. Any header field may be
given explicitly to write an inconsistent file.
"""
import json
import struct
import sys


def name_field(text, size=64):
    data = text.encode("latin-1")[:size]
    return data + b"\0" * (size - len(data))


def vec3_block(frames):
    return b"".join(struct.pack("<3f", *v) for frame in frames for v in frame)


def vec2_block(coords):
    return b"".join(struct.pack("<2f", *c) for c in coords)


def index_block(indices):
    return b"".join(struct.pack("<I", i) for i in indices)


def point_count(mesh):
    return mesh.get("vertexCount", len(mesh["frames"][0]) if mesh["frames"] else 0)


def v4_mesh(mesh):
    textures = mesh.get("textures", 0)
    out = name_field(mesh.get("name", ""))
    out += struct.pack("<3I", mesh.get("frameCount", len(mesh["frames"])), point_count(mesh),
                       mesh.get("indexCount", len(mesh["indices"])))
    out += struct.pack("<3f", *mesh.get("diffuse", [0, 0, 0]))
    out += struct.pack("<3f", *mesh.get("specular", [0, 0, 0]))
    out += struct.pack("<2f", mesh.get("specularPower", 0.0), mesh.get("opacity", 1.0))
    out += struct.pack("<2I", mesh.get("properties", 0), textures)
    names = iter(mesh.get("textureNames", []))
    for slot in range(5):
        if textures & (1 << slot):
            out += name_field(next(names, ""))
    out += vec3_block(mesh["frames"]) + vec3_block(mesh["normals"])
    if textures != 0:
        out += vec2_block(mesh.get("texcoords", []))
    return out + index_block(mesh["indices"])


def old_mesh_tail(mesh, texture_sets):
    out = vec3_block(mesh["frames"]) + vec3_block(mesh["normals"])
    for coords in texture_sets:
        out += vec2_block(coords)
    for colour in mesh.get("colorFrames", [[0, 0, 0, 1]]):
        out += struct.pack("<4f", *colour)
    return out + index_block(mesh["indices"])


def old_counts(mesh, texcoord_frames):
    frames = len(mesh["frames"])
    return struct.pack("<6I", mesh.get("vertexFrameCount", frames), mesh.get("normalFrameCount", frames),
                       mesh.get("texCoordFrameCount", texcoord_frames),
                       mesh.get("colorFrameCount", len(mesh.get("colorFrames", [[0, 0, 0, 1]]))),
                       point_count(mesh), mesh.get("indexCount", len(mesh["indices"])))


def v3_mesh(mesh):
    sets = mesh.get("texcoordSets", [])
    properties = mesh.get("properties", 0 if sets else 1)
    out = old_counts(mesh, len(sets)) + struct.pack("<I", properties) + name_field(mesh.get("texName", ""))
    return out + old_mesh_tail(mesh, sets if not properties & 1 else [])


def v2_mesh(mesh):
    coords = mesh.get("texcoords")
    has_texture = mesh.get("hasTexture", 1 if coords is not None else 0)
    out = old_counts(mesh, 1) + struct.pack("<B2x", has_texture) + name_field(mesh.get("texName", "")) + b"\0"
    return out + old_mesh_tail(mesh, [coords] if has_texture else [])


def write(spec):
    version = spec["version"]
    meshes = spec["meshes"]
    out = b"Z3M" + struct.pack("<B", version)
    if version == 4:
        out += struct.pack("<HB", spec.get("meshCount", len(meshes)), spec.get("type", 0))
        return out + b"".join(v4_mesh(m) for m in meshes)
    out += struct.pack("<I", spec.get("meshCount", len(meshes)))
    writer = v3_mesh if version == 3 else v2_mesh
    return out + b"".join(writer(m) for m in meshes)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("file ends at %d, %d more bytes wanted" % (len(self.data), size))
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def text(self):
        raw = self.take("64s")[0]
        return raw.split(b"\0", 1)[0].decode("latin-1")

    def vec3s(self, count):
        return [list(self.take("<3f")) for _ in range(count)]


def read_v4(data):
    r = Reader(data)
    if r.take("3s")[0] != b"Z3M":
        raise ValueError("no Z3M id")
    version = r.take("<B")[0]
    if version != 4:
        raise ValueError("version %d" % version)
    mesh_count, model_type = r.take("<HB")
    meshes = []
    for _ in range(mesh_count):
        m = {"name": r.text()}
        frames, vertices, indices = r.take("<3I")
        m["diffuse"] = list(r.take("<3f"))
        m["specular"] = list(r.take("<3f"))
        m["specularPower"], m["opacity"] = r.take("<2f")
        m["properties"], m["textures"] = r.take("<2I")
        m["textureNames"] = [r.text() for slot in range(5) if m["textures"] & (1 << slot)]
        m["frames"] = [r.vec3s(vertices) for _ in range(frames)]
        m["normals"] = [r.vec3s(vertices) for _ in range(frames)]
        if m["textures"] != 0:
            m["texcoords"] = [list(r.take("<2f")) for _ in range(vertices)]
        m["indices"] = [r.take("<I")[0] for _ in range(indices)]
        meshes.append(m)
    if r.at != len(data):
        raise ValueError("%d bytes after the last mesh" % (len(data) - r.at))
    return {"version": 4, "type": model_type, "meshes": meshes}


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def same(expected, found, where, problems):
    if isinstance(expected, list):
        if not isinstance(found, list) or len(found) != len(expected):
            problems.append("%s: expected %r, found %r" % (where, expected, found))
            return
        for i, (e, f) in enumerate(zip(expected, found)):
            same(e, f, "%s[%d]" % (where, i), problems)
    elif isinstance(expected, float) or isinstance(found, float):
        if f32(expected) != found:
            problems.append("%s: expected %r, found %r" % (where, expected, found))
    elif expected != found:
        problems.append("%s: expected %r, found %r" % (where, expected, found))


def check(path, spec):
    with open(path, "rb") as f:
        found = read_v4(f.read())
    problems = []
    same(len(spec["meshes"]), len(found["meshes"]), "meshCount", problems)
    for i, (e, f) in enumerate(zip(spec["meshes"], found["meshes"])):
        for key in e:
            same(e[key], f.get(key), "mesh %d %s" % (i, key), problems)
    for p in problems:
        print(p)
    return 0 if not problems else 1


def main(argv):
    if len(argv) == 4 and argv[1] == "write":
        with open(argv[2]) as f:
            spec = json.load(f)
        with open(argv[3], "wb") as f:
            f.write(write(spec))
        return 0
    if len(argv) == 4 and argv[1] == "check":
        with open(argv[3]) as f:
            spec = json.load(f)
        try:
            return check(argv[2], spec)
        except ValueError as error:
            print(error)
            return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
