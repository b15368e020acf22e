// Tilesets of our own (generated images, a model made by xml2z3m, WAV
// sounds): loaded headless and with pixels, the surface atlas they feed, and
// the files that must fail with their texts.

#include "world/tileset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "../global/lang_fixture.h"
#include "../graphics/particle_type_test_support.h"
#include "global/logger.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "graphics/renderer.h"
#include "graphics/texture3d.h"
#include "graphics/texture_manager.h"
#include "runtime_error_text.h"
#include "tileset_test_support.h"
#include "types/object_model_type.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec2f;
using Shared::Platform::talvor_runtime_error;
using Zorvan::Game::SurfaceAtlas;
using Zorvan::Game::SurfaceAtlasEntry;
using Zorvan::Game::Tileset;
using ZorvanTest::WrittenTileset;

namespace {

// Both overrides are empty, so nothing is uploaded and the pixmap is the only place where a test
// can check the water.
class TestTexture3D : public Shared::Graphics::Texture3D {
public:
    void init(FilterType, int) override {}
    void end(bool) override {}
};

// Textures of the models read from their files into pixmaps, no GPU.
class PixelFactory : public Shared::Graphics::GraphicsFactory {
public:
    // Constructing the object registers it as the factory of the whole process, and destroying it
    // sets the factory back to null. Keep one alive at a time: the end of a second one would also
    // take away the first one's registration.
    PixelFactory() { Shared::Graphics::GraphicsInterface::getInstance().setFactory(this); }
    ~PixelFactory() override { Shared::Graphics::GraphicsInterface::getInstance().setFactory(nullptr); }
    Texture2D *newTexture2D() override { return new ZorvanTest::TestTexture2D(); }
};

// Hands out textures with pixmaps and models really read from their files.
class LoadingRenderer : public ZorvanTest::TestRenderer {
public:
    // The models release their textures through the manager: they go first.
    ~LoadingRenderer() override { models.clear(); }

    // The base class makes the model, and this override then reads it from its file. The texture
    // manager is set before load, so that the model already has it when its textures are read.
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope scope, const std::string &path,
                                      bool deletePixMapAfterLoad, Shared::Graphics::GraphicsFactory::LoadedFiles *files,
                                      std::string *loader) override {
        Shared::Graphics::Model *model = TestRenderer::newModel(scope, path, deletePixMapAfterLoad, files, loader);
        model->setTextureManager(&modelTextures);
        model->load(path, deletePixMapAfterLoad, files, loader);
        return model;
    }
    Shared::Graphics::Texture3D *newTexture3D(Shared::Graphics::ResourceScope) override {
        // The vector owns the textures and callers get a plain pointer. That pointer stays good
        // when the vector grows, because only the unique_ptrs move and not the textures they hold.
        waterTextures.emplace_back(new TestTexture3D());
        return waterTextures.back().get();
    }

    // Members are destroyed in reverse order, so the factory, declared first, stays registered
    // until the texture manager and the water textures are gone.
    PixelFactory factory;
    Shared::Graphics::TextureManager modelTextures;
    std::vector<std::unique_ptr<TestTexture3D>> waterTextures;
};

using ZorvanTest::errorOf;

// ASSERT_NE leaves only this helper when the pixmap is null. The calling test records the failure
// and carries on with its next line.
void expectPixel(const ZorvanTest::Colour &expected, const Pixmap2D *pixmap, int x, int y) {
    ASSERT_NE(nullptr, pixmap);
    uint8_t pixel[3] = {0, 0, 0};
    pixmap->getPixel(x, y, pixel);
    EXPECT_EQ(expected.r, pixel[0]);
    EXPECT_EQ(expected.g, pixel[1]);
    EXPECT_EQ(expected.b, pixel[2]);
}

