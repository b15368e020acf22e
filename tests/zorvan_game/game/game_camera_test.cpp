// The match camera: gliding, the yaw's wrap, the map bounds, the shake, the
// visible ground and its cache, and the saved node.
#include "game/game_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;
using Zorvan::Game::CellQuad;
using Zorvan::Game::GameCamera;
using Zorvan::Game::Vec2i;

namespace {

// Builds cameras in memory, sets their fields directly and compares what the getters return after
// a counted number of update calls. Time passes by update count, so the expected values are exact
// steps rather than measured durations. GoogleTest constructs the fixture anew for each test,
// which keeps positions, shakes and cached ground from leaking between tests. Within one test the
// shared camera does carry its state from block to block, so the order of those blocks matters.
// Cameras declared inside a test start without the map limits that SetUp gives the shared one.
class GameCameraTest : public ::testing::Test {
protected:
    // Update clamps x and z to the limits, and a camera without them is pulled to 0, so positions
    // such as 50 would not survive an update without this call.
    void SetUp() override { camera.setLimits(100, 100); }
    void updates(int count) {
        for (int i = 0; i < count; ++i) {
            camera.update();
        }
    }
    GameCamera camera;
};

TEST_F(GameCameraTest, StartsFromTheShippedDefaults) {
    GameCamera fresh;
    EXPECT_EQ(Vec3f(0.0f, 20.0f, 0.0f), fresh.getPos());
    EXPECT_EQ(Vec2f(-60.0f, 0.0f), fresh.getDestAng());
    EXPECT_FLOAT_EQ(-60.0f, fresh.getVAng());
    EXPECT_FLOAT_EQ(0.15f, fresh.getSpeed());
    EXPECT_FLOAT_EQ(20.0f, fresh.getMaxHeight());
    EXPECT_FLOAT_EQ(7.0f, fresh.getMinHeight());
    EXPECT_FLOAT_EQ(-77.5f, fresh.getMinVAng());
    EXPECT_FLOAT_EQ(-20.0f, fresh.getMaxVAng());
    EXPECT_FLOAT_EQ(45.0f, fresh.getFov());
    EXPECT_TRUE(fresh.getClampBounds());
    EXPECT_EQ(-1, fresh.getMaxVisibleQuadItemCache());
    EXPECT_EQ(GameCamera::stateGame, fresh.getState());
}

TEST_F(GameCameraTest, GlidesAnEighthOfTheTurnAndAThirtySecondOfTheWay) {
    camera.setPos(Vec3f(50.0f, 15.0f, 50.0f));
    // setPos moves the destination along with the position, so the destination has to be set after
    // it. The gaps are 32 in x, 0.005 in y and -32 in z; a thirty-second of 32 gives the one cell
    // checked below.
    camera.setDestPos(Vec3f(82.0f, 15.005f, 18.0f));
    // The first argument is the pitch and the second the yaw. From -60 to -40 is 20, an eighth of
    // which is 2.5; from 0 to 80 an eighth is 10.
    camera.setDestAngles(-40.0f, 80.0f);
    camera.update();
    EXPECT_FLOAT_EQ(51.0f, camera.getPos().x);
    EXPECT_FLOAT_EQ(15.0f, camera.getPos().y) << "a gap within 0.01 stays";
    EXPECT_FLOAT_EQ(49.0f, camera.getPos().z);
    EXPECT_FLOAT_EQ(-57.5f, camera.getVAng());
    EXPECT_FLOAT_EQ(10.0f, camera.getHAng());

    // A forward step moves the destination by the speed and the position by
    // 0.9 of it before gliding; at yaw 0 forward is toward smaller z.
    GameCamera walker;
    walker.setLimits(100, 100);
    walker.setPos(Vec3f(50.0f, 15.0f, 50.0f));
    walker.setMove(Vec3f(0.0f, 0.0f, 1.0f));
    walker.update();
    EXPECT_FLOAT_EQ(49.85f, walker.getDestPos().z);
    // The speed 0.15 puts the destination at 49.85, and 0.9 of it puts the position at 49.865. The
    // gap left is 0.015, above the 0.01 threshold, so a thirty-second of it (0.03125) is glided in
    // the same update.
    EXPECT_FLOAT_EQ(50.0f - 0.135f - 0.015f * 0.03125f, walker.getPos().z);
}

TEST_F(GameCameraTest, TheYawTurnsTheShortWayRound) {
    camera.setHAng(359.9f);
    // Going up through 360 the gap is 0.6, going down it is 359.4. An eighth of 0.6 is 0.075,
    // which gives 359.975 after one update.
    camera.setDestAng(Vec2f(-60.0f, 0.5f));
    camera.update();
    EXPECT_NEAR(359.975f, camera.getHAng(), 1e-3f) << "upward, toward 360";
    // The next three updates give about 0.041, 0.098 and 0.148: the first of them crosses 360, and
    // the rest close in on 0.5 without passing it.
    updates(3);
    EXPECT_LT(camera.getHAng(), 0.5f) << "wrapped through 360 to 0";
    EXPECT_GT(camera.getHAng(), 0.0f);

    // The free camera turns by speed x 5 per update; below 0 the yaw wraps
    // while its destination becomes exactly 360.
    GameCamera free;
    free.setState(GameCamera::stateFree);
    free.setRotate(-1.0f);
    free.update();
    EXPECT_FLOAT_EQ(360.0f, free.getDestAng().y);
    // The turn is 0.15 x 5 = 0.75, taking the yaw from 0 to -0.75, which wraps to 359.25. The
    // glide then runs in the same update and adds an eighth of the 0.75 left to 360, which is
    // 0.09375.
    EXPECT_FLOAT_EQ(359.34375f, free.getHAng());
}

TEST_F(GameCameraTest, StaysInsideTheMapAndItsHeights) {
    GameCamera unlimited;
    unlimited.setPos(Vec3f(30.0f, 15.0f, 40.0f));
    unlimited.update();
    EXPECT_EQ(0.0f, unlimited.getPos().x) << "before the limits are set";
    EXPECT_EQ(0.0f, unlimited.getPos().z);

    camera.setPos(Vec3f(-5.0f, 50.0f, 120.0f));
    camera.update();
    EXPECT_EQ(Vec3f(0.0f, 20.0f, 100.0f), camera.getPos());
    // The destination has to be clamped together with the position; left outside, it would keep
    // drawing the camera against the edge.
    EXPECT_EQ(Vec3f(0.0f, 20.0f, 100.0f), camera.getDestPos());
    camera.setPos(Vec3f(10.0f, 1.0f, 10.0f));
    camera.update();
    EXPECT_FLOAT_EQ(7.0f, camera.getPos().y);
    // The lowest height is still 7, so no height can satisfy both bounds now.
    camera.setMaxHeight(5.0f);
    camera.update();
    EXPECT_FLOAT_EQ(5.0f, camera.getPos().y) << "with the heights crossed the highest wins";
    // A negative height restores the shipped highest of 20 instead of being stored.
    camera.setMaxHeight(-1.0f);
    EXPECT_FLOAT_EQ(20.0f, camera.getMaxHeight());

    camera.setPosXZ(Vec2f(150.0f, -20.0f));
    EXPECT_EQ(100.0f, camera.getPos().x) << "the position at once";
    EXPECT_EQ(0.0f, camera.getPos().z);
    EXPECT_EQ(150.0f, camera.getDestPos().x) << "the destination on the next update";
    camera.update();
    EXPECT_EQ(100.0f, camera.getDestPos().x);
    EXPECT_EQ(0.0f, camera.getDestPos().z);

    // Following a unit suspends the bounds until the next state change.
    camera.setState(GameCamera::stateFollowUnit);
    // The same call as above, but with the bounds suspended neither the setter nor the update cuts
    // 150 back to 100.
    camera.setPosXZ(Vec2f(150.0f, -20.0f));
    camera.update();
    EXPECT_EQ(150.0f, camera.getPos().x);
    camera.setState(GameCamera::stateGame);
    EXPECT_FALSE(camera.isBoundsSuspended());
    camera.update();
    EXPECT_EQ(100.0f, camera.getPos().x);
}

TEST_F(GameCameraTest, TheDefaultHeightAndZoom) {
    camera.setCalculatedDefault(30.0f);
    EXPECT_FLOAT_EQ(30.0f, camera.getMaxHeight());
    EXPECT_FLOAT_EQ(30.0f, camera.getDestPos().y);
    camera.setPos(Vec3f(50.0f, 20.0f, 50.0f));
    // Zooming moves the destination along the line of sight. At a pitch of -60, 10 units split
    // into 10 x sin 60 = 8.660254 down and 10 x cos 60 = 5 forward, so z goes from 50 to 45.
    camera.zoom(10.0f);
    EXPECT_NEAR(50.0f, camera.getDestPos().x, 1e-4f);
    EXPECT_NEAR(20.0f - 8.660254f, camera.getDestPos().y, 1e-4f) << "down toward the ground ahead";
    EXPECT_NEAR(45.0f, camera.getDestPos().z, 1e-4f);
}

TEST_F(GameCameraTest, AShakeFadesLinearlyAndLeavesTheViewStill) {
    // The strength is given in thousandths, so 1000 becomes 1.0, and the duration counts updates:
    // 1.0 over 100 updates fades by 0.01 in each.
    camera.shake(100, 1000, false, Vec3f());
    EXPECT_FLOAT_EQ(1.0f, camera.getShakeStrength());
    EXPECT_FLOAT_EQ(0.01f, camera.getShakeFade());
    for (int i = 0; i < 50; ++i) {
        camera.update();
        // The displacement on an axis reaches at most half the strength. The bound uses the
        // starting strength of 1.0, with a small margin for rounding.
        EXPECT_LE(std::fabs(camera.getShakeDisplacement().x), 0.5f * 1.0001f);
        EXPECT_LE(std::fabs(camera.getShakeDisplacement().y), 0.5f * 1.0001f);
    }
    EXPECT_NEAR(0.5f, camera.getShakeStrength(), 1e-4f);
    // A shorter second shake adds its strength over what is left of the first.
    camera.shake(10, 500, false, Vec3f());
    EXPECT_NEAR(1.0f, camera.getShakeStrength(), 1e-4f);
    // The 50 updates left of the first shake outlast the 10 of the second, so the longer time is
    // kept: 1.0 / 50 = 0.02, where 10 updates would have given 0.1.
    EXPECT_NEAR(0.02f, camera.getShakeFade(), 1e-6f);
    // One from farther than 50 cells weakens it.
    camera.setPos(Vec3f());
    camera.shake(10, 1000, true, Vec3f(0.0f, 0.0f, 75.0f));
    // At 75 cells the contribution is negative, matching 1 - 75 / 50 = -0.5, so 1.0 drops to 0.5.
    // Spread over the same 50 updates this fades by 0.01.
    EXPECT_NEAR(0.5f, camera.getShakeStrength(), 1e-4f);
    EXPECT_NEAR(0.01f, camera.getShakeFade(), 1e-6f);
    // 50 updates use up 0.5 at 0.01 each; the two extra ones absorb rounding in the repeated
    // subtraction. The strength may end a little below 0, hence the check for at most 0.
    updates(52);
    EXPECT_LE(camera.getShakeStrength(), 0.0f);
    camera.update();
    EXPECT_EQ(Vec2f(), camera.getShakeDisplacement());

    // On a quiet camera a far shake, and one of no duration, do nothing: the
    // fade left from before (none on a new camera) would shake it for ever.
    camera.shake(10, 1000, true, Vec3f(0.0f, 0.0f, 75.0f));
    EXPECT_LE(camera.getShakeStrength(), 0.0f);
    GameCamera fresh;
    fresh.shake(0, 1000, false, Vec3f());
    EXPECT_EQ(0.0f, fresh.getShakeStrength());
}

// The four corners of the visible ground worked out apart from the camera:
// near and far edges from the height, the apex behind the camera.
struct Corners {
    Vec2i nearLeft, farLeft, nearRight, farRight;
};

// Steps back from the position by the near edge to find the apex, then casts two rays from it, one
// field-of-view angle to either side of the heading. A height of 30 gives a near edge of 36 and a
// far edge of 180; up to 15 both stay at 15 and 90.
Corners expectedCorners(float x, float height, float z, float yaw, float fov) {
    const double toRadians = 3.1415925 / 180.0;
    const double nearEdge = height > 15.0f ? height * 1.2 : 15.0;
    const double farEdge = height > 15.0f ? height / 15.0 * 90.0 : 90.0;
    const double heading = 180.0 - yaw;
    const double baseX = x - std::sin(heading * toRadians) * nearEdge;
    const double baseZ = z - std::cos(heading * toRadians) * nearEdge;
    auto corner = [&](double side, double length) {
        const double r = (heading + side) * toRadians;
        // The cast drops the fraction toward zero, so -13.6 becomes cell -13 and not -14. Rounding
        // down here would disagree with the camera left of or above the map's origin.
        return Vec2i(static_cast<int>(baseX + std::sin(r) * length), static_cast<int>(baseZ + std::cos(r) * length));
    };
    // The near corners lie 15 along their rays whatever the height; height changes their place
    // through the apex alone.
    return Corners{corner(-fov, 15.0), corner(-fov, farEdge), corner(fov, 15.0), corner(fov, farEdge)};
}

TEST_F(GameCameraTest, TheVisibleGroundTakesTheOrderOfItsHeading) {
    struct Case {
        float yaw;
        float height;
        const char *order;
    };
    const Case cases[] = {{180.0f, 15.0f, "NL FL NR FR"}, {135.0f, 30.0f, "NL FL NR FR"},
                          {45.0f, 12.0f, "NR NL FR FL"},  {225.0f, 15.0f, "NL FL NR FR"},
                          {315.0f, 18.0f, "FL FR NL NR"}, {300.0f, 15.0f, "FL FR NL NR"},
                          {100.0f, 15.0f, "NR NL FR FL"}, {0.0f, 15.0f, "FR NR FL NL"},
                          {350.0f, 40.0f, "FR NR FL NL"}};
    for (const Case &c : cases) {
        // With a limit of 0 nothing is stored, so each case is computed and not answered from an
        // earlier one.
        camera.setMaxVisibleQuadItemCache(0);
        camera.setPos(Vec3f(50.3f, c.height, 60.7f));
        camera.setHAng(c.yaw);
        const CellQuad quad = camera.computeVisibleQuad();
        const Corners corners = expectedCorners(50.3f, c.height, 60.7f, c.yaw, 45.0f);
        std::string order;
        for (const Vec2i &p : quad.p) {
            const char *name = p == corners.nearLeft    ? "NL"
                               : p == corners.farLeft   ? "FL"
                               : p == corners.nearRight ? "NR"
                               : p == corners.farRight  ? "FR"
                                                        : "??";
            order += (order.empty() ? "" : " ") + std::string(name);
        }
        EXPECT_EQ(c.order, order) << "yaw " << c.yaw << " height " << c.height;
    }
    // Looking along -z from (50, 15, 50): the apex 15 behind, at z 65.
    camera.setPos(Vec3f(50.0f, 15.0f, 50.0f));
    camera.setHAng(0.0f);
    const CellQuad quad = camera.computeVisibleQuad();
    // The far right ray runs 90 at 45 degrees, 63.6 on each axis: 50 - 63.6 = -13.6 and 65 - 63.6
    // = 1.4. The near left one runs 15, 10.6 on each axis, giving 60.6 and 54.4. Corners may lie
    // off the map; they are not clamped.
    EXPECT_EQ(Vec2i(-13, 1), quad.p[0]) << "far right";
    EXPECT_EQ(Vec2i(60, 54), quad.p[3]) << "near left";
}

TEST_F(GameCameraTest, TheGroundCacheKeepsItsLimits) {
    camera.setPos(Vec3f(50.0f, 15.0f, 50.0f));
    camera.setMaxVisibleQuadItemCache(0);
    camera.computeVisibleQuad();
    EXPECT_EQ(0u, camera.getVisibleQuadCacheSize()) << "0 keeps nothing";

    // 3 lets each heading hold up to 4 positions.
    camera.setMaxVisibleQuadItemCache(3);
    for (int i = 0; i < 10; ++i) {
        camera.setPos(Vec3f(50.0f + i, 15.0f, 50.0f));
        camera.computeVisibleQuad();
    }
    EXPECT_EQ(4u, camera.getVisibleQuadCacheSize());
    // A new yaw opens its own group of positions, and the four of the earlier heading stay: 4 + 1
    // = 5.
    camera.setHAng(90.0f);
    camera.computeVisibleQuad();
    EXPECT_EQ(5u, camera.getVisibleQuadCacheSize());

    // Without a per-heading limit the whole cache still has its bound, and
    // what it answers is what the camera computes afresh.
    camera.setMaxVisibleQuadItemCache(-1);
    for (int i = 0; i < 1000; ++i) {
        camera.setPos(Vec3f(10.0f + 0.07f * i, 15.0f, 50.0f));
        camera.computeVisibleQuad();
    }
    EXPECT_EQ(GameCamera::visibleQuadCacheCapacity, camera.getVisibleQuadCacheSize());
    // The same expression as the loop's last pass, so it gives the same float and therefore the
    // same key.
    camera.setPos(Vec3f(10.0f + 0.07f * 999, 15.0f, 50.0f));
    const CellQuad cached = camera.computeVisibleQuad();
    GameCamera uncached;
    uncached.setMaxVisibleQuadItemCache(0);
    uncached.setPos(camera.getPos());
    uncached.setHAng(camera.getHAng());
    const CellQuad fresh = uncached.computeVisibleQuad();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fresh.p[i], cached.p[i]);
    }

    // A NaN position is one key like any other: asked twice, stored once.
    camera.setMaxVisibleQuadItemCache(-1);
    // NaN compares unequal to itself, so a plain float comparison would miss the stored key and
    // add a second entry for the second call.
    camera.setPos(Vec3f(std::numeric_limits<float>::quiet_NaN(), 15.0f, 50.0f));
    camera.computeVisibleQuad();
    camera.computeVisibleQuad();
    EXPECT_EQ(1u, camera.getVisibleQuadCacheSize());
}

