// The match settings in saved games and in the text dump: a record comes
// back from its node, a node from outside with a number out of its range is
// refused whole, the dump lists all eight slots, and the per-slot setters
// refuse slots outside 0..7.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game_settings_print.h"
#include "global/game_settings.h"
#include "test_game_config.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using testing::HasSubstr;
using ZorvanTest::errorOf;
using Shared::Xml::XmlNode;
using namespace Zorvan::Game;

namespace {

// Every field away from its default.
GameSettings fullRecord() {
    // Several values sit at the edge of what loading accepts, so a round trip of this record also
    // shows that the limits themselves pass.
    GameSettings settings;
    settings.setGameUUID("uuid-1");
    settings.setGameName("Evening match");
    settings.setDescription("<two> & \"quoted\" $HOME");
    settings.setMap("twin_fords");
    settings.setTileset("fenland");
    settings.setTech("emberfield");
    // The two lines belong together: with three factions, loading accepts a faction index of
    // -1..2, so 2 is the highest that passes. Lowering the count alone would make the record
    // unloadable for the tests that share it.
    settings.setFactionCount(3);
    settings.setThisFactionIndex(2);
    // All eight slots are filled although only three factions play, because saving and comparing
    // cover the unused slots too. Most values differ from slot to slot, so a shifted or swapped
    // slot shows up as a difference.
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        settings.setFactionTypeName(i, "faction" + std::to_string(i));
        settings.setNetworkPlayerName(i, "player" + std::to_string(i));
        settings.setNetworkPlayerStatuses(i, i % 5);
        settings.setNetworkPlayerGameStatus(i, i + 1);
        settings.setNetworkPlayerLanguages(i, "language" + std::to_string(i));
        // Runs from 11 in slot 0, the top of the accepted range 0..11, down to 4 in slot 7.
        settings.setFactionControl(i, static_cast<ControlType>(11 - i));
        settings.setResourceMultiplierIndex(i, 2 * i);
        settings.setTeam(i, 8 - i);
        // Reverses the initial order, in which slot i holds location i. No slot keeps its initial
        // value, since 7 - i never equals i for a whole number.
        settings.setStartLocationIndex(i, 7 - i);
        settings.setNetworkPlayerUUID(i, "id" + std::to_string(i));
    }
    settings.setMapFilterIndex(4);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setDefaultVictoryConditions(true);
    settings.setFogOfWar(false);
    settings.setAllowObservers(true);
    settings.setEnableObserverModeAtEndGame(true);
    settings.setEnableServerControlledAI(true);
    settings.setNetworkFramePeriod(7);
    settings.setNetworkPauseGameForLaggedClients(true);
    settings.setPathFinderType(1);
    settings.setFlagTypes1(0x7f);
    // The largest 32-bit unsigned value. A checksum that passed through a signed int on its way to
    // the node or back would come out as -1 or be refused.
    settings.setMapCRC(4294967295u);
    settings.setTilesetCRC(12);
    settings.setTechCRC(13);
    settings.setAiAcceptSwitchTeamPercentChance(55);
    settings.setMasterserver_admin(99);
    settings.setMasterserver_admin_factionIndex(1);
    settings.setNetworkAllowNativeLanguageTechtree(false);
    return settings;
}

// Holds the tree that a test saves into and loads from. GoogleTest builds a new fixture for each
// test, so the tree starts empty every time.
class GameSettingsSaveGame : public testing::Test {
protected:
    // The "GameSettings" node the record writes, under a "Game" node.
    XmlNode *savedNode(const GameSettings &settings) {
        // Saving adds its own child below the node it is given, and loading takes that same
        // parent, not the child. The returned pointer leads into the tree under the fixture's
        // member, so a test can edit the saved values in place before loading.
        settings.saveGame(&game);
        return game.getChild("GameSettings");
    }

    XmlNode game{"Game"};
};

}  // namespace