// Tilesets load with the process's language texts (their loading lines) from
// the data root of LanguageFolders.
class TilesetTest : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", "LogScreenGameLoadingTileset=Loading tileset %s\n");
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
        Zorvan::Game::Logger::getInstance().clear();
        ASSERT_TRUE(WrittenTileset::instance().ok()) << "the tileset writer failed";
        savedHeadless = Shared::Util::headlessMode;
    }
    void TearDown() override {
        // The renderer is a member and dies with the fixture, after TearDown. Without this reset
        // the static loader interface would go on pointing at it.
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        Shared::Util::headlessMode = savedHeadless;
        LanguageFolders::TearDown();
    }

    // The first folder in the list does not exist, so every headless load also shows that the
    // search goes on to the next folder. The checksum and the file list belong to the fixture and
    // are shared by all loads of one test.
    void loadHeadless(Tileset &tileset) {
        Shared::Util::headlessMode = true;
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
        tileset.loadTileset({"/nonexistent", WrittenTileset::instance().dataFolder()}, "meadow", &checksum, files);
    }

    // The flag and the loader interface must both be set before the load: the tileset makes images
    // only when not headless, and its models and water texture then come from the fixture's
    // renderer.
    void loadWithPixels(Tileset &tileset) {
        Shared::Util::headlessMode = false;
        Zorvan::Game::Renderer::setLoaderInterface(&renderer);
        tileset.loadTileset({WrittenTileset::instance().dataFolder()}, "meadow", &checksum, files);
    }

    // A copy of the tileset whose XML text has one replacement made.
    std::string brokenCopy(const std::string &search, const std::string &replacement) {
        const std::string target = copies.path() + "meadow";
        // Every call uses the same target folder, so the copy of the case before is removed first.
        // Each case then differs from the written tileset by its own replacement alone.
        std::filesystem::remove_all(target);
        std::filesystem::copy(WrittenTileset::instance().tilesetFolder(), target,
                              std::filesystem::copy_options::recursive);
        std::string xml = ZorvanTest::readFileBytes(target + "/meadow.xml");
        const size_t at = xml.find(search);
        // EXPECT_NE reports a missing search text but does not stop, hence the second test of the
        // position: replace would throw out_of_range for npos. Only the first match is changed.
        EXPECT_NE(std::string::npos, at) << search;
        if (at != std::string::npos) xml.replace(at, search.size(), replacement);
        copies.write("meadow/meadow.xml", xml);
        return target;
    }

    bool savedHeadless = false;
    Shared::Util::Checksum checksum;
    Zorvan::Game::LoadedFileList files;
    LoadingRenderer renderer;
    ZorvanTest::TempDir copies;
};

}  // namespace

