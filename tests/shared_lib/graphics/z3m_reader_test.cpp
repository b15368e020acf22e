// Reading Z3M files of versions 2, 3 and 4 written by the independent
// reference writer, and refusing damaged ones cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/model.h"
#include "model_test_tools.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;
using Shared::Platform::talvor_runtime_error;

namespace {

// Each test gets its own directory and model. Files go through the directory because the model
// loads from a path, not from memory.
class Z3mReader : public ::testing::Test {
protected:
    // Writes the spec with the reference writer and loads it (no textures).
    void load(const std::string &json, const std::string &name = "model.z3m") {
        path = dir.file(name);
        writeReferenceModel(dir, json, path);
        model.load(path);
    }

    // The error text of loading these bytes, or "" when the load succeeds.
    std::string loadError(const std::string &bytes) {
        const std::string file = dir.write("damaged.z3m", bytes);
        // A fresh model for each call keeps a refused load from leaving half-read state for the
        // next case or in the fixture's model.
        PlainModel fresh;
        try {
            fresh.load(file);
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    // Returns the bytes rather than the path, so that a test can patch or cut them before
    // loadError writes them out again.
    std::string referenceBytes(const std::string &json) {
        const std::string file = dir.file("reference.z3m");
        writeReferenceModel(dir, json, file);
        return readFileBytes(file);
    }

    TempDir dir;
    std::string path;
    PlainModel model;
};

// Three frames of four vertices with one named texture. The colours, power and opacity are exact
// binary fractions, so the tests can compare them with plain equality. The damage test depends on
// this layout: another texture name or a different vertex count would change its offsets and
// messages.
MeshSpec texturedV4Mesh() {
    MeshSpec mesh = makeMeshSpec(3, 4, 1.0f);
    mesh.name = "hull";
    addTexCoords(mesh);
    mesh.textures = 1;
    mesh.textureNames = {"skin.tga"};
    mesh.specular = Vec3f(0.125f, 0.25f, 0.375f);
    mesh.specularPower = 16.0f;
    mesh.opacity = 0.75f;
    mesh.properties = 1 | 8;
    return mesh;
}

TEST_F(Z3mReader, Version4MeshesKeepEveryField) {
    MeshSpec plain = makeMeshSpec(1, 3, 2.0f);
    plain.name = "flag";
    // Property bits depend on the version. Here 2 | 4 means two-sided and not selectable, while
    // the same value 6 in a version 3 file gives two-sided and custom colour.
    plain.properties = 2 | 4;
    load(modelJson(4, {texturedV4Mesh(), plain}));

    ASSERT_EQ(4, model.getFileVersion());
    ASSERT_EQ(2u, model.getMeshCount());
    const Mesh &hull = *model.getMesh(0);
    EXPECT_EQ("hull", hull.getName());
    expectArraysMatch(hull, texturedV4Mesh());
    EXPECT_EQ(Vec3f(0.125f, 0.25f, 0.375f), hull.getSpecularColor());
    EXPECT_EQ(16.0f, hull.getSpecularPower());
    EXPECT_EQ(0.75f, hull.getOpacity());
    EXPECT_TRUE(hull.getCustomColor());
    EXPECT_TRUE(hull.getGlow());
    EXPECT_FALSE(hull.getTwoSided());
    EXPECT_FALSE(hull.getNoSelect());
    EXPECT_EQ(1u, hull.getTextureFlags());
    // Version 4 reports no coordinate frames although this mesh has coordinates; versions 2 and 3
    // report the number of sets in the file.
    EXPECT_EQ(0u, hull.getTexCoordFrameCount());
    // The texture flag is set, but no texture object exists because the model was loaded without
    // textures.
    EXPECT_EQ(nullptr, hull.getTexture(0));

    const Mesh &flag = *model.getMesh(1);
    expectArraysMatch(flag, plain);
    EXPECT_TRUE(flag.getTwoSided());
    EXPECT_TRUE(flag.getNoSelect());
    EXPECT_FALSE(flag.getCustomColor());
    // A mesh with a single frame gets interpolation data as well.
    EXPECT_NE(nullptr, flag.getInterpolationData());
    EXPECT_EQ(3u, model.getTriangleCount());
    // Vertices are counted once per mesh, not once per frame: 4 + 3 is 7, where counting frames
    // would give 3 * 4 + 3 = 15.
    EXPECT_EQ(7u, model.getVertexCount());
}

TEST_F(Z3mReader, Version3KeepsTheLastTextureSetAndTheFirstColourFrame) {
    MeshSpec mesh = makeMeshSpec(2, 3, 0.5f);
    // Both copies are taken before coordinates are added, so the last set is filled only by the
    // loop below. Swapping x and y makes it differ from the first set, which is written twice; a
    // reader that kept any set but the last would fail the comparison.
    MeshSpec firstSet = mesh, lastSet = mesh;
    addTexCoords(firstSet);
    for (const Vec2f &c : firstSet.texcoords) {
        lastSet.texcoords.push_back(Vec2f(c.y, c.x));
    }
    mesh.raw["texcoordSets"] = "[" + jsonTexCoords(firstSet.texcoords) + "," + jsonTexCoords(firstSet.texcoords) + "," +
                               jsonTexCoords(lastSet.texcoords) + "]";
    mesh.raw["properties"] = "6";  // textured, two-sided, custom colour
    mesh.raw["texName"] = "\"Skin.TGA\"";
    mesh.raw["colorFrames"] = "[[0.5,0.25,0.125,0],[1,1,1,1]]";
    load(modelJson(3, {mesh}));

    ASSERT_EQ(1u, model.getMeshCount());
    const Mesh &loaded = *model.getMesh(0);
    // Set only after the file has been written. The file got its coordinates through the raw
    // entry, and the mesh now serves as the expected result.
    mesh.texcoords = lastSet.texcoords;
    expectArraysMatch(loaded, mesh);
    EXPECT_EQ(3u, loaded.getTexCoordFrameCount());
    // The name was written as Skin.TGA, so the reader turns old texture names into lower case.
    EXPECT_EQ("skin.tga", loaded.getTexturePath(0));
    EXPECT_EQ(1u, loaded.getTextureFlags());
    EXPECT_TRUE(loaded.getTwoSided());
    EXPECT_TRUE(loaded.getCustomColor());
    // The first three numbers of the colour frame become the diffuse colour and the fourth the
    // opacity. The second frame, all ones, must leave no trace.
    EXPECT_EQ(Vec3f(0.5f, 0.25f, 0.125f), loaded.getDiffuseColor());
    EXPECT_EQ(0.0f, loaded.getOpacity()) << "only version 4 replaces a zero opacity";
    EXPECT_EQ(Vec3f(), loaded.getSpecularColor());
}

TEST_F(Z3mReader, Version2HasNoFlagsAndOneTextureSet) {
    MeshSpec mesh = makeMeshSpec(2, 4, 3.0f);
    makeOldTextured(mesh, "Hull.BMP");
    mesh.raw["colorFrames"] = "[[0.25,0.5,0.75,0.5]]";
    MeshSpec untextured = makeMeshSpec(2, 3, 4.0f);
    untextured.raw["colorFrames"] = "[[1,0,0,1]]";
    load(modelJson(2, {mesh, untextured}));

    ASSERT_EQ(2u, model.getMeshCount());
    const Mesh &loaded = *model.getMesh(0);
    expectArraysMatch(loaded, mesh);
    EXPECT_EQ(1u, loaded.getTexCoordFrameCount());
    EXPECT_EQ("hull.bmp", loaded.getTexturePath(0));
    EXPECT_EQ(1u, loaded.getTextureFlags());
    // As in version 3, the opacity comes from the fourth number of the colour frame.
    EXPECT_EQ(0.5f, loaded.getOpacity());
    EXPECT_FALSE(loaded.getTwoSided() || loaded.getCustomColor() || loaded.getNoSelect() || loaded.getGlow());
    EXPECT_EQ(0u, model.getMesh(1)->getTextureFlags());
    EXPECT_EQ(Vec3f(1.0f, 0.0f, 0.0f), model.getMesh(1)->getDiffuseColor());
}

TEST_F(Z3mReader, EmptyModelsLoadWithoutMeshes) {
    load(modelJson(4, {}));
    EXPECT_EQ(0u, model.getMeshCount());
    // In the old versions a file that ends right after the three letters and the version byte
    // counts as a model without meshes, not as one cut short. Version 4 needs its full seven-byte
    // header.
    for (const char *bytes : {"Z3M\x02", "Z3M\x03"}) {
        PlainModel old;
        old.load(dir.write("header_only.z3m", std::string(bytes, 4)));
        EXPECT_EQ(0u, old.getMeshCount());
    }
}

TEST_F(Z3mReader, Version4OpacityZeroBecomesOne) {
    MeshSpec mesh = makeMeshSpec(1, 3, 0.0f);
    mesh.opacity = 0.0f;
    load(modelJson(4, {mesh}));
    EXPECT_EQ(1.0f, model.getMesh(0)->getOpacity());
}

// The value 5 sets two bits and brings two names, while 32 brings coordinates without a name. The
// 64-character name fills its 64-byte field and leaves no room for a closing zero, so the reader
// must stop at the field's end for the arrays behind it to line up.
TEST_F(Z3mReader, TextureBitsDecideNamesAndCoordinates) {
    MeshSpec twoNames = makeMeshSpec(1, 3, 0.0f);
    addTexCoords(twoNames);
    twoNames.textures = 5;
    twoNames.textureNames = {"diffuse.tga", std::string(64, 'n')};
    MeshSpec noName = makeMeshSpec(1, 3, 9.0f);
    addTexCoords(noName);
    noName.textures = 32;
    load(modelJson(4, {twoNames, noName}));
    ASSERT_EQ(2u, model.getMeshCount());
    expectArraysMatch(*model.getMesh(0), twoNames);
    expectArraysMatch(*model.getMesh(1), noName);
}

TEST_F(Z3mReader, RefusesFilesOfOtherKinds) {
    struct Case {
        const char *what;
        std::string bytes;
        std::string message;
    };
    // The lengths are given because a zero byte would otherwise end the string early. The seven
    // bytes are three letters, the version, a two-byte mesh count and the model type.
    const Case cases[] = {
        {"version 1", std::string("Z3M\x01", 4), "Invalid model version: 1"},
        {"version 5", std::string("Z3M\x05\0\0\0", 7), "Invalid model version: 5"},
        {"other id", std::string("QQQ\x04\0\0\0", 7), "Not a valid Z3M model"},
        {"model type 1", std::string("Z3M\x04\0\0\x01", 7), "Invalid model type"},
        {"empty file", "", "The file is 0 bytes long, too short for a model's header."},
    };
    for (const Case &c : cases) {
        const std::string error = loadError(c.bytes);
        // A position of 0 means that the error starts with the path of the refused file; the cause
        // follows on the next line.
        EXPECT_EQ(0u, error.find("The model " + dir.file("damaged.z3m") + " cannot be read:\n")) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
    PlainModel other;
    EXPECT_THROW(other.load(dir.write("model.obj", "")), talvor_runtime_error);
    try {
        // The upper-case ending still leads to the Z3M reader's own message about opening the
        // file, so the kind of file is told without regard to case.
        other.load(dir.file("missing.Z3M"));
        FAIL();
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("Error opening z3m model file [")) << error.what();
    }
}

// Little-endian patching of a 32-bit field.
std::string withU32(std::string bytes, size_t offset, uint32_t value) {
    // The low byte goes first: 1000 is written as E8 03 00 00. The offset must leave four bytes
    // inside the string. The string is passed by value, so the caller's bytes stay unchanged and
    // each case starts from the same good file.
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST_F(Z3mReader, DamagedVersion4FilesFailCleanly) {
    // The offsets hold for one mesh with one texture name: the model header takes 7 bytes, the
    // mesh header 116, which gives 123, and the name 64, which gives 187.
    const std::string good = referenceBytes(modelJson(4, {texturedV4Mesh()}));
    // Offsets: mesh header at 7 (counts at 71, 75, 79), texture name at 123,
    // vertices at 187.
    const size_t meshHeader = 7, frameCount = 71, vertexCount = 75, indexCount = 79, vertices = 187;
    struct Case {
        const char *what;
        std::string bytes;
        const char *message;
    };
    // Declared sizes are checked against the bytes left before data is read, so a huge count gives
    // an error and not a huge allocation. The wrapping case needs a product wider than 32 bits:
    // 0x40000000 frames times 4 vertices is 2 to the power 32, which would wrap to 0 and seem to
    // fit. Indices are the last data in the file, so patching the final four bytes changes the
    // last one; 4 is the smallest bad value, as four vertices allow 0 to 3.
    const Case cases[] = {
        {"cut in the model header", good.substr(0, 5), "The file ends inside its model header."},
        {"cut in the mesh header", good.substr(0, meshHeader + 50),
         "The file declares 1 mesh, more than the 50 bytes left in it hold."},
        {"cut in the texture name", good.substr(0, meshHeader + 116 + 10),
         "The file ends inside the texture names of mesh 0."},
        {"cut in the vertices", good.substr(0, vertices + 20),
         "Mesh 0 declares 3 frames of 4 vertices, more than the 20 bytes left in the file hold."},
        {"last byte missing", good.substr(0, good.size() - 1), " indices, more than the "},
        {"huge vertex count", withU32(good, vertexCount, 0xFFFFFFFFu), "Mesh 0 declares 3 frames of 4294967295 vertices"},
        {"huge frame count", withU32(good, frameCount, 0xFFFFFFFFu), "Mesh 0 declares 4294967295 frames of 4 vertices"},
        {"frames times vertices wrap in 32 bits", withU32(withU32(good, frameCount, 0x40000000u), vertexCount, 4),
         "Mesh 0 declares 1073741824 frames of 4 vertices"},
        {"huge index count", withU32(good, indexCount, 0xFFFFFFFFu), "Mesh 0 declares 4294967295 indices, more than"},
        {"more meshes than the file holds", std::string(good).replace(4, 2, "\xE8\x03", 2),
         "The file declares 1000 meshes, more than the "},
        {"index at the vertex count", withU32(good, good.size() - 4, 4), "is not below its vertex count 4"},
        {"index far beyond", withU32(good, good.size() - 8, 0xFFFFFFF0u), "is not below its vertex count"},
    };
    for (const Case &c : cases) {
        const std::string error = loadError(c.bytes);
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
    // The untouched bytes must load, which shows that the refusals above come from the damage
    // alone.
    EXPECT_EQ("", loadError(good));
}

// Raw entries override single fields of the written file, so that its counts disagree with each
// other or with its data.
TEST_F(Z3mReader, InconsistentCountsAreRefused) {
    MeshSpec partTriangle = makeMeshSpec(1, 4, 0.0f);
    // Five indices make one triangle with two left over. All are below the vertex count 4, so the
    // range check cannot be what refuses the mesh.
    partTriangle.indices = {0, 1, 2, 3, 0};
    MeshSpec noColour = makeMeshSpec(1, 3, 0.0f);
    noColour.raw["colorFrames"] = "[]";
    MeshSpec normalsDiffer = makeMeshSpec(2, 3, 0.0f);
    normalsDiffer.raw["normalFrameCount"] = "1";
    MeshSpec twoTexSets = makeMeshSpec(1, 3, 0.0f);
    addTexCoords(twoTexSets);
    twoTexSets.raw["texcoords"] = jsonTexCoords(twoTexSets.texcoords);
    twoTexSets.raw["texCoordFrameCount"] = "2";
    // With no frames the vertex data takes 0 * 3 = 0 bytes, which passes any size check, and the
    // indices 0 to 2 are below the declared count of 3. Only a separate rule can catch that they
    // point at vertices that are not there.
    MeshSpec noFrames = makeMeshSpec(0, 3, 0.0f);
    noFrames.raw["vertexCount"] = "3";
    noFrames.indices = {0, 1, 2};
    struct Case {
        const char *what;
        std::string json;
        const char *message;
    };
    // The last case reuses the mesh without colour frames but expects the message about the mesh
    // count, so that count must be checked before the first mesh is read. The field is 32 bits
    // wide in version 3, against 16 in version 4.
    const Case cases[] = {
        {"index count not a multiple of 3", modelJson(4, {partTriangle}), "not a whole number of triangles"},
        {"v4 vertices without a frame", modelJson(4, {noFrames}), "Mesh 0 holds 3 vertices but no frame"},
        {"v3 vertices without a frame", modelJson(3, {noFrames}), "Mesh 0 holds 3 vertices but no frame"},
        {"v2 vertices without a frame", modelJson(2, {noFrames}), "Mesh 0 holds 3 vertices but no frame"},
        {"v3 without colour frames", modelJson(3, {noColour}), "no colour frame"},
        {"v2 without colour frames", modelJson(2, {noColour}), "no colour frame"},
        {"v3 normal frames differ",  modelJson(3, {normalsDiffer}),
         "Old v3 model: vertex frame count different from normal frame count [v = 2, n = 1] meshIndex = 0"},
        {"v2 normal frames differ", modelJson(2, {normalsDiffer}),
         "Old v2 model: vertex frame count different from normal frame count [v = 2, n = 1]"},
        {"v2 two texture sets", modelJson(2, {twoTexSets}), "Old v2 model: texture coord frame count is not 1 [t = 2]"},
        {"v3 mesh count beyond the file", modelJson(3, {noColour}, ",\"meshCount\":4294967295"),
         "The file declares 4294967295 meshes, more than the "},
    };
    for (const Case &c : cases) {
        const std::string error = loadError(referenceBytes(c.json));
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}

}  // namespace
