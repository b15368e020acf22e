/*
 * Runs the thread that fills the checksum cache against a small tree of tech folders and compares
 * the stored sums with those a separate python script computes. The fixture writes the tree; the
 * tests start either a single worker or a controller that makes workers, poll until the thread
 * ends, and then ask the cache. The cache folder and its two texts are process-wide and set once
 * for the suite, so tests stay apart only through the differing paths of their trees. Asking for a
 * sum also stores it, so whether one is already there has to be checked first.
 */
#include "platform/common/file_crc_pre_cache_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "platform/common/crc_cache.h"
#include "platform/common/folder_checksum.h"
#include "temp_dir.h"

using Shared::Platform::Thread;
using Shared::PlatformCommon::CacheManager;
using Shared::PlatformCommon::FileCRCPreCacheThread;
using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively;
using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursivelyLastGenerated;
using ZorvanTest::TempDir;

namespace {

typedef std::vector<std::string> Names;

// waitWhile goes on as long as its callable gives true, so the condition is passed negated; the
// result is true once the condition has held.
bool eventually(const std::function<bool()> &condition) {
    return Thread::waitWhile([&] { return !condition(); }, 30, 5);
}

// The sums of the python3 reference, one per search path, from one run.
std::vector<uint32_t> referenceSums(const Names &searchPaths) {
    // One python process answers for all search paths. The single quotes keep the shell from
    // expanding the * that ends each path.
    std::string command =
        "python3 '" + ZorvanTest::testSourceDir() + "/shared_lib/platform/common/folder_checksum_reference.py'";
    for (const std::string &searchPath : searchPaths) {
        // The loop variable is a reference into the vector, so comparing addresses finds the first
        // element. Two paths A and B give: .xml 'A' -- .xml 'B'.
        command += (&searchPath == &searchPaths.front() ? " .xml '" : " -- .xml '") + searchPath + "'";
    }
    // pclose is the deleter, so the pipe is closed on return; unique_ptr does not call it when
    // popen gave null.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    EXPECT_TRUE(pipe != nullptr);
    std::vector<uint32_t> sums;
    char line[4096];
    while (pipe && std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
        const std::string text(line);
        // "total " has six characters, so "total 123" yields 123; other output lines are passed
        // over.
        if (text.compare(0, 6, "total ") == 0) {
            sums.push_back(static_cast<uint32_t>(std::stoul(text.substr(6))));
        }
    }
    // A script that fails shows up here as a wrong count. The resize then fills up with zeros, so
    // callers may index one sum per search path even after a failure.
    EXPECT_EQ(sums.size(), searchPaths.size()) << command;
    sums.resize(searchPaths.size());
    return sums;
}

// Three tech trees with factions below one tech folder; every test has a tree
// of its own, so that no test sees sums another test cached.
class PreCacheTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, because the cache goes on using this folder after the function has returned.
        static TempDir cacheFolder;
        Shared::PlatformCommon::setCrcCacheFolder(cacheFolder.path());
        // A cache file counts only when it carries both texts.
        Shared::PlatformCommon::setCrcCacheVersionText("v-test");
        Shared::PlatformCommon::setCrcCacheBuildText("build-test");
    }

    PreCacheTree() : techs(folder.path() + "techs/"), roots{techs} {
        // alpha has two factions, corepack one and zeta none, which makes three tech queries and
        // three faction queries. With three tech trees, each of the controller's three workers
        // gets one.
        folder.write("techs/alpha/alpha.xml", "<tech-tree>\n  <description value=\"a\"/>\n</tech-tree>\n");
        folder.write("techs/alpha/notes.txt", "not summed");
        folder.write("techs/alpha/factions/red/red.xml", "<faction><!-- red --><units/></faction>");
        folder.write("techs/alpha/factions/red/units/soldier/soldier.xml", "<unit hp=\"10\"/>");
        folder.write("techs/alpha/factions/blue/blue.xml", "<faction>blue</faction>");
        folder.write("techs/zeta/zeta.xml", "<tech-tree/>");
        folder.write("techs/corepack/corepack.xml", "<tech-tree name=\"core\"/>");
        folder.write("techs/corepack/factions/green/green.xml", "<faction>green</faction>");
    }

    // The search texts of every query a worker makes for the tree.
    static Names queriesOfTree() {
        return {"/alpha/*", "/alpha/factions/red/*", "/alpha/factions/blue/*",
                "/zeta/*",  "/corepack/*",           "/corepack/factions/green/*"};
    }

    // Asks for what was last stored, not for the sum: the plain query would compute a missing sum
    // and store it, and the check could then no longer fail.
    bool cachedOnDisk(const std::string &searchText) {
        return getFolderTreeContentsCheckSumRecursivelyLastGenerated(roots, searchText, ".xml") > 0;
    }

    void expectEveryQueryCachedWithTheReferenceSum() {
        const Names queries = queriesOfTree();
        Names searchPaths;
        for (const std::string &searchText : queries) {
            searchPaths.push_back(techs + searchText);
        }
        const std::vector<uint32_t> expected = referenceSums(searchPaths);
        for (size_t i = 0; i < queries.size(); ++i) {
            // This check must stay ahead of the sum query below, which would itself fill a gap the
            // worker left.
            EXPECT_TRUE(cachedOnDisk(queries[i])) << queries[i];
            EXPECT_EQ(getFolderTreeContentsCheckSumRecursively(roots, queries[i], ".xml", nullptr), expected[i])
                << queries[i];
        }
    }

    // Starts the controller paused as during a match; true once its three
    // workers exist.
    bool startPausedWorkers(FileCRCPreCacheThread &controller) {
        // The outcome is returned and not asserted here, because gtest's ASSERT macros need a void
        // function; callers wrap the call in ASSERT_TRUE.
        controller.setTechDataPaths({techs});
        controller.setWorkerStartDelaySeconds(0);
        // Set before any worker exists: each worker copies it when it is made.
        controller.setPauseForGame(true);
        controller.start();
        return eventually([&] { return controller.getWorkerThreadCount() == 3; });
    }

    // The declaration order matters: members are initialised in this order, techs is built from
    // folder.path() and roots from techs.
    TempDir folder;
    std::string techs;
    Names roots;
};

}  // namespace

