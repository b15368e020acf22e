// Tileset object kinds: their model variations, minimap colour and ownership.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "../graphics/particle_type_test_support.h"
#include "graphics/mesh.h"
#include "graphics/object_particle_system_type.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "types/object_model_type.h"
#include "types/object_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Vec3f;
using Zorvan::Game::ObjectModelType;
using Zorvan::Game::ObjectType;

static_assert(!std::is_copy_constructible<ObjectType>::value, "an object kind owns its variations");
static_assert(!std::is_copy_constructible<ObjectModelType>::value, "a variation owns its particle types");

namespace {

struct TextureSpec {
    int width;
    int height;
    Vec3f centre;  // the colour of the pixel at (width / 2, height / 2); every other one is white
};

// Hands out models of one mesh whose first texture the test describes by
// model path; a path without a description gives a model without texture.
class ColourRenderer : public ZorvanTest::TestRenderer {
public:
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope scope, const std::string &path,
                                      bool deletePixMapAfterLoad, Shared::Graphics::GraphicsFactory::LoadedFiles *files,
                                      std::string *loader) override {
        // These checks apply to every model loaded through the fixture, which is why its helper
        // passes tileset.xml. The loader pointer is dereferenced, so it must not be null.
        EXPECT_EQ(Shared::Graphics::rsGame, scope);
        EXPECT_EQ("tileset.xml", *loader);
        auto *model = static_cast<ZorvanTest::TestModel *>(
            TestRenderer::newModel(scope, path, deletePixMapAfterLoad, files, loader));
        Shared::Graphics::Mesh *mesh = model->resetMeshes(1);
        auto it = textureSpecs.find(path);
        if (it != textureSpecs.end()) {
            // The renderer keeps the texture and the mesh gets a plain pointer to it, so the
            // renderer has to outlive any use of the model.
            textures.emplace_back(new ZorvanTest::TestTexture2D());
            Shared::Graphics::Pixmap2D *pixmap = textures.back()->getPixmap();
            pixmap->init(it->second.width, it->second.height, 3);
            const float white[] = {1.0f, 1.0f, 1.0f};
            pixmap->setPixels(white, 3);
            // Integer division picks the pixel: 4 by 4 gives column 2, row 2, and 5 by 3 gives
            // column 2, row 1. With all other pixels white, reading a neighbour would give the
            // wrong colour.
            pixmap->setPixel(it->second.width / 2, it->second.height / 2, it->second.centre);
            mesh->setTexture(0, textures.back().get());
        }
        return model;
    }

    std::map<std::string, TextureSpec> textureSpecs;
};

// Counts the particle types deleted, to see that a kind frees every one.
class CountedParticleType : public Zorvan::Game::ObjectParticleSystemType {
public:
    // Holds a reference to the caller's counter, which must therefore outlive the particle type.
    explicit CountedParticleType(int &deleted) : deleted(deleted) {}
    ~CountedParticleType() override { ++deleted; }

private:
    int &deleted;
};

class ObjectTypeTest : public testing::Test {
protected:
    // The loader interface is global, so it is set before each test and cleared in TearDown, while
    // the renderer member still exists. Without the clearing, a later test could reach a destroyed
    // renderer.
    void SetUp() override {
        Zorvan::Game::Renderer::setLoaderInterface(&renderer);
        renderer.textureSpecs["red.z3m"] = {4, 4, Vec3f(1.0f, 0.0f, 0.0f)};
        renderer.textureSpecs["green.z3m"] = {4, 4, Vec3f(0.0f, 1.0f, 0.0f)};
        renderer.textureSpecs["odd.z3m"] = {5, 3, Vec3f(0.0f, 0.0f, 1.0f)};
    }
    void TearDown() override { Zorvan::Game::Renderer::setLoaderInterface(nullptr); }

    // Goes through ObjectType, so the new variation is added to the kind and can affect its
    // colour; the returned pointer remains owned by the kind.
    ObjectModelType *loadModel(ObjectType &objectType, const std::string &path) {
        return objectType.loadModel(path, &loadedFiles, "tileset.xml");
    }

    ColourRenderer renderer;
    Zorvan::Game::LoadedFileList loadedFiles;
};

void expectColour(const Vec3f &expected, const Vec3f &actual) {
    // Pixels hold bytes: a channel of 1.0 reads back as 255 / 255.
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
}

}  // namespace

