/*
 * Checks a counting semaphore through its wait results: 0 when a count was taken, timedOut when
 * none came within the bound, and no bound at all for -1.
 */
#include "platform/sdl/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Shared::Platform::Semaphore;

TEST(SemaphoreTest, ZeroWaitOnEmptyCountTimesOut) {
    Semaphore semaphore(0);
    EXPECT_EQ(Semaphore::timedOut, semaphore.waitTillSignalled(0));
    // Being positive, it cannot be mistaken for the 0 of a successful wait.
    EXPECT_GT(Semaphore::timedOut, 0);
}

TEST(SemaphoreTest, BoundedWaitTimesOutWithoutSignal) {
    Semaphore semaphore(0);
    EXPECT_EQ(Semaphore::timedOut, semaphore.waitTillSignalled(50));
}

TEST(SemaphoreTest, EachSignalLetsOneWaitThrough) {
    Semaphore semaphore(0);
    EXPECT_EQ(0, semaphore.signal());
    EXPECT_EQ(0, semaphore.signal());
    EXPECT_EQ(0, semaphore.waitTillSignalled(0));
    EXPECT_EQ(0, semaphore.waitTillSignalled(0));
    // Two signals paid for two waits; the third finds the count at 0.
    EXPECT_EQ(Semaphore::timedOut, semaphore.waitTillSignalled(0));
}

TEST(SemaphoreTest, InitialCountIsTaken) {
    Semaphore semaphore(1);
    EXPECT_EQ(0, semaphore.waitTillSignalled(0));
    EXPECT_EQ(Semaphore::timedOut, semaphore.waitTillSignalled(0));
}

TEST(SemaphoreTest, UnlimitedWaitReturnsOnceSignalledFromAnotherThread) {
    Semaphore semaphore(0);
    std::atomic<bool> released{false};
    std::thread waiter([&] {
        EXPECT_EQ(0, semaphore.waitTillSignalled(-1));
        released = true;
    });
    // Holds whether or not the waiter has started yet, as nothing has signalled so far.
    EXPECT_FALSE(released);
    semaphore.signal();
    waiter.join();
    EXPECT_TRUE(released);
}
