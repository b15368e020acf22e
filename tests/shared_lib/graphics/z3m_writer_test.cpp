// Writing version-4 Z3M files, checked by the independent reference reader,
// and the safety of the save: complete files only, every write checked.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "graphics/model.h"
#include "model_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;
using Shared::PlatformCommon::fileExists;
using Shared::Platform::talvor_runtime_error;

namespace {

// Each test gets a new folder and a new model. The folder is declared first, so it is destroyed
// last, after the model.
class Z3mWriter : public ::testing::Test {
protected:
    // Has the reference tool write source.z3m from the JSON and loads that, so what a test saves
    // later does not rest on an earlier save by the model.
    void loadReference(const std::string &json) {
        const std::string source = dir.file("source.z3m");
        writeReferenceModel(dir, json, source);
        model.load(source);
    }

    TempDir dir;
    PlainModel model;
};

TEST_F(Z3mWriter, SavedVersion4FileHoldsWhatWasRead) {
    MeshSpec hull = makeMeshSpec(3, 4, 1.0f);
    // Seven characters more than the 63 that are kept; the expectation is shortened only after the
    // save.
    hull.name = std::string(70, 'h');
    addTexCoords(hull);
    // Two bits are set, 1 and 4, and there are two names to go with them.
    hull.textures = 1 | 4;
    hull.textureNames = {"skin.tga", "normals.tga"};
    hull.specular = Vec3f(0.5f, 0.5f, 0.25f);
    hull.specularPower = 8.0f;
    hull.opacity = 0.5f;
    hull.properties = 1 | 2 | 4 | 8;
    MeshSpec flag = makeMeshSpec(1, 5, 2.0f);
    flag.name = "flag";
    loadReference(modelJson(4, {hull, flag}));

    const std::string saved = dir.file("saved.z3m");
    model.save(saved);

    // Names longer than 63 characters are cut; a texture that could not be
    // loaded keeps the name it was stored under, so that a converted model
    // still names its skin.
    hull.name = std::string(63, 'h');
    EXPECT_EQ("", referenceDifferences(dir, saved, modelJson(4, {hull, flag})));
    EXPECT_FALSE(fileExists(saved + "cvt"));
}

TEST_F(Z3mWriter, OlderVersionsAreSavedAsVersion4) {
    MeshSpec textured = makeMeshSpec(2, 3, 1.0f);
    makeOldTextured(textured, "skin.tga");
    // One frame of four numbers: the first three come back as diffuse and the fourth as opacity,
    // here 0.25, 0.5, 1 and then 0.75.
    textured.raw["colorFrames"] = "[[0.25,0.5,1,0.75]]";
    MeshSpec plain = makeMeshSpec(2, 3, 5.0f);
    plain.raw["colorFrames"] = "[[1,0.5,0.25,0]]";
    loadReference(modelJson(2, {textured, plain}));
    // Upper case, so the check of the extension must not depend on case.
    const std::string saved = dir.file("SAVED.Z3M");
    model.save(saved);

    MeshSpec expectedTextured = textured;
    expectedTextured.raw.clear();
    expectedTextured.textures = 1;
    expectedTextured.textureNames = {"skin.tga"};
    expectedTextured.diffuse = Vec3f(0.25f, 0.5f, 1.0f);
    expectedTextured.opacity = 0.75f;
    MeshSpec expectedPlain = plain;
    expectedPlain.raw.clear();
    expectedPlain.diffuse = Vec3f(1.0f, 0.5f, 0.25f);
    expectedPlain.opacity = 0.0f;
    EXPECT_EQ("", referenceDifferences(dir, saved, modelJson(4, {expectedTextured, expectedPlain})));
}

TEST_F(Z3mWriter, OnlyTheZ3mExtensionIsWritten) {
    loadReference(modelJson(4, {makeMeshSpec(1, 3, 0.0f)}));
    try {
        model.save(dir.file("model.obj"));
        FAIL();
    } catch (const talvor_runtime_error &error) {
        // find returning 0 means the message begins with this text; more may follow it.
        EXPECT_EQ(0u, std::string(error.what()).find("#2 Unknown model format [obj] file [" + dir.file("model.obj") +
                                                     "]"));
    }
    EXPECT_FALSE(fileExists(dir.file("model.obj")));
}

TEST_F(Z3mWriter, FailedSaveLeavesTheTargetAsItWas) {
    loadReference(modelJson(4, {makeMeshSpec(1, 3, 0.0f)}));
    const std::string target = dir.write("target.z3m", "previous contents");
    // Every byte written to /dev/full fails, as on a full disk.
    ASSERT_EQ(0, symlink("/dev/full", (target + "cvt").c_str()));
    // The link sits under the temporary name, the target plus "cvt", so what the save writes goes
    // to the full device. The error must surface before the target is replaced.
    EXPECT_THROW(model.save(target), talvor_runtime_error);
    EXPECT_EQ("previous contents", readFileBytes(target));
    EXPECT_FALSE(fileExists(target + "cvt"));

    // A temporary name that cannot be created.
    const std::string other = dir.write("other.z3m", "kept");
    // A folder under the temporary name makes opening it for writing fail even for root, whom
    // permission bits would not stop.
    ASSERT_EQ(0, mkdir((other + "cvt").c_str(), 0700));
    EXPECT_THROW(model.save(other), talvor_runtime_error);
    EXPECT_EQ("kept", readFileBytes(other));
}

TEST_F(Z3mWriter, MoreMeshesThanTheFormatHoldsAreRefused) {
    // 65536 is one more than 16 bits can count. The refusal must come before anything appears
    // under the target's name.
    model.resetMeshes(65536);
    const std::string target = dir.file("many.z3m");
    EXPECT_THROW(model.save(target), talvor_runtime_error);
    EXPECT_FALSE(fileExists(target));
}

}  // namespace
