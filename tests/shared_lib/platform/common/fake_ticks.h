#pragma once

#include "platform/common/chrono.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ZorvanTest {

// Replaces the process-wide tick source with a clock the test moves by hand.
class FakeTicks : public ::testing::Test {
protected:
    static uint32_t now;

    void SetUp() override {
        now = 1000;
        previous = Shared::PlatformCommon::Chrono::replaceTickSource(&ticks);
    }
    void TearDown() override { Shared::PlatformCommon::Chrono::replaceTickSource(previous); }

    static void advance(uint32_t millis) { now += millis; }

private:
    static uint32_t ticks() { return now; }
    Shared::PlatformCommon::Chrono::TickSource previous = nullptr;
};

inline uint32_t FakeTicks::now = 0;

}  // namespace ZorvanTest
