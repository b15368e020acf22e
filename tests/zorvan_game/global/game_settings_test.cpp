/*
 * Checks the settings record in memory: its initial values, the bounds of its slot accessors,
 * look-ups by start location, derived texts, copying and comparing, and the check of content
 * names. Each test builds its own records, so the tests do not depend on one another's settings.
 * The exception is the prefix for computer players, which lives outside the record and has to be
 * cleared by the test that sets it. Refusals arrive as exceptions, which a small helper turns into
 * text to compare.
 */
#include "global/game_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/computer_player_name_prefix.h"
#include "game_settings_print.h"
#include "util/talvor_runtime_error.h"

using testing::HasSubstr;
using Zorvan::Game::GameSettings;

namespace {

// Returns the message of the error the action throws, or an empty text if it throws none, so one
// comparison can cover both outcomes. An exception outside that type passes through and fails the
// test.
std::string errorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        return error.what();
    }
    return "";
}

}  // namespace

// Not all indexes start out as "none": the two master server values begin at -1, but this
// faction's index begins at 0 even though the count is 0.
TEST(GameSettingsRecord, NewRecordHoldsTheInitialValues) {
    const GameSettings settings;

    EXPECT_TRUE(settings.getFogOfWar());
    EXPECT_TRUE(settings.getNetworkAllowNativeLanguageTechtree());
    EXPECT_EQ(settings.getNetworkFramePeriod(), 20);
    EXPECT_EQ(settings.getAiAcceptSwitchTeamPercentChance(), 30);
    EXPECT_EQ(settings.getFallbackCpuMultiplier(), 1);
    EXPECT_EQ(settings.getMasterserver_admin(), -1);
    EXPECT_EQ(settings.getMasterserver_admin_factionIndex(), -1);
    EXPECT_EQ(settings.getThisFactionIndex(), 0);
    EXPECT_EQ(settings.getFactionCount(), 0);
    EXPECT_EQ(settings.getFlagTypes1(), 0u);
    EXPECT_FALSE(settings.getEnableServerControlledAI());
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        EXPECT_EQ(settings.getNetworkPlayerLanguages(i), "english");
        // Each slot starts at the location of its own number, which the look-up tests further down
        // have to undo first.
        EXPECT_EQ(settings.getStartLocationIndex(i), i);
        EXPECT_EQ(settings.getFactionControl(i), Zorvan::Game::ctClosed);
        EXPECT_EQ(settings.getResourceMultiplierIndex(i), 1);
        EXPECT_EQ(settings.getNetworkPlayerStatuses(i), 0);
    }
}

TEST(GameSettingsRecord, SlotAccessorsRejectIndexesOutsideTheEightSlots) {
    GameSettings settings;
    struct Accessor {
        const char *name;
        std::function<void(int)> call;
    };
    // The calls share one record by reference, and the results of getters are dropped, since only
    // the throwing matters. The faction type getter cannot join this table, because it accepts -1.
    const std::vector<Accessor> accessors = {
        {"setTeam", [&](int i) { settings.setTeam(i, 1); }},
        {"getTeam", [&](int i) { settings.getTeam(i); }},
        {"setFactionTypeName", [&](int i) { settings.setFactionTypeName(i, "x"); }},
        {"getNetworkPlayerName", [&](int i) { settings.getNetworkPlayerName(i); }},
        {"setNetworkPlayerPlatform", [&](int i) { settings.setNetworkPlayerPlatform(i, "x"); }},
        {"getNetworkPlayerStatuses", [&](int i) { settings.getNetworkPlayerStatuses(i); }},
        {"setNetworkPlayerLanguages", [&](int i) { settings.setNetworkPlayerLanguages(i, "x"); }},
        {"getNetworkPlayerGameStatus", [&](int i) { settings.getNetworkPlayerGameStatus(i); }},
        {"setFactionControl", [&](int i) { settings.setFactionControl(i, Zorvan::Game::ctHuman); }},
        {"getResourceMultiplierIndex", [&](int i) { settings.getResourceMultiplierIndex(i); }},
        {"setNetworkPlayerUUID", [&](int i) { settings.setNetworkPlayerUUID(i, "x"); }},
        {"getStartLocationIndex", [&](int i) { settings.getStartLocationIndex(i); }},
    };
    for (const Accessor &accessor : accessors) {
        for (int index : {8, -1, 1000}) {
            const std::string expected = std::string("In [Zorvan::Game::GameSettings::") + accessor.name +
                                         "] Invalid factionIndex = " + std::to_string(index) + "\n";
            EXPECT_THAT(errorOf([&] { accessor.call(index); }), HasSubstr(expected)) << accessor.name;
        }
        // Slot 7 is the last valid one; an off-by-one bound would refuse it.
        EXPECT_EQ(errorOf([&] { accessor.call(7); }), "") << accessor.name;
    }
}

