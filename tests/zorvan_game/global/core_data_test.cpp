// The core data's textures: which file each item reads, where it is looked
// for, loading once, failing once, and the picture lists.
#include "global/core_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core_data_fixture.h"
#include "graphics/texture2d.h"

using Shared::Graphics::Texture;
using Shared::Graphics::Texture2D;
using Zorvan::Game::CoreData;
using ZorvanTest::CoreDataFixture;

namespace {

// A pointer to a member function lets a table row name a getter without an object, so a test can
// call the same row on whichever CoreData it holds.
typedef Texture2D *(CoreData::*TextureGetter)();

// One row ties a getter to the id and the file its texture must report. The path is joined to a
// root with plain +, so it has no leading slash and the root must end with one.
struct TextureCase {
    TextureGetter getter;
    int itemId;
    const char *relativePath;
};

// The files the game has always read for these items, below the data root.
const TextureCase textureCases[] = {
    {&CoreData::getLogoTexture, 1, "data/core/menu/textures/logo.tga"},
    {&CoreData::getBackgroundTexture, 2, "data/core/menu/textures/back.tga"},
    {&CoreData::getFireTexture, 3, "data/core/misc_textures/fire_particle.tga"},
    {&CoreData::getTeamColorTexture, 4, "data/core/misc_textures/team_color_texture.tga"},
    {&CoreData::getSnowTexture, 5, "data/core/misc_textures/snow_particle.tga"},
    {&CoreData::getWaterSplashTexture, 6, "data/core/misc_textures/water_splash.tga"},
    {&CoreData::getCustomTexture, 7, "data/core/menu/textures/custom_texture.tga"},
    {&CoreData::getButtonSmallTexture, 8, "data/core/menu/textures/button_small.tga"},
    {&CoreData::getButtonBigTexture, 9, "data/core/menu/textures/button_big.tga"},
    {&CoreData::getHorizontalLineTexture, 10, "data/core/menu/textures/line_horizontal.tga"},
    {&CoreData::getVerticalLineTexture, 11, "data/core/menu/textures/line_vertical.tga"},
    {&CoreData::getCheckBoxTexture, 12, "data/core/menu/textures/checkbox.tga"},
    {&CoreData::getCheckedCheckBoxTexture, 13, "data/core/menu/textures/checkbox_checked.tga"},
    {&CoreData::getGameWinnerTexture, 14, "data/core/misc_textures/game_winner.png"},
    {&CoreData::getNotOnServerTexture, 15, "data/core/menu/textures/not_on_server.tga"},
    {&CoreData::getOnServerDifferentTexture, 16, "data/core/menu/textures/on_server_different.tga"},
    {&CoreData::getOnServerTexture, 17, "data/core/menu/textures/on_server.tga"},
    {&CoreData::getOnServerInstalledTexture, 18, "data/core/menu/textures/on_server_installed.tga"},
    {&CoreData::getStatusReadyTexture, 19, "data/core/menu/textures/status_ready.png"},
    {&CoreData::getStatusNotReadyTexture, 20, "data/core/menu/textures/status_notready.png"},
    {&CoreData::getStatusBRBTexture, 21, "data/core/menu/textures/status_brb.png"},
    {&CoreData::getHealthbarTexture, 22, "data/core/misc_textures/healthbar.png"},
    {&CoreData::getHealthbarBackgroundTexture, 23, "data/core/misc_textures/healthbarBackground.png"},
};

class CoreDataTextures : public CoreDataFixture {};

}  // namespace

// Runs the whole table against the shipped files. ASSERT_NE stops at the first null texture
// because the checks after it read through the pointer.
TEST_F(CoreDataTextures, EveryShippedTextureLoadsFromItsFileWithItsId) {
    useDataRoot(shippedDataRoot());
    for (const TextureCase &item : textureCases) {
        SCOPED_TRACE(item.relativePath);
        // The inner parentheses are needed: a call binds tighter than ->*, so without them the
        // compiler would try to call item.getter itself.
        Texture2D *texture = (coreData.get()->*item.getter)();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(shippedDataRoot() + item.relativePath, texture->getPath());
        EXPECT_EQ(item.itemId, texture->getTextureSystemId());
        EXPECT_TRUE(texture->getInitialised());
        EXPECT_GT(texture->getPixmap()->getW(), 0);
    }
    // front() is evaluated only when the check fails, which means there is a message to show, so
    // it never runs on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // One texture set up for each row of textureCases. The number is written out, so a new row
    // needs it raised, and a getter that loaded a second texture would be noticed too.
    EXPECT_EQ(23, renderer.texturesInitialised);
}

