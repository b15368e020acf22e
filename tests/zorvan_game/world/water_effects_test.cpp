/*
 * Checks the life of water splashes: one is added with a size that is stored halved, ages through
 * update until it is disabled, and leaves its entry to a later splash. The phase read by getAnim
 * advances in the same update calls, even when the list is empty.
 */
#include "world/water_effects.h"

#include <gtest/gtest.h>

namespace {

using Zorvan::Game::WaterEffects;

// Number of updates until the only splash of the list ends.
int updatesUntilEnded(WaterEffects &effects, float amount) {
    // The list must hold a splash, since front() on an empty one is undefined. The cap turns a
    // splash that never ends into a failed comparison, not a hang.
    int updates = 0;
    while (effects.getSplashes().front().enabled && updates < 10000) {
        effects.update(amount);
        ++updates;
    }
    return updates;
}

TEST(WaterEffects, SizesAreHalvedRoundingUp) {
    WaterEffects effects;
    const int sizes[] = {1, 2, 3, 4, 5};
    const int stored[] = {1, 1, 2, 2, 3};
    for (int size : sizes) {
        effects.addWaterSplash(1.0f, 2.0f, size);
    }
    ASSERT_EQ(effects.getSplashes().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(effects.getSplashes()[i].size, stored[i]) << "size " << sizes[i];
    }
}

TEST(WaterEffects, ASmallSplashLastsOneGameSecond) {
    WaterEffects effects;
    effects.addWaterSplash(3.0f, 4.0f, 2);
    EXPECT_EQ(updatesUntilEnded(effects, 1.0f), 41);
}

TEST(WaterEffects, AnEndedEntryInTheMiddleIsReused) {
    WaterEffects effects;
    // Size 5 is stored as 3 and outlives the 41 updates below. Size 1 is stored as 1, just like
    // size 2, and ends within them.
    effects.addWaterSplash(0.0f, 0.0f, 5);  // long
    effects.addWaterSplash(1.0f, 1.0f, 1);  // short
    effects.addWaterSplash(2.0f, 2.0f, 5);  // long
    for (int i = 0; i < 41; ++i) {
        effects.update(1.0f);
    }
    ASSERT_FALSE(effects.getSplashes()[1].enabled);
    ASSERT_TRUE(effects.getSplashes()[0].enabled);

    effects.addWaterSplash(7.0f, 8.0f, 1);
    ASSERT_EQ(effects.getSplashes().size(), 3u);
    const auto &reused = effects.getSplashes()[1];
    EXPECT_TRUE(reused.enabled);
    EXPECT_EQ(reused.x, 7.0f);
    EXPECT_EQ(reused.y, 8.0f);
    EXPECT_EQ(reused.anim, 0.0f);
}

TEST(WaterEffects, ThePhaseWrapsToZeroAndRunsWithoutEntries) {
    WaterEffects effects;
    for (int i = 0; i < 80; ++i) {
        effects.update(1.0f);
    }
    EXPECT_GT(effects.getAnim(), 0.9f);
    // The 81st update brings the phase back to exactly 0, with no remainder carried over.
    effects.update(1.0f);
    EXPECT_EQ(effects.getAnim(), 0.0f);
    EXPECT_TRUE(effects.getSplashes().empty());
}

}  // namespace
