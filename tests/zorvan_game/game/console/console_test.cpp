// The message console: its visible lines and history, the time-out, the
// senders' names and the fonts it follows.
#include "game/console/console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "../../global/test_game_config.h"
#include "global/game_settings.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "../recording_network_interface.h"
#include "network/network_manager.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::Console;
using Zorvan::Game::ConsoleLineInfo;
using Zorvan::Game::GameSettings;
using Zorvan::Game::NetworkManager;

namespace {

// The empty init and end let a font be created without any graphics set up; the reload test needs
// no more than its id and its address.
class TestFont2D : public Shared::Graphics::Font2D {
public:
    void init() override {}
    void end() override {}
};

class TestFont3D : public Shared::Graphics::Font3D {
public:
    void init() override {}
    void end() override {}
};

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() { ZorvanTest::testGameConfig(); }
    Console console;
};

TEST_F(ConsoleTest, KeepsTheNewestLinesAndAHistoryOfChat) {
    const int limit = console.getMaxLines();
    ASSERT_LT(limit + 1, console.getMaxStoredLines()) << "the shipped history is longer than the screen";
    for (int i = 0; i <= limit; ++i) {
        console.addLine("line " + std::to_string(i), false, 0);
    }
    EXPECT_EQ(limit, console.getLineCount());
    EXPECT_EQ("line " + std::to_string(limit), console.getLineItem(0).text) << "newest first";
    EXPECT_EQ("line 1", console.getLineItem(limit - 1).text) << "the first line is gone";
    EXPECT_EQ(limit + 1, console.getStoredLineCount());
    EXPECT_EQ("line 0", console.getStoredLineItem(limit).text) << "and kept in the history";

    // A line of nobody stays out of the history, unless it is given by name.
    console.clearStoredLines();
    console.addLine("notice");
    EXPECT_EQ(0, console.getStoredLineCount());
    // The explicit std::string selects the overload that takes a sender's name instead of a player
    // index. Even an empty name gets the line into the history.
    console.addLine("notice", false, std::string(), Console::white(), false);
    EXPECT_EQ(1, console.getStoredLineCount());
    console.setOnlyChatMessagesInStoredLines(false);
    console.addLine("notice");
    EXPECT_EQ(2, console.getStoredLineCount());
    console.setOnlyChatMessagesInStoredLines(true);

    console.addLineOnly("alone");
    // addLineOnly empties both the screen and the history first. The new line belongs to nobody,
    // so with the chat-only setting back on it does not enter the history itself.
    EXPECT_EQ(1, console.getLineCount());
    EXPECT_EQ(0, console.getStoredLineCount());
    const ConsoleLineInfo line = console.getLineItem(0);
    EXPECT_EQ(-1, line.playerIndex);
    EXPECT_EQ(Console::white(), line.color);
    EXPECT_FALSE(line.teamMode);
    EXPECT_EQ("", line.senderName);
}

TEST_F(ConsoleTest, ALineLeavesAtTheFirstUpdateAfterItsTimeOut) {
    console.addLine("first");
    console.addLine("second");
    int updates = 0;
    while (console.getLineCount() == 2) {
        const float before = console.getTimeElapsed();
        console.update();
        ++updates;
        // Ends the loop if the line never leaves: at 40 updates a second, 2000 updates are 50
        // seconds.
        ASSERT_LT(updates, 2000);
        if (console.getLineCount() == 2) {
            EXPECT_LE(console.getTimeElapsed() - console.getTimeout(), 0.0f);
        } else {
            // The line goes in the very update that carries the clock past the time-out; a clock
            // exactly at the time-out still keeps it.
            EXPECT_LE(before - console.getTimeout(), 0.0f);
            EXPECT_GT(console.getTimeElapsed() - console.getTimeout(), 0.0f);
        }
    }
    EXPECT_EQ("second", console.getLineItem(0).text);
    // One update removes at most one line, so two lines of the same age need two updates.
    console.update();
    EXPECT_EQ(0, console.getLineCount()) << "the second, of the same moment, on the next update";
    // An update counts as 1/40 second, so the tolerance of 0.05 allows for two updates. With a
    // time-out of 20 seconds, 801 updates would give 20.025.
    EXPECT_NEAR(console.getTimeout(), updates / 40.0f, 0.05f);
    console.addLine("late");
    console.update();
    // Were its age counted from the moment the first lines came, this line would leave at once.
    EXPECT_EQ(1, console.getLineCount()) << "a new line has its own time";
}

