// The value lists of the option screens and how stored settings map onto
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/options/option_values.h"
#include "util/talvor_runtime_error.h"

namespace OptionValues = Zorvan::Game::OptionValues;

TEST(OptionValues, AVolumeShowsTheStepAtOrBelowItAndOneOffTheListIsRefused) {
    // The results fit a division by 5 that cuts towards zero: 47 gives step 9, "45"; 104 gives
    // step 20, "100"; -3 gives step 0. By the same count 105 is step 21 and -5 is step -1, both
    // off the list.
    const std::pair<int, const char *> shown[] = {{47, "45"}, {104, "100"}, {-3, "0"}, {0, "0"}, {100, "100"}, {5, "5"}};
    for (const auto &entry : shown) EXPECT_EQ(entry.second, OptionValues::volumeItemFor(entry.first)) << entry.first;
    for (int refused : {105, -5, 1000}) {
        EXPECT_THROW(OptionValues::volumeItemFor(refused), Shared::Platform::talvor_runtime_error) << refused;
    }
    const std::vector<std::string> items = OptionValues::volumeItems();
    ASSERT_EQ(21u, items.size());
    EXPECT_EQ("0", items.front());
    EXPECT_EQ("100", items.back());
}

TEST(OptionValues, TheGammaListRunsFromHalfToThreeAndKeepsAValueOffItsGrid) {
    const std::vector<std::string> items = OptionValues::gammaItems();
    // From 0.50 to 3.00 in steps of 0.10 makes 26 entries, so 1.05 falls between two of them.
    ASSERT_EQ(26u, items.size());
    EXPECT_EQ("0.50", items.front());
    EXPECT_EQ("3.00", items.back());
    const std::vector<std::string> kept = OptionValues::withValueKept(items, OptionValues::twoDecimals(1.05f));
    ASSERT_EQ(27u, kept.size());
    EXPECT_EQ("1.05", kept.back()) << "an off-grid gamma is offered as it is";
    EXPECT_EQ(26u, OptionValues::withValueKept(items, "1.00").size()) << "a value on the grid is not added twice";
}

TEST(OptionValues, OnlyPortsThatLeaveRoomForTheFileServerPortsAreListed) {
    struct Case {
        const char *list;
        std::vector<std::string> listed;
        std::vector<std::string> skipped;
    };
    // The highest port listed is 65526, which leaves nine above it up to 65535. An empty entry
    // between commas lands in neither list, and 99999999999, too big for an int, must be skipped
    // and not wrapped round.
    const Case cases[] = {
        {"0,61357,70000,65530", {"61357"}, {"0", "70000", "65530"}},
        {"61357,61358,,abc,61360", {"61357", "61358", "61360"}, {"abc"}},
        {"1,65526,65527", {"1", "65526"}, {"65527"}},
        {"-1,99999999999", {}, {"-1", "99999999999"}},
        {"abc", {}, {"abc"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> skipped;
        EXPECT_EQ(c.listed, OptionValues::serverPortItems(c.list, skipped)) << c.list;
        EXPECT_EQ(c.skipped, skipped) << c.list;
    }
}

TEST(OptionValues, HealthBarModesMapToTheirPositionsAndUnknownOnesToTheFactionDefault) {
    // The modes 4, 8 and 12 sit at positions 3, 4 and 5, so mode and position are not
    // interchangeable.
    const std::pair<int, int> modes[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {8, 4}, {12, 5}, {3, 0}, {-1, 0}};
    for (const auto &mode : modes) EXPECT_EQ(mode.second, OptionValues::healthBarIndexFor(mode.first)) << mode.first;
    // Going from position to mode and back must give the same position for all six, or a saved
    // choice would reopen as another.
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(index, OptionValues::healthBarIndexFor(OptionValues::healthBarModeAt(index)));
    }
    EXPECT_EQ(0, OptionValues::healthBarModeAt(9));
}
