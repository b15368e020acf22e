// Linked into every program that tests the game's code: the loading screen's
// log goes to a folder of the program's own. Left to itself the log lands in
// the data root, and many fixtures take the checkout as that root for the
// shipped content; a test leaves nothing in the checkout.
#include <gtest/gtest.h>

#include <memory>

#include "global/logger.h"
#include "temp_dir.h"

namespace {

class TestLogFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder.reset(new ZorvanTest::TempDir());
        Zorvan::Game::Logger::getInstance().setLogFilePath(folder->file("log.txt"));
    }

private:
    std::unique_ptr<ZorvanTest::TempDir> folder;
};

// gtest owns and deletes the environment once the tests have run.
::testing::Environment *const testLogFolder = ::testing::AddGlobalTestEnvironment(new TestLogFolder());

}  // namespace
