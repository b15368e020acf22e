// The joining player's content against the host's: the host's own check on
// the status line, or this player's comparison of the CRCs the host's
// settings carry, each mismatch told once to the others in their languages.
#include "menu/lobby/menu_state_connected_game.h"

#include <ctime>

#include "game/console/peer_languages.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "util/text_search.h"

namespace Zorvan { namespace Game {

bool MenuStateConnectedGame::hostChecksContent() {
    return Config::getInstance().getBool("AllowGameDataSynchCheck", "false");
}

bool MenuStateConnectedGame::hostSendsContent() {
    return Config::getInstance().getBool("AllowDownloadDataSynch", "false");
}

// The status line is built when what it shows changes, not every frame: the
// host's name and version, and with the host's own content check its
// outcome.
void MenuStateConnectedGame::refreshStatus(ClientInterface &client) {
    if (!hostError.empty()) {
        setStatus(hostError);
        return;
    }
    const int own = shownSettings.getThisFactionIndex();
    if (!shownSettingsValid || own < 0 || own >= shownSettings.getFactionCount()) {
        setStatus(text("WaitingHost"));
        return;
    }
    std::string status = text("ConnectedToServer");
    if (!client.getServerName().empty()) status += " " + client.getServerName();
    if (hostSendsContent()) {
        if (hostChecksContent() && client.getDataCheckReceived()) {
            if (client.allCRCsMatch()) {
                status += " - data synch is ok";
            } else {
                status += " -waiting to synch:" + mismatchedKinds(client);
            }
        }
    } else {
        status += ", " + client.getVersionString();
        if (hostChecksContent()) status += hostCheckSuffix(client);
    }
    setStatus(status);
}

std::string MenuStateConnectedGame::mismatchedKinds(const ClientInterface &client) {
    std::string kinds;
    if (!client.getMapCRCMatches()) kinds += " map";
    if (!client.getTilesetCRCMatches()) kinds += " tile";
    if (!client.getTechCRCMatches()) kinds += " techtree";
    return kinds;
}

// The host's own check of this player's content: what differs goes on the
// status line, and once per new settings into the chat.
std::string MenuStateConnectedGame::hostCheckSuffix(ClientInterface &client) {
    if (!client.getDataCheckReceived()) return "";
    if (client.allCRCsMatch()) return " - data synch is ok";
    if (synchTextsPending) {
        synchTextsPending = false;
        announceHostCheck(client, !client.getMapCRCMatches(), "map CRC mismatch, " + listBoxMap.getSelectedItem(),
                          sentMapSynchNotice);
        announceHostCheck(client, !client.getTilesetCRCMatches(),
                          "tile CRC mismatch, " + listBoxTileset.getSelectedItem(), sentTilesetSynchNotice);
        const std::string report = client.getTechMismatchReport();
        if (!client.getTechCRCMatches() && "techtree CRC mismatch" + report != sentTechtreeSynchNotice) {
            sentTechtreeSynchNotice = "techtree CRC mismatch" + report;
            client.sendTextMessage("techtree CRC mismatch", -1, true, "");
            std::vector<std::string> lines;
            Shared::Util::tokenizeText(report, lines, "\n");
            for (const std::string &line : lines) {
                if (!line.empty()) client.sendTextMessage(line, -1, true, "");
            }
        }
    }
    return " -synch mismatch for:" + mismatchedKinds(client);
}

void MenuStateConnectedGame::announceHostCheck(ClientInterface &client, bool mismatch, const std::string &notice,
                                               std::string &sentNotice) {
    if (!mismatch || notice == sentNotice) return;
    sentNotice = notice;
    client.sendTextMessage(notice, -1, true, "");
}

bool MenuStateConnectedGame::showsContent(const std::string &shown) const {
    return !shown.empty() && shown != text("DataMissing");
}

// This player's own check of the host's CRCs (the host does not check): the
// notice names what differs, and each new set of settings announces each
// difference once in the chat, in every player's language.
void MenuStateConnectedGame::checkContent(ClientInterface &client) {
    if (shownSettings.getTileset().empty() || shownSettings.getTech().empty() || shownSettings.getMap().empty()) {
        contentCheckDue = false;
        return;
    }
    contentCheck.refresh(shownSettings, factionFiles);
    if (!contentCheck.anyDiffers(shownSettings)) {
        labelDataSynchInfo.setText("");
        contentCheckDue = false;
        return;
    }
    if (std::time(nullptr) - adminChangeTime < adminSettleSeconds) {
        // Asked again at the next update until the change has settled.
        labelDataSynchInfo.setText("");
        return;
    }
    contentCheckDue = false;
    std::string notice = text("DataNotSynchedTitle");
    if (contentCheck.mapDiffers(shownSettings) && showsContent(listBoxMap.getSelectedItem())) {
        notice += " " + text("Map");
        announceMismatch(client, "DataNotSynchedMap", "The map differs from the host's:",
                         listBoxMap.getSelectedItem(), sentMapSynchNotice, false);
        tellShippedDiffers(LobbyDownloads::map, shownSettings.getMap(), listBoxMap.getSelectedItem());
    }
    if (contentCheck.tilesetDiffers(shownSettings) && showsContent(listBoxTileset.getSelectedItem())) {
        notice += " " + text("Tileset");
        announceMismatch(client, "DataNotSynchedTileset", "The tileset differs from the host's:",
                         listBoxTileset.getSelectedItem(), sentTilesetSynchNotice, false);
        tellShippedDiffers(LobbyDownloads::tileset, shownSettings.getTileset(), listBoxTileset.getSelectedItem());
    }
    if (contentCheck.techDiffers(shownSettings) && showsContent(listBoxTechTree.getSelectedItem())) {
        notice += " " + text("TechTree");
        announceMismatch(client, "DataNotSynchedTechtree", "The tech tree differs from the host's:",
                         listBoxTechTree.getSelectedItem(), sentTechtreeSynchNotice, true);
        tellShippedDiffers(LobbyDownloads::techTree, shownSettings.getTech(), listBoxTechTree.getSelectedItem());
    }
    synchTextsPending = false;
    labelDataSynchInfo.setText(notice);
}

// Language files come with downloaded content: each text is filled through
// the checked format and never used as a format itself.
void MenuStateConnectedGame::announceMismatch(ClientInterface &client, const char *key, const std::string &english,
                                              const std::string &shown, std::string &sentNotice,
                                              bool withFactionReport) {
    if (!synchTextsPending) return;
    Lang &lang = Lang::getInstance();
    const std::string notice = CheckedTextFormat::format(text(key), english, {}) + " " + shown;
    if (notice == sentNotice) return;
    sentNotice = notice;
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        const std::string translated =
            CheckedTextFormat::formatLanguageText(lang, key, language, english, {}) + " " + shown;
        client.sendTextMessage(translated, -1, lang.isLanguage(language), language);
    }
    if (withFactionReport) sendFactionReport(client);
}

void MenuStateConnectedGame::sendFactionReport(ClientInterface &client) {
    Lang &lang = Lang::getInstance();
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        const bool echoLocal = lang.isLanguage(language);
        for (const std::string &line : LobbyContentCheck::factionReport(
                 lang, language, contentCheck.getFactionCRCList(), shownSettings.getFactionCRCList())) {
            client.sendTextMessage(line, -1, echoLocal, language);
        }
    }
}

// What differs from the host's content, as the client interface's check of
// the host's checksums found it; built once per check, not every frame.
void MenuStateConnectedGame::showDataSynch(const ClientInterface &client) {
    dataSynchShown = true;
    std::string info;
    if (!client.getMapCRCMatches()) {
        info += text("DataNotSynchedMap") + " " + shownSettings.getMap() + "\n";
        tellShippedDiffers(LobbyDownloads::map, shownSettings.getMap(), listBoxMap.getSelectedItem());
    }
    if (!client.getTilesetCRCMatches()) {
        info += text("DataNotSynchedTileset") + " " + shownSettings.getTileset() + "\n";
        tellShippedDiffers(LobbyDownloads::tileset, shownSettings.getTileset(), listBoxTileset.getSelectedItem());
    }
    if (!client.getTechCRCMatches()) {
        info += text("DataNotSynchedTechtree") + " " + shownSettings.getTech() + "\n" + client.getTechMismatchReport();
        tellShippedDiffers(LobbyDownloads::techTree, shownSettings.getTech(), listBoxTechTree.getSelectedItem());
    }
    labelDataSynchInfo.setText(info);
}

}}  // namespace Zorvan::Game
