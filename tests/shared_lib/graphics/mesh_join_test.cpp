// Joining meshes of equal material after a load, and the tangents of the
// joined geometry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture_manager.h"
#include "model_test_tools.h"
#include "temp_dir.h"

using namespace ZorvanTest;
using Shared::Graphics::Pixmap2D;
using Shared::Graphics::TextureManager;

namespace {

// Each test writes its meshes to a model file in a temporary folder and loads that, so joining is
// checked as a result of load and never called directly.
class MeshJoining : public ::testing::Test {
protected:
    const PlainModel &load(const std::vector<MeshSpec> &meshes, bool withTextures = false) {
        const std::string path = dir.file("model.z3m");
        writeReferenceModel(dir, modelJson(4, meshes), path);
        model.setTextureManager(withTextures ? &manager : nullptr);
        model.load(path);
        return model;
    }

    void writeImage(const std::string &name) {
        Pixmap2D pixmap(2, 2, 3);
        // 12 is 2 x 2 pixels of 3 bytes; it has to follow any change of the size above.
        std::fill(pixmap.getPixels(), pixmap.getPixels() + 12, 128);
        pixmap.save(dir.file(name));
    }

    // The diffuse colour is fixed, so meshes stay joinable until a test changes something else;
    // the name may differ without keeping them apart.
    MeshSpec mesh(const std::string &name, float seed, uint32_t frames = 2, uint32_t vertices = 4) {
        MeshSpec spec = makeMeshSpec(frames, vertices, seed);
        spec.name = name;
        spec.diffuse = Vec3f(0.5f, 0.5f, 0.5f);
        return spec;
    }

    // Members are destroyed in reverse order, so the model goes before the manager it was given a
    // pointer to.
    TempDir dir;
    CpuTextureFactory factory;
    TextureManager manager;
    PlainModel model;
};

TEST_F(MeshJoining, EqualMaterialsBecomeOneMeshInOrderOfFirstAppearance) {
    const MeshSpec a = mesh("a", 1.0f, 2, 4);
    MeshSpec other = mesh("other", 2.0f, 2, 3);
    other.opacity = 0.5f;
    const MeshSpec b = mesh("b", 3.0f, 2, 3);
    load({a, other, b});

    ASSERT_EQ(2u, model.getMeshCount());
    const Mesh &joined = *model.getMesh(0);
    EXPECT_EQ("a", joined.getName());
    ASSERT_EQ(7u, joined.getVertexCount());
    ASSERT_EQ(2u, joined.getFrameCount());
    // Vertices lie frame by frame, and each frame of the joined mesh holds the 4 of a and then the
    // 3 of b. Vertex 2 of b in frame 1 is at 1 * 7 + 4 + 2 = 13, the last of 14.
    for (uint32_t f = 0; f < 2; ++f) {
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(a.frames[f][j], joined.getVertices()[f * 7 + j]);
            EXPECT_EQ(a.normals[f][j], joined.getNormals()[f * 7 + j]);
        }
        for (uint32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(b.frames[f][j], joined.getVertices()[f * 7 + 4 + j]) << "frame " << f;
            EXPECT_EQ(b.normals[f][j], joined.getNormals()[f * 7 + 4 + j]);
        }
    }
    ASSERT_EQ(a.indices.size() + b.indices.size(), joined.getIndexCount());
    for (size_t i = 0; i < b.indices.size(); ++i) {
        // Indices count within one frame, so those of b move up by the 4 vertices of a, whatever
        // the number of frames.
        EXPECT_EQ(b.indices[i] + 4, joined.getIndices()[a.indices.size() + i]);
    }
    ASSERT_NE(nullptr, joined.getInterpolationData());
    model.updateInterpolationData(0.5f, false);
    EXPECT_EQ("other", model.getMesh(1)->getName());
    EXPECT_EQ(3u, model.getMesh(1)->getVertexCount());
}

TEST_F(MeshJoining, OpacityCountsToTwoDecimals) {
    MeshSpec first = mesh("first", 1.0f);
    // Both opacities round to 0.50. Cutting off the digits instead would give 0.50 and 0.49 and
    // keep the meshes apart.
    first.opacity = 0.501f;
    MeshSpec second = mesh("second", 2.0f);
    second.opacity = 0.499f;
    load({first, second});
    EXPECT_EQ(1u, model.getMeshCount());
}

