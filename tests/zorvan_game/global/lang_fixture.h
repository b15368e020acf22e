#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_game_config.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font_settings.h"
#include "temp_dir.h"

namespace ZorvanTest {

// Language files laid out the way an installation holds them: a data path
// (found through RAVAVEZORI, as when start-up cached no path), a user data
// root and a mod folder, each with data/lang/ below it, and the content
// folders (techs, tilesets, scenarios, tutorials) of the data path and the
// user data root. Each test gets a Lang of its own.
class LanguageFolders : public testing::Test {
protected:
    static void SetUpTestSuite() { gameConfig(); }

    void SetUp() override {
        setenv(Zorvan::Game::gameDataEnvironmentVariable, dataRoot.path().c_str(), 1);
        setUserDataRoot("");
        setModFolder("");
    }

    void TearDown() override {
        setUserDataRoot("");
        setModFolder("");
        Shared::Graphics::FontSettings::resetToDefaults();
    }

    // The process-wide game settings, over files that live as long as the
    // program; made before anything asks for them with the standard names.
    static Zorvan::Game::Config &gameConfig() { return ZorvanTest::testGameConfig(); }

    // An empty value counts as absent, which undoes the setting.
    static void setUserDataRoot(const std::string &path) { gameConfig().setString("UserData_Root", path, true); }
    static void setModFolder(const std::string &path) {
        Zorvan::Game::Config::setRuntimeValue(Zorvan::Game::currentModRuntimeKey, path);
    }

    static std::string writeLanguage(const TempDir &root, const std::string &name, const std::string &bytes) {
        return root.write("data/lang/" + name + ".lng", bytes);
    }
    std::string writeLanguage(const std::string &name, const std::string &bytes) const {
        return writeLanguage(dataRoot, name, bytes);
    }

    TempDir dataRoot;
    TempDir userRoot;
    TempDir modRoot;
    Zorvan::Game::Lang lang;
};

}  // namespace ZorvanTest
