#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/texture2d.h"
#include "program_run.h"
#include "temp_dir.h"

namespace Shared { namespace Graphics {

inline void PrintTo(const Vec3f &v, std::ostream *out) { *out << v.getString(); }
inline void PrintTo(const Vec2f &v, std::ostream *out) { *out << "s [" << v.x << "] t [" << v.y << "]"; }

}}  // namespace Shared::Graphics

namespace ZorvanTest {

using Shared::Graphics::Mesh;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;

// A model without a graphics back end.
class PlainModel : public Shared::Graphics::Model {
public:
    void init() override {}
    void end() override {}
};

// A texture that needs no GPU; counts how many are alive.
class CpuTexture2D : public Shared::Graphics::Texture2D {
public:
    CpuTexture2D() { ++alive(); }
    ~CpuTexture2D() override { --alive(); }
    void init(FilterType, int) override { initialised = true; }
    void end(bool deletePixelBuffer) override {
        if (initialised && deletePixelBuffer) {
            deletePixels();
        }
        initialised = false;
    }
    static int &alive() {
        static int count = 0;
        return count;
    }
};

// Makes CPU textures and is the current graphics factory while it lives.
class CpuTextureFactory : public Shared::Graphics::GraphicsFactory {
public:
    CpuTextureFactory() { Shared::Graphics::GraphicsInterface::getInstance().setFactory(this); }
    ~CpuTextureFactory() override { Shared::Graphics::GraphicsInterface::getInstance().setFactory(nullptr); }
    Shared::Graphics::Texture2D *newTexture2D() override { return new CpuTexture2D(); }
};

// One mesh of a reference model, as z3m_reference.py takes it. Header fields
// that the file should state differently from the arrays go in raw, as JSON
// texts (for example {"indexCount", "7"}).
struct MeshSpec {
    std::string name;
    std::vector<std::vector<Vec3f>> frames;
    std::vector<std::vector<Vec3f>> normals;
    std::vector<Vec2f> texcoords;
    std::vector<uint32_t> indices;
    Vec3f diffuse;
    Vec3f specular;
    float specularPower = 0.0f;
    float opacity = 1.0f;
    uint32_t properties = 0;
    uint32_t textures = 0;
    std::vector<std::string> textureNames;
    std::map<std::string, std::string> raw;
};

inline std::string jsonNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

// Bytes outside printable ASCII go as \u00XX, which the reference writer
// stores as that one byte.
inline std::string jsonText(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += std::string("\\") + c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string jsonVec(const Vec3f &v) {
    return "[" + jsonNumber(v.x) + "," + jsonNumber(v.y) + "," + jsonNumber(v.z) + "]";
}

template <typename T, typename Format>
std::string jsonList(const std::vector<T> &values, Format format) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? "," : "") + format(values[i]);
    }
    return out + "]";
}

inline std::string jsonFrames(const std::vector<std::vector<Vec3f>> &frames) {
    return jsonList(frames, [](const std::vector<Vec3f> &frame) { return jsonList(frame, jsonVec); });
}

inline std::string jsonTexCoords(const std::vector<Vec2f> &coords) {
    return jsonList(coords, [](const Vec2f &c) { return "[" + jsonNumber(c.x) + "," + jsonNumber(c.y) + "]"; });
}

inline std::string meshJson(const MeshSpec &mesh) {
    std::map<std::string, std::string> fields = {
        {"name", jsonText(mesh.name)},
        {"frames", jsonFrames(mesh.frames)},
        {"normals", jsonFrames(mesh.normals)},
        {"indices", jsonList(mesh.indices, [](uint32_t i) { return std::to_string(i); })},
        {"diffuse", jsonVec(mesh.diffuse)},
        {"specular", jsonVec(mesh.specular)},
        {"specularPower", jsonNumber(mesh.specularPower)},
        {"opacity", jsonNumber(mesh.opacity)},
        {"properties", std::to_string(mesh.properties)},
        {"textures", std::to_string(mesh.textures)},
        {"textureNames", jsonList(mesh.textureNames, jsonText)},
    };
    if (!mesh.texcoords.empty() || mesh.textures != 0) {
        fields["texcoords"] = jsonTexCoords(mesh.texcoords);
    }
    for (const auto &entry : mesh.raw) {
        fields[entry.first] = entry.second;
    }
    std::string out = "{";
    for (const auto &entry : fields) {
        out += (out.size() > 1 ? "," : "") + jsonText(entry.first) + ":" + entry.second;
    }
    return out + "}";
}

