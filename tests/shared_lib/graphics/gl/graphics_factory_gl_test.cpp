/*
 * Checks that the OpenGL factory makes new objects of the OpenGL kind, passes its arguments on to
 * the models it loads, and refuses textures, fonts and several managers in headless mode. The
 * tests call a factory owned by the fixture directly; the last one also installs it in
 * GraphicsInterface, where the managers look it up. The headless flag and the installed factory
 * are global, so the fixture resets both after each test. What the factory returns belongs to the
 * caller, which is why the tests hold it in unique_ptr.
 */
#include "graphics/gl/graphics_factory_gl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../platform/sdl/gl_test_window.h"
#include "../model_test_tools.h"
#include "graphics/font_manager.h"
#include "graphics/gl/context_gl.h"
#include "graphics/gl/font2d_gl.h"
#include "graphics/gl/font3d_gl.h"
#include "graphics/gl/model_gl.h"
#include "graphics/gl/model_renderer_gl.h"
#include "graphics/gl/particle_renderer_gl.h"
#include "graphics/gl/text_renderer2d_gl.h"
#include "graphics/gl/text_renderer3d_gl.h"
#include "graphics/gl/texture1d_gl.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/gl/texture3d_gl.h"
#include "graphics/gl/texture_cube_gl.h"
#include "graphics/graphics_interface.h"
#include "graphics/model_manager.h"
#include "graphics/particle_manager.h"
#include "graphics/texture_manager.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;
using Shared::Platform::talvor_runtime_error;

namespace {

class GraphicsFactoryGlTest : public ZorvanTest::GlWindowFixture {
protected:
    void TearDown() override {
        Shared::Util::headlessMode = false;
        // The factory is a member of the fixture, so its address must not stay installed once the
        // test is over.
        GraphicsInterface::getInstance().setFactory(nullptr);
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // Two calls give two distinct objects of the OpenGL kind.
    template <typename Expected, typename Product>
    void expectNewEachCall(Product *(GraphicsFactoryGl::*make)(), const char *name) {
        // All products go through these same lines, so a failure could not be told apart without
        // the name.
        SCOPED_TRACE(name);
        std::unique_ptr<Product> first((factory.*make)());
        // The first object is still alive here. Its address cannot be reused, so different
        // addresses do mean different objects.
        std::unique_ptr<Product> second((factory.*make)());
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first.get(), second.get());
        EXPECT_NE(dynamic_cast<Expected *>(first.get()), nullptr);
        EXPECT_NE(dynamic_cast<Expected *>(second.get()), nullptr);
    }

    GraphicsFactoryGl factory;
};

}  // namespace

TEST_F(GraphicsFactoryGlTest, EveryCallMakesANewObjectOfTheOpenGlKind) {
    expectNewEachCall<ContextGl>(&GraphicsFactoryGl::newContext, "context");
    expectNewEachCall<TextureManager>(&GraphicsFactoryGl::newTextureManager, "texture manager");
    expectNewEachCall<Texture1DGl>(&GraphicsFactoryGl::newTexture1D, "1D texture");
    expectNewEachCall<Texture2DGl>(&GraphicsFactoryGl::newTexture2D, "2D texture");
    expectNewEachCall<Texture3DGl>(&GraphicsFactoryGl::newTexture3D, "3D texture");
    expectNewEachCall<TextureCubeGl>(&GraphicsFactoryGl::newTextureCube, "cube texture");
    expectNewEachCall<ModelManager>(&GraphicsFactoryGl::newModelManager, "model manager");
    expectNewEachCall<ModelRendererGl>(&GraphicsFactoryGl::newModelRenderer, "model renderer");
    expectNewEachCall<FontManager>(&GraphicsFactoryGl::newFontManager, "font manager");
    expectNewEachCall<TextRenderer2DGl>(&GraphicsFactoryGl::newTextRenderer2D, "2D text renderer");
    expectNewEachCall<TextRenderer3DGl>(&GraphicsFactoryGl::newTextRenderer3D, "3D text renderer");
    expectNewEachCall<Font2DGl>(&GraphicsFactoryGl::newFont2D, "2D font");
    expectNewEachCall<Font3DGl>(&GraphicsFactoryGl::newFont3D, "3D font");
    expectNewEachCall<ParticleManager>(&GraphicsFactoryGl::newParticleManager, "particle manager");
    expectNewEachCall<ParticleRendererGl>(&GraphicsFactoryGl::newParticleRenderer, "particle renderer");

    std::unique_ptr<ParticleManager> particles(factory.newParticleManager());
    EXPECT_EQ(particles->getParticleSystemCount(), 0);
}

