// From the joining player's lobby into the match: the host's launch, checked
// before anything becomes a folder name, and the way into a match that is
// already running.
#include "menu/lobby/menu_state_connected_game.h"

#include <exception>
#include <memory>

#include "game/console/peer_languages.h"
#include "game/game.h"
#include "game/join_in_progress.h"
#include "global/checked_text_format.h"
#include "global/lang.h"
#include "main/program/program.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "util/error_reason.h"

namespace Zorvan { namespace Game {

bool MenuStateConnectedGame::updateJoinInProgress(ClientInterface &client) {
    if (joinInProgress == nullptr) {
        if (!client.isJoiningGameInProgress() || !shownSettingsValid) return false;
        if (!joinWelcomeSent) {
            joinWelcomeSent = true;
            sendJoinWelcome(client);
        }
        // The player looks at the match's set-up first; Play now asks in.
        if (!joinPlayRequested) return false;
        joinInProgress = std::make_unique<JoinInProgress>(client);
    }
    joinInProgress->update();
    switch (joinInProgress->getStage()) {
    case JoinInProgress::failed:
        refuseJoin(client, joinInProgress->getError());
        return false;
    case JoinInProgress::saveReady:
        try {
            std::unique_ptr<Game> match = joinInProgress->newMatch(program);
            launchingNewGame = true;
            joinInProgress.reset();
            // Deletes the menus with this screen: nothing of it is touched after.
            program->setState(match.release());
            return true;
        } catch (const std::exception &error) {
            refuseJoin(client, Shared::Util::errorReason(error));
        }
        return false;
    default:
        return false;
    }
}

// Each player of the match reads the newcomer's greeting in its own language.
// Language files come with downloaded content, so their text is filled only
// through the checked format.
void MenuStateConnectedGame::sendJoinWelcome(ClientInterface &client) {
    static const char *const english = "Player: %s has connected to the game and would like to join.";
    Lang &lang = Lang::getInstance();
    const std::string name = client.getHumanPlayerName(-1);
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        const std::string translated = lang.hasString("JoinPlayerToCurrentGameWelcome", language)
                                           ? lang.getString("JoinPlayerToCurrentGameWelcome", language)
                                           : english;
        client.sendTextMessage(CheckedTextFormat::format(translated, english, {name}), -1, lang.isLanguage(language),
                               language);
    }
}

// The player is told once why the match could not be joined; the connection
// closes, so no later update tries again and nothing stale is loaded.
void MenuStateConnectedGame::refuseJoin(ClientInterface &client, const std::string &error) {
    const std::string firstLine = error.substr(0, error.find('\n'));
    joinInProgress.reset();
    logRefusal("joining the running match failed: " + firstLine);
    console.addLine(firstLine);
    hostError = firstLine;
    setStatus(firstLine);
    client.close();
}

void MenuStateConnectedGame::launchMatch() {
    // The settings as the client interface took them from the launch: the
    // own faction index is set there. They are checked as the lobby's are,
    // before anything becomes a folder name.
    GameSettings launched = *clientInterface()->getGameSettings();
    std::string problem;
    bool usable = HostSettingsCheck::isUsable(launched, &problem);
    for (int faction = 0; usable && faction < launched.getFactionCount(); ++faction) {
        usable = HostSettingsCheck::isSlotUsable(launched, faction, &problem);
    }
    if (usable) {
        try {
            launched.checkContentNames();
        } catch (const std::exception &error) {
            usable = false;
            problem = Shared::Util::errorReason(error);
        }
    }
    if (usable) usable = prepareScenarioLaunch(launched, problem);
    launchingNewGame = true;
    if (!usable) {
        // One message, and the connection closes cleanly: no later update
        // retries a launch that cannot start.
        logRefusal("the host's launch was refused: " + problem);
        clientInterface()->close();
        setStatus(text("Disconnected"));
        launchingNewGame = false;
        return;
    }
    program->setState(new Game(program, launched, false));
}

}}  // namespace Zorvan::Game
