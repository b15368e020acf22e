/*
 * Pins which names FactoryRegistry accepts for graphics and sound, and which error it raises for
 * others. The tests ask the one registry instance for factories, check their real class by
 * dynamic_cast and ask again to see that the same object comes back. Refused names go through
 * small adapter functions, so that one helper can catch the error of either kind of request.
 */
#include "graphics/factory_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

// Gives the error's text, or "no error" when the call returns, which then fails the caller's
// prefix check. An exception of another type passes through and fails the test.
std::string errorOf(void (*call)(const std::string &), const std::string &name) {
    try {
        call(name);
    } catch (const talvor_runtime_error &error) {
        return error.what();
    }
    return "no error";
}

void askGraphics(const std::string &name) { FactoryRegistry::getInstance().getGraphicsFactory(name); }
void askSound(const std::string &name) { FactoryRegistry::getInstance().getSoundFactory(name); }

bool startsWith(const std::string &text, const std::string &head) { return text.compare(0, head.size(), head) == 0; }

}  // namespace

TEST(FactoryRegistryTest, OpenGlIsTheOneGraphicsFactory) {
    FactoryRegistry &registry = FactoryRegistry::getInstance();
    EXPECT_EQ(&registry, &FactoryRegistry::getInstance());
    GraphicsFactory *factory = registry.getGraphicsFactory("OpenGL");
    EXPECT_NE(dynamic_cast<Gl::GraphicsFactoryGl *>(factory), nullptr);
    EXPECT_EQ(registry.getGraphicsFactory("OpenGL"), factory) << "one factory, asked any number of times";

    // Names match exactly: case and a trailing space count. The empty name is refused here, while
    // the sound side accepts it.
    for (const std::string name : {"opengl", "OPENGL", "OpenGL ", "", "None", "OpenAL"}) {
        const std::string error = errorOf(askGraphics, name);
        EXPECT_TRUE(startsWith(error, "Unknown graphics factory: [" + name + "]")) << error;
    }
}

TEST(FactoryRegistryTest, SoundFactoriesAreOpenAlOrSilent) {
    FactoryRegistry &registry = FactoryRegistry::getInstance();
    Shared::Sound::SoundFactory *openAL = registry.getSoundFactory("OpenAL");
    EXPECT_NE(dynamic_cast<Shared::Sound::SoundFactoryOpenAL *>(openAL), nullptr);
    EXPECT_EQ(registry.getSoundFactory("OpenAL"), openAL);

    Shared::Sound::SoundFactory *silent = registry.getSoundFactory("");
    EXPECT_NE(dynamic_cast<Shared::Sound::SoundFactoryNone *>(silent), nullptr);
    // The empty name and "None" lead to the same silent factory object.
    EXPECT_EQ(registry.getSoundFactory("None"), silent);
    // The silent factory makes no player at all, so code that asks for one must be ready for null.
    EXPECT_EQ(silent->newSoundPlayer(), nullptr);

    for (const std::string name : {"none", "openal", "NONE", " ", "OpenGL"}) {
        const std::string error = errorOf(askSound, name);
        EXPECT_TRUE(startsWith(error, "Unknown sound factory: [" + name + "]")) << error;
    }
}
