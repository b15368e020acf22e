#pragma once

#include <vector>

namespace Zorvan { namespace Game {

// Which entries the in-game menu offers, in their order. Pausing (and with it
// saving and disconnecting players) belongs to whoever runs the match: the
// host, or a client that administers a headless server. The server checks
// those commands again at the slot they arrive on; the menu only keeps the
// entries away from players who could not use them.
class InGameMenuEntries {
public:
    enum Entry { exitGame, joinOtherTeam, pauseResume, saveGame, disconnectPlayer, keyboardSetup, cancel };

    // What the entries depend on.
    struct Situation {
        bool pausingAllowed = false;
        // The settings' switch-team bit (value 2 of "flagTypes1").
        bool teamSwitchAllowed = false;
        // The local player has a faction that is not an observer.
        bool playerHasPlayingFaction = false;
        // Some slot of the settings is played over the network.
        bool settingsHaveNetworkSlot = false;
        bool scenarioSet = false;
    };

    static std::vector<Entry> entriesFor(const Situation &situation);
    // The language key of the entry's text.
    static const char *languageKey(Entry entry);
    // Whether a client may pause: its session key is the match's administrator
    // key, or the one its own copy of the host's settings names. Keys are
    // above 0; a key of 0 or less never administers.
    static bool clientAdministers(int sessionKey, int matchAdminKey, int clientSettingsAdminKey);
};

}}  // namespace Zorvan::Game
