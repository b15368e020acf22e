#pragma once

#include "global/config.h"
#include "temp_dir.h"

namespace ZorvanTest {

// The process-wide game settings over files of a temporary folder that lives
// as long as the program, made on the first call with the standard names;
// every later call, from any fixture of the program, gives the same settings.
inline Zorvan::Game::Config &testGameConfig() {
    using Zorvan::Game::Config;
    static TempDir settingsFolder;
    static Config &config = Config::getInstance(
        Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
        Config::FileNamePair(settingsFolder.write("game.ini", "Windowed=true\n"), settingsFolder.file("gameuser.ini")),
        Config::FlagPair(true, false), "");
    return config;
}

}  // namespace ZorvanTest
