// Which of the headless server's settings answer its administrator's edit,
// and which were sent before the server read it.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "menu/lobby/admin_edit_answer.h"

using Zorvan::Game::AdminEditAnswer;
using Zorvan::Game::GameSettings;

namespace {

// The slot number doubles as start location and team, so slot 1 begins on team 1 as "highguard".
// Both tests build the state before the edit and the edit itself from here, so the two differ only
// where a caller changes something.
GameSettings twoPlayersOn(const char *map, const char *description) {
    GameSettings settings;
    settings.setMap(map);
    settings.setDescription(description);
    settings.setTileset("fenland");
    settings.setTech("emberfield");
    settings.setFactionCount(2);
    for (int faction = 0; faction < 2; ++faction) {
        settings.setStartLocationIndex(faction, faction);
        settings.setFactionControl(faction, Zorvan::Game::ctNetwork);
        settings.setFactionTypeName(faction, "highguard");
        settings.setTeam(faction, faction);
        settings.setResourceMultiplierIndex(faction, 5);
        settings.setNetworkPlayerName(faction, faction == 0 ? "Admin" : "Charlie");
    }
    return settings;
}

// The administrator moved from Eight Hollows to Four Meres and gave the
// second player another faction and team.
GameSettings edit() {
    // Slot 0 stays as it was; in slot 1 the team goes from 1 to 2, which is why the cases below
    // put back team 1 and "highguard" to imitate settings from before the edit.
    GameSettings sent = twoPlayersOn("four_meres", "Four Meres");
    sent.setFactionTypeName(1, "marshfolk");
    sent.setTeam(1, 2);
    return sent;
}

TEST(AdminEditAnswer, OnlyTheServersSettingsAfterTheEditAnswerIt) {
    const struct {
        const char *what;
        std::function<void(GameSettings &)> change;
        // True where the received settings count as the answer although they may differ from the
        // edit, as with a player name or the map's file name under an unchanged description.
        bool answers;
    } cases[] = {
        {"the edit as sent", [](GameSettings &) {}, true},
        {"an absent player named ???", [](GameSettings &s) { s.setNetworkPlayerName(1, "???"); }, true},
        {"the server's own map kept under the edit's description", [](GameSettings &s) { s.setMap("twin_fords"); },
         true},
        {"the map before the edit", [](GameSettings &s) { s = twoPlayersOn("eight_hollows", "Eight Hollows"); }, false},
        {"the other player's faction before the edit", [](GameSettings &s) { s.setFactionTypeName(1, "highguard"); },
         false},
        {"the other player's team before the edit", [](GameSettings &s) { s.setTeam(1, 1); }, false},
        {"a slot before it was opened", [](GameSettings &s) { s.setFactionCount(1); }, false},
        {"the fog before the edit", [](GameSettings &s) { s.setFogOfWar(!s.getFogOfWar()); }, false},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps one case's change from leaking into the next.
        GameSettings received = edit();
        c.change(received);
        EXPECT_EQ(c.answers, AdminEditAnswer::answers(edit(), received)) << c.what;
    }
}

// The server's older settings wait until its answer; a refused edit (never
// answered) gives way to the server's settings once the bound passed.
TEST(AdminEditAnswer, OlderSettingsWaitForTheAnswerOrTheBound) {
    // Times are passed in as plain numbers, so the test steps through the wait without sleeping.
    const std::time_t sent = 1000;
    const GameSettings before = twoPlayersOn("eight_hollows", "Eight Hollows");
    AdminEditAnswer answer;
    EXPECT_FALSE(answer.holdsBack(before, sent)) << "nothing sent yet";

    answer.editSent(edit(), sent);
    EXPECT_TRUE(answer.holdsBack(before, sent + 1));
    // The order of these calls matters: the matching settings end the wait, so the same older
    // settings held back one line above are let through one line below.
    EXPECT_FALSE(answer.holdsBack(edit(), sent + 1)) << "the answer";
    EXPECT_FALSE(answer.holdsBack(before, sent + 2)) << "after the answer, a later change is the server's";

    // The first wait is over, so a second edit has to start a new one before the bound can be
    // tried.
    answer.editSent(edit(), sent);
    // The bound itself already counts as expired: one second short of it the older settings are
    // still held back, and exactly on it they pass.
    EXPECT_TRUE(answer.holdsBack(before, sent + AdminEditAnswer::boundSeconds - 1));
    EXPECT_FALSE(answer.expired(sent + AdminEditAnswer::boundSeconds - 1));
    EXPECT_TRUE(answer.expired(sent + AdminEditAnswer::boundSeconds));
    EXPECT_FALSE(answer.holdsBack(before, sent + AdminEditAnswer::boundSeconds)) << "refused: the server's stand";
    // No time is passed here, so an earlier call must have ended the wait, not the clock alone.
    EXPECT_FALSE(answer.isAwaiting());
}

}  // namespace
