// Randomly damaged model files of every version are either read or refused
// with talvor_runtime_error; the sanitizer build shows any overrun. (The
// libFuzzer target of scripts/fuzz-z3m-reader searches much further.)
#include <gtest/gtest.h>

#include <random>

#include "model_test_tools.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;

namespace {

// One pair of meshes serves all three versions. The raw entries supply what the older layouts
// need, such as colour frames, while the texture bits and the two names supply version 4.
std::string referenceModel(const TempDir &dir, int version) {
    MeshSpec textured = makeMeshSpec(3, 5, 1.0f);
    makeOldTextured(textured, "skin.tga");
    textured.textures = 1 | 4;
    textured.textureNames = {"skin.tga", "normals.tga"};
    MeshSpec plain = makeMeshSpec(2, 4, 2.0f);
    plain.raw["colorFrames"] = "[[1,1,1,1],[0,0,0,0]]";
    const std::string path = dir.file("reference" + std::to_string(version) + ".z3m");
    writeReferenceModel(dir, modelJson(version, {textured, plain}), path);
    return readFileBytes(path);
}

TEST(DamagedModels, AreReadOrRefusedCleanly) {
    TempDir dir;
    // The fixed seed and the plain remainders, used instead of a library distribution, give the
    // same damage on each run and platform with the same file bytes, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    const std::string damaged = dir.file("damaged.z3m");
    int refused = 0;
    int read = 0;
    for (int version = 2; version <= 4; ++version) {
        const std::string original = referenceModel(dir, version);
        ASSERT_FALSE(original.empty());
        for (int round = 0; round < 400; ++round) {
            std::string bytes = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c) {
                const size_t at = random() % bytes.size();
                // Counts live in the high bytes too: set whole bytes, not bits.
                bytes[at] = static_cast<char>(random() % 3 == 0 ? 0xFF : random() % 256);
            }
            if (random() % 4 == 0) {
                // The new length is at least one byte short of the old one and may be 0, so empty
                // files are tried too.
                bytes.resize(random() % bytes.size());
            }
            dir.write("damaged.z3m", bytes);
            try {
                PlainModel model;
                model.load(damaged);
                // Interpolating makes use of the arrays just loaded, so a wrong count or index
                // that slipped through loading can still show up here.
                if (model.getMeshCount() > 0) {
                    model.updateInterpolationData(0.25f, true);
                }
                ++read;
            } catch (const Shared::Platform::talvor_runtime_error &) {
                // Another exception type is not caught here and fails the test.
                ++refused;
            }
        }
    }
    // Of the 1200 files, more than 100 must end each way. A reader that refused everything, or
    // accepted everything, would otherwise pass.
    EXPECT_GT(refused, 100);
    EXPECT_GT(read, 100);
}

}  // namespace
