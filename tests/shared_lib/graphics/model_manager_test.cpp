// The model manager of a resource scope: making, initialising and ending models.
#include "graphics/model_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "graphics/texture_manager.h"
#include "model_test_tools.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;
using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

// Follows models through a model manager by having each one write its init, end and deletion into
// a shared journal. The fixture's factory registers itself as the current graphics factory, and
// the manager obtains its models from it. Tests then compare the journal and the manager's list
// with the expected order and ownership.
struct Journal {
    std::vector<std::string> entries;
};

// Loads its file while it is made, as the back end's models do.
class RecordingModel : public PlainModel {
public:
    RecordingModel(Journal &journal, const std::string &path, TextureManager *manager) : journal(journal) {
        // Set before load(), which may need it for textures. If load() throws, the object was
        // never completed, so its destructor writes no entry.
        setTextureManager(manager);
        load(path);
    }
    ~RecordingModel() override { journal.entries.push_back("delete " + getFileName()); }
    void init() override { journal.entries.push_back("init " + getFileName()); }
    void end() override { journal.entries.push_back("end " + getFileName()); }

private:
    // Held by reference, so the journal has to outlive every model.
    Journal &journal;
};

class ModelFactory : public CpuTextureFactory {
public:
    explicit ModelFactory(Journal &journal) : journal(journal) {}
    Model *newModel(const std::string &path, TextureManager *manager, bool, LoadedFiles *, std::string *) override {
        return new RecordingModel(journal, path, manager);
    }

private:
    Journal &journal;
};

class ModelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeReferenceModel(dir, modelJson(4, {makeMeshSpec(1, 3, 0.0f)}), dir.file("a.z3m"));
        writeReferenceModel(dir, modelJson(4, {makeMeshSpec(1, 3, 1.0f)}), dir.file("b.z3m"));
        manager.setTextureManager(&textures);
    }

    TempDir dir;
    // The journal and the factory come before the manager, so both exist when it is constructed
    // and are still there when it is destroyed.
    Journal journal;
    ModelFactory factory{journal};
    TextureManager textures;
    ModelManager manager;
};

TEST_F(ModelManagerTest, MakesLoadedModelsWithItsTextureManager) {
    Model *a = manager.newModel(dir.file("a.z3m"), false, nullptr, nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1u, a->getMeshCount());
    EXPECT_EQ(&textures, a->getTextureManager());
    EXPECT_THROW(manager.newModel(dir.file("missing.z3m"), false, nullptr, nullptr), talvor_runtime_error);
    // The failed load has left nothing in the list.
    EXPECT_EQ(std::vector<Model *>{a}, manager.getModels());
}

TEST_F(ModelManagerTest, InitialisesAndEndsEveryModelInOrder) {
    manager.newModel(dir.file("a.z3m"), false, nullptr, nullptr);
    manager.newModel(dir.file("b.z3m"), false, nullptr, nullptr);
    manager.init();
    manager.end();
    const std::string a = dir.file("a.z3m"), b = dir.file("b.z3m");
    // Ending goes model by model: the first is ended and deleted before the second is ended.
    EXPECT_EQ((std::vector<std::string>{"init " + a, "init " + b, "end " + a, "delete " + a, "end " + b,
                                        "delete " + b}),
              journal.entries);
    EXPECT_TRUE(manager.getModels().empty());
}

TEST_F(ModelManagerTest, EndModelInOrOutOfTheList) {
    Model *listed = manager.newModel(dir.file("a.z3m"), false, nullptr, nullptr);
    // Made directly, so the manager does not know it.
    Model *stranger = new RecordingModel(journal, dir.file("b.z3m"), nullptr);
    // Null is accepted even when the model is required to be listed.
    manager.endModel(nullptr, true);
    try {
        manager.endModel(stranger, true);
        FAIL();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ("found == false in endModel", error.what());
    }
    EXPECT_TRUE(journal.entries.empty()) << "left alone";
    // With false an unlisted model is ended and deleted like a listed one.
    manager.endModel(stranger, false);
    manager.endModel(listed, true);
    EXPECT_TRUE(manager.getModels().empty());
    // Two models with one end and one delete entry each.
    EXPECT_EQ(4u, journal.entries.size());
}

TEST(ModelManagerWithout, FactoryOrGraphicsRefuses) {
    {
        // No fixture here, so no factory is registered.
        ModelManager manager;
        EXPECT_THROW(manager.newModel("a.z3m", false, nullptr, nullptr), talvor_runtime_error);
    }
    Shared::Util::headlessMode = true;
    EXPECT_THROW(ModelManager(), talvor_runtime_error);
    EXPECT_THROW(PlainModel(), talvor_runtime_error);
    // The flag is global; left set, it would make later tests fail.
    Shared::Util::headlessMode = false;
}

}  // namespace
