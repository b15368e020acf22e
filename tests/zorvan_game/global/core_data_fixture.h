#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "build_paths.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

namespace ZorvanTest {

// A texture that never reaches a GPU: init only notes that it ran.
class StandInTexture : public Shared::Graphics::Texture2D {
public:
    void init(FilterType, int) override { initialised = true; }
    void end(bool) override { initialised = false; }
};

template <typename Base>
class StandInFont : public Base {
public:
    void init() override {}
    void end() override {}
};

// The renderer's resource scopes as far as the core data uses them: keeps what
// it makes until it is ended, counts every call, and makes nothing in a
// headless server, as the game's renderer does. Fonts are legacy fonts, which
// need no font file.
class RecordingRenderer : public Zorvan::Game::ScopedResourceRenderer {
public:
    Shared::Graphics::Texture2D *newTexture2D(Zorvan::Game::ResourceScope scope) override {
        EXPECT_EQ(Zorvan::Game::rsGlobal, scope);
        if (Shared::Util::headlessMode) return nullptr;
        ++texturesMade;
        textures.emplace_back(new StandInTexture());
        return static_cast<Shared::Graphics::Texture2D *>(textures.back().get());
    }
    Shared::Graphics::Font *newFont(Zorvan::Game::ResourceScope scope) override {
        return makeFont<StandInFont<Shared::Graphics::Font2D>>(scope);
    }
    Shared::Graphics::Font *newFont3D(Zorvan::Game::ResourceScope scope) override {
        return makeFont<StandInFont<Shared::Graphics::Font3D>>(scope);
    }
    void initTexture(Zorvan::Game::ResourceScope, Shared::Graphics::Texture *texture) override {
        ++texturesInitialised;
        texture->init();
    }
    void endTexture(Zorvan::Game::ResourceScope, Shared::Graphics::Texture *texture, bool) override {
        ++texturesEnded;
        erase(textures, texture);
    }
    void endFont(Shared::Graphics::Font *font, Zorvan::Game::ResourceScope, bool) override {
        ++fontsEnded;
        erase(fonts, font);
    }

    size_t liveFonts() const { return fonts.size(); }

    int texturesMade = 0;
    int texturesInitialised = 0;
    int texturesEnded = 0;
    int fontsMade = 0;
    int fontsEnded = 0;

private:
    template <typename Kind>
    Shared::Graphics::Font *makeFont(Zorvan::Game::ResourceScope scope) {
        EXPECT_EQ(Zorvan::Game::rsGlobal, scope);
        if (Shared::Util::headlessMode) return nullptr;
        ++fontsMade;
        const bool legacy = Shared::Graphics::Font::forceLegacyFonts;
        Shared::Graphics::Font::forceLegacyFonts = true;
        fonts.emplace_back(new Kind());
        Shared::Graphics::Font::forceLegacyFonts = legacy;
        return fonts.back().get();
    }
    template <typename Owned, typename Item>
    static void erase(std::vector<std::unique_ptr<Owned>> &owned, Item *item) {
        const auto found = std::find_if(owned.begin(), owned.end(),
                                        [item](const std::unique_ptr<Owned> &entry) { return entry.get() == item; });
        ASSERT_NE(owned.end(), found) << "ended twice or never made";
        owned.erase(found);
    }

    std::vector<std::unique_ptr<Shared::Graphics::Texture>> textures;
    std::vector<std::unique_ptr<Shared::Graphics::Font>> fonts;
};

// The core data over the shipped settings, with the data root, the user data
// root and the mod folder in temporary folders of the test (the data root is
// found through RAVAVEZORI, as when start-up cached no path), a recording
// renderer and the failure messages collected instead of shown.
class CoreDataFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The shipped settings point the user data root below HOME.
        static TempDir home;
        setenv("HOME", home.path().c_str(), 1);
        gameConfig();
    }

    void SetUp() override {
        Shared::Util::headlessMode = false;
        useDataRoot(dataRoot.path());
        setUserDataRoot("");
        setModFolder("");
        Zorvan::Game::ScopedResourceRenderer::setCurrent(&renderer);
        coreData = std::make_unique<Zorvan::Game::CoreData>();
        coreData->setMessageReporter([this](const std::string &message) { messages.push_back(message); });
    }

    void TearDown() override {
        coreData.reset();
        Zorvan::Game::ScopedResourceRenderer::setCurrent(nullptr);
        setUserDataRoot("");
        setModFolder("");
        Shared::Util::headlessMode = false;
    }

    static std::string shippedDataRoot() { return std::string(ZorvanTest::sourceRootDir()) + "/"; }

    static Zorvan::Game::Config &gameConfig() {
        static TempDir userFolder;
        static Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance(
            Zorvan::Game::Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Zorvan::Game::Config::FileNamePair(shippedDataRoot() + "data/zorvan.ini", userFolder.file("user.ini")),
            Zorvan::Game::Config::FlagPair(true, false), "");
        return config;
    }

    static void useDataRoot(const std::string &path) {
        setenv(Zorvan::Game::gameDataEnvironmentVariable, path.c_str(), 1);
    }
    // An empty temporary value counts as absent: the shipped value (below
    // HOME, which holds nothing) applies again.
    static void setUserDataRoot(const std::string &path) { gameConfig().setString("UserData_Root", path, true); }
    static void setModFolder(const std::string &path) {
        Zorvan::Game::Config::setRuntimeValue(Zorvan::Game::currentModRuntimeKey, path);
    }
    static void setSetting(const std::string &key, const std::string &value) {
        gameConfig().setString(key, value, true);
    }

    // A copy of a shipped core file at the same relative path below root.
    static std::string copyShipped(const TempDir &root, const std::string &relativePath) {
        return root.write(relativePath, readFileBytes(shippedDataRoot() + relativePath));
    }

    TempDir dataRoot;
    TempDir userRoot;
    TempDir modRoot;
    RecordingRenderer renderer;
    std::vector<std::string> messages;
    std::unique_ptr<Zorvan::Game::CoreData> coreData;
};

}  // namespace ZorvanTest
