// The automatic test's own decisions: which scenario entry comes next (from
// a seeded source, always inside the list), when a match's play time is over
// (counted from the match's own first update), and whether the program is to
// end after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>

#include "../graphics/renderer_fixture.h"
#include "game/game.h"
#include "global/auto_test.h"
#include "util/random_gen.h"

using Zorvan::Game::AutoTest;
using Zorvan::Game::Config;
using Zorvan::Game::Game;

namespace {

// Both tests of match time drive the one shared AutoTest object with a clock and a match ender of
// the fixture's own, so no test waits and no match really quits.
class AutoTestDecisions : public testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::shippedGameConfig();
        AutoTest::setMaxMatchSeconds(60);
        AutoTest::setEndAfterFirstMatch(false);
        // The clock returns the fixture's now, so a test moves time by assigning to it. Both
        // lambdas hold a pointer to the fixture.
        autoTest.setClock([this] { return now; });
        autoTest.setMatchEnder([this](Game &, const Zorvan::Game::Stats &) { ++matchesEnded; });
        autoTest.resetMatchTime();
        autoTest.setEndProgramPending(false);
    }
    // The shared object outlives the fixture, so the lambdas that point to it must be replaced
    // here; a later call would otherwise reach a destroyed fixture. The static limits go back as
    // well.
    void TearDown() override {
        AutoTest::setMaxMatchSeconds(AutoTest::defaultMaxMatchSeconds);
        AutoTest::setEndAfterFirstMatch(false);
        autoTest.setClock([] { return static_cast<int64_t>(std::time(nullptr)); });
        autoTest.setMatchEnder([](Game &game, const Zorvan::Game::Stats &) { game.requestQuit(); });
        autoTest.setEndProgramPending(false);
    }

    AutoTest &autoTest = AutoTest::getInstance();
    int64_t now = 1000;
    int matchesEnded = 0;
};

TEST_F(AutoTestDecisions, TheScenarioChoiceFollowsItsSeedAndStaysInTheList) {
    autoTest.seedGenerator(4711);
    // A second generator with the same seed predicts each index. The two stay in step only while a
    // choice costs exactly one draw from 0 to count - 1.
    Shared::Util::RandomGen same;
    same.init(4711);
    std::set<int> seen;
    for (int round = 0; round < 200; ++round) {
        const int index = autoTest.chooseScenarioIndex(5);
        ASSERT_EQ(same.randRange(0, 4), index);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 4);
        seen.insert(index);
    }
    EXPECT_EQ(5u, seen.size()) << "every entry comes up";
    for (int round = 0; round < 20; ++round) EXPECT_EQ(0, autoTest.chooseScenarioIndex(1));
    // An empty list has no entry to play.
    EXPECT_THROW(autoTest.chooseScenarioIndex(0), std::runtime_error);
}

TEST_F(AutoTestDecisions, AMatchEndsAtTheFirstUpdatePastItsTimeFromItsOwnFirstUpdate) {
    Game match;
    now = 5000;
    EXPECT_FALSE(autoTest.updateGame(&match)) << "the first update starts the clock";
    // 5060 - 5000 is exactly the limit of 60 and the match goes on; 5061 gives 61 and ends it.
    now = 5060;
    EXPECT_FALSE(autoTest.updateGame(&match)) << "60 seconds are not over yet";
    EXPECT_EQ(0, matchesEnded);
    now = 5061;
    EXPECT_TRUE(autoTest.updateGame(&match));
    EXPECT_EQ(1, matchesEnded);
    EXPECT_FALSE(autoTest.isEndProgramPending()) << "without exit the cycles go on";

    // The next match is timed from its own first update, not from the last.
    Game next;
    // Counted from the earlier match's start at 5000, this would be 4000 seconds and over at once;
    // from its own start, 9030 is only 30 seconds in.
    now = 9000;
    EXPECT_FALSE(autoTest.updateGame(&next));
    now = 9030;
    EXPECT_FALSE(autoTest.updateGame(&next));
    EXPECT_EQ(1, matchesEnded);
    EXPECT_FALSE(autoTest.updateGame(nullptr)) << "no match, nothing to end";
}

TEST_F(AutoTestDecisions, WithExitTheProgramEndsAfterTheFirstMatch) {
    AutoTest::setEndAfterFirstMatch(true);
    AutoTest::setMaxMatchSeconds(20);
    EXPECT_EQ(20, AutoTest::getMaxMatchSeconds());
    Game match;
    EXPECT_FALSE(autoTest.updateGame(&match));
    EXPECT_FALSE(autoTest.isEndProgramPending()) << "not before the match is over";
    // The clock stood at 1000 for the first update, so 1021 is 21 seconds later, one past the
    // limit of 20.
    now += 21;
    EXPECT_TRUE(autoTest.updateGame(&match));
    EXPECT_TRUE(autoTest.isEndProgramPending());
    EXPECT_EQ(1, matchesEnded);
}

TEST_F(AutoTestDecisions, ScenariosArePlayedUnlessASettingsFileIsGiven) {
    EXPECT_EQ("", AutoTest::getSettingsFileToPlay()) << "scenarios when no file is given";
    AutoTest::setSettingsFileToPlay("setups/duel.qvg");
    EXPECT_EQ("setups/duel.qvg", AutoTest::getSettingsFileToPlay());
    // TearDown does not reset the settings file, so the test clears it here; otherwise it would
    // stay set for whatever runs next in this process.
    AutoTest::setSettingsFileToPlay("");
}

}  // namespace
