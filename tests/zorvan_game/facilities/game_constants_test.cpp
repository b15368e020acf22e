/*
 * Checks the core folder names, a few process-wide values and the image reader registries after
 * static initialisation has finished. The folder test compares the strings with literal paths. The
 * value test follows each setting from its first value through a change and back, because the
 * process keeps it for later tests. The reader test runs one templated helper for 2D and 3D
 * pixmaps, before and after asking for the registration again, so a second registration would show
 * up as a higher count.
 */
#include "facilities/game_constants.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graphics/file_reader.h"
#include "graphics/image_readers.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "platform/common/shared_library_values.h"

namespace Game = Zorvan::Game;
using Shared::Graphics::FileReader;
using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Pixmap3D;

namespace {

// Each folder is built from the one before it; a folder read before its base
// was built would lose the base ("music/" in place of "data/core/menu/music/").
TEST(CoreDataFolders, AreBuiltFromTheirBaseFolders) {
    // The entries refer to the folder strings themselves, so the loop compares what static
    // initialisation left in them.
    const struct {
        const std::string &folder;
        const char *expected;
    } cases[] = {
        {Game::coreDataFolder, "data/core/"},
        {Game::coreMiscTexturesFolder, "data/core/misc_textures/"},
        {Game::coreMenuFolder, "data/core/menu/"},
        {Game::coreMenuTexturesFolder, "data/core/menu/textures/"},
        {Game::coreMenuSoundFolder, "data/core/menu/sound/"},
        {Game::coreMenuMusicFolder, "data/core/menu/music/"},
        {Game::coreMenuVideosFolder, "data/core/menu/videos/"},
        {Game::coreWaterSoundsFolder, "data/core//water_sounds/"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(entry.folder, entry.expected);
    }
}

TEST(ProcessWideValues, StartWithTheirFirstValuesAndKeepWhatStartUpSets) {
    EXPECT_STREQ(Shared::PlatformCommon::sharedLibraryVersionString, "v0.4.1");

    // The first value has to be read before the setter runs. The test puts "fixed" back at the
    // end, so it also passes when repeated in one process.
    EXPECT_EQ(Shared::PlatformCommon::getDefaultWindowFont(), "fixed");
    Shared::PlatformCommon::setDefaultWindowFont("-misc-fixed-medium-r-normal--13-*");
    EXPECT_EQ(Shared::PlatformCommon::getDefaultWindowFont(), "-misc-fixed-medium-r-normal--13-*");
    Shared::PlatformCommon::setDefaultWindowFont("fixed");

    EXPECT_EQ(Game::getAutoTestSettingsFile(), "");
    Game::setAutoTestSettingsFile("setups/duel.qvg");
    EXPECT_EQ(Game::getAutoTestSettingsFile(), "setups/duel.qvg");
    Game::setAutoTestSettingsFile("");
}

// The pixmap sources and the reader registry each ask for the readers during
// static initialisation; however many ask, every reader exists once.
template <typename T>
void expectEachReaderOnce(const std::map<std::string, size_t> &readersByExtension, size_t readerCount) {
    // A reader registered twice raises this total, even where the entries by extension still look
    // right.
    EXPECT_EQ(FileReader<T>::getFileReaders().size(), readerCount);
    const auto &registry = FileReader<T>::getReaderRegistry();
    for (const auto &entry : readersByExtension) {
        const auto found = registry.find(entry.first);
        // Both assertions come before the dereference below. A failure leaves only this helper,
        // and the calling test goes on with its next check.
        ASSERT_NE(found, registry.end()) << entry.first;
        ASSERT_NE(found->second, nullptr) << entry.first;
        EXPECT_EQ(found->second->size(), entry.second) << entry.first;
    }
}

TEST(ImageReaders, AreRegisteredOnceHoweverOftenRequested) {
    // Keeps the pixmap sources, which request the registration, in the program.
    const Pixmap2D pixmap2d;
    const Pixmap3D pixmap3d;
    // Five extensions but four readers in the 2D check below, so one reader serves two extensions.
    const std::map<std::string, size_t> readers2d{{"bmp", 1}, {"jpg", 1}, {"jpeg", 1}, {"png", 1}, {"tga", 1}};
    const std::map<std::string, size_t> readers3d{{"png", 1}, {"tga", 1}};

    expectEachReaderOnce<Pixmap2D>(readers2d, 4);
    expectEachReaderOnce<Pixmap3D>(readers3d, 2);

    // Asking again still reports success, and the counts below have to stay at 4 and 2.
    EXPECT_TRUE(Shared::Graphics::initImageReaders());
    EXPECT_TRUE(Shared::Graphics::initImageReaders());
    expectEachReaderOnce<Pixmap2D>(readers2d, 4);
    expectEachReaderOnce<Pixmap3D>(readers3d, 2);
}

}  // namespace
