#include "graphics/gl/opengl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../platform/sdl/gl_test_window.h"

using namespace Shared::Graphics::Gl;

TEST(ExtensionList, NameMustEndAtABlankOrTheEndOfTheText) {
    const char *list = "GL_ARB_multitexture GL_EXT_texture3D GL_ARB_vertex_buffer_object";
    struct Case {
        const char *name;
        bool listed;
    } cases[] = {
        {"GL_ARB_multitexture", true},
        {"GL_ARB_vertex_buffer_object", true},  // last, no blank after it
        {"GL_EXT_texture3D", true},
        {"GL_EXT_texture", false},          // only the start of a listed name
        {"GL_ARB_multi", false},
        {"texture3D", true},                // the tail of a listed name counts
        {"GL_ARB_vertex_buffer_objects", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isExtensionInList(list, c.name), c.listed) << c.name;
    }
    // A prefix occurrence first, the real name later.
    EXPECT_TRUE(isExtensionInList("GL_EXT_fooBar GL_EXT_foo", "GL_EXT_foo"));
    EXPECT_FALSE(isExtensionInList(nullptr, "GL_EXT_foo"));
}

// Process-wide answers: each test asks about names no other test asks about,
// so that the tests also hold when they share one process.
TEST(OpenGlQueries, AnExtensionAskedBeforeTheContextExistsIsFoundOnceItDoes) {
    EXPECT_EQ(getGlExtensions(), nullptr);
    EXPECT_FALSE(isGlExtension("GL_ARB_texture_cube_map"));
    EXPECT_EQ(getGlPlatformExtensions(), "");
    if (!ZorvanTest::hasDisplay()) GTEST_SKIP() << "no display";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    {
        Shared::Platform::WindowGl window;
        window.setSize(32, 32);
        window.initContext(32, 24, 0, false, false, 0.0f);
        window.makeContextCurrent();
        ZorvanTest::pinGlDriverModules();
        ASSERT_TRUE(GLEW_ARB_texture_cube_map);
        EXPECT_TRUE(isGlExtension("GL_ARB_texture_cube_map"));
        // The window system adds no extension text of its own.
        EXPECT_EQ(getGlPlatformExtensions(), "");
    }
    SDL_Quit();
}

class OpenGlQueriesWithContext : public ZorvanTest::GlWindowFixture {};

TEST_F(OpenGlQueriesWithContext, ReportTheDriversTextsAndLimits) {
    const char *version = getGlVersion();
    ASSERT_NE(version, nullptr);
    // "major.minor..." of at least 1.3, which the program needs.
    const int major = std::atoi(version);
    const char *dot = std::strchr(version, '.');
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(major > 1 || (major == 1 && std::atoi(dot + 1) >= 3)) << version;
    ASSERT_NE(getGlVendor(), nullptr);
    EXPECT_GT(std::strlen(getGlVendor()), 0u);
    ASSERT_NE(getGlExtensions(), nullptr);

    EXPECT_GE(getGlMaxLights(), 8);  // the minimum every implementation has
    EXPECT_GE(getGlMaxTextureSize(), 64);
    EXPECT_GE(getGlMaxTextureUnits(), 2);
    EXPECT_GE(getGlModelviewStackDepth(), 32);
    EXPECT_GE(getGlProjectionStackDepth(), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGlQueriesWithContext, ExtensionAnswersAgreeWithTheDriverAndGlew) {
    EXPECT_EQ(isGlExtension("GL_ARB_multitexture"), GLEW_ARB_multitexture != GL_FALSE);
    EXPECT_EQ(isGlExtension("GL_EXT_framebuffer_object"), GLEW_EXT_framebuffer_object != GL_FALSE);
    EXPECT_EQ(isGlExtension("GL_ARB_pixel_buffer_object"), GLEW_ARB_pixel_buffer_object != GL_FALSE);
    EXPECT_FALSE(isGlExtension("GL_ZORVAN_no_such_extension"));
    EXPECT_FALSE(isGlExtension("GL_ARB"));
}

TEST_F(OpenGlQueriesWithContext, VboUseFollowsTheExtension) {
    EXPECT_EQ(isVBOSupported(), GLEW_ARB_vertex_buffer_object != GL_FALSE);
}

TEST_F(OpenGlQueriesWithContext, VboChoiceMadeAtStartUpWins) {
    setVBOSupported(false);
    EXPECT_FALSE(isVBOSupported());
    setVBOSupported(true);
    EXPECT_TRUE(isVBOSupported());
}