TEST_F(GraphicsFactoryGlTest, ModelsAreLoadedWithTheArgumentsGiven) {
    ZorvanTest::TempDir dir;
    const std::string path = dir.file("tri.z3m");
    // The file holds one mesh with two frames, the counts that are checked after loading.
    ZorvanTest::writeReferenceModel(dir, ZorvanTest::modelJson(4, {ZorvanTest::makeMeshSpec(2, 3, 1.0f)}), path);
    // Declared before the model, so it is destroyed after it. The model keeps this pointer, as the
    // check below shows.
    std::unique_ptr<TextureManager> textures(factory.newTextureManager());
    LoadedFileList loaded;
    std::string loader = "unit type archer";
    // The texture manager, the file list and the loader name can each be recognised in the result,
    // so an argument that was dropped or swapped shows up.
    std::unique_ptr<Model> model(factory.newModel(path, textures.get(), true, &loaded, &loader));
    ASSERT_NE(dynamic_cast<ModelGl *>(model.get()), nullptr);
    EXPECT_EQ(model->getMeshCount(), 1u);
    EXPECT_EQ(model->getMesh(0)->getFrameCount(), 2u);
    EXPECT_EQ(model->getTextureManager(), textures.get());
    EXPECT_EQ(model->getSourceLoader(), loader);
    ASSERT_EQ(loaded.count(path), 1u);
    // The list maps a file to entries whose first part is the loader that asked for it.
    EXPECT_EQ(loaded[path].front().first, loader);

    const std::string missing = dir.file("missing.z3m");
    try {
        // The file list and the loader may both be null. The failure must then still be an
        // exception that names the missing file.
        std::unique_ptr<Model> none(factory.newModel(missing, textures.get(), false, nullptr, nullptr));
        ADD_FAILURE() << "a missing model file loaded";
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("missing.z3m"), std::string::npos) << error.what();
    }
}

TEST_F(GraphicsFactoryGlTest, AHeadlessServerGetsOnlyTheObjectsWithoutGraphics) {
    Shared::Util::headlessMode = true;
    // The delete runs only if the call does not throw. The object is then freed and the test fails
    // without a leak on top.
    EXPECT_THROW(delete factory.newTextureManager(), talvor_runtime_error);
    EXPECT_THROW(delete factory.newModelManager(), talvor_runtime_error);
    EXPECT_THROW(delete factory.newFontManager(), talvor_runtime_error);
    EXPECT_THROW(delete factory.newTexture2D(), talvor_runtime_error);
    EXPECT_THROW(delete factory.newFont2D(), talvor_runtime_error);
    // The renderer makes its particle managers even without a screen.
    std::unique_ptr<ParticleManager> particles(factory.newParticleManager());
    EXPECT_NE(particles, nullptr);
    std::unique_ptr<TextRenderer2D> text(factory.newTextRenderer2D());
    EXPECT_NE(text, nullptr);
}

TEST_F(GraphicsFactoryGlTest, ManagersMakeTheirObjectsThroughTheCurrentFactory) {
    // Must come before the managers are used: they are not given a factory, so they can only reach
    // the installed one.
    GraphicsInterface::getInstance().setFactory(&factory);
    TextureManager textures;
    // The manager keeps the texture it returns, so unlike a product of the factory it is not
    // deleted here.
    EXPECT_NE(dynamic_cast<Texture2DGl *>(textures.newTexture2D()), nullptr);
    FontManager fonts;
    EXPECT_NE(dynamic_cast<Font3DGl *>(fonts.newFont3D()), nullptr);
}
