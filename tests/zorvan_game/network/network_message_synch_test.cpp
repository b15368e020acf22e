/*
 * Checks the pieces two peers use to agree on a game's content: the cut of a scenario's folder,
 * the report that compares two lists of file checksums, and the limits on texts and lists. The
 * report and limit tests build messages and ask them directly. Only the launch test sends its
 * message, through a LoopbackPair in both wire forms, and fills fresh settings from what arrives.
 */
#include <gtest/gtest.h>

#include <string>

#include "global/game_settings.h"
#include "loopback_pair.h"
#include "network/network_message_launch.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/scenario_folder.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::PlatformCommon::FileChecksumList;
using ZorvanTest::LoopbackPair;

namespace {

// The cut needs the setting to end in a folder and a file that both bear the scenario's name. With
// the name x, ax.xml does end in x.xml but has no such folder, so it stays whole. The long name
// beside a.xml covers a name longer than the setting itself, and an empty name cuts nothing.
TEST(ScenarioFolder, OnlyTheScenariosOwnFileIsCut) {
    const struct {
        const char *setting;
        const char *name;
        const char *folder;
    } cases[] = {{"scenarios/x/x.xml", "x", "scenarios/x/"},
                 {"/data/scenarios/battle/battle.xml", "battle", "/data/scenarios/battle/"},
                 {"scenarios/x/", "x", "scenarios/x/"},
                 {"scenarios/other.xml", "x", "scenarios/other.xml"},
                 {"ax.xml", "x", "ax.xml"},
                 {"x.xml", "x", "x.xml"},
                 {"a.xml", "a very long scenario name", "a.xml"},
                 {"", "x", ""},
                 {"scenarios/x/x.xml", "", "scenarios/x/x.xml"}};
    for (const auto &c : cases) {
        EXPECT_EQ(scenarioFolderOfSetting(c.setting, c.name), c.folder) << c.setting << " / " << c.name;
    }
}

TEST(SynchMessages, MismatchReportNamesEachDifferenceFromBothSides) {
    const NetworkMessageSynchNetworkGameDataStatus remote(1, 2, 3, {{"a", 2}, {"c", 5}});
    const FileChecksumList local = {{"a", 1}, {"b", 4}};
    EXPECT_EQ(remote.getTechFileMismatchReport("tree", local),
              "Techtree: [tree] Filecount local: 2 remote: 2\n"
              "local file [a] CRC mismatch.\n"
              "local file [b] missing remotely.\n"
              "remote file [a] CRC mismatch.\n"
              "remote file [c] missing locally.\n");
    // Equal lists still give the line with the counts, so agreement is not an empty report.
    EXPECT_EQ(remote.getTechFileMismatchReport("tree", {{"a", 2}, {"c", 5}}),
              "Techtree: [tree] Filecount local: 2 remote: 2\n");
    EXPECT_EQ(remote.getTechFileMismatchReport("tree", {}),
              "Techtree: [tree] Filecount local: 0 remote: 2\nLocal player has no files.\n");
    const NetworkMessageSynchNetworkGameData none("m", "t", "tree", 0, 0, 0, {});
    EXPECT_EQ(none.getTechFileMismatchReport(local),
              "Techtree: [tree] Filecount local: 2 remote: 0\nRemote player has no files.\n");
}

// Each peer names the files where its own content lies: the folders above
// the tree's own are not a difference.
TEST(SynchMessages, MismatchReportComparesNamesFromTheTreesFolderOn) {
    // a.xml has checksum 2 on both sides and goes unreported although its folders differ; c.xml, 5
    // against 6, gets a line from each side.
    const NetworkMessageSynchNetworkGameDataStatus remote(
        1, 2, 3, {{"/srv/game/techs/tree/a.xml", 2}, {"/srv/game/techs/tree/units/c.xml", 5}});
    const FileChecksumList local = {{"/home/p/.zorvan/techs/tree/a.xml", 2},
                                    {"/home/p/.zorvan/techs/tree/units/c.xml", 6}};
    EXPECT_EQ(remote.getTechFileMismatchReport("tree", local),
              "Techtree: [tree] Filecount local: 2 remote: 2\n"
              "local file [tree/units/c.xml] CRC mismatch.\n"
              "remote file [tree/units/c.xml] CRC mismatch.\n");
}

TEST(SynchMessages, ListsKeepTheFirst1500EntriesWithNamesCut) {
    FileChecksumList files;
    for (int i = 0; i < 1700; ++i) {
        // Entry 1499 has a name of 4 + 300 characters and comes back with 254 of them, its
        // checksum still beside it.
        files.emplace_back(std::to_string(i) + std::string(300, 'n'), static_cast<uint32_t>(i));
    }
    const NetworkMessageSynchNetworkGameDataStatus status(0, 0, 0, files);
    ASSERT_EQ(status.getTechCRCFileCount(), 1500u);
    EXPECT_EQ(status.getTechCRCFileList(1499).size(), 254u);
    EXPECT_EQ(status.getTechCRCFileCRCList(1499), 1499u);
    EXPECT_THROW(status.getTechCRCFileList(1500), Shared::Platform::talvor_runtime_error);

    const NetworkMessageSynchNetworkGameDataFileCRCCheck check(1, 1, 1, std::string(300, 'f'));
    EXPECT_EQ(check.getFileName().size(), 255u);
    EXPECT_THROW(NetworkMessageSynchNetworkGameData(nullptr), Shared::Platform::talvor_runtime_error);
}

TEST(LaunchSettings, LongTextsAndListsArriveCut) {
    GameSettings settings;
    settings.setDescription(std::string(300, 'd'));
    settings.setNetworkPlayerName(0, std::string(70, 'p'));
    GameSettings::FactionCrcList crcs;
    for (int i = 0; i < 25; ++i) {
        // Entry 3 has no name but still takes one of the 20 places: entries 0 to 19 are sent, 19
        // of them come back, and f19 is the last.
        crcs.emplace_back(i == 3 ? "" : "f" + std::to_string(i), static_cast<uint32_t>(i));
    }
    settings.setFactionCRCList(crcs);
    for (bool packed : {false, true}) {
        // The form is in place before the sending and stays in scope until the message is read, so
        // both ends work in one encoding.
        ZorvanTest::WireForm form(packed);
        LoopbackPair pair;
        NetworkMessageLaunch(settings, nmtBroadCastSetup).send(pair.a.get());
        auto received = ZorvanTest::readMessage(pair.b.get());
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(received->getMessageType(), nmtBroadCastSetup);
        GameSettings filled;
        // The cast to a reference throws std::bad_cast if a message of another class came back, so
        // a wrong reader fails the test here.
        dynamic_cast<const NetworkMessageLaunch &>(*received).fillGameSettings(&filled);
        EXPECT_EQ(filled.getDescription(), std::string(255, 'd'));
        EXPECT_EQ(filled.getNetworkPlayerName(0), std::string(59, 'p'));
        // The first 20 travel; the one without a name is not rebuilt.
        ASSERT_EQ(filled.getFactionCRCList().size(), 19u);
        EXPECT_EQ(filled.getFactionCRCList().back(), GameSettings::FactionCrc("f19", 19));
    }
}

}  // namespace
