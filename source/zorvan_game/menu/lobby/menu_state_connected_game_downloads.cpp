// Content the joining player lacks: told to the others once per name, asked
// about, fetched from the host's file server or the mod server, and shown in
// the lists once it arrived.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "global/checked_text_format.h"
#include "global/config.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/scoped_resource_renderer.h"
#include "global/core_data.h"
#include "global/text_key.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "platform/common/folder_checksum.h"
#include "sound/sound_renderer.h"
#include "util/checksum.h"

namespace Zorvan { namespace Game {

namespace {

// A missing name is asked about again only after this many seconds.
const int askAgainSeconds = 7;

struct KindTexts {
    const char *missing;
    const char *missingEnglish;
    const char *question;
    const char *nowDownloading;
    const char *nowDownloadingEnglish;
    const char *failed;
    const char *failedEnglish;
    const char *arrived;
    const char *arrivedEnglish;
    // Tilesets and tech trees come as archives.
    const char *failedSuffix;
};

const KindTexts kindTexts[LobbyDownloads::kindCount] = {
    {textKey("DataMissingMap"), "Player: %s is missing the map: %s", textKey("DownloadMissingMapQuestion"),
     textKey("DataMissingMapNowDownloading"), "Player: %s is attempting to download the map: %s",
     textKey("DataMissingMapFailDownload"),
     "Player: %s FAILED to download the map: [%s] using CURL version [%s]",
     textKey("DataMissingMapSuccessDownload"), "Player: %s SUCCESSFULLY downloaded the map: %s", ""},
    {textKey("DataMissingTileset"), "Player: %s is missing the tileset: %s", textKey("DownloadMissingTilesetQuestion"),
     textKey("DataMissingTilesetNowDownloading"), "Player: %s is attempting to download the tileset: %s",
     textKey("DataMissingTilesetFailDownload"),
     "Player: %s FAILED to download the tileset: [%s] using CURL version [%s]",
     textKey("DataMissingTilesetSuccessDownload"), "Player: %s SUCCESSFULLY downloaded the tileset: %s", "(.7z)"},
    {textKey("DataMissingTechtree"), "Player: %s is missing the techtree: %s", textKey("DownloadMissingTechtreeQuestion"),
     textKey("DataMissingTechtreeNowDownloading"), "Player: %s is attempting to download the techtree: %s",
     textKey("DataMissingTechtreeFailDownload"),
     "Player: %s FAILED to download the techtree: [%s] using CURL version [%s]",
     textKey("DataMissingTechtreeSuccessDownload"), "Player: %s SUCCESSFULLY downloaded the techtree: %s", "(.7z)"},
    {textKey("DataMissingScenario"), "Player: %s is missing the scenario: %s", textKey("DownloadMissingScenarioQuestion"),
     textKey("DataMissingScenarioNowDownloading"), "Player: %s is attempting to download the scenario: %s",
     textKey("DataMissingScenarioFailDownload"),
     "Player: %s FAILED to download the scenario: [%s] using CURL version [%s]",
     textKey("DataMissingScenarioSuccessDownload"), "Player: %s SUCCESSFULLY downloaded the scenario: %s", "(.7z)"}};

// Each answer as wide as its text needs: "From the mod server" and "From
// the host" do not fit the box's usual width.
void fitAnswersToTexts(GraphicMessageBox &box) {
    const int padding = 16;
    for (int index = 0; index < box.getButtonCount(); ++index) {
        GraphicButton *button = box.getButton(index);
        const Shared::Graphics::Font *font = font3DRenderingEnabled ? button->getFont3D() : button->getFont();
        if (font == nullptr || font->getMetrics() == nullptr) continue;
        const int needed = static_cast<int>(font->getMetrics()->getTextWidth(button->getText())) + padding;
        button->setW(std::max(button->getW(), needed));
    }
    box.arrangeButtons();
}

PathType pathTypeOf(LobbyDownloads::Kind kind) {
    switch (kind) {
    case LobbyDownloads::tileset:
        return ptTilesets;
    case LobbyDownloads::techTree:
        return ptTechs;
    case LobbyDownloads::scenario:
        return ptScenarios;
    default:
        return ptMaps;
    }
}

ModCatalogue::Kind catalogueKindOf(LobbyDownloads::Kind kind) {
    switch (kind) {
    case LobbyDownloads::tileset:
        return ModCatalogue::Kind::tilesets;
    case LobbyDownloads::techTree:
        return ModCatalogue::Kind::techTrees;
    case LobbyDownloads::scenario:
        return ModCatalogue::Kind::scenarios;
    default:
        return ModCatalogue::Kind::maps;
    }
}

}  // namespace

// The game looks in its data folder first: a host's copy of content shipped
// there would land in the user's folder and never be used, so it is neither
// offered nor fetched.
bool MenuStateConnectedGame::isShipped(LobbyDownloads::Kind kind, const std::string &name) {
    if (!HostSettingsCheck::isPlainContentName(name)) return false;
    const ModCatalogue::Kind catalogueKind = catalogueKindOf(kind);
    return ModCatalogue::isShipped(catalogueKind, name,
                                   LobbyModLookup::foldersFromSettings()[static_cast<int>(catalogueKind)]);
}

// Told once per name: the player keeps the shipped copy and cannot play the
// host's.
void MenuStateConnectedGame::tellShippedDiffers(LobbyDownloads::Kind kind, const std::string &name,
                                                const std::string &shown) {
    if (toldShipped[kind] == name || !isShipped(kind, name)) return;
    toldShipped[kind] = name;
    consoleAddLine(CheckedTextFormat::format(
        text("HostShippedItemDiffers"),
        "%s is shipped with the game, which always uses its own copy: the host's differs from it and is not "
        "downloaded.",
        {shown}));
}

void MenuStateConnectedGame::showMissing(LobbyDownloads::Kind kind, const std::string &name) {
    ClientInterface *client = clientInterface();
    if (client == nullptr || name.empty()) return;
    if (announcedMissing[kind] != name) {
        announcedMissing[kind] = name;
        sendNotice(kindTexts[kind].missing, kindTexts[kind].missingEnglish, {client->getHumanPlayerName(), name});
    }
    // A name that is not one plain folder name is never fetched: it would
    // name a path outside the content folders, or reach the archive tool.
    if (HostSettingsCheck::isPlainContentName(name)) askDownload(kind, name);
}

void MenuStateConnectedGame::askDownload(LobbyDownloads::Kind kind, const std::string &name) {
    if (downloads == nullptr || downloads->isRunning(kind) || ftpMessageBox.getEnabled() || isShipped(kind, name)) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    if (askedMissing[kind] == name && now - askedMissingTime[kind] <= askAgainSeconds) return;
    askedMissing[kind] = name;
    askedMissingTime[kind] = now;
    downloadQuestionKind = kind;
    downloadQuestionName = name;
    downloadQuestionFromModServer = findCatalogueEntry(kind, name, downloadQuestionEntry);
    if (downloadQuestionFromModServer) {
        ftpMessageBox.init2(text("ModCenter"), text("GameHost"), 450, 200);
        ftpMessageBox.addButton(text("NoDownload"));
    } else {
        ftpMessageBox.init2(text("Yes"), text("NoDownload"), 450, 200);
    }
    fitAnswersToTexts(ftpMessageBox);
    ftpMessageBox.setHeader(text("Question"));
    ftpMessageBox.setText(text(kindTexts[kind].question) + " " + name + " ?");
    ftpMessageBox.setEnabled(true);
}

bool MenuStateConnectedGame::findCatalogueEntry(LobbyDownloads::Kind kind, const std::string &name,
                                                ModCatalogEntry &entry) const {
    // The lookup leaves the mod server's scenario list unread: a scenario
    // comes from the host.
    if (kind == LobbyDownloads::scenario) return false;
    if (kind != LobbyDownloads::map) return modLookup->find(catalogueKindOf(kind), name, entry);
    for (const char *extension : {"", ".qvm", ".xqm"}) {
        if (modLookup->find(ModCatalogue::Kind::maps, name + extension, entry)) return true;
    }
    return false;
}

// With the mod server listing the content the answers are mod server, host
// and none; otherwise host and none.
void MenuStateConnectedGame::answerDownload(int button) {
    ftpMessageBox.setEnabled(false);
    ClientInterface *client = clientInterface();
    const int hostButton = downloadQuestionFromModServer ? 1 : 0;
    const bool fromModServer = downloadQuestionFromModServer && button == 0;
    if ((button != hostButton && !fromModServer) || client == nullptr || downloads == nullptr) return;
    const LobbyDownloads::Kind kind = downloadQuestionKind;
    // A map comes from the mod server under the file name it is listed by.
    const std::string &name = fromModServer ? downloadQuestionEntry.name : downloadQuestionName;
    // The name is checked before anything is marked as running, so that a
    // refused name never blocks its kind for the session.
    if (!HostSettingsCheck::isPlainContentName(name) || downloads->isRunning(kind)) return;
    sendNotice(kindTexts[kind].nowDownloading, kindTexts[kind].nowDownloadingEnglish,
               {client->getHumanPlayerName(), name});
    if (fromModServer) {
        downloads->request(kind, name, downloadQuestionEntry.url, downloadQuestionEntry.crc);
    } else {
        downloads->request(kind, name);
    }
}

void MenuStateConnectedGame::takeDownloadEvents() {
    if (downloads == nullptr) return;
    ClientInterface *client = clientInterface();
    for (const LobbyDownloads::Event &event : downloads->takeEvents()) {
        switch (event.type) {
        case LobbyDownloads::Event::finished:
            downloadFinished(event);
            break;
        case LobbyDownloads::Event::progressStep:
            sendNotice("FileDownloadProgress", "Player: %s download progress for [%s] is %d %%",
                       {client->getHumanPlayerName(), event.name, event.percent});
            break;
        case LobbyDownloads::Event::extracting:
            sendNotice("DataMissingExtractDownload", "Please wait, player: %s is extracting: %s",
                       {client->getHumanPlayerName(), event.name});
            break;
        }
    }
}

// A failure is told to everyone and its reason shown here; new content is
// summed again past the CRC cache and the host's settings shown anew, so that
// the lists offer it and the content check compares it.
void MenuStateConnectedGame::downloadFinished(const LobbyDownloads::Event &event) {
    ClientInterface *client = clientInterface();
    const KindTexts &texts = kindTexts[event.kind];
    if (!event.success) {
        sendNotice(texts.failed, texts.failedEnglish,
                   {client->getHumanPlayerName(), event.name + texts.failedSuffix, curl_version()});
        if (event.hostNotAccepting) {
            sendNotice("HostNotAcceptingDataConnections", "*Warning* the host is not accepting data connections.",
                       {});
        }
        // The reason; a failure without one is told here as to the others.
        console.addLine(event.text.empty()
                            ? CheckedTextFormat::format(text(texts.failed), texts.failedEnglish,
                                                        {client->getHumanPlayerName(), event.name + texts.failedSuffix,
                                                         curl_version()})
                            : event.text,
                        true);
        return;
    }
    sendNotice(texts.arrived, texts.arrivedEnglish, {client->getHumanPlayerName(), event.name});
    Shared::Util::resetFolderCrcCaches();
    if (event.kind != LobbyDownloads::map) {
        const std::vector<std::string> roots = Config::getInstance().getPathListForType(pathTypeOf(event.kind), "");
        Shared::PlatformCommon::clearFolderTreeContentsCheckSum(roots, "/" + event.name + "/*", ".xml");
        Shared::PlatformCommon::clearFolderTreeContentsCheckSumList(roots, "/" + event.name + "/*", ".xml");
    }
    askedMissing[event.kind].clear();
    announcedMissing[event.kind].clear();
    contentCheck.forget();
    currentFactionName.clear();
    if (shownSettingsValid) {
        takeOverSettings(shownSettings);
        refreshStatus(*client);
    }
}

// Every download is dropped and the missing content may be asked about
// again at once.
void MenuStateConnectedGame::cancelDownloads() {
    downloads->cancelAll();
    for (int kind = 0; kind < LobbyDownloads::kindCount; ++kind) {
        askedMissing[kind].clear();
        askedMissingTime[kind] = 0;
    }
    ClientInterface *client = clientInterface();
    if (client != nullptr) {
        sendNotice("CancelDownloadsMsg", "Player: %s cancelled all file downloads.", {client->getHumanPlayerName()});
    }
}

}}  // namespace Zorvan::Game
