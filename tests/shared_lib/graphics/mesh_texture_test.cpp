// How model meshes find, share and release their textures, and how a save
// converts them without touching files outside the model's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture_manager.h"
#include "model_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/random_gen.h"
#include "util/talvor_runtime_error.h"

using namespace ZorvanTest;
using Shared::Graphics::Model;
using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::TextureManager;
using Shared::PlatformCommon::fileExists;

namespace {

// Loads and saves models against real files in a temporary folder, with textures that need no GPU.
// A test writes noise images, describes meshes as specs, and lets load() write a model file from
// them and read it back through the texture manager. The assertions then look at slots, paths,
// channels and the number of living textures. The conversion tests reuse the same fixture: they
// save the loaded model with another texture format, then compare the folder and the saved file
// with an expected spec.
class MeshTextures : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.file("models/");
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    }
    // The roots are static state of Model, so they are cleared here; otherwise the root set by one
    // test would still be searched in the next.
    void TearDown() override { Model::setTextureDataRoots({}); }

    // An image of noise, which no file format compresses.
    void writeImage(const std::string &path, int size = 32) {
        Pixmap2D pixmap(size, size, 4);
        Shared::Util::RandomGen random;
        // Each pixel has four channels of one byte, so the default 32 by 32 image takes 32 * 32 *
        // 4 = 4096 values.
        for (int i = 0; i < size * size * 4; ++i) {
            pixmap.getPixels()[i] = static_cast<uint8_t>(random.randRange(0, 255, "test"));
        }
        pixmap.save(path);
    }

    // textures is a bit mask of the slots in use, and names follow in slot order: 1 means slot 0
    // alone, 7 = 1 + 2 + 4 means slots 0 to 2. The seed changes the positions and the diffuse
    // colour, so meshes with different seeds differ in more than their texture.
    MeshSpec texturedMesh(std::vector<std::string> names, uint32_t textures, float seed = 0.0f) {
        MeshSpec mesh = makeMeshSpec(1, 4, seed);
        addTexCoords(mesh);
        mesh.textures = textures;
        mesh.textureNames = std::move(names);
        return mesh;
    }

    // Loads the spec written as folder + name through the manager.
    Model &load(const std::string &json, const std::string &name = "unit.z3m") {
        // The path is kept in the fixture because tests save to it and look it up again after the
        // load.
        modelPath = folder + name;
        writeReferenceModel(dir, json, modelPath);
        model.reset(new PlainModel());
        // The manager has to be set before load(), since the textures are looked up and made while
        // the file is read.
        model->setTextureManager(&manager);
        model->load(modelPath, false, &loadedFiles, &loader);
        return *model;
    }

    // Members are destroyed in reverse order: the model goes before the manager it points to, the
    // manager before the factory, and the folder last.
    TempDir dir;
    std::string folder;
    std::string modelPath;
    CpuTextureFactory factory;
    TextureManager manager;
    std::unique_ptr<PlainModel> model;
    Shared::Graphics::LoadedFileList loadedFiles;
    std::string loader = "unit.xml";
};

TEST_F(MeshTextures, SlotsLoadFromTheModelFolderWithTheirChannelCounts) {
    writeImage(folder + "skin.tga");
    writeImage(folder + "mask.tga");
    writeImage(folder + "normals.tga");
    // The images all have four channels, so the counts 4, 1 and 3 below come from the slot a
    // texture is loaded into, not from its file.
    const Model &loaded = load(modelJson(4, {texturedMesh({"skin.tga", "mask.tga", "normals.tga"}, 7)}));
    const Mesh &mesh = *loaded.getMesh(0);
    ASSERT_NE(nullptr, mesh.getTexture(0));
    ASSERT_NE(nullptr, mesh.getTexture(1));
    ASSERT_NE(nullptr, mesh.getTexture(2));
    EXPECT_EQ(folder + "skin.tga", mesh.getTexture(0)->getPath());
    EXPECT_EQ(4, mesh.getTexture(0)->getPixmap()->getComponents());
    EXPECT_EQ(1, mesh.getTexture(1)->getPixmap()->getComponents());
    EXPECT_EQ(3, mesh.getTexture(2)->getPixmap()->getComponents());
    EXPECT_TRUE(mesh.isTextureOwned(0) && mesh.isTextureOwned(1) && mesh.isTextureOwned(2));
    EXPECT_TRUE(mesh.getTexture(0)->getInitialised());
    ASSERT_NE(nullptr, mesh.getTangents()) << "a texture in slot 2 asks for tangents";

    ASSERT_EQ(1u, loadedFiles.count(modelPath));
    // The record of the model file carries the loader in both halves of the pair.
    EXPECT_EQ(std::make_pair(loader, loader), loadedFiles[modelPath][0]);
    EXPECT_EQ(1u, loadedFiles.count(folder + "normals.tga"));
}

