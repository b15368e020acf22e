/*
 * Builds the in-game menu's choices from the facts of a match and names the language key for each
 * text. It keeps no state, so equal situations give equal lists, with leaving first and key setup
 * and cancel last.
 */
#include "game/in_game_menu_entries.h"

namespace Zorvan { namespace Game {

std::vector<InGameMenuEntries::Entry> InGameMenuEntries::entriesFor(const Situation &situation) {
    std::vector<Entry> entries{exitGame};
    if (situation.teamSwitchAllowed && situation.playerHasPlayingFaction) {
        entries.push_back(joinOtherTeam);
    }
    if (situation.pausingAllowed) {
        entries.push_back(pauseResume);
        // A network custom match cannot be resumed by its players together.
        if (!situation.settingsHaveNetworkSlot || situation.scenarioSet) {
            entries.push_back(saveGame);
        }
        // With pausing allowed, a network slot and no scenario, disconnecting is offered but
        // saving is not.
        if (situation.settingsHaveNetworkSlot) {
            entries.push_back(disconnectPlayer);
        }
    }
    entries.push_back(keyboardSetup);
    entries.push_back(cancel);
    return entries;
}

const char *InGameMenuEntries::languageKey(Entry entry) {
    switch (entry) {
    case exitGame:
        return "ExitGameMenu";
    case joinOtherTeam:
        return "JoinOtherTeam";
    case pauseResume:
        return "PauseResumeGame";
    case saveGame:
        return "SaveGame";
    case disconnectPlayer:
        return "DisconnectNetorkPlayer";
    case keyboardSetup:
        return "KeyboardsetupL";
    case cancel:
        // Shares the final return with values outside the enum, so the result is never null.
        break;
    }
    return "Cancel";
}

bool InGameMenuEntries::clientAdministers(int sessionKey, int matchAdminKey, int clientSettingsAdminKey) {
    // Without this test a session key of 0 would match an administrator key of 0.
    if (sessionKey <= 0) {
        return false;
    }
    return sessionKey == matchAdminKey || sessionKey == clientSettingsAdminKey;
}

}}  // namespace Zorvan::Game
