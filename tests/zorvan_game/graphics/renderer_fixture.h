#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "global/config.h"
#include "global/metrics.h"
#include "build_paths.h"
#include "temp_dir.h"

namespace ZorvanTest {

inline std::string shippedRoot() { return std::string(ZorvanTest::sourceRootDir()) + "/"; }

// The game settings of the shipped settings file, over a user file of a
// temporary home; tests change keys through temporary values only.
inline Zorvan::Game::Config &shippedGameConfig() {
    using Zorvan::Game::Config;
    static TempDir home;
    static Config &config = [] () -> Config & {
        setenv("HOME", home.path().c_str(), 1);
        Config &made = Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                                           Config::FileNamePair(shippedRoot() + "data/zorvan.ini", home.file("user.ini")),
                                           Config::FlagPair(true, false), "");
        // Start-up has run once already: no first-run auto configuration.
        made.setBool("FirstTime", false, true);
        return made;
    }();
    return config;
}

}  // namespace ZorvanTest
