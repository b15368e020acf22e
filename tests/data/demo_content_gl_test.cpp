// The shipped content on a live OpenGL context (run under Xvfb): the tech tree
// loads with the renderer of the OpenGL factory, so that every model, skin,
// icon and particle texture is made and uploaded by it; the tileset's models,
// ground and water textures and its particle system load the same way.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "../shared_lib/platform/sdl/gl_test_window.h"
#include "demo_content_fixture.h"
#include "gl_driver_pin.h"
#include "graphics/gl/graphics_factory_gl.h"
#include "graphics/graphics_interface.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/model_manager.h"
#include "graphics/object_particle_system_type.h"
#include "graphics/renderer.h"
#include "graphics/renderer_interface.h"
#include "graphics/texture2d.h"
#include "graphics/texture_manager.h"
#include "types/tech_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace Shared::Graphics;
using Shared::Graphics::Gl::GraphicsFactoryGl;

// The game scope of the renderer: the OpenGL factory's texture and model
// managers, which own what the loaders ask for.
class FactoryRenderer : public RendererInterface {
public:
    FactoryRenderer() { models.setTextureManager(&textures); }
    ~FactoryRenderer() override {
        models.end();
        textures.end();
    }
    Texture2D *newTexture2D(ResourceScope) override { return textures.newTexture2D(); }
    Model *newModel(ResourceScope, const std::string &path, bool deletePixMapAfterLoad,
                    GraphicsFactory::LoadedFiles *loadedFileList, std::string *sourceLoader) override {
        return models.newModel(path, deletePixMapAfterLoad, loadedFileList, sourceLoader);
    }

    TextureManager textures;
    ModelManager models;
};

std::set<std::string> filesWithExtension(const std::string &folder, const std::string &extension) {
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.insert(entry.path().string());
        }
    }
    return files;
}

class DemoContentGl : public ZorvanTest::GlWindowFixture {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        if (IsSkipped()) return;
        ZorvanTest::pinGlDriverModules();
        GraphicsInterface::getInstance().setFactory(&factory);
        renderer = std::make_unique<FactoryRenderer>();
        Zorvan::Game::Renderer::setLoaderInterface(renderer.get());
    }
    void TearDown() override {
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        renderer.reset();
        GraphicsInterface::getInstance().setFactory(nullptr);
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // Uploads everything made so far and checks that OpenGL took it.
    void uploadAll() {
        while (glGetError() != GL_NO_ERROR) {
        }
        renderer->textures.init();
        renderer->models.init();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        for (const Texture *texture : renderer->textures.getTextures()) {
            EXPECT_TRUE(texture->getInitialised()) << texture->getPath();
        }
    }

    // Every mesh of every model has its skin, read from the file beside it.
    void expectSkinnedModels() const {
        for (const Model *model : renderer->models.getModels()) {
            ASSERT_GT(model->getMeshCount(), 0u) << model->getFileName();
            for (uint32_t m = 0; m < model->getMeshCount(); ++m) {
                const Texture2D *skin = model->getMesh(m)->getTexture(0);
                ASSERT_NE(nullptr, skin) << model->getFileName();
                EXPECT_GT(skin->getPixmap()->getW(), 0) << model->getFileName();
            }
        }
    }

    GraphicsFactoryGl factory;
    std::unique_ptr<FactoryRenderer> renderer;
};

TEST_F(DemoContentGl, TheTechTreeLoadsThroughTheOpenGlFactory) {
    const std::string trees = ZorvanTest::demoDataRoot() + "techs/";
    Zorvan::Game::TechTree tree(Zorvan::Game::TechTree::SearchPaths{trees});
    Shared::Util::Checksum checksum;
    Zorvan::Game::LoadedFileList loadedFiles;
    tree.loadByName("emberfield", {"highguard", "marshfolk"}, &checksum, loadedFiles);
    ASSERT_EQ("emberfield", tree.getName());
    // Every model file of the tree was loaded (some by several skills).
    std::set<std::string> loadedModels;
    for (const Model *model : renderer->models.getModels()) {
        loadedModels.insert(fs::path(model->getFileName()).lexically_normal().string());
    }
    EXPECT_EQ(filesWithExtension(trees + "emberfield", ".z3m"), loadedModels);
    // Every unit shows its player's colour on a mesh of its own.
    for (const Model *model : renderer->models.getModels()) {
        if (model->getFileName().find("/factions/") == std::string::npos) continue;
        bool teamMesh = false;
        for (uint32_t m = 0; m < model->getMeshCount(); ++m) {
            teamMesh = teamMesh || model->getMesh(m)->getCustomColor();
        }
        EXPECT_TRUE(teamMesh) << model->getFileName();
    }
    EXPECT_GT(renderer->textures.getTextures().size(), 100u);
    expectSkinnedModels();
    uploadAll();
}

TEST_F(DemoContentGl, TheTilesetLoadsThroughTheOpenGlFactory) {
    const std::string tileset = ZorvanTest::demoDataRoot() + "tilesets/fenland/";
    const auto models = filesWithExtension(tileset, ".z3m");
    ASSERT_EQ(12u, models.size());
    for (const std::string &path : models) {
        renderer->newModel(rsGame, path, false, nullptr, nullptr);
    }
    expectSkinnedModels();
    // Ground, water and particle pictures; the skins came with their models.
    for (const std::string &path : filesWithExtension(tileset, ".tga")) {
        if (fs::path(path).filename() == "skin.tga") continue;
        Texture2D *texture = renderer->newTexture2D(rsGame);
        texture->load(path);
        EXPECT_GT(texture->getPixmap()->getW(), 0) << path;
    }
    Zorvan::Game::ObjectParticleSystemType fire;
    Zorvan::Game::LoadedFileList loadedFiles;
    fire.load(nullptr, tileset, tileset + "objects/brazier/particles/fire.xml", renderer.get(), loadedFiles,
              tileset + "fenland.xml", "");
    EXPECT_EQ(1u, loadedFiles.count(tileset + "objects/brazier/particles/flame.tga"));
    uploadAll();
}

}  // namespace