TEST_F(TilesetTest, AHeadlessLoadReadsEveryValueAndMakesNoImage) {
    Tileset tileset;
    loadHeadless(tileset);
    EXPECT_TRUE(Shared::Util::headlessMode);  // set again after the cut image was read
    EXPECT_EQ("meadow", tileset.getName());
    ASSERT_FALSE(Zorvan::Game::Logger::getInstance().getLines().empty());
    EXPECT_EQ("Loading tileset Meadow", Zorvan::Game::Logger::getInstance().getLines()[0]);

    EXPECT_EQ(2, tileset.getSurfaceImageCount(0));
    // The two chances add up to 0.8 and not to 1. The variation test further down uses this gap
    // for a draw that neither image covers.
    EXPECT_EQ(0.5f, tileset.getSurfaceProbability(0, 0));
    EXPECT_EQ(0.3f, tileset.getSurfaceProbability(0, 1));
    EXPECT_EQ(16, tileset.getSurfaceImageCount(1));
    EXPECT_EQ(4, tileset.getPartsPerRow(1));
    // The parts of a cut image are chosen by the cell's position and not by chance, so each of the
    // 4 * 4 = 16 parts reports -1 as its probability.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(-1.0f, tileset.getSurfaceProbability(1, k));
    // Only three surfaces are given: the third stands in for the other three.
    for (int type = 2; type < Tileset::surfCount; ++type) {
        EXPECT_EQ(1, tileset.getSurfaceImageCount(type));
        EXPECT_EQ(1.0f, tileset.getSurfaceProbability(type, 0));
        EXPECT_EQ(0, tileset.getPartsPerRow(type));
    }
    EXPECT_EQ(nullptr, tileset.getSurfacePixmap(0, 0));

    const Zorvan::Game::ObjectType *trees = tileset.getObjectType(0);
    EXPECT_TRUE(trees->getWalkable());
    EXPECT_EQ(0, trees->getHeight());  // a walkable kind has no height
    ASSERT_EQ(2u, trees->getModelCount());
    EXPECT_EQ(7, trees->getModelType(0)->getAnimSpeed());
    // Headless, the model's settings, such as the animation speed above, are still read, but no
    // model is made.
    EXPECT_EQ(nullptr, trees->getModelType(0)->getModel());
    EXPECT_TRUE(trees->getModelType(1)->getRotationAllowed());
    EXPECT_TRUE(trees->getModelType(1)->getRandomPositionEnabled());
    EXPECT_FALSE(trees->getModelType(1)->getSmoothTwoFrameAnim());
    const Zorvan::Game::ObjectType *rocks = tileset.getObjectType(1);
    EXPECT_FALSE(rocks->getWalkable());
    EXPECT_EQ(2, rocks->getHeight());
    EXPECT_FALSE(rocks->getModelType(0)->getRotationAllowed());  // the attribute wins over the child
    EXPECT_FALSE(rocks->getModelType(0)->getRandomPositionEnabled());
    EXPECT_TRUE(rocks->getModelType(0)->getSmoothTwoFrameAnim());
    EXPECT_EQ(1u, tileset.getObjectType(2)->getModelType(0)->getParticleTypes().size());
    EXPECT_FALSE(tileset.getObjectType(3)->getModelType(0)->getRotationAllowed());
    // A kind without any model still exists, with a height and with its own index as its class.
    EXPECT_EQ(0u, tileset.getObjectType(9)->getModelCount());
    EXPECT_EQ(1, tileset.getObjectType(9)->getHeight());
    EXPECT_EQ(9, tileset.getObjectType(9)->getClass());

    const Zorvan::Game::AmbientSoundSet *sounds = tileset.getAmbientSounds();
    EXPECT_TRUE(sounds->isEnabledDay());
    EXPECT_TRUE(sounds->getAlwaysPlayDay());
    EXPECT_FALSE(sounds->isEnabledNight());
    EXPECT_FALSE(sounds->isEnabledRain());
    EXPECT_TRUE(sounds->isEnabledDayStart());
    EXPECT_FALSE(sounds->isEnabledNightStart());

    EXPECT_EQ(nullptr, tileset.getWaterTex());
    EXPECT_TRUE(tileset.getWaterEffects());
    ASSERT_EQ(2u, tileset.getWaterWaves().size());
    EXPECT_EQ(3.1415925f, tileset.getWaterWaves()[0].angle);
    EXPECT_EQ(0.5f, tileset.getWaterWaves()[0].amplitude);
    // The angles are held in radians, so 90 degrees becomes about 1.5708. EXPECT_EQ compares
    // exactly, so the expected value is worked out in single precision, multiplying before
    // dividing; another order could differ in the last bit.
    EXPECT_EQ(90.0f * 3.1415925f / 180.0f, tileset.getWaterWaves()[1].angle);
    EXPECT_TRUE(tileset.getFog());
    EXPECT_EQ(2, tileset.getFogMode());
    EXPECT_EQ(0.5f, tileset.getFogDensity());
    EXPECT_EQ(0.75f, tileset.getFogColor().z);
    EXPECT_EQ(0.9f, tileset.getSunLightColor().y);
    EXPECT_EQ(0.5f, tileset.getMoonLightColor().z);
    EXPECT_EQ(0.2f, tileset.getShadowIntensity());
    EXPECT_EQ(15.0f, tileset.getAirHeight());  // 20 is clamped
    // The weather comes from a draw at loading, so the test can only bound it and not name one
    // value.
    EXPECT_LE(tileset.getWeather(), Zorvan::Game::wSnowy);

    // Every file read is listed with the file that named it.
    const std::string folder = WrittenTileset::instance().tilesetFolder() + "/";
    const std::string xml = folder + "meadow.xml";
    for (const char *file : {"textures/grass_a.png", "textures/cut.png", "models/tree.z3m", "particles/smoke.xml",
                             "sounds/day.wav", "sounds/morning.wav", "water/water2.png"}) {
        SCOPED_TRACE(file);
        // The count is asserted before the entry is indexed below, because a missing file would
        // have no first element to read. The list holds images and models too, although the
        // headless load keeps none of them.
        ASSERT_EQ(1u, files.count(folder + file));
        EXPECT_EQ(xml, files[folder + file][0].first);
    }
    EXPECT_EQ(folder, files[xml][0].first);
    EXPECT_NE(0u, tileset.getChecksumValue()->getSum());
}