// Saves, looks at the node itself, then loads into a new record. The platform and the checksum
// list are set here because the shared record leaves them at their initial values.
TEST_F(GameSettingsSaveGame, ARecordComesBackFromItsNodeWithThePlatformsAndChecksums) {
    GameSettings written = fullRecord();
    written.setNetworkPlayerPlatform(3, "Linux");
    written.setFactionCRCList({{"highguard", 5}, {"marshfolk", 6}});
    XmlNode *node = savedNode(written);
    // One node for each slot, not for each of the three factions, while the checksum list writes
    // one node for each of its entries.
    EXPECT_EQ(8u, node->getChildList("teams").size());
    EXPECT_EQ(2u, node->getChildList("factionCRCList").size());
    EXPECT_EQ("4294967295", node->getAttribute("mapCRC")->getValue());

    GameSettings read;
    read.loadGame(&game);
    // The target started as a new record, so whatever matches must have come out of the node.
    EXPECT_EQ(written, read);
    EXPECT_EQ(4294967295u, read.getMapCRC());
    EXPECT_EQ("Linux", read.getNetworkPlayerPlatform(3));
    EXPECT_EQ(written.getFactionCRCList(), read.getFactionCRCList());
}

// Drops values from a saved node and checks what loading puts in their place. The full record
// holds something other than the default for each dropped value, for example 1 against -1 for the
// admin's faction index, so a default found afterwards cannot be a leftover of the saved one.
TEST_F(GameSettingsSaveGame, OptionalValuesTakeTheirDefaultsWhenMissing) {
    XmlNode *node = savedNode(fullRecord());
    // Built anew without the optional values.
    XmlNode trimmed("Game");
    XmlNode *copy = trimmed.addChild("GameSettings");
    for (unsigned int i = 0; i < node->getAttributeCount(); ++i) {
        const std::string name = node->getAttributeAt(i)->getName();
        if (name != "gameName" && name != "gameUUID" && name != "masterserver_admin_factionIndex" &&
            name != "networkAllowNativeLanguageTechtree") {
            copy->addAttribute(name, node->getAttributeAt(i)->getValue());
        }
    }
    int uuids = 0;
    for (unsigned int i = 0; i < node->getChildCount(); ++i) {
        const XmlNode *child = node->getChildAt(i);
        // The counter moves only on UUID nodes, since && skips the increment for other names. The
        // first three UUID nodes count 1, 2, 3 and are copied; the fourth to eighth count 4..8 and
        // are left out. Slots 0..2 thus keep their ids.
        if (child->getName() == "networkPlayerGameStatus" ||
            (child->getName() == "networkPlayerUUID" && ++uuids > 3)) {
            continue;
        }
        XmlNode *childCopy = copy->addChild(child->getName());
        // Only the first attribute is carried over, so a child with a second one would arrive
        // incomplete in the copy.
        childCopy->addAttribute(child->getAttributeAt(0)->getName(), child->getAttributeAt(0)->getValue());
    }
    GameSettings read;
    read.loadGame(&trimmed);
    EXPECT_EQ("oldSavegame", read.getGameName());
    EXPECT_EQ("", read.getGameUUID());
    EXPECT_EQ(-1, read.getMasterserver_admin_factionIndex());
    EXPECT_TRUE(read.getNetworkAllowNativeLanguageTechtree());
    // Slot 2 is the last one whose node was copied; from slot 3 on the id must be empty.
    EXPECT_EQ("id2", read.getNetworkPlayerUUID(2));
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        // The saved record had i + 1 here, so a zero in each slot comes from the missing nodes.
        EXPECT_EQ(0, read.getNetworkPlayerGameStatus(i));
        if (i >= 3) {
            EXPECT_EQ("", read.getNetworkPlayerUUID(i)) << i;
        }
    }
}

