/*
 * Checks how a MutexLocker takes, gives up and retakes a Mutex, and what the Mutex itself records:
 * a hold count, the text of its last owner and its place in a list of live mutexes. Most cases run
 * on one thread and read the count after each step, while a second thread comes in where exclusion
 * matters. The helper that locks from that thread can block, so the cases call it only after
 * expecting a count of zero.
 */
#include "platform/sdl/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;

namespace {

// Whether another thread can take the mutex right now (it blocks until it can,
// so call this only when the mutex is expected to be free).
bool lockableFromOtherThread(Mutex &mutex) {
    std::atomic<bool> took{false};
    std::thread other([&] {
        MutexLocker locker(&mutex, "other");
        took = true;
    });
    // Returns true or does not return: a mutex that is still held shows up as a hanging test, not
    // as false.
    other.join();
    return took;
}

}  // namespace

TEST(MutexLockerTest, NullMutexHoldsNothing) {
    MutexLocker locker(nullptr, "nobody");
    EXPECT_FALSE(locker.isValidMutex());
    locker.releaseLock();
    locker.relock();
    EXPECT_FALSE(locker.isValidMutex());
}

TEST(MutexLockerTest, NestedLockersCountHoldsAndRelease) {
    Mutex mutex(CODE_AT_LINE);
    {
        MutexLocker outer(&mutex, "outer");
        EXPECT_EQ(1, mutex.getRefCount());
        {
            MutexLocker inner(&mutex, "inner");
            EXPECT_EQ(2, mutex.getRefCount());
            EXPECT_EQ("inner", mutex.getOwnerId());
        }
        EXPECT_EQ(1, mutex.getRefCount());
    }
    EXPECT_EQ(0, mutex.getRefCount());
    // Unlocking neither clears nor restores the owner text, so the inner locker's name stays
    // although the outer one released last.
    EXPECT_EQ("inner", mutex.getOwnerId());
    EXPECT_TRUE(lockableFromOtherThread(mutex));
}

// A site literal is kept as a pointer and an owner text as text: whichever
// locked last names the owner, in either order.
TEST(MutexLockerTest, TheLastLockersSiteOrTextNamesTheOwner) {
    Mutex mutex(CODE_AT_LINE);
    { MutexLocker site(&mutex, "site"); }
    EXPECT_EQ("site", mutex.getOwnerId());
    { MutexLocker text(&mutex, std::string("text")); }
    EXPECT_EQ("text", mutex.getOwnerId());
    { MutexLocker site(&mutex, "site"); }
    EXPECT_EQ("site", mutex.getOwnerId());
    {
        MutexLocker locker(&mutex, "first");
        // Handing the locker the mutex it already holds still renames the owner.
        locker.setMutex(&mutex, std::string("second"));
    }
    EXPECT_EQ("second", mutex.getOwnerId());
}

TEST(MutexLockerTest, ReleaseKeepingMutexAllowsRelock) {
    Mutex mutex;
    MutexLocker locker(&mutex, "keeper");
    // With true the locker gives up its hold but remembers the mutex and its own text, which is
    // what relock needs later.
    locker.releaseLock(true);
    EXPECT_EQ(0, mutex.getRefCount());
    EXPECT_TRUE(lockableFromOtherThread(mutex));
    EXPECT_EQ("other", mutex.getOwnerId());
    locker.relock();
    EXPECT_EQ(1, mutex.getRefCount());
    // The other thread had left its own name, so this shows that relock writes the owner again.
    EXPECT_EQ("keeper", mutex.getOwnerId());
}

TEST(MutexLockerTest, DestroyingReleasedKeepingLockerDoesNotUnlockAgain) {
    Mutex mutex;
    {
        MutexLocker locker(&mutex);
        // The destructor then meets a mutex that is remembered but not held; a second unlock there
        // would not match any lock.
        locker.releaseLock(true);
    }
    EXPECT_EQ(0, mutex.getRefCount());
}

TEST(MutexLockerTest, ReleaseWithoutKeepForgetsMutex) {
    Mutex mutex;
    MutexLocker locker(&mutex);
    locker.releaseLock();
    EXPECT_FALSE(locker.isValidMutex());
    // The locker has nothing left to lock, so the count stays at 0.
    locker.relock();
    EXPECT_EQ(0, mutex.getRefCount());
}

TEST(MutexLockerTest, ReleaseWithDeleteFreesMutex) {
    Mutex *mutex = new Mutex(CODE_AT_LINE);
    EXPECT_TRUE(Mutex::isRegistered(mutex));
    MutexLocker locker(mutex);
    // The second argument deletes the mutex, which therefore has to come from new. Afterwards the
    // pointer serves only as an address to look up.
    locker.releaseLock(false, true);
    EXPECT_FALSE(locker.isValidMutex());
    EXPECT_FALSE(Mutex::isRegistered(mutex));
}

TEST(MutexLockerTest, SetMutexTakesTheNewMutex) {
    Mutex first;
    Mutex second;
    // Declared after both mutexes, so it is destroyed first and releases its hold while they still
    // exist.
    MutexLocker locker(&first, "a");
    locker.setMutex(&second, "b");
    EXPECT_EQ(0, first.getRefCount());
    EXPECT_EQ(1, second.getRefCount());
    EXPECT_EQ("b", second.getOwnerId());
}

TEST(MutexTest, LockExcludesOtherThreads) {
    Mutex mutex;
    // A plain int on purpose: without exclusion, increments of the two threads could overwrite
    // each other and the sum would miss 2 * 10000.
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            MutexLocker locker(&mutex);
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(20000, counter);
}

// tryLock takes a free mutex and one this thread holds, never one another
// thread holds, and counts its holds like lock.
TEST(MutexTest, TryLockTakesOnlyWhatNoOtherThreadHolds) {
    Mutex mutex;
    ASSERT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.tryLock()) << "re-entrant";
    EXPECT_EQ(2, mutex.getRefCount());
    // Starts as true, so the false expected below can only come from the other thread's attempt.
    bool otherTook = true;
    std::thread other([&] { otherTook = mutex.tryLock(); });
    other.join();
    EXPECT_FALSE(otherTook);
    // Two holds were counted, so it takes two unlocks before another thread can get in.
    mutex.unlock();
    mutex.unlock();
    EXPECT_EQ(0, mutex.getRefCount());
    EXPECT_TRUE(lockableFromOtherThread(mutex));
}

TEST(MutexTest, ListTracksLiveMutexes) {
    // Compared relative to this value, since other mutexes may be alive in the program.
    const std::size_t before = Mutex::registeredCount();
    {
        Mutex mutex;
        EXPECT_TRUE(Mutex::isRegistered(&mutex));
        EXPECT_EQ(before + 1, Mutex::registeredCount());
    }
    EXPECT_EQ(before, Mutex::registeredCount());
}

TEST(MutexTest, DestroyingHeldMutexReportsInsteadOfThrowing) {
    // The held lock is left alive on purpose; the leak checker is told so.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    Mutex *mutex = new Mutex("holder-site");
#if defined(__SANITIZE_ADDRESS__)
    // Only what was allocated between the two calls is exempt; other leaks are still reported.
    __lsan_enable();
#endif
    // Never unlocked, so the delete below finds one hold and the complaint says refCount = 1.
    mutex->lock();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(delete mutex);
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, complaint.find("about to destroy mutex refCount = 1 owner [holder-site]")) << complaint;
}