TEST_F(TilesetTest, AHeadlessAtlasSharesOneEntryPerCombinationAndMakesNoTexture) {
    Tileset tileset;
    loadHeadless(tileset);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Vec2f coord(5, 5);
            // The coordinate and the pointer start with values the call must replace: (5, 5) and
            // the address of the tileset, which serves only as a non-null marker and is never read
            // through. The checks after the call therefore prove that both outputs were written.
            const Texture2D *texture = reinterpret_cast<const Texture2D *>(&tileset);
            // The four surface numbers mix uniform cells, such as 0, 0, 0, 0 at x = 0 and y = 0,
            // with mixed ones, and y % 6 brings in each of the six surfaces.
            tileset.addSurfaceTexture((x + y) % 3, x % 2, 0, y % 6, coord, texture, y, x);
            EXPECT_EQ(nullptr, texture);
            EXPECT_EQ(Vec2f(0, 0), coord);
        }
    }
    // Without images every entry, uniform or mixed, is made of null pointers.
    EXPECT_EQ(1u, tileset.getSurfaceAtlas()->getEntryCount());
}

TEST_F(TilesetTest, WithPixelsTheSurfaceImagesPartsAndObjectColoursAreTheFilesOwn) {
    Tileset tileset;
    loadWithPixels(tileset);
    const WrittenTileset &written = WrittenTileset::instance();
    expectPixel(written.colour("grass_a"), tileset.getSurfacePixmap(0, 0), 10, 10);
    expectPixel(written.colour("grass_b"), tileset.getSurfacePixmap(0, 3), 63, 0);  // 3 mod 2 images
    // Surface 4 is not given in the XML, so it shows the rock image of the third surface.
    expectPixel(written.colour("rock"), tileset.getSurfacePixmap(4, 0), 0, 63);
    // The cell at (x 5, y 2) shows the part whose top left corner is (64, 128).
    const int variation = tileset.chooseVariation(1, 0.5f, 2, 5);
    // Column 5 % 4 = 1 and row 2 % 4 = 2 give variation 1 * 4 + 2 = 6. With parts of 64 pixels its
    // corner lies at (1 * 64, 2 * 64) = (64, 128).
    const Pixmap2D *part = tileset.getSurfacePixmap(1, variation);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(64, part->getW());
    // Opposite corners are checked because a cut that is off by one pixel would show a
    // neighbouring part's colour at one of them.
    for (int corner : {0, 63}) expectPixel(written.colour("part 1 2"), part, corner, corner);
    for (int l = 0; l < 4; ++l) {
        for (int m = 0; m < 4; ++m) {
            // The part's name gives the column first, while chooseVariation takes the row before
            // the column, hence m before l. The chance passed here, 0.0, has no say for a cut
            // image.
            expectPixel(written.colour("part " + std::to_string(l) + " " + std::to_string(m)),
                        tileset.getSurfacePixmap(1, tileset.chooseVariation(1, 0.0f, m, l)), 32, 32);
        }
    }

    // The model xml2z3m made was read with its texture: the kind takes its
    // centre colour, and the pixels are released after loading.
    const ZorvanTest::Colour quad = written.colour("quad");
    const Shared::Graphics::Vec3f colour = tileset.getObjectType(0)->getColor();
    EXPECT_NEAR(quad.r / 255.0f, colour.x, 1e-6f);
    EXPECT_NEAR(quad.g / 255.0f, colour.y, 1e-6f);
    EXPECT_NEAR(quad.b / 255.0f, colour.z, 1e-6f);
    ASSERT_NE(nullptr, tileset.getObjectType(0)->getModelType(0)->getModel());

    ASSERT_NE(nullptr, tileset.getWaterTex());
    EXPECT_EQ(2, tileset.getWaterTex()->getPixmap()->getD());
    EXPECT_EQ(4, tileset.getWaterTex()->getPixmap()->getComponents());
    EXPECT_FALSE(tileset.getWaterTex()->getMipmap());
}