TEST_F(ConsoleTest, AChatLineNamesThePlayerWhoStartsAtItsIndex) {
    // No game settings are installed yet, so index 2 has no name to find and the sender stays
    // empty.
    console.addLine("no game", false, 2);
    EXPECT_EQ("", console.getLineItem(0).senderName);

    GameSettings settings;
    settings.setFactionCount(3);
    for (int slot = 0; slot < 8; ++slot) {
        // Reversing the locations keeps slot and location apart: slot 2 starts at 5, so a lookup
        // that took the index for a slot would miss the name.
        settings.setStartLocationIndex(slot, 7 - slot);
    }
    // Slot 5 keeps location 2 as well, but it lies beyond the three factions; the name has to come
    // from slot 1.
    settings.setStartLocationIndex(1, 2);
    settings.setNetworkPlayerName(1, "Bea");
    // Declared after the settings whose address it is given, so it is destroyed before them.
    ZorvanTest::InstalledRecordingInterface network;
    network->setGameSettings(&settings);
    console.addLine("hello", false, 2, Console::white(), true);
    EXPECT_EQ("Bea", console.getLineItem(0).senderName) << "slot 1 starts at location 2";
    EXPECT_TRUE(console.getLineItem(0).teamMode);
    EXPECT_EQ(2, console.getLineItem(0).playerIndex);
}

TEST_F(ConsoleTest, ReadingPastTheLinesRaises) {
    // A line with a player index enters the history too, which makes stored index 0 valid below.
    console.addLine("one", false, 0);
    // With one line, 1 is the first index past the end; a negative index must raise the same
    // error.
    for (int index : {-1, 1}) {
        try {
            console.getLineItem(index);
            ADD_FAILURE() << index;
        } catch (const Shared::Platform::talvor_runtime_error &error) {
            EXPECT_EQ(0u, std::string(error.what()).find("i >= Lines.size()"));
        }
    }
    EXPECT_THROW(console.getStoredLineItem(1), Shared::Platform::talvor_runtime_error);
    EXPECT_NO_THROW(console.getStoredLineItem(0));
}

TEST_F(ConsoleTest, FollowsItsOwnFontsThroughAReload) {
    // The instance name, then a time-based UUID in its standard text form.
    const std::string name = console.getFontCallbackName();
    const std::string prefix = "Generic-Console_";
    // The 36 characters are 32 hexadecimal digits and 4 dashes.
    ASSERT_EQ(prefix.size() + 36, name.size()) << name;
    EXPECT_EQ(0u, name.find(prefix));
    for (size_t i = 0; i < 36; ++i) {
        const char c = name[prefix.size() + i];
        // The groups have 8, 4, 4, 4 and 12 digits, which puts the dashes at 8, 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because std::isxdigit is undefined for negative char values. Letters
        // must be lower case.
        EXPECT_TRUE(dash ? c == '-' : std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)) << name;
    }
    Console other;
    EXPECT_NE(console.getFontCallbackName(), other.getFontCallbackName());

    TestFont2D first, reloaded, otherFont;
    TestFont3D first3D, reloaded3D;
    first.setFontUniqueId("console");
    // A reload brings a new font object under the old id, so the id, not the address, tells a
    // console that the change concerns it.
    reloaded.setFontUniqueId("console");
    otherFont.setFontUniqueId("menu");
    first3D.setFontUniqueId("console3D");
    console.setFont(&first);
    console.setFont3D(&first3D);
    other.setFont(&otherFont);
    // Both consoles hear of every change, and each may take only those that carry the id of a font
    // it uses.
    for (Console *each : {&console, &other}) {
        // A change without a font must not make the console forget its id, or the next call would
        // no longer reach it.
        each->fontChanged("console", nullptr);
        each->fontChanged("console", &reloaded);
        each->fontChanged("console3D", &reloaded3D);
        // An empty id matches no font set here; if it were taken for a match, the other console
        // would lose its menu font.
        each->fontChanged("", &reloaded);
    }
    EXPECT_EQ(&reloaded, console.getFont());
    EXPECT_EQ(&reloaded3D, console.getFont3D());
    EXPECT_EQ(&otherFont, other.getFont()) << "bound to another font";
}

}  // namespace