// For this getter -1 is a seat of its own with a fixed name, so its lower bound is one below that
// of the other slot accessors.
TEST(GameSettingsRecord, HeadlessServerSeatHasItsFixedFactionName) {
    const GameSettings settings;
    EXPECT_EQ(settings.getFactionTypeName(-1), "headless-server");
    EXPECT_THAT(errorOf([&] { settings.getFactionTypeName(-2); }), HasSubstr("Invalid factionIndex = -2"));
}

TEST(GameSettingsRecord, FindsTheFirstSlotAtAStartLocation) {
    GameSettings settings;
    // In a new record slot 3 already holds location 3. Moving all slots to 0 leaves the location
    // free, so that -1 can be seen as the answer for "nobody".
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        settings.setStartLocationIndex(i, 0);
    }
    EXPECT_EQ(settings.getFactionIndexForStartLocation(3), -1);

    // The higher slot is set first. The answer 2 therefore shows that the lowest slot wins, not
    // the one set earliest.
    settings.setStartLocationIndex(5, 3);
    settings.setStartLocationIndex(2, 3);
    EXPECT_EQ(settings.getFactionIndexForStartLocation(3), 2);

    for (int index : {8, -1}) {
        EXPECT_THAT(errorOf([&] { settings.getFactionIndexForStartLocation(index); }),
                    HasSubstr("In [Zorvan::Game::GameSettings::getFactionIndexForStartLocation] Invalid startIndex = " +
                              std::to_string(index) + "\n"));
    }
}

TEST(GameSettingsRecord, PlayerNameByStartLocation) {
    GameSettings settings;
    // Swaps the locations of slots 0 and 4. Asking for 4 must then give the name in slot 0; a
    // look-up by slot number would give the empty name of slot 4.
    settings.setStartLocationIndex(0, 4);
    settings.setStartLocationIndex(4, 0);
    settings.setNetworkPlayerName(0, "Alice");
    EXPECT_EQ(settings.getNetworkPlayerNameByPlayerIndex(4), "Alice");
    // An index that no slot holds gives an empty name here, whereas the index look-up above throws
    // for one outside 0..7.
    EXPECT_EQ(settings.getNetworkPlayerNameByPlayerIndex(9), "");
}

// The multiplier is 0.5 plus a tenth for each step, so index 5 gives 0.5 + 0.5 = 1.0. Tenths are
// not exact in binary, hence the comparison with a tolerance.
TEST(GameSettingsRecord, ResourceMultiplierIndexStepsByATenth) {
    EXPECT_FLOAT_EQ(GameSettings::resourceMultiplierFromIndex(0), 0.5f);
    EXPECT_FLOAT_EQ(GameSettings::resourceMultiplierFromIndex(5), 1.0f);
    EXPECT_FLOAT_EQ(GameSettings::resourceMultiplierFromIndex(10), 1.5f);
}

TEST(GameSettingsRecord, SlotTakenOverByTheComputerShowsThePrefix) {
    GameSettings settings;
    settings.setNetworkPlayerName(2, "Bob");
    Zorvan::Game::setComputerPlayerNamePrefix(Zorvan::Game::buildComputerPlayerNamePrefix("AI"));

    EXPECT_EQ(settings.getNetworkPlayerName(2), "Bob");
    // The prefix is added when the name is read, depending on the slot's status at that moment.
    settings.setNetworkPlayerStatuses(2, Zorvan::Game::npstDisconnected);
    EXPECT_EQ(settings.getNetworkPlayerName(2), "*AI* Bob");
    // The stored name stays bare.
    EXPECT_EQ(settings.getNetworkPlayerNameByPlayerIndex(2), "Bob");

    // The prefix outlives the record, so it is cleared for the tests that follow. The checks above
    // are EXPECTs, which let the test run on to this line when they fail.
    Zorvan::Game::setComputerPlayerNamePrefix("");
}