TEST_F(TilesetTest, TheAtlasMakesOneTexturePerCombinationFilledFromItsImages) {
    Tileset tileset;
    loadWithPixels(tileset);
    std::set<const Texture2D *> uniform;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Vec2f coord;
            const Texture2D *texture = nullptr;
            // All four corners are surface 0, so these 32 * 32 = 1024 cells are uniform and differ
            // only in which of the two images is drawn. The set of pointers counts the distinct
            // textures.
            tileset.addSurfaceTexture(0, 0, 0, 0, coord, texture, y, x);
            ASSERT_NE(nullptr, texture);
            uniform.insert(texture);
        }
    }
    // Two variation images: at most two textures however many cells.
    EXPECT_LE(uniform.size(), 2u);
    // The set is ordered by address, which says nothing about the image, so each texture may match
    // either grass colour. Red and green are enough for the comparison.
    for (const Texture2D *texture : uniform) {
        const Pixmap2D *pixmap = texture->getPixmap();
        EXPECT_EQ(64, pixmap->getW());
        EXPECT_EQ(3, pixmap->getComponents());
        uint8_t pixel[3];
        pixmap->getPixel(20, 20, pixel);
        const ZorvanTest::Colour a = WrittenTileset::instance().colour("grass_a");
        const ZorvanTest::Colour b = WrittenTileset::instance().colour("grass_b");
        EXPECT_TRUE((pixel[0] == a.r && pixel[1] == a.g) || (pixel[0] == b.r && pixel[1] == b.g));
    }
    std::set<const Texture2D *> mixed;
    for (int i = 0; i < 40; ++i) {
        Vec2f coord;
        const Texture2D *texture = nullptr;
        // One corner is surface 0 and the other three are surface 2. Surface 2 has a single image,
        // so only the first corner can vary from cell to cell.
        tileset.addSurfaceTexture(0, 2, 2, 2, coord, texture, 0, i);
        mixed.insert(texture);
    }
    // Corner images differ only by the draw 0..2 of surface 0 (two images).
    EXPECT_LE(mixed.size(), 2u);
    // A uniform and a mixed combination never share a texture, so the two counts add up to the
    // number of entries. The sum also shows that repeated cells added no entries.
    EXPECT_EQ(uniform.size() + mixed.size(), tileset.getSurfaceAtlas()->getEntryCount());
    EXPECT_EQ(64, tileset.getSurfaceAtlas()->getSurfaceSize());
    // A step of 1 means that a cell's coordinates span its whole texture.
    EXPECT_EQ(1.0f, tileset.getSurfaceAtlas()->getCoordStep());
}

TEST_F(TilesetTest, TheAtlasSizeIsSetByTheFirstImageWidthAndChecked) {
    // SetUp saves the flag but does not set it, so a test that depends on it has to choose the
    // value itself.
    Shared::Util::headlessMode = false;
    Pixmap2D wide, square, small;
    wide.init(64, 32, 3);
    square.init(64, 64, 3);
    small.init(32, 32, 3);
    SurfaceAtlas atlas;
    // The first image sets the size from its width alone: 64 by 32 is accepted and gives 64. Later
    // images are measured against that size, so 64 by 64 passes and 32 by 32 fails.
    atlas.checkDimensions(&wide);
    EXPECT_EQ(64, atlas.getSurfaceSize());
    atlas.checkDimensions(&square);
    // The length given to substr is that of the expected text, here 81 characters, so anything
    // after it is not compared. Whoever changes a text must change its length too.
    EXPECT_EQ("Bad surface texture dimensions, expected surfaceSize = 64, texture w = 32, h = 32",
              errorOf([&] { atlas.checkDimensions(&small); }).substr(0, 81));
    EXPECT_EQ("Bad surface info (NULL)", errorOf([&] { atlas.addSurface(nullptr); }).substr(0, 23));
    // An entry that exists but holds no pixmap is a different error from a null entry, with a text
    // of its own.
    SurfaceAtlasEntry none(nullptr);
    EXPECT_EQ("Bad surface texture pixmap (NULL)", errorOf([&] { atlas.addSurface(&none); }).substr(0, 33));
}