TEST_F(ObjectTypeTest, WithoutGraphicsEveryVariationHasNoModelAndTheKindStaysBlack) {
    // Undoes what SetUp installed, so loading runs with no renderer at all.
    Zorvan::Game::Renderer::setLoaderInterface(nullptr);
    ObjectType objectType;
    // The 7 and the true come back below as the class and the walkable flag.
    objectType.init(2, 7, true, 0);
    const ObjectModelType *first = loadModel(objectType, "red.z3m");
    const ObjectModelType *second = loadModel(objectType, "green.z3m");
    EXPECT_EQ(2u, objectType.getModelCount());
    EXPECT_EQ(first, objectType.getModelType(0));
    EXPECT_EQ(second, objectType.getModelType(1));
    // A variation is still created and counted without graphics; just its model is null.
    EXPECT_EQ(nullptr, second->getModel());
    EXPECT_EQ(7, objectType.getClass());
    EXPECT_TRUE(objectType.getWalkable());
    expectColour(Vec3f(0.0f, 0.0f, 0.0f), objectType.getColor());
    objectType.deletePixels();  // nothing to release
    // Two variations occupy the indices 0 and 1, so 2 is the first index that throws.
    EXPECT_THROW(objectType.getModelType(2), Shared::Platform::talvor_runtime_error);
}

TEST_F(ObjectTypeTest, TheKindTakesTheCentreColourOfItsLastVariation) {
    struct Case {
        const char *label;
        std::vector<const char *> models;
        Vec3f expected;
    };
    // The last row matters most: plain.z3m has no texture, and the colour goes back to black
    // instead of keeping the red of the variation before it.
    const Case cases[] = {
        {"red then green", {"red.z3m", "green.z3m"}, Vec3f(0.0f, 1.0f, 0.0f)},
        {"five by three: column 2, row 1", {"odd.z3m"}, Vec3f(0.0f, 0.0f, 1.0f)},
        {"a last variation without texture", {"red.z3m", "plain.z3m"}, Vec3f(0.0f, 0.0f, 0.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new kind for each row starts without variations or a colour from the row before.
        ObjectType objectType;
        objectType.init(static_cast<int>(c.models.size()), 0, false, 2);
        for (const char *model : c.models) {
            loadModel(objectType, model);
        }
        expectColour(c.expected, objectType.getColor());
        EXPECT_NE(nullptr, objectType.getModelType(0)->getModel());
    }
}

TEST_F(ObjectTypeTest, DeletingPixelsReleasesTheTexturePixelsOfEveryVariation) {
    ObjectType objectType;
    loadModel(objectType, "red.z3m");
    // The variation without texture sits between two textured ones, so the release has to pass
    // over it and still reach green.
    loadModel(objectType, "plain.z3m");
    loadModel(objectType, "green.z3m");
    objectType.deletePixels();
    // The renderer holds two textures here, for red and green. The texture objects remain and only
    // their pixel memory is gone.
    for (const auto &texture : renderer.textures) {
        EXPECT_EQ(nullptr, texture->getPixmap()->getPixels());
    }
    // The colour was read before and stays.
    expectColour(Vec3f(0.0f, 1.0f, 0.0f), objectType.getColor());
}

TEST_F(ObjectTypeTest, AKindDeletesTheParticleTypesOfEveryVariationButNoModel) {
    int deleted = 0;
    {
        // The inner block ends the life of the kind before the counter is read.
        ObjectType objectType;
        for (const char *model : {"red.z3m", "green.z3m", "plain.z3m"}) {
            ObjectModelType *variation = loadModel(objectType, model);
            // The variation takes ownership of the particle type, so the test does not delete it.
            variation->addParticleSystem(new CountedParticleType(deleted));
            variation->addParticleSystem(new CountedParticleType(deleted));
            EXPECT_EQ(2u, variation->getParticleTypes().size());
        }
    }
    // Three variations with two particle types each make 6 deletions; a higher count would mean
    // that one was deleted twice.
    EXPECT_EQ(6, deleted);
    EXPECT_EQ(3u, renderer.models.size());  // still held by the renderer
}

TEST_F(ObjectTypeTest, ANewVariationHasEveryOptionOff) {
    ObjectType objectType;
    // The kind has not been initialised with init here, so the values checked below come from
    // creating the variation alone.
    ObjectModelType *variation = loadModel(objectType, "red.z3m");
    EXPECT_FALSE(variation->getRotationAllowed());
    EXPECT_FALSE(variation->getRandomPositionEnabled());
    EXPECT_FALSE(variation->getSmoothTwoFrameAnim());
    EXPECT_EQ(0, variation->getAnimSpeed());
    EXPECT_FALSE(variation->hasParticles());
}
