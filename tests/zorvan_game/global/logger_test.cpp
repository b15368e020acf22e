// The game log and the loading screen's state without a display: the log
// file's bytes, the hint choice (an empty hint file shows no hint) and the
// cancel button.
#include "global/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../graphics/renderer_fixture.h"
#include "global/lang.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::Logger;

namespace {

// The tests share the one process-wide Logger, so the fixture points it at a file in a fresh
// temporary folder and afterwards puts back what a test changed. Headless mode is on while a test
// runs, so that add with drawing asked for needs no window.
class GameLog : public ::testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::shippedGameConfig();
        Shared::Util::headlessMode = true;
        // Read before the path is replaced below. TearDown hands it back, because the Logger
        // outlives the temporary folder.
        previousPath = logger.getLogFilePath();
        logger.clear();
        logger.setLogFilePath(folder.file("zorvan.log"));
    }
    void TearDown() override {
        logger.clear();
        // The click test ends with both cancel flags set, and they would carry over into the next
        // test.
        logger.setCancelLoadingEnabled(false);
        logger.setCancelRequested(false);
        logger.setLogFilePath(previousPath);
        Shared::Util::headlessMode = false;
    }

    Logger &logger = Logger::getInstance();
    ZorvanTest::TempDir folder;
    std::string previousPath;
};

}  // namespace

TEST_F(GameLog, TheFileHoldsTheHeaderAndEveryLineInOrder) {
    logger.beginLogFile();
    EXPECT_EQ("Log file\n\n", ZorvanTest::readFileBytes(folder.file("zorvan.log")));
    logger.add("Loading tech tree", false);
    logger.add("Loading units", true, "archer");  // headless: nothing is drawn
    // The detail stays out of the file: the second line ends after "units", and "archer" is found
    // through getDetail alone.
    EXPECT_EQ("Log file\n\nLoading tech tree\nLoading units\n", ZorvanTest::readFileBytes(folder.file("zorvan.log")));
    EXPECT_EQ("Loading units", logger.getCurrent());
    EXPECT_EQ("archer", logger.getDetail());
    logger.add("Loaded");
    EXPECT_EQ("", logger.getDetail());

    // Starting again truncates.
    logger.beginLogFile();
    EXPECT_EQ("Log file\n\n", ZorvanTest::readFileBytes(folder.file("zorvan.log")));
}

TEST_F(GameLog, ALogFileThatCannotBeWrittenFailsOnlyAtTheStart) {
    logger.setLogFilePath(folder.file("missing/zorvan.log"));
    try {
        logger.beginLogFile();
        FAIL();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        // The path follows the message with no blank between. Just this beginning is compared, so
        // more text may come after it.
        const std::string expected = "Error opening log file" + folder.file("missing/zorvan.log");
        EXPECT_EQ(expected, std::string(error.what()).substr(0, expected.size()));
    }
    // The unwritable path is still set, yet add must not throw and must still keep the line as the
    // current one.
    logger.add("still loading");
    EXPECT_EQ("still loading", logger.getCurrent());
}

// The file stays open between lines: each line must still be on disk when
// add returns, a new path must take the following lines, and a file that
// could not be opened must be tried again with the next line.
TEST_F(GameLog, EveryLineGoesToTheFileNamedWhenItIsAdded) {
    const std::string first = folder.file("first.log");
    const std::string second = folder.file("later/second.log");
    logger.setLogFilePath(first);
    logger.beginLogFile();
    logger.add("one");
    EXPECT_EQ("Log file\n\none\n", ZorvanTest::readFileBytes(first));

    logger.setLogFilePath(second);
    // A line that cannot be written is not kept for later: once the folder exists, the file holds
    // "two" alone. It has no header either, since beginLogFile was not called for this path.
    logger.add("lost: no folder yet");
    std::filesystem::create_directory(folder.file("later"));
    logger.add("two");
    EXPECT_EQ("two\n", ZorvanTest::readFileBytes(second));
    EXPECT_EQ("Log file\n\none\n", ZorvanTest::readFileBytes(first));

    logger.setLogFilePath(first);
    logger.add("three");
    logger.beginLogFile();
    logger.add("four");
    EXPECT_EQ("Log file\n\nfour\n", ZorvanTest::readFileBytes(first));
    EXPECT_EQ("two\n", ZorvanTest::readFileBytes(second));
}

TEST_F(GameLog, HintsComeFromTheEnglishKeysInTheCurrentLanguage) {
    // The doubled backslash puts a backslash and an n into the file, which the hint must give as a
    // real line break. The key "lonely" has no German entry, so its English text is expected.
    const std::string english = folder.write("hint_english.lng", "tip=Press F1\\nfor help\nlonely=Alone\n");
    const std::string german = folder.write("hint_german.lng", "tip=Drücke F1\\nfür Hilfe\n");
    // Which key is picked is left open, so the files are loaded twenty times and either text is
    // accepted.
    for (int pick = 0; pick < 20; ++pick) {
        logger.loadGameHints(english, german, true);
        const std::string hint = logger.getHintText();
        EXPECT_TRUE(hint == "Drücke F1\nfür Hilfe" || hint == "Alone") << hint;
    }
    logger.discardHints();
    EXPECT_EQ("", logger.getHintText());
}

TEST_F(GameLog, AnEmptyHintFileShowsNoHint) {
    const std::string empty = folder.write("hint_english.lng", "");
    logger.loadGameHints(empty, empty, true);
    EXPECT_EQ("", logger.getHintText());
    // A key without a text differs from a file without keys: the key is still picked, and the
    // message names it.
    const std::string blank = folder.write("hint_blank.lng", "tip=\n");
    logger.loadGameHints(blank, blank, true);
    EXPECT_EQ("Problems to resolve hint key 'tip'", logger.getHintText());
}

TEST_F(GameLog, OnlyAnEnabledCancelButtonTakesAClick) {
    // The same point is clicked again at the end and accepted, so here it can be refused only
    // because the button is disabled. It lies 62 units right of the button's corner and 10 above
    // it.
    logger.handleMouseClick(500, 385);
    EXPECT_FALSE(logger.isCancelRequested());
    logger.setCancelLoadingEnabled(true);
    const Zorvan::Game::LoadingScreenButton &button = logger.getCancelButton();
    EXPECT_EQ(438, button.getX());
    EXPECT_EQ(375, button.getY());
    logger.handleMouseClick(button.getX(), button.getY() + 5);  // on the edge: outside
    EXPECT_FALSE(logger.isCancelRequested());
    logger.handleMouseClick(500, 385);
    EXPECT_TRUE(logger.isCancelRequested());
}