TEST_F(TilesetTest, VariationsFollowTheChancesAndTheWeatherItsDraw) {
    Tileset tileset;
    loadHeadless(tileset);
    // A draw takes the first image whose running sum of chances lies above it: 0.4 is below 0.5
    // and gives image 0, while 0.7 lies between 0.5 and 0.8 and gives image 1. Image 0 is also the
    // answer when no sum is reached.
    EXPECT_EQ(0, tileset.chooseVariation(0, 0.4f, 0, 0));
    EXPECT_EQ(1, tileset.chooseVariation(0, 0.7f, 0, 0));
    EXPECT_EQ(0, tileset.chooseVariation(0, 0.9f, 0, 0));  // the sum 0.8 is never reached
    EXPECT_EQ(1 * 4 + 2, tileset.chooseVariation(1, 0.9f, 2, 5));
    // The two chances of 0.3 split the draw into sun below 0.3, rain from 0.3 up to 0.6, and snow
    // for the rest. Each upper limit belongs to the next weather, as the draws of exactly 0.3 and
    // 0.6 show.
    EXPECT_EQ(Zorvan::Game::wSunny, Tileset::weatherForDraw(0.29f, 0.3f, 0.3f));
    EXPECT_EQ(Zorvan::Game::wRainy, Tileset::weatherForDraw(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(Zorvan::Game::wRainy, Tileset::weatherForDraw(0.59f, 0.3f, 0.3f));
    EXPECT_EQ(Zorvan::Game::wSnowy, Tileset::weatherForDraw(0.6f, 0.3f, 0.3f));
    // Surface numbers from a map file never index outside the six lists.
    EXPECT_EQ(0, tileset.chooseVariation(-1, 0.4f, 0, 0));
    EXPECT_EQ(nullptr, tileset.getSurfacePixmap(200, -7));
}

TEST_F(TilesetTest, BrokenTilesetsFailWithTextsNamingTheFile) {
    struct Case {
        const char *label;
        const char *search;
        const char *replacement;
        const char *error;
    };
    // Each search text must match the written XML to the letter, line breaks and indents included.
    // The numbers are chosen to leave a remainder: 200 % 64 = 8, and for the cut image of 4 * 64 =
    // 256 pixels, 256 % 96 = 64. The rock path with ".." leads back to a file that exists, so it
    // is the form of the path that is refused.
    const Case cases[] = {
        {"an empty surface", "<surface partsize=\"0\">\n      <texture path=\"textures/rock.png\" prob=\"1.0\"/>\n    </surface>",
         "<surface/>", "Surface 2 of tileset ["},
        {"a negative part size", "partsize=\"64\"", "partsize=\"-64\"", "has a negative part size: -64"},
        {"a cut image 200 wide", "textures/cut.png", "textures/wide.png", "width % 64 != 0"},
        {"a part size that does not divide", "partsize=\"64\"", "partsize=\"96\"", "width % partsize != 0"},
        {"a path out of the folder", "textures/rock.png", "../meadow/textures/rock.png", ".."},
        {"a sound out of the folder", "sounds/day.wav", "../../day.wav", ".."},
        {"a capital letter", "models/tree.z3m\" anim", "models/Tree.z3m\" anim", "Tree.z3m"},
        {"a fog mode of 3", "mode=\"2\"", "mode=\"3\"", "3"},
    };
    // The cut image is read with the flag switched off for a moment. The check at the end of the
    // loop therefore shows that a load which fails also leaves the flag set.
    Shared::Util::headlessMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = brokenCopy(c.search, c.replacement);
        Tileset tileset;
        Shared::Util::Checksum result;
        const std::string error = errorOf([&] { tileset.load(folder, &checksum, &result, files); });
        // Finding the text at position 0 means that the error starts with it; the case's own
        // fragment may stand anywhere.
        EXPECT_EQ(0u, error.find("Error loading tileset: " + folder + "/meadow.xml\nMessage: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_TRUE(Shared::Util::headlessMode);
    }
    Tileset tileset;
    // The second name would lead to the real folder, since the data folder is itself called
    // tilesets, and it still counts as not found. The empty name gets the same text with nothing
    // between the brackets.
    for (const char *name : {"nothere", "../tilesets/meadow", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("Error could not find tileset [" + std::string(name) + "]\n",
                  errorOf([&] { tileset.loadTileset({WrittenTileset::instance().dataFolder()}, name, &checksum, files); }));
    }
}
