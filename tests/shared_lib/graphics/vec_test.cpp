// The text forms of vectors used in saved games, dumps and mesh keys.
#include "graphics/vec.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;

namespace {

TEST(VectorText, WritesSixSignificantDigitsInGeneralNotation) {
    EXPECT_EQ("x [1] y [2.5] z [-3]", Vec3f(1.0f, 2.5f, -3.0f).getString());
    EXPECT_EQ("x [0.333333] y [1e-05] z [1.23457e+06]", Vec3f(1.0f / 3.0f, 0.00001f, 1234567.0f).getString());
    EXPECT_EQ("x [100000] y [0.0001] z [0]", Vec3f(100000.0f, 0.0001f, 0.0f).getString());
    EXPECT_EQ("x [0.5] y [0] z [-0.25] w [1]", Vec4f(0.5f, 0.0f, -0.25f, 1.0f).getString());
}

TEST(VectorText, ReadsBackItsOwnForm) {
    const Vec3f values[] = {Vec3f(1.0f, 2.5f, -3.0f), Vec3f(0.125f, -1e-05f, 65536.0f)};
    for (const Vec3f &v : values) {
        EXPECT_EQ(v, Vec3f::strToVec3(v.getString()));
    }
    EXPECT_EQ(Vec4f(1.0f, 2.0f, 3.0f, 0.5f), Vec4f::strToVec4("x [1] y [2] z [3] w [0.5]"));
}

TEST(VectorText, OtherShapesGiveZero) {
    EXPECT_EQ(Vec3f(), Vec3f::strToVec3("x [1] y [2]"));
    EXPECT_EQ(Vec3f(), Vec3f::strToVec3("x [1] y [2] z [3] w [4]"));
    EXPECT_EQ(Vec3f(), Vec3f::strToVec3(""));
    EXPECT_EQ(Vec4f(), Vec4f::strToVec4("x [1] y [2] z [3]"));
    // Each bracket closes exactly once; the check comes before any number is
    // read, so a bad number in a misshapen text raises nothing.
    for (const char *text : {"x [1]] y [2] z [3]", "x [1 y [2] z [3]", "x [1] y [2] z [3", "x [a]] y [2] z [3]"}) {
        EXPECT_EQ(Vec3f(), Vec3f::strToVec3(text)) << text;
    }
    EXPECT_EQ(Vec2f(), Vec2f::strToVec2("x [1] y [2]]"));
    EXPECT_EQ(Vec4f(), Vec4f::strToVec4("x [1] y [2] z [3] w [4"));
}

TEST(VectorText, LabelsAreNotRead) {
    EXPECT_EQ(Vec3f(1.0f, 2.0f, 3.0f), Vec3f::strToVec3("[1][2][3]"));
    EXPECT_EQ(Vec3f(1.0f, 2.0f, 3.0f), Vec3f::strToVec3("a [1] b [ 2] c [3]"));
    EXPECT_EQ(Vec3f(0.0f, 0.0f, 3.0f), Vec3f::strToVec3("x [] y [] z [3]")) << "an empty part is 0";
}

// The exact form keeps every float; the reader takes both forms.
TEST(VectorText, TheExactFormReadsBackBitForBit) {
    const Vec3f value(0.1f, 1234567.0f, 1.0f / 3.0f);
    EXPECT_EQ("x [0.1] y [1.23457e+06] z [0.333333]", value.getString());
    EXPECT_NE(value, Vec3f::strToVec3(value.getString()));
    EXPECT_EQ("x [0.100000001] y [1234567] z [0.333333343]", value.getExactString());
    EXPECT_EQ(value, Vec3f::strToVec3(value.getExactString()));
}

TEST(VectorText, BadNumbersRaise) {
    try {
        Vec3f::strToVec3("x [1] y [two] z [3]");
        FAIL();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_EQ(0u, std::string(error.what()).find("Error converting from string to type, found: [two]"));
    }
}

// The integer form of saved games and trace lines; the free functions of the
// conversion helpers give the same text.
TEST(IntegerVectorText, RoundTripsAndRejectsOtherShapes) {
    EXPECT_EQ("x [3] y [-4]", Vec2i(3, -4).toText());
    EXPECT_EQ(Shared::Util::vec2iToText(3, -4), Vec2i(3, -4).toText());
    EXPECT_EQ(Vec2i(3, -4), Vec2i::fromText("x [3] y [-4]"));
    const Vec2i extremes(-2147483647 - 1, 2147483647);
    EXPECT_EQ(extremes, Vec2i::fromText(extremes.toText()));
    EXPECT_EQ("x [1] y [2] z [-3] w [40]", Vec4i(1, 2, -3, 40).toText());
    EXPECT_EQ(Vec4i(1, 2, -3, 40), Vec4i::fromText("x [1] y [2] z [-3] w [40]"));
    EXPECT_EQ(Vec3i(7, 0, -7), Vec3i::fromText(Vec3i(7, 0, -7).toText()));
    for (const char *text : {"3,4", "", "x [3] y [4] z [5]", "x [3 y [4]", "x [3]] y [4]"}) {
        EXPECT_EQ(Vec2i(), Vec2i::fromText(text)) << text;
    }
    EXPECT_THROW(Vec2i::fromText("x [a] y [1]"), std::runtime_error);
    EXPECT_EQ(Vec2f(0.5f, -2.0f), Vec2f::strToVec2(Vec2f(0.5f, -2.0f).getString()));
}

}  // namespace