TEST_F(GameCameraTest, TheStateKeyNamesTheView) {
    camera.setPos(Vec3f(1.0f, 20.0f, 3.5f));
    camera.setMove(Vec3f(0.0f, 0.0f, -1.0f));
    // Vectors are written in short form and single floats with six decimals. The yaw comes before
    // the pitch, and the field of view follows the comma.
    EXPECT_EQ("x [1] y [20] z [3.5]_0.000000_-60.000000_0.000000_x [0] y [0] z [-1],45.000000",
              camera.getStateKey());
}

TEST_F(GameCameraTest, SavesAndLoadsItsTwentyOneAttributes) {
    // No update runs before the save, so a z far outside the limit of 100 is written as it stands.
    camera.setPos(Vec3f(12.5f, 14.0f, 1234567.0f));
    camera.setDestPos(Vec3f(13.0f, 15.0f, 16.0f));
    camera.setHAng(123.25f);
    camera.setVAng(-45.5f);
    camera.setDestAng(Vec2f(-50.0f, 0.000001f));
    camera.setRotate(1.0f);
    camera.setMove(Vec3f(1.0f, 0.0f, -1.0f));
    camera.setState(GameCamera::stateFollowUnit);
    // This also replaces the destination height of 15 with 25. By the time of the save the
    // destination angles set above are back at -60 and 0 as well, as the table shows.
    camera.setCalculatedDefault(25.0f);
    camera.setMaxVisibleQuadItemCache(3);
    // The shake is not among the saved attributes, so the loaded camera starts with a strength of
    // 0.
    camera.shake(100, 1000, false, Vec3f());
    XmlNode game("Game");
    camera.saveGame(&game);
    const XmlNode *node = game.getChild("GameCamera");
    const char *const expected[][2] = {{"pos", "x [12.5] y [14] z [1.23457e+06]"},
                                       {"destPos", "x [13] y [25] z [16]"},
                                       {"hAng", "123.250000"},
                                       {"vAng", "-45.500000"},
                                       {"lastHAng", "0.000000"},
                                       {"lastVAng", "0.000000"},
                                       {"destAng", "x [-60] y [0]"},
                                       {"rotate", "1.000000"},
                                       {"move", "x [1] y [0] z [-1]"},
                                       {"state", "2"},
                                       {"limitX", "100"},
                                       {"limitY", "100"},
                                       {"speed", "0.150000"},
                                       {"clampBounds", "1"},
                                       {"maxHeight", "25.000000"},
                                       {"minHeight", "7.000000"},
                                       {"minVAng", "-77.500000"},
                                       {"maxVAng", "-20.000000"},
                                       {"fov", "45.000000"},
                                       {"calculatedDefault", "25.000000"},
                                       {"MaxVisibleQuadItemCache", "3"}};
    // An assertion that stops the test, since the loop below indexes 21 attributes and must not
    // run past a shorter node.
    ASSERT_EQ(21u, node->getAttributeCount());
    for (unsigned int i = 0; i < 21; ++i) {
        // Names are compared by index, which makes the order of the attributes part of what is
        // checked.
        EXPECT_EQ(expected[i][0], node->getAttributeAt(i)->getName());
        EXPECT_EQ(expected[i][1], node->getAttributeAt(i)->getValue()) << expected[i][0];
    }

    GameCamera loaded;
    loaded.loadGame(&game);
    EXPECT_EQ(Vec3f(12.5f, 14.0f, 1234570.0f), loaded.getPos()) << "six digits kept";
    EXPECT_FLOAT_EQ(123.25f, loaded.getHAng());
    EXPECT_EQ(Vec2f(-60.0f, 0.0f), loaded.getDestAng());
    EXPECT_EQ(GameCamera::stateFollowUnit, loaded.getState());
    // The state is saved but the suspension of the bounds is not, so the two can differ after a
    // load.
    EXPECT_FALSE(loaded.isBoundsSuspended()) << "a followed unit's camera comes back clamped";
    EXPECT_EQ(0.0f, loaded.getShakeStrength());
    EXPECT_EQ(100, loaded.getLimitX());
    EXPECT_FLOAT_EQ(25.0f, loaded.getMaxHeight());
    EXPECT_EQ(3, loaded.getMaxVisibleQuadItemCache());

    // The exact form reads as well; a bad number or a missing attribute fails.
    node->getAttribute("pos")->setValue("x [0.100000001] y [14] z [2]");
    loaded.loadGame(&game);
    EXPECT_EQ(0.1f, loaded.getPos().x);
    node->getAttribute("move")->setValue("x [a] y [0] z [0]");
    EXPECT_THROW(loaded.loadGame(&game), Shared::Platform::talvor_runtime_error);
    XmlNode broken("Game");
    // This node has a readable position and nothing else, so the load gets past the first
    // attribute and fails on a missing one.
    broken.addChild("GameCamera")->addAttribute("pos", "x [1] y [2] z [3]");
    EXPECT_THROW(loaded.loadGame(&broken), std::exception);
}

}  // namespace
