// The joining player's lobby, once per frame: the host's messages taken in,
// its settings shown when they change, the administrator's edits sent once
// they settle, the notices to the other players, and the hand-over to the
// match.
#include "menu/lobby/menu_state_connected_game.h"

#include <ctime>
#include <cstdio>
#include <exception>

#include "game/console/peer_languages.h"
#include "global/checked_text_format.h"
#include "global/lang.h"
#include "network/client_interface.h"

namespace Zorvan { namespace Game {

namespace {

// The notices the lobby tells the others go to the console the program was
// started from as well: what a player reads whose window is out of sight.
void logNotice(const std::string &text) { std::fprintf(stderr, "Lobby: %s\n", text.c_str()); }

}  // namespace

void MenuStateConnectedGame::update() {
    ClientInterface *client = clientInterface();
    if (client == nullptr || launchingNewGame) return;
    try {
        if (client->isConnected()) client->updateLobby();
    } catch (const std::exception &error) {
        const std::string what = error.what();
        hostError = what.substr(0, what.find('\n'));
        logRefusal("the host's message was refused: " + hostError);
        setStatus(hostError);
    }
    if (!client->isConnected()) {
        // A refusal stays on the status line. A host that went away is
        // closed on this side too, so that the interface's own step stops
        // reporting the lost connection.
        setStatus(hostError.empty() ? text("Disconnected") : hostError);
        if (client->isHandshakeComplete()) client->close();
        return;
    }
    if (adminSettingsPending && std::time(nullptr) - adminChangeTime >= adminSettleSeconds) {
        sendAdminSettingsToServer(*client);
    }
    // While an administrator's edit waits to be sent, the host's older
    // settings would undo it on screen: they are taken once it went out.
    if (!adminSettingsPending && client->getGameSettingsReceivedCount() != appliedSettingsCount) {
        appliedSettingsCount = client->getGameSettingsReceivedCount();
        takeOverSettings(*client->getGameSettings());
        dataSynchShown = false;
        refreshStatus(*client);
    }
    if (!dataSynchShown && client->getDataCheckReceived() && hostChecksContent()) {
        showDataSynch(*client);
        refreshStatus(*client);
    }
    takeDownloadEvents();
    for (const std::string &line : modLookup->takeConsoleLines()) console.addLine(line, true);
    if (contentCheckDue && !hostChecksContent()) checkContent(*client);
    chatManager.updateNetwork();
    console.update();
    if (updateJoinInProgress(*client)) return;
    if (client->getLaunchGame() && shownSettingsValid) launchMatch();
}

// A notice to every player in their own language. Language files come with
// downloaded content, so their texts are filled only through the checked
// format.
void MenuStateConnectedGame::sendNotice(const char *key, const std::string &english,
                                        const CheckedTextFormat::Arguments &arguments) {
    ClientInterface *client = clientInterface();
    if (client == nullptr) return;
    Lang &lang = Lang::getInstance();
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client->getGameSettings())) {
        client->sendTextMessage(CheckedTextFormat::formatLanguageText(lang, key, language, english, arguments), -1,
                                lang.isLanguage(language), language);
    }
    // Missing content, download progress by the quarter, extracting,
    // arrived or failed.
    logNotice(CheckedTextFormat::format(english, english, arguments));
}

}}  // namespace Zorvan::Game