TEST(GameSettingsRecord, UniqueLanguagesSkipEmptyAndRepeatedOnes) {
    GameSettings settings;
    settings.setNetworkPlayerLanguages(1, "deutsch");
    settings.setNetworkPlayerLanguages(3, "");
    settings.setNetworkPlayerLanguages(5, "deutsch");
    settings.setNetworkPlayerLanguages(6, "francais");
    // Languages come in the order of their first slot: slot 0 still has the initial "english",
    // slot 1 brings "deutsch", slot 3 is empty, slot 5 repeats, and slot 6 adds "francais".
    EXPECT_EQ(settings.getUniqueNetworkPlayerLanguages(),
              (std::vector<std::string>{"english", "deutsch", "francais"}));
}

TEST(GameSettingsRecord, CopiesCarryEveryFieldAndComparisonSeesEachChange) {
    GameSettings original;
    original.setGameName("lan party");
    original.setFactionCRCList({{"magic", 0x12345678u}, {"tech", 0xfedcba98u}});
    // The last slot, so a copy or comparison that stops short of the end of the array is noticed.
    original.setTeam(7, 3);
    original.setGameUUID("b1c2");

    GameSettings copy(original);
    EXPECT_EQ(copy, original);
    GameSettings assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);

    // Each entry alters one field only, so a comparison that misses that field fails by its
    // number. The first one merely shortens the checksum list, leaving its first entry the same.
    const std::vector<std::function<void(GameSettings &)>> changes = {
        [](GameSettings &s) { s.setFactionCRCList({{"magic", 0x12345678u}}); },
        [](GameSettings &s) { s.setTeam(7, 2); },
        [](GameSettings &s) { s.setNetworkPlayerGameStatus(0, 1); },
        [](GameSettings &s) { s.setTechCRC(1); },
        [](GameSettings &s) { s.setMasterserver_admin_factionIndex(2); },
        [](GameSettings &s) { s.setNetworkAllowNativeLanguageTechtree(false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Starts from the original each time; with changes piling up, an earlier one would hide a
        // field that the comparison overlooks.
        GameSettings changed(original);
        changes[i](changed);
        EXPECT_NE(changed, original) << "change " << i;
    }
}

// The setters take such names without complaint; the refusal comes from the separate check, which
// has to be called before a name is used to build a path.
TEST(GameSettingsRecord, ContentNamesThatCouldNamePathsAreRefused) {
    struct Case {
        const char *what;
        std::function<void(GameSettings &)> set;
    };
    const std::vector<Case> cases = {
        {"map", [](GameSettings &s) { s.setMap("../../etc"); }},
        {"tileset", [](GameSettings &s) { s.setTileset("a/b"); }},
        {"tech tree", [](GameSettings &s) { s.setTech("..\\x"); }},
        {"scenario", [](GameSettings &s) { s.setScenario("C:evil"); }},
        {"faction", [](GameSettings &s) { s.setFactionTypeName(6, "/abs"); }},
    };
    GameSettings good;
    good.setMap("twin_rivers");
    good.setTech("corepack");
    good.setFactionTypeName(0, "magic");
    EXPECT_EQ(errorOf([&] { good.checkContentNames(); }), "");
    for (const Case &testCase : cases) {
        // Only one name differs from a record that has just passed, so the error must stem from
        // it. The faction case uses slot 6 with a faction count of 0, which shows that unused
        // slots are checked as well.
        GameSettings bad(good);
        testCase.set(bad);
        EXPECT_THAT(errorOf([&] { bad.checkContentNames(); }),
                    HasSubstr(std::string("Invalid ") + testCase.what + " name"));
    }
}
