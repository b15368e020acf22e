#pragma once

#include "global/config.h"
#include "platform/posix/upnp_tools.h"
#include "temp_dir.h"

namespace ZorvanTest {

// The process-wide game settings over files of a temporary folder that lives
// as long as the program, made on the first call with the standard names;
// every later call, from any fixture of the program, gives the same settings.
// A test host never asks a gateway to forward its ports: the settings turn the
// search off, and the first call applies that as the program's start-up does
// (a test of the search turns it on for itself).
inline Zorvan::Game::Config &testGameConfig() {
    using Zorvan::Game::Config;
    static TempDir settingsFolder;
    static Config &config = [] () -> Config & {
        Config &made = Config::getInstance(
            Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Config::FileNamePair(settingsFolder.write("game.ini", "Windowed=true\nDisableUPNP=true\n"),
                                 settingsFolder.file("gameuser.ini")),
            Config::FlagPair(true, false), "");
        Shared::Platform::UPNP_Tools::isUPNP = !made.getBool("DisableUPNP", "false");
        return made;
    }();
    return config;
}

}  // namespace ZorvanTest
