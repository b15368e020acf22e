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
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "sound/sound_renderer.h"
#include "sound/str_sound.h"
#include "util/error_reason.h"

namespace Zorvan { namespace Game {

namespace {

// The notices the lobby tells the others go to the console the program was
// started from as well: what a player reads whose window is out of sight.
void logNotice(const std::string &text) { std::fprintf(stderr, "Lobby: %s\n", text.c_str()); }

const int pingIntervalSeconds = 5;
// The host is given up after this many seconds without its ping, once more
// than this many pings went out.
const double silentHostSeconds = 30.0;
const int pingsBeforeTimeOut = 5;
const char *const timedOutEnglish = "The connection to the host timed out";

}  // namespace

void MenuStateConnectedGame::update() {
    ClientInterface *client = clientInterface();
    if (client == nullptr || launchingNewGame) return;
    try {
        if (client->isConnected()) client->updateLobby();
    } catch (const std::exception &error) {
        const std::string what = Shared::Util::errorReason(error);
        hostError = what.substr(0, what.find('\n'));
        logRefusal("the host's message was refused: " + hostError);
        setStatus(hostError);
    }
    if (!client->isConnected()) {
        // A host that went away, a refusal or a time-out: the player goes
        // back to the screen the lobby came from and reads why there.
        const std::string closed = client->takeCloseReason();
        if (leaveReason.empty() && hostError.empty()) leaveReason = closed;
        if (leaveReason.empty()) leaveReason = hostError.empty() ? text("Disconnected") : hostError;
        setStatus(leaveReason);
        returnToJoinMenu();
        return;
    }
    pingHost(*client);
    if (!client->isConnected()) return;
    if (adminSettingsPending && std::time(nullptr) - adminChangeTime >= adminSettleSeconds) {
        sendAdminSettingsToServer(*client);
    }
    // While an administrator's edit waits to be sent, the host's older
    // settings would undo it on screen: they are taken once it went out.
    if (!adminSettingsPending) takeHostSettings(*client);
    if (!dataSynchShown && client->getDataCheckReceived() && hostChecksContent()) {
        showDataSynch(*client);
        refreshStatus(*client);
    }
    takeDownloadEvents();
    for (const std::string &line : modLookup->takeConsoleLines()) console.addLine(line, true);
    if (contentCheckDue && !hostChecksContent()) checkContent(*client);
    sendNameChange(*client);
    showInfoLine(*client);
    announceJoinedPlayers();
    chatManager.updateNetwork();
    console.update();
    if (updateJoinInProgress(*client)) return;
    if (client->getLaunchGame() && shownSettingsValid) launchMatch();
}

// A ping every few seconds tells the host this player is there, and the
// host's own pings say it still is. A host silent for long enough is given
// up, but only after the first pings had time to be answered, and never while
// content or a running match's save is on its way: a host busy serving them
// may answer late.

// Settings the server sent before it read the administrator's last edit are
// passed over until its answer comes or the answer's bound passes.
void MenuStateConnectedGame::takeHostSettings(ClientInterface &client) {
    const std::time_t now = std::time(nullptr);
    const bool fresh = client.getGameSettingsReceivedCount() != appliedSettingsCount;
    if (!fresh && !adminEditAnswer.expired(now)) return;
    appliedSettingsCount = client.getGameSettingsReceivedCount();
    if (adminEditAnswer.holdsBack(*client.getGameSettings(), now)) return;
    takeOverSettings(*client.getGameSettings());
    dataSynchShown = false;
    refreshStatus(client);
}

void MenuStateConnectedGame::pingHost(ClientInterface &client) {
    const std::time_t now = std::time(nullptr);
    if (now - lastPingTime < pingIntervalSeconds) return;
    lastPingTime = now;
    client.sendPingMessage(pingIntervalSeconds, now);
    if (pingCount++ <= pingsBeforeTimeOut || client.getLastPingLag() < silentHostSeconds) return;
    // Anything the host sent meanwhile counts.
    client.updateLobby();
    const double lag = client.getLastPingLag();
    if (!client.isConnected() || client.isJoiningGameInProgress() || lag < silentHostSeconds ||
        hasRunningDownloads()) {
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), " : %.2f", lag);
    Lang &lang = Lang::getInstance();
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        client.sendTextMessage(
            CheckedTextFormat::formatLanguageText(lang, "ConnectionTimedOut", language, timedOutEnglish, {}) +
                seconds,
            -1, false, language);
    }
    leaveReason = text("ConnectionTimedOut") + seconds;
    logRefusal(CheckedTextFormat::format(timedOutEnglish, timedOutEnglish, {}) + seconds);
    client.close();
}

void MenuStateConnectedGame::showInfoLine(ClientInterface &client) {
    if (!client.getIntroReplySent()) return;
    const char *key = client.isJoiningGameInProgress() ? "QVGameStatus2" : "WaitingHost";
    if (key == infoLineKey) return;
    infoLineKey = key;
    labelInfo.setText(text(key));
}

// A player who took a seat is heard; one who left is not, so the next
// newcomer is heard again. The music plays again at its configured volume.
void MenuStateConnectedGame::announceJoinedPlayers() {
    if (!shownSettingsValid) return;
    int joined = 0;
    for (int faction = 0; faction < shownSettings.getFactionCount(); ++faction) {
        const std::string &name = shownSettings.getNetworkPlayerName(faction);
        if (shownSettings.getFactionControl(faction) == ctNetwork && !name.empty() && name != "???") ++joined;
    }
    if (joined > joinedPlayerCount) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getAttentionSound());
        if (Shared::Sound::StrSound *music = CoreData::getInstance().getMenuMusic()) {
            music->setVolume(static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic", "90")) / 100.0f);
        }
    }
    joinedPlayerCount = joined;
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
