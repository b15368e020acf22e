#include "game/join_in_progress.h"

#include <chrono>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "game/console/peer_languages.h"
#include "global/config.h"
#include "global/download_limits.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "network/network_text_format.h"
#include "platform/posix/miniftpclient.h"
#include "platform/sdl/thread.h"
#include "util/compression_utils.h"
#include "util/error_reason.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::FtpClientEventKind;
using Shared::Platform::FtpClientResultPair;
using Shared::Platform::FTPClientThread;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

const char *const JoinInProgress::hostSaveName = "talvor-saved-server.zip";
const char *const JoinInProgress::fetchedSaveName = "talvor-saved-client.zip";
const char *const JoinInProgress::unpackedSaveName = "talvor-saved-client.xml";

JoinInProgress::JoinInProgress(ClientInterface &client) : client(client) {}

JoinInProgress::~JoinInProgress() { stopDownload(); }

std::string JoinInProgress::saveFolder() { return getUpdateTempFolder(); }

JoinInProgress::Stage JoinInProgress::getStage() const { return stage; }

std::string JoinInProgress::getError() const { return error; }

void JoinInProgress::update() {
    if (stage == failed || stage == saveReady) {
        return;
    }
    if (!client.isConnected()) {
        client.takeHostsLastWord();
        fail("The host closed the connection before the player could join");
        return;
    }
    switch (stage) {
    case waitingForSettings:
        if (client.getIntroReplySent() && client.getGameSettingsReceived() && client.isJoiningGameInProgress()) {
            askToBeLetIn();
        }
        break;
    case waitingForHost:
        if (client.getServerReadyForJoin()) {
            requestSave();
        }
        break;
    case fetchingSave:
        takeArrivedSave();
        break;
    default:
        break;
    }
}

// The others are told in their own languages (a text of the language file
// takes the name in its one place only), then the host is asked.
void JoinInProgress::askToBeLetIn() {
    Lang &lang = Lang::getInstance();
    const GameSettings settings = *client.getGameSettings();
    const std::string name = client.getHumanPlayerName(-1);
    for (const std::string &language : PeerLanguages::ofSettings(lang, settings)) {
        const std::string format = lang.hasString("JoinPlayerToCurrentGameLaunch", language)
                                       ? lang.getString("JoinPlayerToCurrentGameLaunch", language)
                                       : "Player: %s is about to join the game, please wait...";
        client.sendTextMessage(substitutePlaceholder(format, "%s", name), -1, lang.isLanguage(language), language);
    }
    client.broadcastGameStart(&settings);
    stage = waitingForHost;
}

void JoinInProgress::requestSave() {
    const FTPClientThread::FolderPair none("", "");
    // Only the host's temporary files are asked for: the content folders and
    // the unpacking tool stay unused. The host serves the save to this
    // session alone: the login's password is the secret its greeting gave.
    download.reset(new FTPClientThread(client.getServerFTPPort(), client.getServerIpAddress(), none, none, none, none,
                                       this, "", "", "", 0, saveFolder(), client.getRejoinSecret()));
    download->setDownloadLimits(downloadLimits(Config::getInstance()));
    download->start();
    download->addFileToRequests(fetchedSaveName, hostSaveName);
    stage = fetchingSave;
}

void JoinInProgress::FTPClient_CallbackEvent(const std::string &itemName, FtpClientEventKind kind,
                                             const FtpClientResultPair &result, void *) {
    if (kind != Shared::Platform::fceTempFile || itemName != fetchedSaveName) {
        return;
    }
    std::lock_guard<std::mutex> lock(arrivalMutex);
    arrived = true;
    arrivalFailed = result.first != Shared::Platform::fcrSuccess;
    arrivalText = result.second;
}

void JoinInProgress::takeArrivedSave() {
    bool done = false;
    bool downloadFailed = false;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(arrivalMutex);
        done = arrived;
        downloadFailed = arrivalFailed;
        text = arrivalText;
    }
    if (!done) {
        return;
    }
    stopDownload();
    const std::string folder = saveFolder();
    if (downloadFailed) {
        failOnceTheHostSaysWhy("The host's saved game could not be fetched: " + text);
        return;
    }
    if (!unpack(folder + fetchedSaveName, folder + unpackedSaveName)) {
        fail(std::string("The host's saved game is damaged or too large: ") + fetchedSaveName);
        return;
    }
    stage = saveReady;
}

bool JoinInProgress::unpack(const std::string &archive, const std::string &savedGame) {
    return Shared::Util::runCompressionTool(archive, savedGame, maxSavedGameBytes);
}

std::unique_ptr<Game> JoinInProgress::newMatch(Program *program, bool masterserverMode) const {
    if (stage != saveReady) {
        throw talvor_runtime_error("The host's saved game has not arrived yet", true);
    }
    const GameSettings settings = *client.getGameSettings();
    return Game::newMatchFromSavedGame(saveFolder() + unpackedSaveName, program, masterserverMode, &settings);
}

void JoinInProgress::failOnceTheHostSaysWhy(const std::string &text) {
    // A host that drops this player ends its fetch along with the game
    // connection; its word of why comes on the game connection behind all
    // it sent before. The lobby reads a message an update: a player stopped
    // for a while has a long backlog, read here whole, a part each update
    // so that the window still draws.
    constexpr int64_t hostsWordWaitMillis = 10000;
    constexpr int backlogMillisPerUpdate = 100;
    try {
        client.readBacklogForDroppedReason(backlogMillisPerUpdate);
    } catch (const std::exception &refused) {
        fail(Shared::Util::errorReason(refused));
        return;
    }
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (fetchFailedMillis < 0) {
        fetchFailedMillis = now;
    }
    if (!client.getDroppedReason().empty() || now - fetchFailedMillis >= hostsWordWaitMillis) {
        fail(text);
    }
}

void JoinInProgress::fail(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                             __LINE__, text.c_str());
    // A fetch or a connection the host ended as it dropped this player
    // fails for the host's reason.
    const std::string dropped = client.getDroppedReason();
    error = dropped.empty() ? text : dropped;
    stage = failed;
}

void JoinInProgress::stopDownload() {
    if (download == nullptr) {
        return;
    }
    download->setCallbackInterface(nullptr);
    download->signalQuit();
    if (!download->shutdownAndWait()) {
        // Still in a transfer: it ends by itself, bounded by its time-outs.
        Shared::Platform::Thread::deleteWhenFinished(download.release());
        return;
    }
    download.reset();
}

}}  // namespace Zorvan::Game