TEST_F(MeshJoining, DifferentMaterialsStayApart) {
    // The seed is the same throughout, so a mesh departs from base only in what is set here: the
    // frame count, the colour, the properties, or the texture bits along with coordinates.
    MeshSpec base = mesh("base", 1.0f);
    MeshSpec frames = mesh("frames", 1.0f, 3);
    MeshSpec colour = mesh("colour", 1.0f);
    colour.diffuse = Vec3f(0.5f, 0.5f, 0.25f);
    MeshSpec flags = mesh("flags", 1.0f);
    flags.properties = 2;
    MeshSpec textureBits = mesh("textureBits", 1.0f);
    addTexCoords(textureBits);
    textureBits.textures = 32;
    load({base, frames, colour, flags, textureBits});
    ASSERT_EQ(5u, model.getMeshCount());
    const char *names[] = {"base", "frames", "colour", "flags", "textureBits"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i], model.getMesh(i)->getName());
    }
}

TEST_F(MeshJoining, EveryTextureSlotMustAgree) {
    // The three images have identical pixels, so only the file names can tell their textures
    // apart.
    writeImage("skin.tga");
    writeImage("bumps.tga");
    writeImage("dents.tga");
    // A unit square whose texture u grows along -y: its tangents are (0, -1, 0).
    auto normalMapped = [&](const std::string &name, const std::string &normals, float seed) {
        MeshSpec spec = mesh(name, seed, 1, 4);
        // The seed only shifts the square along x by whole numbers, so its edges stay exactly 1
        // long and the tangents can be compared without a tolerance.
        spec.frames[0] = {Vec3f(seed, 0, 0), Vec3f(seed + 1, 0, 0), Vec3f(seed + 1, 1, 0), Vec3f(seed, 1, 0)};
        // From corner 1 to corner 2, y rises by 1 while u falls from 0 to -1; along x only the
        // second coordinate changes.
        spec.texcoords = {Vec2f(0, 0), Vec2f(0, 1), Vec2f(-1, 1), Vec2f(-1, 0)};
        spec.textures = 1 | 4;
        spec.textureNames = {"skin.tga", normals};
        return spec;
    };
    // All three share skin.tga, and b differs only in its second texture. Comparing just the first
    // slot would give one mesh of 12 vertices instead of a and c joined with 8.
    load({normalMapped("a", "bumps.tga", 1.0f), normalMapped("b", "dents.tga", 2.0f),
          normalMapped("c", "bumps.tga", 3.0f)},
         true);
    ASSERT_EQ(2u, model.getMeshCount());
    const Mesh &joined = *model.getMesh(0);
    EXPECT_EQ(8u, joined.getVertexCount());
    EXPECT_EQ("b", model.getMesh(1)->getName());
    // The tangents are computed again for all the joined vertices.
    ASSERT_NE(nullptr, joined.getTangents());
    for (uint32_t i = 0; i < joined.getVertexCount(); ++i) {
        EXPECT_EQ(Vec3f(0.0f, -1.0f, 0.0f), joined.getTangents()[i]) << "vertex " << i;
    }
}

TEST_F(MeshJoining, TangentsAreFiniteForDegenerateTextureCoordinates) {
    writeImage("bumps.tga");
    MeshSpec flat = mesh("flat", 1.0f, 1, 4);
    // With one coordinate for all four vertices, the differences that a tangent is worked out from
    // are all zero; dividing by their determinant unchecked would give infinities or NaN.
    flat.texcoords.assign(4, Vec2f(0.5f, 0.5f));
    flat.textures = 4;
    flat.textureNames = {"bumps.tga"};
    load({flat}, true);
    const Mesh &loaded = *model.getMesh(0);
    ASSERT_NE(nullptr, loaded.getTangents());
    for (uint32_t i = 0; i < loaded.getVertexCount(); ++i) {
        const Vec3f t = loaded.getTangents()[i];
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << "vertex " << i;
    }
}

}  // namespace
