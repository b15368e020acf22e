// The model fixtures, made by xml2z3m at build time, load in the game's reader
// as their XML says.
#include <gtest/gtest.h>

#include "../shared_lib/graphics/model_test_tools.h"
#include "build_paths.h"

using namespace ZorvanTest;

namespace {

struct LoadedFixture : PlainModel {
    explicit LoadedFixture(const std::string &name) { load(std::string(ZorvanTest::modelFixturesDir()) + "/" + name + ".z3m"); }
};

TEST(ModelFixtures, LoadAsTheirXmlSays) {
    const LoadedFixture triangle("triangle");
    ASSERT_EQ(1u, triangle.getMeshCount());
    EXPECT_EQ("triangle", triangle.getMesh(0)->getName());
    EXPECT_EQ(Vec3f(1.0f, 0.5f, 0.25f), triangle.getMesh(0)->getDiffuseColor());
    EXPECT_EQ(1u, triangle.getTriangleCount());

    const LoadedFixture quad("textured_quad");
    EXPECT_EQ(1u, quad.getMesh(0)->getTextureFlags());
    EXPECT_EQ(Vec2f(1.0f, 1.0f), quad.getMesh(0)->getTexCoords()[2]);

    // twoSided="true" in the XML form is the team-colour bit of the game.
    const LoadedFixture banner("animated_banner");
    ASSERT_EQ(3u, banner.getMesh(0)->getFrameCount());
    EXPECT_TRUE(banner.getMesh(0)->getCustomColor());
    EXPECT_FALSE(banner.getMesh(0)->getTwoSided());
    EXPECT_EQ(8.0f, banner.getMesh(0)->getSpecularPower());
    EXPECT_EQ(Vec3f(1.0f, 1.0f, 1.0f), banner.getMesh(0)->getVertices()[2 * 4 + 2]);

    const LoadedFixture parts("two_parts");
    ASSERT_EQ(1u, parts.getMeshCount()) << "equal materials are joined";
    EXPECT_EQ(6u, parts.getMesh(0)->getVertexCount());
    EXPECT_EQ(5u, parts.getMesh(0)->getIndices()[5]);
}

}  // namespace
