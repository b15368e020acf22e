// The about screen's additional credits file: every read, the one that meets
// the end of the file too, adds its line and a line feed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "menu/menu_state_about.h"
#include "temp_dir.h"

namespace {

TEST(AboutCredits, EachReadAddsItsLineAndALineFeed) {
    ZorvanTest::TempDir folder;
    const struct {
        const char *content;
        const char *text;
    } cases[] = {
        {"", "\n"},                     // an empty file still gives one line feed
        {"first\nsecond", "first\nsecond\n"},
        {"first\nsecond\n", "first\nsecond\n\n"},  // a final line feed gives an empty third line
        {"first\r\nsecond\r\n", "first\nsecond\n\n"},
    };
    for (const auto &c : cases) {
        const std::string path = folder.file("credits.txt");
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(c.text, Zorvan::Game::MenuStateAbout::readAdditionalCredits(path)) << c.content;
    }
    EXPECT_EQ("", Zorvan::Game::MenuStateAbout::readAdditionalCredits(folder.file("absent.txt")));
}

}  // namespace
