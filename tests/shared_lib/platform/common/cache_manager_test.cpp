#include "platform/common/cache_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Shared::Platform::Mutex;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::CacheManager;

namespace {

using PathMap = std::map<std::string, std::string>;
using SumList = std::vector<std::pair<std::string, unsigned int>>;

PathMap &write(const std::string &key, PathMap value) {
    return CacheManager::manageCachedItem<PathMap>(key, &value, CacheManager::cacheItemSet);
}

// A value whose copy fails, as a copy can when memory runs out.
struct FailingCopy {
    FailingCopy() = default;
    FailingCopy(const FailingCopy &) = default;
    FailingCopy &operator=(const FailingCopy &) { throw std::length_error("copy failed"); }
};

}  // namespace

TEST(CacheManagerTest, UnwrittenKeysGiveKeptDefaultEntries) {
    PathMap &paths = CacheManager::getCachedItem<PathMap>("unwritten_paths");
    SumList &sums = CacheManager::getCachedItem<SumList>("unwritten_sums");
    int *&pointer = CacheManager::getCachedItem<int *>("unwritten_pointer");
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(sums.empty());
    EXPECT_EQ(nullptr, pointer);

    // Users change entries in place and find the change on the next read.
    paths["data"] = "/data/";
    static int target = 5;
    pointer = &target;
    EXPECT_EQ("/data/", CacheManager::getCachedItem<PathMap>("unwritten_paths").at("data"));
    EXPECT_EQ(&target, CacheManager::getCachedItem<int *>("unwritten_pointer"));
    EXPECT_EQ(&paths, &CacheManager::getCachedItem<PathMap>("unwritten_paths"));
}

TEST(CacheManagerTest, WriteStoresACopy) {
    PathMap mine{{"ini", "/etc/"}};
    PathMap &stored = CacheManager::manageCachedItem<PathMap>("copied_paths", &mine, CacheManager::cacheItemSet);
    mine["logs"] = "/var/log/";
    mine["ini"] = "changed";
    EXPECT_EQ((PathMap{{"ini", "/etc/"}}), stored);
    EXPECT_NE(&mine, &stored);

    // Writing the stored object onto itself keeps it.
    CacheManager::manageCachedItem<PathMap>("copied_paths", &stored, CacheManager::cacheItemSet);
    EXPECT_EQ((PathMap{{"ini", "/etc/"}}), CacheManager::getCachedItem<PathMap>("copied_paths"));
}

TEST(CacheManagerTest, WritingNullRemovesTheEntry) {
    write("removed_paths", {{"data", "/d/"}});
    PathMap &fresh = CacheManager::manageCachedItem<PathMap>("removed_paths", nullptr, CacheManager::cacheItemSet);
    EXPECT_TRUE(fresh.empty());
    EXPECT_TRUE(CacheManager::getCachedItem<PathMap>("removed_paths").empty());
}

TEST(CacheManagerTest, OneKeyHasOneMutexAndSeparateEntriesPerType) {
    Mutex *asMap = CacheManager::getMutexForItem<PathMap>("shared_key");
    Mutex *asList = CacheManager::getMutexForItem<SumList>("shared_key");
    EXPECT_EQ(asMap, asList);
    EXPECT_NE(asMap, CacheManager::getMutexForItem<PathMap>("other_key"));

    write("shared_key", {{"a", "b"}});
    EXPECT_TRUE(CacheManager::getCachedItem<SumList>("shared_key").empty());
    EXPECT_EQ(1u, CacheManager::getCachedItem<PathMap>("shared_key").size());
}

TEST(CacheManagerTest, FailedCopyRaisesTheSystemError) {
    FailingCopy value;
    try {
        CacheManager::manageCachedItem<FailingCopy>("failing", &value, CacheManager::cacheItemSet);
        FAIL() << "no error raised";
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("copy failed"));
    }
}

// Threads filing different keys of one value type at once: every entry arrives
// and the map stays whole. An unguarded map rarely breaks visibly here, but a
// thread-sanitizer build reports the race at once.
TEST(CacheManagerTest, ConcurrentWritersOfOneTypeKeepEveryEntry) {
    constexpr int threadCount = 8;
    constexpr int keysPerThread = 300;
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &waiting] {
            --waiting;
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            for (int k = 0; k < keysPerThread; ++k) {
                const std::string key = "crowd_" + std::to_string(t) + "_" + std::to_string(k);
                SumList sums{{key, static_cast<unsigned int>(k)}};
                CacheManager::manageCachedItem<SumList>(key, &sums, CacheManager::cacheItemSet);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        for (int k = 0; k < keysPerThread; ++k) {
            const std::string key = "crowd_" + std::to_string(t) + "_" + std::to_string(k);
            const SumList &sums = CacheManager::getCachedItem<SumList>(key);
            ASSERT_EQ(1u, sums.size()) << key;
            EXPECT_EQ(key, sums[0].first);
            EXPECT_EQ(static_cast<unsigned int>(k), sums[0].second);
        }
    }
}

TEST(CacheManagerTest, ReleaseDestroysItemMutexesAndLaterAccessMakesANewOne) {
    Mutex *before = CacheManager::getMutexForItem<PathMap>("released_key");
    ASSERT_TRUE(Mutex::isRegistered(before));
    const std::size_t liveBefore = Mutex::registeredCount();
    CacheManager::cleanupMutexes();
    EXPECT_LT(Mutex::registeredCount(), liveBefore);
    EXPECT_FALSE(Mutex::isRegistered(before));

    const std::size_t liveAfterRelease = Mutex::registeredCount();
    Mutex *after = CacheManager::getMutexForItem<PathMap>("released_key");
    EXPECT_TRUE(Mutex::isRegistered(after));
    EXPECT_EQ(liveAfterRelease + 1, Mutex::registeredCount());
    EXPECT_EQ(after, CacheManager::getMutexForItem<SumList>("released_key"));
}