TEST_F(MeshTextures, PixelsGoAfterTheUploadWhenAsked) {
    writeImage(folder + "skin.tga");
    modelPath = folder + "unit.z3m";
    writeReferenceModel(dir, modelJson(4, {texturedMesh({"skin.tga"}, 1)}), modelPath);
    PlainModel dropping;
    dropping.setTextureManager(&manager);
    // The second argument asks for the pixels to be dropped during the load; load() of the fixture
    // passes false and keeps them.
    dropping.load(modelPath, true);
    ASSERT_NE(nullptr, dropping.getMesh(0)->getTexture(0));
    // Only the pixel buffer is gone. The texture and its pixmap object remain and can still be
    // asked.
    EXPECT_EQ(nullptr, dropping.getMesh(0)->getTexture(0)->getPixmap()->getPixels());

    writeImage(folder + "paint.tga");
    // The first model is still alive and has dropped the pixels of skin.tga, so this one uses an
    // image of its own.
    Model &keeping = load(modelJson(4, {texturedMesh({"paint.tga"}, 1, 1.0f)}), "other.z3m");
    // Without this check the last expectation would also pass if the pixels had never been kept.
    ASSERT_NE(nullptr, keeping.getMesh(0)->getTexture(0)->getPixmap()->getPixels());
    keeping.deletePixels();
    EXPECT_EQ(nullptr, keeping.getMesh(0)->getTexture(0)->getPixmap()->getPixels());
}

TEST_F(MeshTextures, MissingFilesFallBackToOtherExtensionsAndLowerCase) {
    writeImage(folder + "skin.png");
    writeImage(folder + "camo.tga");
    // Mesh 0 names skin.tga while only skin.png exists; mesh 1 names CAMO.TGA while only camo.tga
    // exists. Each exercises one fallback.
    const Model &loaded =
        load(modelJson(4, {texturedMesh({"skin.tga"}, 1, 0.0f), texturedMesh({"CAMO.TGA"}, 1, 1.0f)}));
    ASSERT_NE(nullptr, loaded.getMesh(0)->getTexture(0));
    EXPECT_EQ(folder + "skin.png", loaded.getMesh(0)->getTexture(0)->getPath());
    ASSERT_NE(nullptr, loaded.getMesh(1)->getTexture(0));
    EXPECT_EQ(folder + "camo.tga", loaded.getMesh(1)->getTexture(0)->getPath());
}

TEST_F(MeshTextures, OldVersionsUseTheLowerCaseName) {
    writeImage(folder + "skin.tga");
    MeshSpec mesh = makeMeshSpec(1, 3, 0.0f);
    // The mask in textures stays 0 here; the texture name travels in the mesh header field that
    // version 3 uses.
    makeOldTextured(mesh, "Skin.TGA");
    const Model &loaded = load(modelJson(3, {mesh}));
    ASSERT_NE(nullptr, loaded.getMesh(0)->getTexture(0));
    EXPECT_EQ(folder + "skin.tga", loaded.getMesh(0)->getTexture(0)->getPath());
}

TEST_F(MeshTextures, NamesThatLeaveTheFolderAreRefused) {
    // The image really exists, so an empty slot shows that the name was refused and not that the
    // file was missing.
    writeImage(dir.file("outside.tga"));
    const std::string absolute = dir.file("outside.tga");
    const Model &loaded = load(modelJson(4, {texturedMesh({"../outside.tga"}, 1, 0.0f),
                                            texturedMesh({absolute}, 1, 1.0f), texturedMesh({""}, 1, 2.0f)}));
    // A refused name costs the mesh its texture but not the model its mesh: all three are still
    // loaded.
    ASSERT_EQ(3u, loaded.getMeshCount());
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(nullptr, loaded.getMesh(i)->getTexture(0)) << "mesh " << i;
    }
    EXPECT_TRUE(manager.getTextures().empty());
}

