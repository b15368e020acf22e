// Particle systems restored from a saved game: the flush of the renderer's
// queue gives them their textures, and only from the game's own folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "facilities/game_paths.h"
#include "graphics/particle_manager.h"
#include "graphics/unit_particle_system.h"
#include "renderer_gl_fixture.h"
#include "temp_dir.h"
#include "xml/xml_node.h"

namespace {

using Zorvan::Game::Renderer;
using Shared::Graphics::UnitParticleSystem;

class QueuedParticleSystems : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        // The settings find their file before the data root is set.
        Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
        previousUserData = config.getString("UserData_Root", "");
        const char *previous = std::getenv(Zorvan::Game::gameDataEnvironmentVariable);
        hadDataRoot = previous != nullptr;
        previousDataRoot = hadDataRoot ? previous : "";
        config.setString("UserData_Root", userFolder.path(), true);
        setenv(Zorvan::Game::gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1);
        RendererGlFixture::SetUp();
    }
    // The data root and user folder go back to what the tests before had:
    // the tests after this one judge file names against those folders.
    void TearDown() override {
        RendererGlFixture::TearDown();
        ZorvanTest::shippedGameConfig().setString("UserData_Root", previousUserData, true);
        if (hadDataRoot) {
            setenv(Zorvan::Game::gameDataEnvironmentVariable, previousDataRoot.c_str(), 1);
        } else {
            unsetenv(Zorvan::Game::gameDataEnvironmentVariable);
        }
    }

    // A system as a saved game restores it, naming its texture file.
    static UnitParticleSystem *restored(const std::string &texture) {
        UnitParticleSystem written(10);
        Shared::Xml::XmlNode root("root");
        written.saveGame(&root);
        Shared::Xml::XmlNode *element = root.getChild("UnitParticleSystem")->getChild("GameParticleSystem")
                                            ->getChild("ParticleSystem");
        element->addAttribute("texture", texture);
        element->addAttribute("textureid", "0");
        element->addAttribute("textureFormat", "0");
        element->addAttribute("textureComponents", "4");
        auto *system = new UnitParticleSystem(10);
        system->loadGame(root.getChild("UnitParticleSystem"));
        return system;
    }

    ZorvanTest::TempDir userFolder;
    std::string previousUserData;
    bool hadDataRoot = false;
    std::string previousDataRoot;
};

TEST_F(QueuedParticleSystems, SavedTexturesLoadOnlyFromTheGameFolders) {
    const std::string root = ZorvanTest::shippedRoot();
    const std::string inside = root + "data/core/misc_textures/fire_particle.tga";
    ZorvanTest::TempDir elsewhere;
    const std::string outside = elsewhere.file("fire_particle.tga");
    std::filesystem::copy_file(inside, outside);
    // A path written by another installation maps onto this one's tech tree.
    const std::string otherInstallation = "/opt/other/zorvan/techs/emberfield/commondata/icons/attack.tga";

    EXPECT_EQ(std::filesystem::canonical(inside).string(), Renderer::savedGameFilePath(inside));
    EXPECT_EQ("", Renderer::savedGameFilePath(outside));
    EXPECT_EQ(std::filesystem::canonical(root + "techs/emberfield/commondata/icons/attack.tga").string(),
              Renderer::savedGameFilePath(otherInstallation));
    EXPECT_EQ("", Renderer::savedGameFilePath(root + "data/../../../etc/passwd"));
    EXPECT_EQ("", Renderer::savedGameFilePath("/etc/passwd"));

    UnitParticleSystem *fromData = restored(inside);
    UnitParticleSystem *fromOutside = restored(outside);
    UnitParticleSystem *fromOtherInstallation = restored(otherInstallation);
    for (UnitParticleSystem *system : {fromData, fromOutside, fromOtherInstallation}) {
        renderer->queueParticleSystem(system, Shared::Graphics::rsGame);
    }
    renderer->flushQueuedParticleSystems();
    EXPECT_NE(nullptr, fromData->getTexture());
    EXPECT_EQ(nullptr, fromOutside->getTexture());
    EXPECT_NE(nullptr, fromOtherInstallation->getTexture());
    // All three went to the game scope's manager; the queue is empty.
    for (UnitParticleSystem *system : {fromData, fromOutside, fromOtherInstallation}) {
        EXPECT_TRUE(renderer->hasParticleSystem(system, Shared::Graphics::rsGame));
    }
    EXPECT_TRUE(renderer->takeDeferredParticleSystems().empty());
}

}  // namespace
