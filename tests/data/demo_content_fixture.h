#pragma once

#include <cstdlib>
#include <string>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "temp_dir.h"

namespace ZorvanTest {

// The game's data root in the checkout: data/ and the content folders beside it.
inline std::string demoDataRoot() { return std::string(ZORVAN_SOURCE_DIR) + "/"; }

// The game's settings and English texts as at start-up, with the checkout as
// the data root and a user folder of the test's own.
inline void setUpDemoContentGame() {
    static TempDir settingsFolder;
    using namespace Zorvan::Game;
    Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                        Config::FileNamePair(settingsFolder.write("game.ini", "Windowed=true\n"),
                                             settingsFolder.file("gameuser.ini")),
                        Config::FlagPair(true, false), "");
    Config::getInstance().setString("UserData_Root", settingsFolder.path(), true);
    setenv(gameDataEnvironmentVariable, demoDataRoot().c_str(), 1);
    Lang::getInstance().loadLanguage("english", false, true);
}

}  // namespace ZorvanTest