// Takes one or two textures of each kind instead of the whole table, since the options depend on
// how the picture is drawn.
TEST_F(CoreDataTextures, UploadOptionsFollowTheUseOfTheTexture) {
    useDataRoot(shippedDataRoot());
    struct Options {
        TextureGetter getter;
        bool mipmap;
        bool alphaOnly;
        bool compressionDisabled;
    };
    // The columns are mipmap, alphaOnly and compressionDisabled. Fire and snow are both alpha only
    // but differ in mipmap, so the two options are seen to be independent.
    const Options cases[] = {
        {&CoreData::getLogoTexture, false, false, false},      // drawn at its own size
        {&CoreData::getFireTexture, true, true, false},        // particles: one alpha component
        {&CoreData::getSnowTexture, false, true, false},
        {&CoreData::getButtonBigTexture, true, false, true},   // widget edges stay sharp
        {&CoreData::getStatusReadyTexture, true, false, false},
    };
    for (const Options &expected : cases) {
        Texture2D *texture = (coreData.get()->*expected.getter)();
        ASSERT_NE(nullptr, texture);
        SCOPED_TRACE(texture->getPath());
        EXPECT_EQ(expected.mipmap, texture->getMipmap());
        EXPECT_EQ(expected.compressionDisabled, texture->isCompressionDisabled());
        // alphaOnly decides two expectations at once: for the fire it means Texture::alpha and 1
        // component, for the logo Texture::automatic and 4. A row without alphaOnly therefore
        // needs a picture that loads with 4 components.
        EXPECT_EQ(expected.alphaOnly ? Texture::alpha : Texture::automatic, texture->getFormat());
        EXPECT_EQ(expected.alphaOnly ? 1 : 4, texture->getPixmap()->getComponents());
    }
}

TEST_F(CoreDataTextures, FileComesFromTheModThenTheUserDataThenTheDataRoot) {
    const std::string file = "data/core/menu/textures/back.tga";
    // The values 0, 1 and 2 are used as indexes into roots below, so both must keep the same
    // order.
    enum Root { mod, user, data };
    struct Case {
        bool inMod;
        bool inUserData;
        Root expected;
    };
    // All four combinations of the two optional places. The first row shows that the mod wins over
    // the user data, the second that the user data wins over the data root, and the last falls
    // through to the data root.
    const Case cases[] = {
        {true, true, mod},
        {false, true, user},
        {true, false, mod},
        {false, false, data},
    };
    // Copied once ahead of the loop, so the data root could supply the file in each case and is
    // passed over whenever another place has it.
    copyShipped(dataRoot, file);
    for (const Case &item : cases) {
        // New folders for each case, so a file copied for one row cannot be found by the next.
        ZorvanTest::TempDir modFolder, userFolder;
        if (item.inMod) copyShipped(modFolder, file);
        if (item.inUserData) copyShipped(userFolder, file);
        setModFolder(modFolder.path());
        setUserDataRoot(userFolder.path());
        const std::string roots[] = {modFolder.path(), userFolder.path(), dataRoot.path()};
        // A separate object for each case: coreData would keep the texture of the first row and go
        // on returning its path after the folders change.
        CoreData fresh;
        Texture2D *texture = fresh.getBackgroundTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(roots[item.expected] + file, texture->getPath());
    }
}

// Removes the file between two calls. The same pointer, one texture made and no message together
// show that the second call did not go back to the disk.
TEST_F(CoreDataTextures, LoadedTextureIsKeptAndNeverReadAgain) {
    const std::string file = copyShipped(dataRoot, "data/core/menu/textures/logo.tga");
    Texture2D *first = coreData->getLogoTexture();
    ASSERT_NE(nullptr, first);
    // std::remove returns 0 on success. This must hold, because with the file still in place a
    // second read would go unnoticed.
    ASSERT_EQ(0, std::remove(file.c_str()));
    EXPECT_EQ(first, coreData->getLogoTexture());
    EXPECT_EQ(1, renderer.texturesMade);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CoreDataTextures, MissingFileIsReportedOnceAndNeverRetried) {
    EXPECT_EQ(nullptr, coreData->getButtonBigTexture());
    // Asserted rather than expected, since messages[0] is read next.
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("button_big.tga")) << messages[0];
    EXPECT_EQ(1, renderer.texturesEnded);  // handed back to the renderer

    // Even once the file is there, the item stays missing until a restart.
    copyShipped(dataRoot, "data/core/menu/textures/button_big.tga");
    // With the file now in place a retry would succeed, so three more null results mean that the
    // failure itself is remembered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nullptr, coreData->getButtonBigTexture());
    }
    EXPECT_EQ(1u, messages.size());
    // The one texture is that of the failed first call; the three later calls made no further one.
    EXPECT_EQ(1, renderer.texturesMade);
}

