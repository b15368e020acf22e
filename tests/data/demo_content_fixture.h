#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "../zorvan_game/global/test_game_config.h"
#include "build_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "temp_dir.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "world/tileset.h"

namespace ZorvanTest {

// The game's data root in the checkout: data/ and the content folders beside it.
inline std::string demoDataRoot() { return std::string(ZorvanTest::sourceRootDir()) + "/"; }

// The game's settings and English texts as at start-up, with the checkout as
// the data root and a user folder of the test's own.
inline void setUpDemoContentGame() {
    static TempDir userFolder;
    using namespace Zorvan::Game;
    testGameConfig().setString("UserData_Root", userFolder.path(), true);
    setenv(gameDataEnvironmentVariable, demoDataRoot().c_str(), 1);
    Lang::getInstance().loadLanguage("english", false, true);
}

// The shipped tech tree (both factions) and tileset, loaded headless through
// the game's loaders once per test program. The loading leaves the headless
// flag and the loaders' renderer as it found them, so that the tests after
// it in the program still draw (and make textures) as they expect.
struct DemoContent {
    std::unique_ptr<Zorvan::Game::TechTree> techTree;
    std::unique_ptr<Zorvan::Game::Tileset> tileset;
};

inline const DemoContent &demoContentHeadless() {
    static const DemoContent content = [] {
        using namespace Zorvan::Game;
        const bool wasHeadless = Shared::Util::headlessMode;
        Shared::Graphics::RendererInterface *const loaderBefore = Renderer::getLoaderInterface();
        struct RestoreMode {
            bool headless;
            Shared::Graphics::RendererInterface *loader;
            ~RestoreMode() {
                Shared::Util::headlessMode = headless;
                Renderer::setLoaderInterface(loader);
            }
        } restore{wasHeadless, loaderBefore};
        Shared::Util::headlessMode = true;
        Renderer::setLoaderInterface(nullptr);
        setUpDemoContentGame();
        DemoContent loaded;
        loaded.techTree.reset(new TechTree(TechTree::SearchPaths{demoDataRoot() + "techs/"}));
        Shared::Util::Checksum checksum;
        LoadedFileList loadedFiles;
        loaded.techTree->loadByName("emberfield", {"highguard", "marshfolk"}, &checksum, loadedFiles, false);
        loaded.tileset.reset(new Tileset());
        loaded.tileset->loadTileset({demoDataRoot() + "tilesets/"}, "fenland", &checksum, loadedFiles);
        return loaded;
    }();
    return content;
}

}  // namespace ZorvanTest
