// Blending key frames for an animation time.
#include "graphics/interpolation_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/mesh.h"
#include "graphics/model.h"
#include "model_test_tools.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using ZorvanTest::PlainModel;

namespace {

// A mesh of 4 frames and 2 vertices: vertex j of frame f lies at (10 f + j, -f, 0)
// with normal (0, f, 1), so a blend shows which frames it used and how much.
class FourFrames : public ::testing::Test {
protected:
    void SetUp() override {
        mesh = model.resetMeshes(1);
        mesh->setCounts(4, 2, 0);
        mesh->initMemory();
        for (uint32_t f = 0; f < 4; ++f) {
            for (uint32_t j = 0; j < 2; ++j) {
                mesh->getVertices()[f * 2 + j] = Vec3f(10.0f * f + j, -1.0f * f, 0.0f);
                mesh->getNormals()[f * 2 + j] = Vec3f(0.0f, 1.0f * f, 1.0f);
            }
        }
        mesh->buildInterpolationData();
    }
    void TearDown() override { InterpolationData::enableInterpolation = true; }


    PlainModel model;
    Mesh *mesh = nullptr;
};

TEST_F(FourFrames, BlendsTheTwoFramesAroundTheTime) {
    struct Case {
        float t;
        bool cycle;
        Vec3f vertex1;
    };
    const Case cases[] = {
        // cycle, t 0.9: p 3.6, frames 3 and 0, u 0.6: the last frame blends into the first.
        {0.9f, true, Vec3f(31.0f + (1.0f - 31.0f) * 0.6f, -3.0f + 3.0f * 0.6f, 0.0f)},
        // no cycle, t 0.9: p 2.7, frames 2 and 3, u 0.7.
        {0.9f, false, Vec3f(21.0f + 10.0f * 0.7f, -2.0f - 0.7f, 0.0f)},
        // no cycle, t 1: frame 2 capped, u 1: exactly the last frame.
        {1.0f, false, Vec3f(31.0f, -3.0f, 0.0f)},
        // cycle, t 1: frame 3 capped, u 1: exactly the first frame.
        {1.0f, true, Vec3f(1.0f, 0.0f, 0.0f)},
        {0.0f, true, Vec3f(1.0f, 0.0f, 0.0f)},
    };
    InterpolationData &data = *mesh->getInterpolationData();
    for (const Case &c : cases) {
        data.update(c.t, c.cycle);
        const Vec3f found = data.getVertices()[1];
        EXPECT_NEAR(c.vertex1.x, found.x, 1e-4) << "t " << c.t << " cycle " << c.cycle;
        EXPECT_NEAR(c.vertex1.y, found.y, 1e-4) << "t " << c.t << " cycle " << c.cycle;
        EXPECT_EQ(-found.y, data.getNormals()[1].y) << "normals blend like positions";
    }
}

TEST_F(FourFrames, TimesOutsideTheRangeAreRefused) {
    const float bad[] = {-0.1f, 1.01f, std::numeric_limits<float>::quiet_NaN()};
    for (float t : bad) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(mesh->getInterpolationData()->update(t, true), Shared::Platform::talvor_runtime_error);
        EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("ERROR t = ["));
    }
    EXPECT_EQ(mesh->getVertices(), mesh->getInterpolationData()->getVertices()) << "nothing was blended";
}

TEST_F(FourFrames, WithoutInterpolationTheKeyFrameIsDrawn) {
    InterpolationData::enableInterpolation = false;
    mesh->getInterpolationData()->update(0.5f, true);
    EXPECT_EQ(mesh->getVertices() + 2 * 2, mesh->getInterpolationData()->getVertices());
    EXPECT_EQ(mesh->getNormals() + 2 * 2, mesh->getInterpolationData()->getNormals());
}

TEST_F(FourFrames, TheModelBlendsOnceForTheSameTime) {
    // No cycle, t 0.5: p 1.5, frames 1 and 2.
    model.updateInterpolationData(0.5f, false);
    EXPECT_EQ(15.0f, mesh->getInterpolationData()->getVertices()[0].x);
    // Moving the key frames shows whether a second call blends again.
    for (uint32_t i = 0; i < 8; ++i) {
        mesh->getVertices()[i].x += 100.0f;
    }
    model.updateInterpolationData(0.5f, false);
    EXPECT_EQ(15.0f, mesh->getInterpolationData()->getVertices()[0].x);
    // A changed cycle flag blends again: p 2, exactly frame 2, moved by 100.
    model.updateInterpolationData(0.5f, true);
    EXPECT_EQ(120.0f, mesh->getInterpolationData()->getVertices()[0].x);
}

TEST_F(FourFrames, VerticesOnlyLeaveTheNormals) {
    model.updateInterpolationVertices(0.25f, false);
    EXPECT_FLOAT_EQ(7.5f, mesh->getInterpolationData()->getVertices()[0].x);
    EXPECT_EQ(mesh->getNormals(), mesh->getInterpolationData()->getNormals());
}

TEST(SingleFrame, NeverBlends) {
    PlainModel model;
    Mesh *mesh = model.resetMeshes(1);
    mesh->setCounts(1, 3, 0);
    mesh->initMemory();
    mesh->buildInterpolationData();
    model.updateInterpolationData(0.5f, true);
    EXPECT_EQ(mesh->getVertices(), mesh->getInterpolationData()->getVertices());
}

}  // namespace