TEST_F(CoreDataTextures, DamagedFileFailsLikeAMissingOne) {
    // The text begins with the eight signature bytes of a PNG and goes on with junk, so the file
    // exists and looks right by its start, but cannot be decoded.
    dataRoot.write("data/core/misc_textures/healthbar.png", "\x89PNG\r\n\x1a\n not really");
    EXPECT_EQ(nullptr, coreData->getHealthbarTexture());
    EXPECT_EQ(nullptr, coreData->getHealthbarTexture());
    EXPECT_EQ(1u, messages.size());
}

// The lookup by id loads item 3 by itself, but hands out item 9 only after its own getter has
// loaded it. Both ways lead to the same object, so the pointers are compared.
TEST_F(CoreDataTextures, TextureByItemIdLoadsOnlyTheFirstSeven) {
    useDataRoot(shippedDataRoot());
    EXPECT_EQ(nullptr, coreData->getTextureByItemId(9));  // no button drawn yet
    Texture2D *fire = coreData->getTextureByItemId(3);
    ASSERT_NE(nullptr, fire);
    EXPECT_EQ(fire, coreData->getFireTexture());
    Texture2D *button = coreData->getButtonBigTexture();
    EXPECT_EQ(button, coreData->getTextureByItemId(9));
    // Ids on both sides of the texture items, which run from 1 to 23. They give null and, as the
    // count below shows, make no texture.
    for (int id : {0, 24, 25, 34, 40, -1}) {
        EXPECT_EQ(nullptr, coreData->getTextureByItemId(id)) << id;
    }
    // The fire and the big button. The early request for item 9 is not counted, as it loaded
    // nothing.
    EXPECT_EQ(2, renderer.texturesMade);
}

TEST_F(CoreDataTextures, ExtraLogosAreEveryLogoPictureButTheMainOne) {
    const std::string folder = "data/core/menu/textures/";
    copyShipped(dataRoot, folder + "logo.tga");
    // Only the file names matter to the listing, so the bytes of shipped pictures serve as
    // content, each under the extension that fits its format.
    dataRoot.write(folder + "logo2.tga", ZorvanTest::readFileBytes(shippedDataRoot() + folder + "logo.tga"));
    dataRoot.write(folder + "logo1.png",
                   ZorvanTest::readFileBytes(shippedDataRoot() + folder + "status_ready.png"));
    ASSERT_EQ(2u, coreData->getLogoTextureExtraCount());
    // A set, so the test does not depend on the order in which the folder is listed. If both
    // entries were the same picture, the set would hold one path and the comparison below would
    // fail.
    std::set<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, coreData->getLogoTextureExtra(i));
        paths.insert(coreData->getLogoTextureExtra(i)->getPath());
        // These pictures are not numbered items, so they carry the id 0 and not the 1 of the main
        // logo.
        EXPECT_EQ(0, coreData->getLogoTextureExtra(i)->getTextureSystemId());
    }
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    EXPECT_EQ((std::set<std::string>{dataRoot.path() + folder + "logo1.png", dataRoot.path() + folder + "logo2.tga"}),
              paths);
    // With two entries the valid indexes are 0 and 1; the first one past the end and a negative
    // one both give null.
    EXPECT_EQ(nullptr, coreData->getLogoTextureExtra(2));
    EXPECT_EQ(nullptr, coreData->getLogoTextureExtra(-1));
    EXPECT_EQ(2, renderer.texturesMade);  // listed once
}

