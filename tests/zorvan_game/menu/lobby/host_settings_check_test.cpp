// What the joining player's lobby takes over from a host's settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu/lobby/host_settings_check.h"

using Zorvan::Game::ControlType;
using Zorvan::Game::GameSettings;
using Zorvan::Game::HostSettingsCheck;

namespace {

// Both slots are usable as built, so a case can spoil slot 1 and still expect slot 0 to pass.
GameSettings twoPlayers() {
    GameSettings settings;
    settings.setFactionCount(2);
    for (int faction = 0; faction < 2; ++faction) {
        settings.setStartLocationIndex(faction, faction);
        settings.setFactionControl(faction, Zorvan::Game::ctNetwork);
        settings.setTeam(faction, faction);
        settings.setResourceMultiplierIndex(faction, 5);
    }
    return settings;
}

TEST(HostSettingsCheck, CountsAndMapGroupsOutsideTheirListsRefuseTheSettings) {
    const struct {
        int factionCount;
        int mapFilter;
        // The rows pair each accepted end with its nearest refused neighbour: counts 0 and 8 pass
        // while -1 and 9 fail, and the map filter has the same limits. A count of 0 is usable.
        bool usable;
    } cases[] = {{0, 0, true}, {8, 8, true}, {9, 0, false}, {-1, 0, false}, {2, 9, false}, {2, -1, false}};
    for (const auto &c : cases) {
        GameSettings settings;
        settings.setFactionCount(c.factionCount);
        settings.setMapFilterIndex(c.mapFilter);
        std::string problem;
        EXPECT_EQ(c.usable, HostSettingsCheck::isUsable(settings, &problem)) << c.factionCount << " " << c.mapFilter;
        // The problem text must be filled exactly when the settings are refused, so a caller can
        // show it as the reason.
        EXPECT_EQ(c.usable, problem.empty()) << problem;
    }
}

TEST(HostSettingsCheck, ASlotOutsideTheRowsTeamsControlsOrMultipliersIsSkipped) {
    const struct {
        const char *what;
        std::function<void(GameSettings &)> change;
    } cases[] = {
        {"start location 12", [](GameSettings &s) { s.setStartLocationIndex(1, 12); }},
        {"start location -1", [](GameSettings &s) { s.setStartLocationIndex(1, -1); }},
        {"team 20", [](GameSettings &s) { s.setTeam(1, 20); }},
        {"control 12", [](GameSettings &s) { s.setFactionControl(1, static_cast<ControlType>(12)); }},
        {"multiplier 45", [](GameSettings &s) { s.setResourceMultiplierIndex(1, 45); }},
    };
    for (const auto &c : cases) {
        GameSettings settings = twoPlayers();
        c.change(settings);
        std::string problem;
        // One bad slot must not cost the others: slot 0 is still usable beside the spoiled slot 1,
        // and the message names the slot by its zero-based index.
        EXPECT_TRUE(HostSettingsCheck::isSlotUsable(settings, 0, &problem)) << c.what;
        EXPECT_FALSE(HostSettingsCheck::isSlotUsable(settings, 1, &problem)) << c.what;
        EXPECT_NE(std::string::npos, problem.find("faction 1")) << problem;
    }
    // The other side of the limits: multiplier 44 passes where 45 failed above, and start location
    // 7 and team 8 are still accepted.
    GameSettings edges = twoPlayers();
    edges.setStartLocationIndex(1, 7);
    edges.setTeam(1, 8);
    edges.setResourceMultiplierIndex(1, 44);
    edges.setFactionControl(1, Zorvan::Game::ctNetworkCpuMega);
    // A caller that doesn't want the reason may pass null for a usable slot.
    EXPECT_TRUE(HostSettingsCheck::isSlotUsable(edges, 1, nullptr));
}

TEST(HostSettingsCheck, OnlyPlainNamesAreContentNames) {
    for (const char *name : {"emberfield", "twin_fords", "fen-land 2"}) {
        EXPECT_TRUE(HostSettingsCheck::isPlainContentName(name)) << name;
    }
    // Spaces and hyphens pass in "fen-land 2", so "a;rm -rf" is refused for its semicolon. The
    // empty name and the lone dots fail too, though they hold no separator.
    for (const char *name : {"", "..", ".", "../../x", "a/b", "/etc", "a;rm -rf", "$(x)", "a`b`", "a|b"}) {
        EXPECT_FALSE(HostSettingsCheck::isPlainContentName(name)) << name;
    }
}

}  // namespace