TEST_F(MeshTextures, DataRootsAreSearchedAfterTheModelFolder) {
    const std::string root = dir.file("data/");
    ASSERT_EQ(0, mkdir(root.c_str(), 0700));
    // The image lies under the root alone, so the search has to go on after finding nothing in the
    // model's folder.
    writeImage(root + "shared.tga");
    Model::setTextureDataRoots({root});
    const Model &loaded = load(modelJson(4, {texturedMesh({"shared.tga"}, 1)}));
    ASSERT_NE(nullptr, loaded.getMesh(0)->getTexture(0));
    EXPECT_EQ(root + "shared.tga", loaded.getMesh(0)->getTexture(0)->getPath());
}

TEST_F(MeshTextures, TexturesOfTheManagerAreSharedAndOutliveTheModel) {
    writeImage(folder + "skin.tga");
    Texture2D *existing = manager.newTexture2D();
    existing->load(folder + "skin.tga");
    // Counted after the existing texture was made, so an equal count at the end means the model
    // neither deleted it nor left another one behind.
    const int before = CpuTexture2D::alive();
    const Model &loaded = load(modelJson(4, {texturedMesh({"skin.tga"}, 1)}));
    EXPECT_EQ(existing, loaded.getMesh(0)->getTexture(0));
    // A texture found in the manager is borrowed. If the mesh claimed it, ending the model would
    // delete it under its other users.
    EXPECT_FALSE(loaded.getMesh(0)->isTextureOwned(0));
    model.reset();
    EXPECT_EQ(before, CpuTexture2D::alive());
    EXPECT_EQ(existing, manager.getTexture(folder + "skin.tga"));
}

TEST_F(MeshTextures, OwnedTexturesEndWithTheirMesh) {
    writeImage(folder + "skin.tga");
    const int before = CpuTexture2D::alive();
    load(modelJson(4, {texturedMesh({"skin.tga"}, 1)}));
    EXPECT_EQ(before + 1, CpuTexture2D::alive());
    model.reset();
    EXPECT_EQ(before, CpuTexture2D::alive());
    // The manager must forget the texture as well, or its list would keep a pointer to a deleted
    // object.
    EXPECT_TRUE(manager.getTextures().empty());
}

// ---- Conversion while saving ----

class TextureConversion : public MeshTextures {};

TEST_F(TextureConversion, ReplacesOnlyTheLastExtensionAndKeepsTheCase) {
    writeImage(folder + "Camo.tga.tga");
    writeImage(folder + "Skin.tga");
    MeshSpec first = texturedMesh({"Camo.tga.tga"}, 1, 0.0f);
    MeshSpec second = texturedMesh({"Skin.tga"}, 1, 1.0f);
    // Two meshes name the same file, so the one conversion has to serve both, and the second must
    // not fail because Skin.tga was already handled.
    MeshSpec sharing = texturedMesh({"Skin.tga"}, 1, 2.0f);
    sharing.opacity = 0.5f;  // not joined with the second
    load(modelJson(4, {first, second, sharing}));
    // The format is given in capitals, yet the new files end in .png. Camo.tga.tga becomes
    // Camo.tga.png, as only the last extension is replaced.
    model->save(modelPath, "PNG", false);

    EXPECT_TRUE(fileExists(folder + "Camo.tga.png"));
    EXPECT_TRUE(fileExists(folder + "Skin.png"));
    EXPECT_FALSE(fileExists(folder + "Camo.tga.tga")) << "originals go once the model is saved";
    EXPECT_FALSE(fileExists(folder + "Skin.tga"));
    first.textureNames = {"Camo.tga.png"};
    second.textureNames = {"Skin.png"};
    sharing.textureNames = {"Skin.png"};
    EXPECT_EQ("", referenceDifferences(dir, modelPath, modelJson(4, {first, second, sharing})));
}

TEST_F(TextureConversion, KeepSmallestKeepsTheOriginal) {
    writeImage(folder + "skin.tga");
    MeshSpec mesh = texturedMesh({"skin.tga"}, 1);
    load(modelJson(4, {mesh}));
    // The last argument keeps the smaller of the two files. Noise leaves PNG nothing to compress,
    // so the original wins and the saved model goes on naming skin.tga.
    model->save(modelPath, "png", true);
    EXPECT_TRUE(fileExists(folder + "skin.tga"));
    EXPECT_FALSE(fileExists(folder + "skin.png")) << "the larger conversion is deleted after the save";
    EXPECT_EQ("", referenceDifferences(dir, modelPath, modelJson(4, {mesh})));
}

