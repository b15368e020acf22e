/*
 * Checks which setups of factions are accepted while players hold slots. Each case turns a short
 * list of seats into game settings, hands them to a check built from the table of connected slots,
 * and looks for a part of the expected reason, where an empty reason means accepted. Slots without
 * a player may be opened, closed or given to computers, but a connected player's slot must stay a
 * network one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/game_settings.h"
#include "network/admin_slot_check.h"

using namespace Zorvan::Game;

namespace {

// The place in the list is the faction's index; slot counts from 0.
struct Seat {
    int slot;
    ControlType control;
};

GameSettings setupOf(const std::vector<Seat> &seats) {
    GameSettings settings;
    settings.setFactionCount(static_cast<int>(seats.size()));
    for (size_t faction = 0; faction < seats.size(); ++faction) {
        settings.setStartLocationIndex(static_cast<int>(faction), seats[faction].slot);
        settings.setFactionControl(static_cast<int>(faction), seats[faction].control);
    }
    return settings;
}

// Players are connected on slots 1 (the administrator) and 3; slots 0 and 2
// are free.
TEST(AdminSlotCheck, FreeSlotsChangeAndConnectedPlayersKeepTheirs) {
    // Entries past the four given are false, so those slots are free too.
    const bool connected[GameConstants::maxPlayers] = {false, true, false, true};
    const AdminSlotCheck check(connected);
    const struct {
        const char *what;
        std::vector<Seat> seats;
        // Held and doubled slots are named counting from 1, so seat 3 is expected as "slot 4"; the
        // slot outside the table is expected by its raw index, 8.
        const char *refusal;  // a part of the reason, or "" when taken
    } cases[] = {
        {"free slots opened as computers", {{0, ctCpuEasy}, {1, ctNetwork}, {2, ctCpuMega}, {3, ctNetwork}}, ""},
        {"a free slot closed, another an open seat", {{1, ctNetwork}, {2, ctNetwork}, {3, ctNetwork}}, ""},
        {"in any faction order", {{3, ctNetwork}, {0, ctNetworkCpu}, {1, ctNetwork}}, ""},
        {"a connected player beyond a smaller map", {{1, ctNetwork}, {3, ctNetworkUnassigned}}, ""},
        {"a connected player's slot closed", {{1, ctNetwork}, {0, ctCpu}}, "slot 4 is held"},
        {"the own slot closed", {{3, ctNetwork}}, "slot 2 is held"},
        {"a connected player's slot given to a computer", {{1, ctNetwork}, {3, ctCpuUltra}}, "slot 4 is held"},
        {"a connected player's slot taken as the own", {{1, ctNetwork}, {3, ctHuman}}, "slot 4 is held"},
        {"the own slot given to a computer", {{1, ctCpu}, {3, ctNetwork}}, "slot 2 is held"},
        {"two factions on one slot", {{1, ctNetwork}, {3, ctNetwork}, {3, ctCpu}}, "two factions at slot 4"},
        {"a slot outside the table", {{1, ctNetwork}, {3, ctNetwork}, {8, ctCpu}}, "at slot 8"},
        {"a closed control among the occupied", {{1, ctNetwork}, {3, ctNetwork}, {0, ctClosed}}, "the control 0"},
        {"a control no lobby knows", {{1, ctNetwork}, {3, ctNetwork}, {0, static_cast<ControlType>(40)}},
         "the control 40"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.what);
        const std::string reason = check.reasonToRefuse(setupOf(entry.seats));
        // The empty case needs its own comparison: a search for "" succeeds in every text, so an
        // unwanted refusal would pass.
        if (std::string(entry.refusal).empty()) {
            EXPECT_EQ("", reason);
        } else {
            EXPECT_NE(std::string::npos, reason.find(entry.refusal)) << reason;
        }
    }
}

TEST(AdminSlotCheck, AFactionCountOutsideTheTableIsRefused) {
    // With nobody connected, no held slot can be the cause of the refusal.
    const bool nobody[GameConstants::maxPlayers] = {};
    GameSettings settings = setupOf({{0, ctCpu}});
    for (const int count : {-1, 9}) {
        // The count is changed after the single seat is set, so that seat stays as it was.
        settings.setFactionCount(count);
        EXPECT_NE("", AdminSlotCheck(nobody).reasonToRefuse(settings)) << count;
    }
}

}  // namespace
