/*
 * Holds the C++ messages against bytes that a Python script packs independently from the same
 * values. The script's lines become the shared cases, and each case's name picks the builder that
 * makes the same message here. The tests then go both ways: our bytes are compared with Python's
 * and handed back to its reader, and Python's bytes are read by our classes, sent again and asked
 * for their values. The values stand both here and in the script, so a change to a message or to a
 * value has to be made on both sides.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "global/game_settings.h"
#include "loopback_pair.h"
#include "network/network_message_command_list.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_quit.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/player_index_message.h"
#include "network/switch_setup_request.h"
#include "temp_dir.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2i;
using ZorvanTest::LoopbackPair;
using ZorvanTest::WireForm;

namespace {

// The common base lets one table hold the builders of all the message classes, and the reader
// hands back the same type.
typedef std::unique_ptr<NetworkMessage> MessagePtr;

// The loop takes each byte as unsigned char on purpose. A signed 0x80 would be widened to a
// negative int and print as ffffff80, which the three-character buffer would cut to ff. Two digits
// for every byte, with a leading zero where needed, are also what fromHex relies on.
std::string toHex(const std::string &bytes) {
    std::string hex;
    char pair[3];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string fromHex(const std::string &hex) {
    std::string bytes;
    // Writing i + 1 < size rather than i < size - 1 keeps empty text from wrapping the unsigned
    // size. A last digit without a partner is left out: 0a7 gives the single byte 0x0a.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// One script serves both directions: called with write it prints the expected bytes, called with
// check it reads a file of ours.
std::string wireScript() { return ZorvanTest::testSourceDir() + "/zorvan_game/network/wire_struct.py"; }

// The three records the python side writes, in wire order.
const std::vector<std::vector<int>> commandRecords = {
    {0, 1001, 12, 3, 40, 50, -1, 1, 2, 77, 2, 1, -1, 55},
    {1, -7, -1, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, -1},
    {5, 1, 1, 1, -32768, 32767, 2147483647, 1, 7, 65535, -128, 127, -2147483647 - 1, 9}};

// Builds a command by way of loadGame, with an XML node that has one attribute for each value. The
// values go by position, so a record must keep the order of the names and have no more than their
// 14 entries: the fourth value of the first record, 3, becomes the attribute commandTypeId. The
// third record puts fields at the ends of their ranges, such as 65535 for the unit count and -128
// for the faction index.
NetworkCommand commandFromValues(const std::vector<int> &values) {
    static const char *const names[] = {"networkCommandType", "unitId",        "unitTypeId",
                                        "commandTypeId",      "positionX",     "positionY",
                                        "targetId",           "wantQueue",     "fromFactionIndex",
                                        "unitFactionUnitCount", "unitFactionIndex", "commandStateType",
                                        "commandStateValue",  "unitCommandGroupId"};
    Shared::Xml::XmlNode node("NetworkCommand");
    for (std::size_t i = 0; i < values.size(); ++i) {
        node.addAttribute(names[i], std::to_string(values[i]));
    }
    NetworkCommand command;
    command.loadGame(&node);
    return command;
}

// Gives the settings for both launch messages and, in the test of received values, the settings to
// compare with. It must return the same values on every call, and the script has to hold them too.
GameSettings launchSettings() {
    GameSettings settings;
    settings.setDescription("A match of ours");
    settings.setMap("mountains");
    settings.setTileset("forest");
    settings.setTech("oldtech");
    // The arrays run in parallel, one entry for each slot. Slot 2, for example, gets status 2,
    // control 2, multiplier 6, team 0 and start location 1. Values that differ from slot to slot
    // make an exchange of slots or fields visible in the bytes.
    const int statuses[] = {0, 1, 2, 3, 0, 0, 1, 2};
    const int controls[] = {7, 5, 2, 0, 0, 0, 0, 0};
    const int multipliers[] = {5, 5, 6, 7, 0, 0, 0, 0};
    const int teams[] = {0, 1, 0, 1, 0, 0, 0, 0};
    const int starts[] = {3, 2, 1, 0, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        settings.setFactionTypeName(i, "type" + n);
        settings.setNetworkPlayerName(i, "player" + n);
        settings.setNetworkPlayerPlatform(i, "os" + n);
        settings.setNetworkPlayerStatuses(i, statuses[i]);
        settings.setNetworkPlayerLanguages(i, "lang" + n);
        settings.setNetworkPlayerUUID(i, "uuid" + n);
        settings.setFactionControl(i, static_cast<ControlType>(controls[i]));
        settings.setResourceMultiplierIndex(i, multipliers[i]);
        settings.setTeam(i, teams[i]);
        settings.setStartLocationIndex(i, starts[i]);
    }
    // Four different bytes show a wrong byte order, which a value such as 0x11111111 would hide.
    // The negative index and the checksum with all bits set show a lost or added sign.
    settings.setMapCRC(0xA1B2C3D4u);
    settings.setMapFilterIndex(-2);
    settings.setTilesetCRC(0x01020304u);
    settings.setTechCRC(0xFFFFFFFFu);
    settings.setFactionCRCList({{"faction0", 0x11111111u}, {"faction1", 0x22222222u}, {"faction2", 0x33333333u}});
    settings.setThisFactionIndex(1);
    settings.setFactionCount(4);
    settings.setDefaultResources(true);
    settings.setDefaultUnits(false);
    settings.setDefaultVictoryConditions(true);
    settings.setFogOfWar(true);
    settings.setAllowObservers(false);
    settings.setEnableObserverModeAtEndGame(true);
    settings.setEnableServerControlledAI(false);
    settings.setNetworkFramePeriod(40);
    settings.setNetworkPauseGameForLaggedClients(true);
    settings.setPathFinderType(1);
    settings.setFlagTypes1(0x7F);
    settings.setAiAcceptSwitchTeamPercentChance(30);
    settings.setFallbackCpuMultiplier(12);
    settings.setMasterserver_admin(77);
    settings.setMasterserver_admin_factionIndex(-1);
    settings.setScenario("scenarioname");
    settings.setNetworkAllowNativeLanguageTechtree(true);
    settings.setGameUUID("game-uuid-1");
    return settings;
}

// The two synch messages get lists of different length and kind. With data set there are 26
// generated entries, the last being file25.xml with 25 * 7 + 1 = 176; without it there are three,
// one of them with the largest 32-bit checksum.
Shared::PlatformCommon::FileChecksumList synchEntries(bool data) {
    Shared::PlatformCommon::FileChecksumList entries;
    if (data) {
        for (uint32_t i = 0; i < 26; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "file%02u.xml", i);
            entries.emplace_back(name, i * 7 + 1);
        }
    } else {
        entries = {{"a.xml", 1}, {"b.xml", 2}, {"c.xml", 0xFFFFFFFFu}};
    }
    return entries;
}

// The messages the python side writes, built here from the same values.
const std::map<std::string, std::function<MessagePtr()>> &builders() {
    // The keys must equal the names the script prints, because the tests look them up with at,
    // which throws std::out_of_range for an unknown one. Each call of an entry builds a new
    // message, so a test may change or give away what it got without touching the next case.
    static const std::map<std::string, std::function<MessagePtr()>> table = {
        {"intro",
         [] {
             return std::make_unique<NetworkMessageIntro>(-123456789, "v1.2.3-dev", "Host name", 3, 1, 0xC0A80001u,
                                                          61358u, "english", 1, "uuid-abc", "Linux-x86_64");
         }},
        {"ping", [] { return std::make_unique<NetworkMessagePing>(5, 0x0102030405060708LL); }},
        {"ready", [] { return std::make_unique<NetworkMessageReady>(0xDEADBEEFu); }},
        {"loadingStatus",
         [] {
             // 0 gets only its connected bit while 3 gets both, so a mix-up of the two kinds of
             // bit changes the value.
             return std::make_unique<NetworkMessageLoadingStatus>(NetworkMessageLoadingStatus::connectedBit(0) |
                                                                  NetworkMessageLoadingStatus::connectedBit(3) |
                                                                  NetworkMessageLoadingStatus::readyBit(3));
         }},
        {"playerIndex", [] { return std::make_unique<PlayerIndexMessage>(-2); }},
        {"quit", [] { return std::make_unique<NetworkMessageQuit>(); }},
        {"text", [] { return std::make_unique<NetworkMessageText>("hello all", -1, 2, "german"); }},
        {"markCell", [] { return std::make_unique<NetworkMessageMarkCell>(Vec2i(300, 70000), 1, "look here", 5); }},
        {"unMarkCell", [] { return std::make_unique<NetworkMessageUnMarkCell>(Vec2i(-5, 12), 2); }},
        {"highlightCell", [] { return std::make_unique<NetworkMessageHighlightCell>(Vec2i(40, -3), 7); }},
        {"switchSetupRequest",
         [] { return std::make_unique<SwitchSetupRequest>("tech/faction", 2, -1, 3, "Player Two", 3, 16, "english"); }},
        {"fileCRCCheck",
         [] {
             return std::make_unique<NetworkMessageSynchNetworkGameDataFileCRCCheck>(10, 3, 0xCAFEBABEu,
                                                                                     "techs/a/b.xml");
         }},
        {"fileGet", [] { return std::make_unique<NetworkMessageSynchNetworkGameDataFileGet>("maps/x.qvm"); }},
        {"commandList",
         [] {
             auto list = std::make_unique<NetworkMessageCommandList>(1234);
             for (int i = 0; i < 8; ++i) {
                 // Each faction gets its own repeated byte, from 0x01010101 for index 0 to
                 // 0x08080808 for index 7, so a shifted or exchanged entry shows at once in the
                 // hex.
                 list->setFactionCRC(i, 0x01010101u * static_cast<uint32_t>(i + 1));
             }
             for (const auto &values : commandRecords) {
                 const NetworkCommand command = commandFromValues(values);
                 // The command lives only for this turn of the loop, while the list is sent after
                 // the loop has ended.
                 list->addCommand(&command);
             }
             return list;
         }},
        {"launch", [] { return std::make_unique<NetworkMessageLaunch>(launchSettings(), nmtLaunch); }},
        {"broadCastSetup", [] { return std::make_unique<NetworkMessageLaunch>(launchSettings(), nmtBroadCastSetup); }},
        {"synchData",
         [] {
             return std::make_unique<NetworkMessageSynchNetworkGameData>("map one", "tileset one", "tech one", 11, 22,
                                                                          33, synchEntries(true));
         }},
        {"synchStatus",
         [] { return std::make_unique<NetworkMessageSynchNetworkGameDataStatus>(44, 55, 66, synchEntries(false)); }},
    };
    return table;
}

// One message in one encoding. The name is the key into builders, and packed chooses the WireForm
// that the bytes belong to.
struct WireCase {
    std::string name;
    bool packed;
    std::string bytes;  // as python wrote them
};

// Python runs once for the whole suite, because SetUpTestSuite is called before the first test of
// the fixture and not before each one. That is why the cases are static. The tests only read them,
// so their order does not matter.
class MessageWire : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZorvanTest::ChildProcess python({"python3", wireScript(), "write"});
        std::string line;
        while (python.readLine(line, 60000)) {
            std::istringstream fields(line);
            WireCase wireCase;
            std::string encoding, hex;
            // A line holds three fields parted by spaces: the name, the encoding and the bytes in
            // hex. Should the script end early, the list is merely short, and the count at the
            // start of the first test reports it.
            fields >> wireCase.name >> encoding >> hex;
            wireCase.packed = encoding == "packed";
            wireCase.bytes = fromHex(hex);
            cases.push_back(wireCase);
        }
    }

    // What send writes for a message, as the other end of a connection reads it.
    static std::string sentBytes(NetworkMessage &message, std::size_t expectedSize, bool &nothingMore) {
        LoopbackPair pair;
        message.send(pair.a.get());
        // Just the expected number of bytes is asked for, so a message that is too long would
        // still compare equal. The look for further waiting bytes is what reveals the surplus, and
        // callers have to check nothingMore as well as the bytes.
        const std::string bytes = pair.receive(expectedSize);
        nothingMore = !pair.moreWaiting();
        return bytes;
    }

    static std::vector<WireCase> cases;
};

std::vector<WireCase> MessageWire::cases;

TEST_F(MessageWire, EveryTypeInBothEncodingsIsWrittenAsPythonStructWritesIt) {
    // Each builder has a raw and a packed case. A message added only here or only in the script
    // stops the test at this point instead of going uncompared.
    ASSERT_EQ(cases.size(), builders().size() * 2);
    ZorvanTest::TempDir dir;
    std::string ourLines;
    for (const WireCase &wireCase : cases) {
        SCOPED_TRACE(wireCase.name + (wireCase.packed ? " packed" : " raw"));
        WireForm form(wireCase.packed);
        MessagePtr message = builders().at(wireCase.name)();
        bool nothingMore = false;
        const std::string ours = sentBytes(*message, wireCase.bytes.size(), nothingMore);
        // Compared as hex, because the bytes include zeros and unprintable values that would make
        // a failure hard to read.
        EXPECT_EQ(toHex(ours), toHex(wireCase.bytes));
        EXPECT_TRUE(nothingMore);
        // Our lines have the form of the script's own output, name, encoding and hex, and are
        // gathered so that one Python run can check them all.
        ourLines += wireCase.name + (wireCase.packed ? " packed " : " raw ") + toHex(ours) + "\n";
    }
    // Python's reader takes our bytes back to the values it started from.
    ZorvanTest::ChildProcess python({"python3", wireScript(), "check", dir.write("ours.txt", ourLines)});
    std::string line;
    int checked = 0;
    while (python.readLine(line, 60000)) {
        EXPECT_EQ(line.substr(line.size() - 3), " ok") << line;
        ++checked;
    }
    // The loop simply ends when the script stops, so only the count shows that every case got its
    // verdict.
    EXPECT_EQ(checked, static_cast<int>(cases.size()));
}

TEST_F(MessageWire, PythonsBytesAreReadBackToTheSameRecords) {
    for (const WireCase &wireCase : cases) {
        SCOPED_TRACE(wireCase.name + (wireCase.packed ? " packed" : " raw"));
        WireForm form(wireCase.packed);
        LoopbackPair pair;
        // Python's bytes enter the connection untouched by our writer, so a mistake made alike in
        // our writer and our reader cannot cancel out here.
        pair.sendRaw(wireCase.bytes);
        MessagePtr received = ZorvanTest::readMessage(pair.b.get());
        ASSERT_NE(received, nullptr);
        EXPECT_FALSE(pair.moreWaiting()) << "the reader left bytes of the message behind";
        // The type is the first byte in both encodings, ahead of anything that differs between
        // them.
        EXPECT_EQ(received->getMessageType(), static_cast<int8_t>(wireCase.bytes[0]));
        // Sent again, the record read gives python's bytes: no field was lost.
        bool nothingMore = false;
        EXPECT_EQ(toHex(sentBytes(*received, wireCase.bytes.size(), nothingMore)), toHex(wireCase.bytes));
    }
}

// Sending a record again cannot show that a getter returns the right field, so this test asks for
// the values themselves. The packed cases are enough for that, as the two tests before this one
// cover the bytes of both encodings.
TEST_F(MessageWire, ReceivedRecordsGiveTheirValuesBack) {
    WireForm form(true);
    for (const WireCase &wireCase : cases) {
        if (!wireCase.packed) {
            continue;
        }
        LoopbackPair pair;
        pair.sendRaw(wireCase.bytes);
        MessagePtr received = ZorvanTest::readMessage(pair.b.get());
        ASSERT_NE(received, nullptr) << wireCase.name;
        if (wireCase.name == "intro") {
            const auto &intro = dynamic_cast<const NetworkMessageIntro &>(*received);
            EXPECT_EQ(intro.getSessionId(), -123456789);
            EXPECT_EQ(intro.getName(), "Host name");
            EXPECT_EQ(intro.getPlatform(), "Linux-x86_64");
            EXPECT_EQ(intro.getExternalIp(), 0xC0A80001u);
        } else if (wireCase.name == "markCell") {
            const auto &mark = dynamic_cast<const NetworkMessageMarkCell &>(*received);
            // The builder asked for y = 70000, but a coordinate travels in 16 bits, so 70000 -
            // 65536 = 4464 arrives.
            EXPECT_EQ(mark.getTarget(), Vec2i(300, 4464));
            EXPECT_EQ(mark.getText(), "look here");
        } else if (wireCase.name == "switchSetupRequest") {
            const auto &request = dynamic_cast<const SwitchSetupRequest &>(*received);
            EXPECT_EQ(request.getToSlotIndex(), -1);
            EXPECT_EQ(request.getNetworkPlayerName(), "Player Two");
        } else if (wireCase.name == "commandList") {
            const auto &list = dynamic_cast<const NetworkMessageCommandList &>(*received);
            ASSERT_EQ(list.getCommandCount(), 3);
            EXPECT_EQ(list.getFactionCRC(7), 0x08080808u);
            // 65535 has to come back as it is; read as a signed 16-bit number it would be -1.
            EXPECT_EQ(list.getCommand(2)->getUnitFactionUnitCount(), 65535);
            // The smallest int is written as a subtraction because 2147483648 alone does not fit
            // an int.
            EXPECT_EQ(list.getCommand(2)->getCommandStateValue(), -2147483647 - 1);
        } else if (wireCase.name == "broadCastSetup") {
            GameSettings filled;
            // The settings start out fresh, so a compared field that fillGameSettings passes over
            // keeps its default and differs from launchSettings wherever that set something else.
            dynamic_cast<const NetworkMessageLaunch &>(*received).fillGameSettings(&filled);
            EXPECT_TRUE(filled == launchSettings()) << filled.toString();
        } else if (wireCase.name == "synchData") {
            const auto &synch = dynamic_cast<const NetworkMessageSynchNetworkGameData &>(*received);
            EXPECT_EQ(synch.getTechCRCFileCount(), 26u);
            EXPECT_EQ(synch.getTechCRCFileList(25), "file25.xml");
            // The last entry is checked with the formula of synchEntries, which shows that name
            // and checksum still belong together at the end of the list.
            EXPECT_EQ(synch.getTechCRCFileCRCList(25), 25u * 7 + 1);
            EXPECT_EQ(synch.getTech(), "tech one");
        }
    }
}

// The rejoin secret keeps the greeting's size and its version text in both
// encodings: it sits after the text's zero, in the field's tail.
TEST_F(MessageWire, TheRejoinSecretRidesInTheVersionFieldsTailInBothEncodings) {
    const std::string secret = "00112233445566778899aabbccddeeff";
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "raw");
        WireForm form(packed);
        MessagePtr plain = builders().at("intro")();
        bool nothingMore = false;
        // The greeting is sent once without a secret to learn its size, 362 bytes packed or 357
        // raw. The second sending is then read with that size, and nothing left waiting means that
        // the secret added no byte.
        const std::size_t plainSize = sentBytes(*plain, packed ? 362 : 357, nothingMore).size();
        // Ownership moves to a pointer of the derived class, which has the setter for the secret.
        // The static_cast is not checked at run time and relies on the intro entry building
        // exactly this class. After release, plain is null and must not be used again.
        auto intro = std::unique_ptr<NetworkMessageIntro>(static_cast<NetworkMessageIntro *>(plain.release()));
        intro->setRejoinSecret(secret);
        const std::string bytes = sentBytes(*intro, plainSize, nothingMore);
        EXPECT_TRUE(nothingMore);
        // After the type byte and the session id (and, packed, the text's length).
        const std::size_t fieldAt = packed ? 7 : 5;
        // Raw, the version field starts at 5, after one type byte and four bytes of session id;
        // packed, it starts two bytes later. The offset of the secret counts from there and is the
        // same in both encodings.
        EXPECT_EQ(secret, bytes.substr(fieldAt + NetworkMessageIntro::rejoinSecretOffset, secret.size()));
        LoopbackPair pair;
        pair.sendRaw(bytes);
        MessagePtr received = ZorvanTest::readMessage(pair.b.get());
        ASSERT_NE(received, nullptr);
        const auto &back = dynamic_cast<const NetworkMessageIntro &>(*received);
        // The text ends at its zero, so the secret behind it must not show up in the version.
        EXPECT_EQ("v1.2.3-dev", back.getVersionString());
        EXPECT_EQ(secret, back.getRejoinSecret());
    }
    // A version text that reaches into the tail leaves no room; a malformed
    // secret is not written.
    NetworkMessageIntro longVersion(1, std::string(100, 'v'), "h", 0, 1, 0, 0, "", 0, "u", "p");
    // The refusal is silent: the secret stays empty, and the version text is not shortened to make
    // room.
    longVersion.setRejoinSecret(secret);
    EXPECT_EQ("", longVersion.getRejoinSecret());
    EXPECT_EQ(std::string(100, 'v'), longVersion.getVersionString());
    NetworkMessageIntro shortVersion(1, "v", "h", 0, 1, 0, 0, "", 0, "u", "p");
    // This text is exactly 32 characters long, so it is its letters and not its length that get it
    // refused.
    shortVersion.setRejoinSecret("not a secret of 32 hex digits!!!");
    EXPECT_EQ("", shortVersion.getRejoinSecret());
}

}  // namespace