TEST(FileCRCPreCacheThreadSlices, TechTreesAreCutIntoAtMostThreeSlicesCorepackFirst) {
    struct Case {
        Names names;
        std::vector<Names> slices;
    };
    // The slice size is the count divided by three, rounded up: seven names give 3, 3 and 1, while
    // four give 2 and 2 and so only two slices. corepack moves to the front before the cut and the
    // others keep their order.
    const std::vector<Case> cases = {
        {{"a", "b", "c", "d", "e", "f", "g"}, {{"a", "b", "c"}, {"d", "e", "f"}, {"g"}}},
        {{"a", "b", "c", "d"}, {{"a", "b"}, {"c", "d"}}},
        {{"a"}, {{"a"}}},
        {{}, {}},
        {{"a", "b", "corepack", "d"}, {{"corepack", "a"}, {"b", "d"}}},
        {{"x", "y", "z", "corepack"}, {{"corepack", "x"}, {"y", "z"}}},
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(FileCRCPreCacheThread::makeWorkerSlices(testCase.names), testCase.slices);
    }
}

TEST_F(PreCacheTree, WorkerCachesTheSumsOfItsTechTreesAndTheirFactions) {
    // Without this check, sums left from elsewhere would let the test pass though the worker did
    // nothing.
    for (const std::string &searchText : queriesOfTree()) {
        ASSERT_FALSE(cachedOnDisk(searchText)) << searchText;
    }
    FileCRCPreCacheThread worker(roots, {"alpha", "zeta", "corepack"}, nullptr);
    worker.start();
    ASSERT_TRUE(eventually([&] { return !worker.getRunningStatus(); }));

    expectEveryQueryCachedWithTheReferenceSum();
}