inline std::string modelJson(int version, const std::vector<MeshSpec> &meshes, const std::string &extra = "") {
    return "{\"version\":" + std::to_string(version) + extra +
           ",\"meshes\":" + jsonList(meshes, meshJson) + "}";
}

// The system's interpreter when there is one: wrappers found first in PATH
// can take a second to start.
inline std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

inline std::string referenceScript() { return testSourceDir() + "/shared_lib/graphics/z3m_reference.py"; }

// Writes the model file with the independent writer; the test fails when the
// writer does.
inline void writeReferenceModel(const TempDir &dir, const std::string &json, const std::string &path) {
    const std::string spec = dir.write("spec.json", json);
    const ProgramResult result = runProgram({python(), referenceScript(), "write", spec, path});
    ASSERT_EQ(0, result.exitStatus) << result.output;
}

// The independent reader's verdict on a version-4 file: empty when the file
// holds exactly the spec, else the differences.
inline std::string referenceDifferences(const TempDir &dir, const std::string &path, const std::string &json) {
    const std::string spec = dir.write("expected.json", json);
    const ProgramResult result = runProgram({python(), referenceScript(), "check", path, spec});
    return result.exitStatus == 0 ? "" : "check failed (" + std::to_string(result.exitStatus) + "): " + result.output;
}

// A mesh whose values are all exact in binary and differ between frames,
// vertices and the seed: a triangle fan over vertexCount vertices.
inline MeshSpec makeMeshSpec(uint32_t frameCount, uint32_t vertexCount, float seed) {
    MeshSpec mesh;
    for (uint32_t f = 0; f < frameCount; ++f) {
        std::vector<Vec3f> positions;
        std::vector<Vec3f> normals;
        for (uint32_t j = 0; j < vertexCount; ++j) {
            positions.push_back(Vec3f(seed + f + j * 0.25f, j * 0.5f - f, 0.125f * f + seed));
            normals.push_back(Vec3f(0.0f, f * 0.5f, 1.0f - j * 0.0625f));
        }
        mesh.frames.push_back(positions);
        mesh.normals.push_back(normals);
    }
    for (uint32_t k = 1; k + 1 < vertexCount; ++k) {
        mesh.indices.insert(mesh.indices.end(), {0, k, k + 1});
    }
    mesh.diffuse = Vec3f(0.5f, 0.25f, seed);
    return mesh;
}

inline void addTexCoords(MeshSpec &mesh) {
    mesh.texcoords.clear();
    const size_t count = mesh.frames.empty() ? 0 : mesh.frames[0].size();
    for (size_t j = 0; j < count; ++j) {
        mesh.texcoords.push_back(Vec2f(j * 0.125f, 1.0f - j * 0.25f));
    }
}

// Textured as a version-2 or version-3 file states it: one set of texture
// coordinates and the diffuse texture's name in the mesh header.
inline void makeOldTextured(MeshSpec &mesh, const std::string &texName) {
    addTexCoords(mesh);
    mesh.raw["texcoords"] = jsonTexCoords(mesh.texcoords);
    mesh.raw["texcoordSets"] = "[" + jsonTexCoords(mesh.texcoords) + "]";
    mesh.raw["texName"] = jsonText(texName);
}

// The loaded mesh holds the spec's arrays.
inline void expectArraysMatch(const Mesh &mesh, const MeshSpec &spec) {
    ASSERT_EQ(spec.frames.size(), mesh.getFrameCount());
    const uint32_t vertexCount = spec.frames.empty() ? 0 : static_cast<uint32_t>(spec.frames[0].size());
    ASSERT_EQ(vertexCount, mesh.getVertexCount());
    for (uint32_t f = 0; f < mesh.getFrameCount(); ++f) {
        for (uint32_t j = 0; j < vertexCount; ++j) {
            EXPECT_EQ(spec.frames[f][j], mesh.getVertices()[f * vertexCount + j]) << "frame " << f << " vertex " << j;
            EXPECT_EQ(spec.normals[f][j], mesh.getNormals()[f * vertexCount + j]) << "frame " << f << " normal " << j;
        }
    }
    ASSERT_EQ(spec.indices.size(), mesh.getIndexCount());
    for (size_t i = 0; i < spec.indices.size(); ++i) {
        EXPECT_EQ(spec.indices[i], mesh.getIndices()[i]);
    }
    for (size_t j = 0; j < spec.texcoords.size(); ++j) {
        EXPECT_EQ(spec.texcoords[j], mesh.getTexCoords()[j]) << "texture coordinate " << j;
    }
}

}  // namespace ZorvanTest
