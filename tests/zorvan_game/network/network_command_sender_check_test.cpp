#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "global/game_settings.h"
#include "network/network_command.h"
#include "network/network_command_sender_check.h"
#include "network/network_text_format.h"
#include "network/session_key.h"

using namespace Zorvan::Game;

namespace {

// The record as a peer's 32 bytes would decode (little-endian wire image:
// fromFactionIndex at byte 19, unitFactionIndex at byte 22).
NetworkCommand record(int kind, int unitId, int fromFaction, int unitFaction, int commandTypeId = 0) {
    NetworkCommand command(nullptr, kind, unitId, commandTypeId, Shared::Graphics::Vec2i(1, 1), -1, -1, 0, false, 0,
                           0, 0);
    unsigned char bytes[sizeof(NetworkCommand)];
    std::memcpy(bytes, static_cast<const void *>(&command), sizeof bytes);
    bytes[19] = static_cast<unsigned char>(fromFaction);
    bytes[22] = static_cast<unsigned char>(unitFaction);
    NetworkCommand decoded;
    std::memcpy(static_cast<void *>(&decoded), bytes, sizeof bytes);
    return decoded;
}

TEST(NetworkCommandSenderCheck, OnlyTheSendersOwnActionsPass) {
    GameSettings settings;
    settings.setFactionCount(3);
    settings.setTeam(0, 0);
    settings.setTeam(1, 1);
    settings.setTeam(2, 1);
    const NetworkCommandSenderCheck::UnitLookup units = [](int id) {
        NetworkCommandSenderCheck::UnitFacts facts;
        facts.faction = id >= 10 && id < 13 ? id - 10 : -1;
        return facts;
    };
    const struct {
        NetworkCommand command;
        bool sharedUnits;
        bool admin;
        bool passes;
        const char *what;
    } cases[] = {
        {record(nctGiveCommand, 11, 1, 1), false, false, true, "own unit"},
        {record(nctGiveCommand, 10, 1, 0), false, false, false, "another faction's unit"},
        {record(nctGiveCommand, 12, 1, 2), false, false, false, "a team mate's unit without sharing"},
        {record(nctGiveCommand, 12, 1, 2), true, false, true, "a team mate's unit with sharing"},
        {record(nctGiveCommand, 11, 1, 0), false, false, false, "unit faction index differs"},
        {record(nctGiveCommand, 99, 1, 1), false, false, false, "no such unit"},
        {record(nctCancelCommand, 11, 1, 0), false, false, true, "cancel of own unit"},
        {record(nctSetMeetingPoint, 10, 1, 0), false, false, false, "meeting point of another's unit"},
        {record(nctGiveCommand, 11, 0, 1), false, false, false, "sent as another faction"},
        {record(nctSwitchTeam, 1, 1, 0), false, false, true, "own team switch"},
        {record(nctSwitchTeamVote, 2, 1, 0), false, false, false, "a vote for another faction"},
        {record(nctPlayerStatusChange, 1, 1, 0), false, true, false, "status change from a client"},
        {record(nctPauseResume, 1, 1, 0), false, false, false, "pause from a player"},
        {record(nctPauseResume, 1, 1, 0), false, true, true, "pause from the administrating player"},
        {record(nctDisconnectNetworkPlayer, 2, 1, 0, 2), false, false, false, "kick from a player"},
        {record(nctDisconnectNetworkPlayer, 2, 1, 0, 2), false, true, true, "kick from the administrating player"},
    };
    for (const auto &c : cases) {
        settings.setFlagTypes1(c.sharedUnits ? static_cast<uint32_t>(flagSharedTeamUnits) : 0u);
        const NetworkCommandSenderCheck check(settings, 1, c.admin);
        const bool passes = check.reasonToDrop(c.command).empty() &&
                            check.reasonToDropForUnit(c.command, units(c.command.getUnitId())).empty();
        EXPECT_EQ(c.passes, passes) << c.what;
    }
}

TEST(SessionKey, KeysArePositiveAndMaskedInTexts) {
    for (int draw = 0; draw < 200; ++draw) {
        EXPECT_GT(drawSessionKey(), 0);
    }
    EXPECT_EQ("*******89", maskSessionKey(123456789));
    EXPECT_EQ("**", maskSessionKey(42));
    EXPECT_EQ(std::string::npos, maskSessionKey(987654321).find("9876"));
}

TEST(NetworkTextFormat, ALanguageTextIsNeverAFormat) {
    EXPECT_EQ("Player Ann, disconnected", substitutePlaceholder("Player %s, disconnected", "%s", "Ann"));
    EXPECT_EQ("%n %x Ann %s", substitutePlaceholder("%n %x %s %s", "%s", "Ann"));
    EXPECT_EQ("no placeholder", substitutePlaceholder("no placeholder", "%d", "2"));
    EXPECT_EQ("at least 2", substitutePlaceholder("at least %d", "%d", "2"));
    EXPECT_EQ(4094u, substitutePlaceholder(std::string(5000, 'a'), "%s", "x").size());
}

}  // namespace