// A saved game or a host's join save is outside input: each number that
// indexes slots, teams or start locations, or divides frames, is checked,
// and a refused node changes nothing.
TEST_F(GameSettingsSaveGame, ANumberOutOfItsRangeRefusesTheWholeNode) {
    // Each row changes a single number in an otherwise valid node. The bounds for thisFactionIndex
    // follow from the three factions of the full record, hence -1..2. In the last row the text is
    // no number at all, and the error has to quote it.
    const struct {
        const char *element;  // "" for an attribute of "GameSettings"
        const char *name;
        unsigned int slot;
        const char *value;
        const char *error;  // empty: accepted
    } cases[] = {
        {"", "factionCount", 0, "9", "factionCount = 9 lies outside 0..8"},
        {"", "factionCount", 0, "-1", "factionCount = -1 lies outside 0..8"},
        {"", "factionCount", 0, "8", ""},
        {"", "thisFactionIndex", 0, "3", "thisFactionIndex = 3 lies outside -1..2"},
        {"", "thisFactionIndex", 0, "-2", "thisFactionIndex = -2 lies outside -1..2"},
        {"", "thisFactionIndex", 0, "-1", ""},
        {"teams", "team", 5, "9", "teams[5] = 9 lies outside 0..8"},
        {"teams", "team", 0, "-1", "teams[0] = -1 lies outside 0..8"},
        {"startLocationIndex", "location", 7, "8", "startLocationIndex[7] = 8 lies outside 0..7"},
        {"startLocationIndex", "location", 1, "-1", "startLocationIndex[1] = -1 lies outside 0..7"},
        {"factionControls", "control", 2, "12", "factionControls[2] = 12 lies outside 0..11"},
        {"factionControls", "control", 2, "-1", "factionControls[2] = -1 lies outside 0..11"},
        {"", "networkFramePeriod", 0, "0", "networkFramePeriod = 0 is below 1"},
        {"", "networkFramePeriod", 0, "-20", "networkFramePeriod = -20 is below 1"},
        {"", "networkFramePeriod", 0, "1", ""},
        {"", "factionCount", 0, "two", "two"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.name + " = " + c.value);
        // A new tree for each row, so that the bad value of one row cannot make the next one fail.
        XmlNode parent("Game");
        fullRecord().saveGame(&parent);
        XmlNode *node = parent.getChild("GameSettings");
        // The slot picks the n-th child of that name, counted from zero: for teams and 5 it is the
        // sixth "teams" node. The slot plays no part for an attribute of the node itself.
        XmlNode *holder = c.element[0] == '\0' ? node : node->getChild(c.element, c.slot);
        holder->getAttribute(c.name)->setValue(c.value);
        GameSettings read;
        const std::string error = errorOf([&] { read.loadGame(&parent); });
        if (c.error[0] == '\0') {
            EXPECT_EQ("", error);
            continue;
        }
        EXPECT_THAT(error, HasSubstr(c.error));
        // Comparing with a new record shows that fields read ahead of the bad one were not taken
        // over either.
        EXPECT_EQ(GameSettings(), read) << "a refused node leaves the record as it was";
    }
}

// The scenario path is saved as an absolute path, which may mean nothing on the machine that loads
// it. Where no local scenario has the name, loading must keep the saved text instead of clearing
// it.
TEST_F(GameSettingsSaveGame, AScenarioPathOfAnotherMachineStaysWhenNothingLocalMatches) {
    GameSettings written = fullRecord();
    written.setScenario("nowhere");
    written.setScenarioDir("/elsewhere/scenarios/nowhere/nowhere.xml");
    savedNode(written);
    // The local scenario folders come from the settings.
    ZorvanTest::testGameConfig();
    GameSettings read;
    read.loadGame(&game);
    EXPECT_EQ("/elsewhere/scenarios/nowhere/nowhere.xml", read.getScenarioDir());
}

