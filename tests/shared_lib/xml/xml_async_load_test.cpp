#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/chrono.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "xml/call_back.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::CallBack;
using Shared::Xml::XmlTree;
using ZorvanTest::TempDir;

namespace {

const int64_t waitLimitMillis = 20000;

class XmlAsyncLoadTest : public ::testing::Test {
protected:
    TempDir folder;
    const std::string gamePath = folder.write("game.xml", "<game><unit hp=\"7\"/></game>");
};

// The caller may let go of the tree at once: the loading thread shares it, and
// the completion still finds the loaded tree.
TEST_F(XmlAsyncLoadTest, TheLoadingThreadKeepsTheTreeAliveUntilTheCompletionRan) {
    auto tree = std::make_shared<XmlTree>();
    const std::weak_ptr<XmlTree> watch = tree;
    std::shared_ptr<CallBack> callBack = tree->loadAsync(gamePath);
    tree.reset();
    std::atomic<int> runs{0};
    std::string seenHp;
    callBack->setCompletion([&] {
        ++runs;
        if (std::shared_ptr<XmlTree> loaded = watch.lock()) {
            seenHp = loaded->getRootNode()->getChild("unit")->getAttribute("hp")->getValue();
        }
    });
    ASSERT_TRUE(callBack->waitUntilFinished(waitLimitMillis));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenHp, "7");
    EXPECT_FALSE(callBack->hasFailed());
    // The thread lets go of the tree once it is done.
    for (int i = 0; i < 2000 && !watch.expired(); ++i) {
        Shared::PlatformCommon::sleepMillis(5);
    }
    EXPECT_TRUE(watch.expired());
}

// Whether the completion is set before or after the thread ends the load, it
// runs exactly once; repeated to meet both orders.
TEST_F(XmlAsyncLoadTest, EachCompletionRunsExactlyOnce) {
    for (int round = 0; round < 100; ++round) {
        auto tree = std::make_shared<XmlTree>();
        std::shared_ptr<CallBack> callBack = tree->loadAsync(gamePath, {}, false, true);
        auto runs = std::make_shared<std::atomic<int>>(0);
        callBack->setCompletion([runs, tree] {
            EXPECT_NE(tree->getRootNode(), nullptr);
            ++*runs;
        });
        ASSERT_TRUE(callBack->waitUntilFinished(waitLimitMillis));
        EXPECT_EQ(*runs, 1) << "round " << round;
    }
}

TEST_F(XmlAsyncLoadTest, ACompletionSetAfterTheLoadRunsAtOnce) {
    auto tree = std::make_shared<XmlTree>();
    std::shared_ptr<CallBack> callBack = tree->loadAsync(gamePath);
    ASSERT_TRUE(callBack->waitUntilFinished(waitLimitMillis));
    int runs = 0;
    callBack->setCompletion([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_NE(tree->getRootNode(), nullptr);
}

// Errors of the load and of the completion are kept, never thrown on the
// loading thread; the completion runs after a failed load too.
TEST_F(XmlAsyncLoadTest, ErrorsAreKeptInTheCallBack) {
    auto tree = std::make_shared<XmlTree>();
    const std::string broken = folder.write("broken.xml", "<a>");
    std::shared_ptr<CallBack> callBack = tree->loadAsync(broken);
    bool completed = false;
    callBack->setCompletion([&completed] { completed = true; });
    ASSERT_TRUE(callBack->waitUntilFinished(waitLimitMillis));
    EXPECT_TRUE(completed);
    EXPECT_TRUE(callBack->hasFailed());
    EXPECT_EQ(callBack->getErrorText().rfind("Error loading XML: " + broken + "\nMessage: unexpected end of data", 0), 0u)
        << callBack->getErrorText();
    EXPECT_EQ(tree->getRootNode(), nullptr);

    auto second = std::make_shared<XmlTree>();
    std::shared_ptr<CallBack> throwing = second->loadAsync(gamePath);
    throwing->setCompletion([] { throw std::runtime_error("preview failed"); });
    ASSERT_TRUE(throwing->waitUntilFinished(waitLimitMillis));
    EXPECT_TRUE(throwing->hasFailed());
    EXPECT_EQ(throwing->getErrorText(), "preview failed");
}

TEST_F(XmlAsyncLoadTest, NeedsATreeHeldByASharedPointer) {
    XmlTree tree;
    EXPECT_THROW(tree.loadAsync(gamePath), talvor_runtime_error);
}

// Loads racing for one file: the load stack lets exactly one live tree hold it.
TEST_F(XmlAsyncLoadTest, ConcurrentLoadsOfOneFileLetOneTreeHoldIt) {
    std::vector<std::shared_ptr<XmlTree>> trees;
    std::vector<std::shared_ptr<CallBack>> callBacks;
    for (int i = 0; i < 8; ++i) {
        trees.push_back(std::make_shared<XmlTree>());
        callBacks.push_back(trees.back()->loadAsync(gamePath));
    }
    int loaded = 0;
    for (size_t i = 0; i < trees.size(); ++i) {
        ASSERT_TRUE(callBacks[i]->waitUntilFinished(waitLimitMillis));
        if (callBacks[i]->hasFailed()) {
            EXPECT_EQ(callBacks[i]->getErrorText().rfind(gamePath + " recursively included", 0), 0u);
        } else {
            ++loaded;
        }
    }
    EXPECT_EQ(loaded, 1);
}

}  // namespace