TEST_F(TextureConversion, TexturesOutsideTheModelFolderStayAsTheyAre) {
    writeImage(folder + "skin.tga");
    MeshSpec mesh = texturedMesh({"skin.tga"}, 1);
    load(modelJson(4, {mesh}));
    // This path is one level above models/, so skin.tga is not in the folder of the file being
    // saved, although it was in that of the file loaded.
    const std::string elsewhere = dir.file("elsewhere.z3m");
    model->save(elsewhere, "png", false);
    EXPECT_TRUE(fileExists(folder + "skin.tga"));
    EXPECT_FALSE(fileExists(folder + "skin.png"));
    EXPECT_EQ("", referenceDifferences(dir, elsewhere, modelJson(4, {mesh})));
}

TEST_F(TextureConversion, AnExistingFileOfTheNewNameIsNotOverwritten) {
    writeImage(folder + "skin.tga");
    // The same path as folder + "skin.png", where the conversion would go. The content is no
    // image, so any overwriting shows.
    const std::string kept = dir.write("models/skin.png", "someone's picture");
    MeshSpec mesh = texturedMesh({"skin.tga"}, 1);
    load(modelJson(4, {mesh}));
    model->save(modelPath, "png", false);
    EXPECT_EQ("someone's picture", readFileBytes(kept));
    EXPECT_TRUE(fileExists(folder + "skin.tga"));
    EXPECT_EQ("", referenceDifferences(dir, modelPath, modelJson(4, {mesh})));
}

// The loader would read skin.tga for some of these names of another model, so
// the converted original stays for them.
TEST_F(TextureConversion, AnOriginalStaysWhileAnotherModelNamesIt) {
    // The other model lies at model and names its texture name; kept tells whether skin.tga must
    // survive. SKIN.tga reaches it through lower case, skin.bmp through another extension, and
    // models/skin.tga from the folder above. The model in models/deeper looks in its own folder,
    // so it does not hold the original.
    const struct {
        const char *model;
        const char *name;
        bool kept;
    } cases[] = {
        {"models/die.z3m", "skin.tga", true},
        {"models/die.z3m", "SKIN.tga", true},
        {"models/die.z3m", "skin.bmp", true},
        {"unit.z3m", "models/skin.tga", true},
        {"models/die.z3m", "other.tga", false},
        {"models/deeper/die.z3m", "skin.tga", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " naming " + c.name);
        // Every case gets a fresh folder, so neither skin.png nor the other model of an earlier
        // case can influence it.
        TempDir unit;
        folder = unit.file("models/");
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        ASSERT_EQ(0, mkdir(unit.file("models/deeper").c_str(), 0700));
        writeImage(folder + "skin.tga");
        writeReferenceModel(unit, modelJson(4, {texturedMesh({c.name}, 1)}), unit.file(c.model));
        load(modelJson(4, {texturedMesh({"skin.tga"}, 1)}));
        model->save(modelPath, "png", false);
        EXPECT_TRUE(fileExists(folder + "skin.png"));
        EXPECT_EQ(c.kept, fileExists(folder + "skin.tga"));
        // The model ends before the folder of this case goes out of scope.
        model.reset();
    }
}

TEST_F(TextureConversion, AFailedSaveDeletesNothing) {
    writeImage(folder + "skin.tga");
    load(modelJson(4, {texturedMesh({"skin.tga"}, 1)}));
    const std::string before = readFileBytes(modelPath);
    try {
        model->save(modelPath, "gif", false);
        FAIL();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        // Position 0 means that the message starts with this text; more may follow it.
        EXPECT_EQ(0u, std::string(error.what()).find("Unsupported texture format: [gif]"));
    }
    EXPECT_EQ(before, readFileBytes(modelPath));
    EXPECT_TRUE(fileExists(folder + "skin.tga"));
    // A save that fails must not leave its side file next to the model either.
    EXPECT_FALSE(fileExists(modelPath + "cvt"));
}

}  // namespace
