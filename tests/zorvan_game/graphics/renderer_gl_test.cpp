// The renderer's resource scopes on a live OpenGL context (run under Xvfb):
// every texture name a scope made is gone once the scope ends, shared pictures
// upload once, and the driver's capabilities steer the first-run settings and
// the report.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "global/config.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "renderer_gl_fixture.h"
#include "util/string_utils.h"

using Shared::Graphics::Texture2D;
using Zorvan::Game::Renderer;

namespace {

// Needs a non-null texture that really is a TextureGl, as the result of the cast is used
// unchecked.
GLuint glName(const Texture2D *texture) {
    return dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture)->getHandle();
}

// Adds a small picture on disk and a way to record GL names, so that tests can ask the driver
// about textures whose objects are already deleted.
class RendererScopes : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        RendererGlFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function only, so without this check the
        // rest of the set-up would still run after a skip.
        if (IsSkipped()) return;
        Shared::Graphics::Pixmap2D(8, 8, 3).save(picture);
    }
    void TearDown() override {
        // The configuration is one static object for the whole test process, so a "Projected" left
        // by a test would reach the tests after it. GoogleTest runs TearDown after a skipped SetUp
        // as well.
        ZorvanTest::shippedGameConfig().setString("Shadows", "Disabled2");
        RendererGlFixture::TearDown();
    }

    // A texture of the scope, uploaded; its GL name is recorded.
    Texture2D *uploaded(Zorvan::Game::ResourceScope scope, std::vector<GLuint> &names) {
        Texture2D *texture = renderer->newTexture2D(scope);
        texture->load(picture);
        // The GL name is read only after this call, since load() fills the pixels and
        // initTexture() does the upload.
        renderer->initTexture(scope, texture);
        names.push_back(glName(texture));
        return texture;
    }

    static void expectAllGone(const std::vector<GLuint> &names, const char *scope) {
        // Works on bare names because the texture objects may be gone. Check a list before new
        // textures are made: OpenGL may hand out a freed name again, and the old one would then
        // look alive.
        for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << scope << " texture " << name;
    }
    static void expectAllLive(const std::vector<GLuint> &names, const char *scope) {
        for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << scope << " texture " << name;
    }

    ZorvanTest::TempDir folder;
    // Must stay below folder: members are initialised in the order of their declaration, and this
    // one calls folder.file().
    const std::string picture = folder.file("picture.tga");
};

}  // namespace

TEST_F(RendererScopes, EachScopeEndedAgainAndAgainLeavesNoTextureName) {
    // Shadows have to be on and read by loadConfig() before initGame(), or the match would have no
    // shadow texture to check.
    ZorvanTest::shippedGameConfig().setString("Shadows", "Projected");
    renderer->loadConfig();
    std::vector<GLuint> global;
    Texture2D *shared = renderer->findTexture(picture);
    ASSERT_NE(nullptr, shared);
    global.push_back(glName(shared));
    // Repeating the cycle shows that ending a scope leaves it usable for the next menu and match,
    // while the global texture lives through every round.
    for (int round = 0; round < 3; ++round) {
        std::vector<GLuint> menu, game;
        renderer->initMenu(nullptr);
        uploaded(Zorvan::Game::rsMenu, menu);
        uploaded(Zorvan::Game::rsMenu, menu);
        renderer->endMenu();
        expectAllGone(menu, "menu");

        renderer->initGame(nullptr, nullptr);
        ASSERT_TRUE(renderer->isShadowTextureValid());
        const GLuint shadow = renderer->getShadowTexture();
        EXPECT_TRUE(glIsTexture(shadow));
        uploaded(Zorvan::Game::rsGame, game);
        // Ending a match has two stages: false frees the shadow texture but keeps the game scope's
        // textures, and true frees those too. The shadow name was copied above because it is
        // needed after its texture is gone.
        renderer->endGame(false);
        expectAllLive(game, "game (match ended, object kept)");
        EXPECT_FALSE(glIsTexture(shadow)) << "the shadow texture goes with the match";
        renderer->endGame(true);
        expectAllGone(game, "game");
        expectAllLive(global, "global");
    }
    renderer->cleanup();
    expectAllGone(global, "global");
    // OpenGL keeps an error flag until it is read, so this one call also catches errors raised by
    // earlier calls of the test.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(RendererScopes, ASharedPictureUploadsOnceAndIsFoundAgain) {
    Texture2D *first = renderer->findTexture(picture);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->getInitialised());
    const GLuint name = glName(first);
    EXPECT_EQ(first, renderer->findTexture(picture));
    // The same object could still have been uploaded twice; an unchanged GL name is the sign that
    // it was not.
    EXPECT_EQ(name, glName(first)) << "uploaded again";
}

TEST_F(RendererScopes, FirstRunSettingsFollowTheDriver) {
    Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
    const std::string vendor = Shared::Util::toLowerCase(Shared::Graphics::Gl::getGlVendor());
    if (vendor.find("nvidia") != std::string::npos || vendor.find("ati") != std::string::npos) {
        GTEST_SKIP() << "the driver is not a plain software one: " << vendor;
    }
    // The values expected below are those for a driver with at least three texture units, so fewer
    // fail here first.
    ASSERT_GE(Shared::Graphics::Gl::getGlMaxTextureUnits(), 3);
    renderer->autoConfig();
    EXPECT_EQ("Projected", config.getString("Shadows"));
    EXPECT_EQ(4, config.getInt("MaxLights"));
    EXPECT_EQ("Bilinear", config.getString("Filter"));
    EXPECT_EQ(Shared::Graphics::Gl::isGlExtension("GL_EXT_texture3D"), config.getBool("Textures3D"));
    // autoConfig() wrote into the shared configuration, and TearDown puts back "Shadows" only, so
    // "Textures3D" has to be reset here.
    config.setString("Shadows", "Disabled2");
    config.setBool("Textures3D", true);
}

TEST_F(RendererScopes, TheReportNamesTheDriverAndItsLimits) {
    std::istringstream info(renderer->getGlInfo());
    std::vector<std::string> lines;
    for (std::string line; std::getline(info, line);) lines.push_back(line);
    ASSERT_EQ(9u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].find(reinterpret_cast<const char *>(glGetString(GL_VERSION))));
    EXPECT_NE(std::string::npos, lines[3].find(reinterpret_cast<const char *>(glGetString(GL_VENDOR))));
    // Compares everything from the last ": " to the end of the line, so a limit of 16384 must read
    // exactly ": 16384" with nothing after it.
    EXPECT_EQ(": " + std::to_string(Shared::Graphics::Gl::getGlMaxTextureSize()),
              lines[5].substr(lines[5].rfind(": ")));
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ("   ", lines[i].substr(0, 3)) << lines[i];

    const std::string more = renderer->getGlMoreInfo();
    EXPECT_NE(std::string::npos, more.find("GL_ARB_multitexture"));
    // No line of the extension list runs far past the wrapping width.
    std::istringstream moreLines(more);
    for (std::string line; std::getline(moreLines, line);) {
        // Every line ends with the space it was broken at.
        const size_t lateSpace = line.find(' ', 124);
        // A space from index 124 on is allowed only as the last character. In a line of 131
        // characters a first late space at index 130 passes, while one at 125 fails because the
        // text should have been broken there.
        if (lateSpace != std::string::npos && lateSpace + 1 < line.size()) {
            ADD_FAILURE() << "unbroken line: " << line.substr(0, 40) << "...";
        }
    }
}