TEST_F(PreCacheTree, ControllerRecomputesStaleSumsThroughItsWorkers) {
    // The first query stores the sum. The same query after the file has changed still gives the
    // old one, which proves that the cache answers and that only the controller's run can bring
    // the new sum.
    const uint32_t stale = getFolderTreeContentsCheckSumRecursively(roots, "/alpha/*", ".xml", nullptr);
    folder.write("techs/alpha/alpha.xml", "<tech-tree><description value=\"changed\"/></tech-tree>");
    ASSERT_EQ(getFolderTreeContentsCheckSumRecursively(roots, "/alpha/*", ".xml", nullptr), stale);

    FileCRCPreCacheThread controller;
    controller.setTechDataPaths({techs});
    controller.setWorkerStartDelaySeconds(0);
    controller.start();
    // The sums are checked right after this wait, so the controller has to count as running until
    // its workers are done. The worker count stays readable afterwards.
    ASSERT_TRUE(eventually([&] { return !controller.getRunningStatus(); }));

    EXPECT_EQ(controller.getWorkerThreadCount(), 3u);
    expectEveryQueryCachedWithTheReferenceSum();
    EXPECT_NE(getFolderTreeContentsCheckSumRecursively(roots, "/alpha/*", ".xml", nullptr), stale);
}

TEST_F(PreCacheTree, PausedWorkersDoNoWorkUntilTheGameEnds) {
    FileCRCPreCacheThread controller;
    ASSERT_TRUE(startPausedWorkers(controller));
    // That nothing happens can only be seen over a span of time; this gives workers that ignore
    // the pause a chance to store a sum.
    Shared::PlatformCommon::sleepMillis(200);
    for (const std::string &searchText : queriesOfTree()) {
        EXPECT_FALSE(cachedOnDisk(searchText)) << searchText;
    }
    EXPECT_TRUE(controller.getRunningStatus());

    controller.setPauseForGame(false);
    ASSERT_TRUE(eventually([&] { return !controller.getRunningStatus(); }));
    expectEveryQueryCachedWithTheReferenceSum();
}

// The start delay is left at its default here, so the quit request comes while the controller is
// still waiting to make its workers.
TEST_F(PreCacheTree, QuitDuringTheStartPauseEndsWithoutWorkers) {
    FileCRCPreCacheThread controller;
    controller.setTechDataPaths({techs});
    controller.start();
    ASSERT_TRUE(eventually([&] { return controller.getHasBeginExecution(); }));

    EXPECT_TRUE(controller.shutdownAndWait());
    EXPECT_FALSE(controller.getRunningStatus());
    EXPECT_EQ(controller.getWorkerThreadCount(), 0u);
    EXPECT_FALSE(cachedOnDisk("/alpha/*"));
}

TEST_F(PreCacheTree, QuitReachesWorkersThatAreWaiting) {
    FileCRCPreCacheThread controller;
    ASSERT_TRUE(startPausedWorkers(controller));

    // The pause is never lifted, so shutdownAndWait returns true only if the quit request also
    // wakes paused workers.
    EXPECT_TRUE(controller.shutdownAndWait());
    EXPECT_FALSE(cachedOnDisk("/alpha/*"));
}

TEST_F(PreCacheTree, WithoutTechTreesTheControllerEndsWithoutWorkers) {
    TempDir empty;
    FileCRCPreCacheThread controller;
    // One folder exists but is empty, the other does not exist; both must count as holding no tech
    // trees.
    controller.setTechDataPaths({empty.path(), empty.path() + "missing/"});
    controller.start();
    ASSERT_TRUE(eventually([&] { return !controller.getRunningStatus(); }));
    EXPECT_EQ(controller.getWorkerThreadCount(), 0u);
}

// The cache holds a plain pointer and does not own the controller. The destructor has to null the
// entry under the registered key, or later lookups would return a dangling pointer.
TEST(FileCRCPreCacheThreadCache, DeletedControllerClearsItsCacheEntry) {
    const std::string key = "preCacheThreadCache";
    FileCRCPreCacheThread::setPreCacheThreadCacheLookupKey(key);
    FileCRCPreCacheThread *controller = new FileCRCPreCacheThread();
    CacheManager::manageCachedItem<FileCRCPreCacheThread *>(key, &controller, CacheManager::cacheItemSet);
    ASSERT_EQ(CacheManager::getCachedItem<FileCRCPreCacheThread *>(key), controller);
    // Run once, as start-up does; without tech folders it ends at once.
    controller->start();
    // The thread must have ended before the object it runs on is deleted.
    ASSERT_TRUE(eventually([&] { return !controller->getRunningStatus(); }));

    delete controller;
    EXPECT_EQ(CacheManager::getCachedItem<FileCRCPreCacheThread *>(key), nullptr);
    // The key is static and outlives the controller, so it is replaced before other tests make
    // controllers.
    FileCRCPreCacheThread::setPreCacheThreadCacheLookupKey("");
}