TEST_F(CoreDataTextures, PicturesOfTheModFolderHideThoseOfTheDataRoot) {
    const std::string folder = "data/core/menu/textures/";
    copyShipped(dataRoot, folder + "logo.tga");
    dataRoot.write(folder + "intro1.tga", ZorvanTest::readFileBytes(shippedDataRoot() + folder + "logo.tga"));
    dataRoot.write(folder + "intro2.tga", ZorvanTest::readFileBytes(shippedDataRoot() + folder + "logo.tga"));
    // The name differs from both files in the data root, so the single result below shows that the
    // mod's pictures replace the whole list. Hiding by equal name would leave three entries.
    modRoot.write(folder + "intro9.png", ZorvanTest::readFileBytes(shippedDataRoot() + folder + "status_brb.png"));
    setModFolder(modRoot.path());
    const CoreData::TextureList &intro = coreData->getIntroTextures();
    ASSERT_EQ(1u, intro.size());
    ASSERT_NE(nullptr, intro[0]);
    EXPECT_EQ(modRoot.path() + folder + "intro9.png", intro[0]->getPath());
}

TEST_F(CoreDataTextures, PictureThatFailsStaysAsANullEntry) {
    const std::string folder = "data/core/menu/textures/";
    dataRoot.write(folder + "intro1.tga", ZorvanTest::readFileBytes(shippedDataRoot() + folder + "logo.tga"));
    dataRoot.write(folder + "intro2.tga", "not a picture");
    const CoreData::TextureList &intro = coreData->getIntroTextures();
    ASSERT_EQ(2u, intro.size());
    // Adding the two comparisons counts the null entries. Exactly one is expected, in either
    // position, because the order of the list is not fixed here.
    EXPECT_EQ(1, static_cast<int>((intro[0] == nullptr) + (intro[1] == nullptr)));
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(2u, coreData->getIntroTextures().size());
    EXPECT_EQ(1u, messages.size());  // the list is not read again
}

TEST_F(CoreDataTextures, HeadlessLoadMakesNothingAndShowsNothing) {
    // Set ahead of load(), which has to see the flag to leave the textures and fonts alone.
    Shared::Util::headlessMode = true;
    coreData->load();
    EXPECT_EQ(nullptr, coreData->getCustomTexture());
    EXPECT_EQ(nullptr, coreData->getLogoTexture());
    EXPECT_EQ(nullptr, coreData->getDisplayFont());
    EXPECT_EQ(nullptr, coreData->getConsoleFont3D());
    EXPECT_EQ(0u, coreData->getLogoTextureExtraCount());
    EXPECT_TRUE(messages.empty());
    // Neither counter goes below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ(0, renderer.texturesMade + renderer.fontsMade);
}

// The mod centre's task and the lobby chat's thread ask for these two while
// the main thread loads other items; load() has read them before, so the
// other thread only ever reads what is there.
TEST_F(CoreDataTextures, ItemsOfOtherThreadsAreLoadedAtStartUp) {
    useDataRoot(shippedDataRoot());
    coreData->load();
    Texture2D *custom = coreData->getCustomTexture();
    Shared::Sound::StaticSound *highlight = coreData->getHighlightSound();
    ASSERT_NE(nullptr, custom);
    EXPECT_EQ(shippedDataRoot() + "data/core/menu/sound/highlight.wav", highlight->getFileName());
    // Taken after load() and before either thread asks for more, so the last check counts only
    // what the loop over the table adds.
    const int madeAtStartUp = renderer.texturesMade;

    Texture2D *customSeen = nullptr;
    Shared::Sound::StaticSound *highlightSeen = nullptr;
    // The lambda captures by reference, so the other thread writes customSeen and highlightSeen
    // directly. The main thread must leave both alone until join() returns.
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) {
            customSeen = coreData->getCustomTexture();
            highlightSeen = coreData->getHighlightSound();
        }
    });
    // Runs on the main thread while the other one is still asking. The results are dropped; the
    // loop is there to make loads happen at the same time.
    for (const TextureCase &item : textureCases) {
        (coreData.get()->*item.getter)();
    }
    // Comes before the checks for two reasons: it makes the other thread's last writes visible
    // here, and a std::thread destroyed while joinable ends the program. No assertion that can
    // return may stand between the start and this line.
    other.join();
    EXPECT_EQ(custom, customSeen);
    EXPECT_EQ(highlight, highlightSeen);
    // The table has 23 rows, and the custom texture was already loaded at start-up, so the loop
    // adds 23 - 1 = 22.
    EXPECT_EQ(madeAtStartUp + 22, renderer.texturesMade);
}