// Checks the layout of the dump as text, so a changed label, order or line break fails here. Two
// factions are set, yet eight slots must appear.
TEST(GameSettingsText, ATwoFactionRecordListsTheEightSlotsInOrder) {
    GameSettings settings;
    settings.setFactionCount(2);
    settings.setGameUUID("match-7");
    settings.setNetworkPlayerName(1, "Bea");
    settings.setTechCRC(4294967295u);
    const std::string text = settings.toString();
    // A position of 0 means that the dump begins with these lines. Unset texts leave nothing after
    // the equals sign.
    EXPECT_EQ(0u, text.find("Game ID = match-7\ngameName = \ndescription = \nmapFilterIndex = 0\nmap = \n"));
    std::size_t at = 0;
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        // Each search starts at the previous hit, so a slot listed ahead of its predecessor is not
        // found. ASSERT stops the test at the first gap, because the position would be useless for
        // the next search.
        at = text.find("player index = " + std::to_string(i) + "\nfactionTypeName = ", at);
        ASSERT_NE(std::string::npos, at) << "slot " << i;
    }
    EXPECT_EQ(std::string::npos, text.find("player index = 8"));
    EXPECT_THAT(text, HasSubstr("player index = 1\nfactionTypeName = \nnetworkPlayerName = Bea\n"
                                "networkPlayerPlatform = \nnetworkPlayerLanguage = english\nfactionControl = 0\n"
                                "resourceMultiplierIndex = 1\nteam = 0\nstartLocationIndex = 1\n"
                                "networkPlayerUUID = \n"));
    // No checksum list: the checksums run straight into the team switch chance.
    EXPECT_THAT(text, HasSubstr("techCRC = 4294967295\naiAcceptSwitchTeamPercentChance = 30\n"));
    EXPECT_THAT(text, testing::EndsWith("networkAllowNativeLanguageTechtree = 1\n"));
    // The per-slot statuses are saved in games but do not appear in the dump.
    EXPECT_EQ(std::string::npos, text.find("networkPlayerStatuses"));

    settings.setFactionCRCList({{"highguard", 17}});
    // With a list, its entries stand between the tech checksum and the switch chance, the checksum
    // in decimal.
    EXPECT_THAT(settings.toString(),
                HasSubstr("techCRC = 4294967295\nfactionCRCList name [highguard] CRC = 17\naiAccept"));
}

// Pairs each setter with its getter, so one loop can check the refusal, the unchanged record and
// the accepted value.
TEST(GameSettingsText, ThePlayerSettersRefuseSlotsOutsideTheEight) {
    const struct {
        const char *name;
        std::function<void(GameSettings &, int)> set;
        std::function<std::string(const GameSettings &, int)> get;
    } setters[] = {
        {"setNetworkPlayerName", [](GameSettings &s, int i) { s.setNetworkPlayerName(i, "%s%n"); },
         [](const GameSettings &s, int i) { return s.getNetworkPlayerName(i); }},
        {"setNetworkPlayerPlatform", [](GameSettings &s, int i) { s.setNetworkPlayerPlatform(i, "%s%n"); },
         [](const GameSettings &s, int i) { return s.getNetworkPlayerPlatform(i); }},
        {"setNetworkPlayerUUID", [](GameSettings &s, int i) { s.setNetworkPlayerUUID(i, "%s%n"); },
         [](const GameSettings &s, int i) { return s.getNetworkPlayerUUID(i); }},
    };
    for (const auto &setter : setters) {
        GameSettings settings;
        // The nearest indexes on either side of the valid range 0..7.
        for (int slot : {8, -1}) {
            EXPECT_THAT(errorOf([&] { setter.set(settings, slot); }),
                        HasSubstr(std::string("In [Zorvan::Game::GameSettings::") + setter.name +
                                  "] Invalid factionIndex = " + std::to_string(slot) + "\n"));
        }
        EXPECT_EQ(GameSettings(), settings) << setter.name << ": the record is unchanged";
        // The last valid slot. The text holds printf conversions, which would be altered or
        // misread if it were ever used as a format string.
        setter.set(settings, 7);
        EXPECT_EQ("%s%n", setter.get(settings, 7)) << "a text is stored as given";
    }
}
