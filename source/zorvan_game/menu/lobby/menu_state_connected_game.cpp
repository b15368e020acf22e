#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "game/console/peer_languages.h"
#include "game/join_in_progress.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/text_key.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "map/map_preview.h"
#include "menu/lobby/host_settings_check.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_checksum.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/checksum.h"
#include "util/path_component.h"
#include "util/text_search.h"

#include <curl/curl.h>

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

const char *const MenuStateConnectedGame::containerTitle = "ClientConnectedGame";
const char *const MenuStateConnectedGame::randomFactionName = "*Random*";
const char *const MenuStateConnectedGame::observerFactionName = "*Observer*";

namespace {

const char *const cameraName = "connected-game";

const char *const controlKeys[controlTypeCount] = {
    "Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network", "NetworkUnassigned", "Human",
    "NetworkCpuEasy", "NetworkCpu", "NetworkCpuUltra", "NetworkCpuMega"};

int rowY(int slot) { return 620 - 22 * slot; }

// The map's picture, left of the map's name: its top-left corner and its side.
const int mapPreviewX = 5;
const int mapPreviewY = 440;
const int mapPreviewSize = 128;
// The own faction's picture.
const int factionPreviewX = 800;
const int factionPreviewY = 600;
const int factionPreviewWidth = 200;
const int factionPreviewHeight = 150;

// A missing name is asked about again only after this many seconds.
const int askAgainSeconds = 7;
// The download bars: the first one's place, their width and their spacing.
const int downloadBarsLeft = 10;
const int downloadBarsTop = 700;
const int downloadBarWidth = 300;
const int downloadBarStep = 25;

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
    {"DataMissingMap", "Player: %s is missing the map: %s", textKey("DownloadMissingMapQuestion"),
     "DataMissingMapNowDownloading", "Player: %s is attempting to download the map: %s", "DataMissingMapFailDownload",
     "Player: %s FAILED to download the map: [%s] using CURL version [%s]", "DataMissingMapSuccessDownload",
     "Player: %s SUCCESSFULLY downloaded the map: %s", ""},
    {"DataMissingTileset", "Player: %s is missing the tileset: %s", textKey("DownloadMissingTilesetQuestion"),
     "DataMissingTilesetNowDownloading", "Player: %s is attempting to download the tileset: %s",
     "DataMissingTilesetFailDownload", "Player: %s FAILED to download the tileset: [%s] using CURL version [%s]",
     "DataMissingTilesetSuccessDownload", "Player: %s SUCCESSFULLY downloaded the tileset: %s", "(.7z)"},
    {"DataMissingTechtree", "Player: %s is missing the techtree: %s", textKey("DownloadMissingTechtreeQuestion"),
     "DataMissingTechtreeNowDownloading", "Player: %s is attempting to download the techtree: %s",
     "DataMissingTechtreeFailDownload", "Player: %s FAILED to download the techtree: [%s] using CURL version [%s]",
     "DataMissingTechtreeSuccessDownload", "Player: %s SUCCESSFULLY downloaded the techtree: %s", "(.7z)"},
    {"DataMissingScenario", "Player: %s is missing the scenario: %s", textKey("DownloadMissingScenarioQuestion"),
     "DataMissingScenarioNowDownloading", "Player: %s is attempting to download the scenario: %s",
     "DataMissingScenarioFailDownload", "Player: %s FAILED to download the scenario: [%s] using CURL version [%s]",
     "DataMissingScenarioSuccessDownload", "Player: %s SUCCESSFULLY downloaded the scenario: %s", "(.7z)"}};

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

bool hasContentFolder(PathType type, const std::string &name) {
    for (const std::string &folder : Config::getInstance().getPathListForType(type, "")) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        if (Shared::PlatformCommon::isdir(path + name)) return true;
    }
    return false;
}

void logRefusal(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: %s\n", text.c_str());
    std::fprintf(stderr, "Lobby: %s\n", text.c_str());
}

// The notices the lobby tells the others go to the console the program was
// started from as well: what a player reads whose window is out of sight.
void logNotice(const std::string &text) { std::fprintf(stderr, "Lobby: %s\n", text.c_str()); }

}  // namespace

MenuStateConnectedGame::MenuStateConnectedGame(Program *program, MainMenu *mainMenu, int returnTarget)
    : MenuState(program, mainMenu, cameraName),
      buttonDisconnect(containerTitle, "buttonDisconnect"),
      buttonPlayNow(containerTitle, "buttonPlayNow"),
      listBoxPlayerStatus(containerTitle, "listBoxPlayerStatus"),
      buttonCancelDownloads(containerTitle, "buttonCancelDownloads"),
      labelStatus(containerTitle, "labelStatus"),
      labelInfo(containerTitle, "labelInfo"),
      labelDataSynchInfo(containerTitle, "labelDataSynchInfo"),
      labelMap(containerTitle, "labelMap"),
      labelTechTree(containerTitle, "labelTechTree"),
      labelTileset(containerTitle, "labelTileset"),
      listBoxMap(containerTitle, "listBoxMap"),
      listBoxTechTree(containerTitle, "listBoxTechTree"),
      listBoxTileset(containerTitle, "listBoxTileset"),
      labelFogOfWar(containerTitle, "labelFogOfWar"),
      listBoxFogOfWar(containerTitle, "listBoxFogOfWar"),
      labelAllowObservers(containerTitle, "labelAllowObservers"),
      checkBoxAllowObservers(containerTitle, "checkBoxAllowObservers"),
      returnTarget(returnTarget),
      ftpMessageBox(containerTitle, "ftpMessageBox"),
      comboBoxLoadSetup(containerTitle, "comboBoxLoadSetup"),
      labelSaveSetupName(containerTitle, "labelSaveSetupName"),
      buttonSaveSetup(containerTitle, "buttonSaveSetup"),
      buttonLoadSetup(containerTitle, "buttonLoadSetup"),
      buttonDeleteSetup(containerTitle, "buttonDeleteSetup"),
      checkBoxScenario(containerTitle, "checkBoxScenario"),
      labelScenario(containerTitle, "labelScenario"),
      listBoxScenario(containerTitle, "listBoxScenario"),
      mainMessageBox(containerTitle, "mainMessageBox") {
    containerName = containerTitle;
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const std::string index = std::to_string(slot);
        labelPlayers[slot].registerGraphicComponent(containerTitle, "labelPlayers" + index);
        labelPlayerNames[slot].registerGraphicComponent(containerTitle, "labelPlayerNames" + index);
        listBoxControls[slot].registerGraphicComponent(containerTitle, "listBoxControls" + index);
        listBoxFactions[slot].registerGraphicComponent(containerTitle, "listBoxFactions" + index);
        listBoxTeams[slot].registerGraphicComponent(containerTitle, "listBoxTeams" + index);
    }
    placeWidgets();
    placeScenarioWidgets();
    setTexts();
    buildScenarioList();
    GraphicComponent::applyAllCustomProperties(containerName);
    chatManager.init(&console, -1, true, "");
    mapPreviewEnabled = Config::getInstance().getBool("MapPreview", "true");
    factionPreviewEnabled = Config::getInstance().getBool("FactionPreview", "true");
    ftpMessageBox.init2(text("Yes"), text("NoDownload"), 450, 200);
    ftpMessageBox.setEnabled(false);
    ClientInterface *client = clientInterface();
    if (client != nullptr && Config::getInstance().getBool("EnableFTPXfer", "true") &&
        client->getServerFTPPort() > 0) {
        downloads = std::make_unique<LobbyDownloads>(*client);
    }
    const LobbyModLookup::Texts lookupTexts = {
        text("MasterServerMissing"),
        {text("ModErrorGettingServerData"), Lang::getInstance().getString("ModErrorGettingServerData", "english")}};
    modLookup = std::make_unique<LobbyModLookup>(MasterServerRequests::fromSettings(Config::getInstance()),
                                                 LobbyModLookup::foldersFromSettings(), lookupTexts);
}

MenuStateConnectedGame::~MenuStateConnectedGame() {
    forgetMapPreviewTexture();
    modLookup.reset();
    downloads.reset();
    // Leaving by any road but the launch drops the connection: a lobby that
    // is gone cannot answer the host.
    if (!launchingNewGame) {
        if (ClientInterface *client = clientInterface()) client->close();
    }
}

ClientInterface *MenuStateConnectedGame::clientInterface() const {
    return NetworkManager::getInstance().getClientInterface(false);
}

void MenuStateConnectedGame::placeWidgets() {
    listBoxPlayerStatus.init(195, 180, 165, 22, Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
    buttonDisconnect.init(370, 180, 125, 22);
    buttonPlayNow.init(505, 180, 125, 22);
    buttonCancelDownloads.init(685, 180, 150, 22);
    labelMap.init(165, 408, 70, 20);
    listBoxMap.init(165, 388, 220, 22);
    labelTechTree.init(390, 410, 70, 20);
    listBoxTechTree.init(390, 388, 180, 22);
    labelTileset.init(390, 366, 70, 20);
    listBoxTileset.init(390, 344, 180, 22);
    labelFogOfWar.init(165, 280, 165, 20);
    listBoxFogOfWar.init(165, 258, 165, 22);
    labelAllowObservers.init(770, 356, 80, 20);
    checkBoxAllowObservers.init(750, 358, 16, 16);
    checkBoxAllowObservers.setValue(true);
    labelStatus.init(30, 728);
    labelInfo.init(30, 758);
    labelDataSynchInfo.init(30, 668);
    labelInfo.setFont(CoreData::getInstance().getMenuFontBig());
    labelInfo.setFont3D(CoreData::getInstance().getMenuFontBig3D());
    std::vector<std::string> teams;
    for (int team = 1; team <= GameSettings::slotCount + 1; ++team) teams.push_back(std::to_string(team));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int y = rowY(slot);
        labelPlayers[slot].init(4, y + 2);
        labelPlayers[slot].setText(std::to_string(slot + 1));
        labelPlayerNames[slot].init(35, y);
        listBoxControls[slot].init(165, y, 174, 22);
        listBoxFactions[slot].init(416, y, 147, 22);
        listBoxFactions[slot].setArrowsAtLeft(true);
        listBoxTeams[slot].init(565, y, 60, 22);
        listBoxTeams[slot].setItems(teams);
        listBoxTeams[slot].setSelectedItemIndex(slot);
        for (GraphicListBox *list : {&listBoxControls[slot], &listBoxFactions[slot], &listBoxTeams[slot]}) {
            list->setEditable(false);
        }
    }
    for (GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        list->setEditable(false);
    }
    checkBoxAllowObservers.setEditable(false);
    comboBoxLoadSetup.init(700, 310, 220, 22);
    buttonDeleteSetup.init(700, 288, 110, 22);
    buttonLoadSetup.init(810, 288, 110, 22);
    labelSaveSetupName.init(700, 266, 110, 20);
    labelSaveSetupName.setEditable(true);
    labelSaveSetupName.setMaxEditWidth(16);
    labelSaveSetupName.setMaxEditRenderWidth(110);
    labelSaveSetupName.setRenderBackground(true);
    const float grey = 230.0f / 255.0f;
    labelSaveSetupName.setBackgroundColor(Shared::Graphics::Vec4f(grey, grey, grey, 0.4f));
    buttonSaveSetup.init(810, 266, 110, 22);
}

void MenuStateConnectedGame::setTexts() {
    buttonDisconnect.setText(text("Return"));
    buttonPlayNow.setText(text("PlayNow"));
    buttonCancelDownloads.setText(text("CancelDownloads"));
    // A new language keeps the chosen status.
    const int status = listBoxPlayerStatus.getItemCount() > 0 ? listBoxPlayerStatus.getSelectedItemIndex() : 2;
    listBoxPlayerStatus.setItems({text("PlayerStatusSetup"), text("PlayerStatusBeRightBack"), text("PlayerStatusReady")});
    listBoxPlayerStatus.setSelectedItemIndex(status, false);
    showPlayerStatusColour();
    labelMap.setText(text("Map"));
    labelTechTree.setText(text("TechTree"));
    labelTileset.setText(text("Tileset"));
    labelFogOfWar.setText(text("FogOfWar"));
    labelAllowObservers.setText(text("AllowObservers"));
    labelScenario.setText(text("NetworkScenarios"));
    const int fog = std::max(0, listBoxFogOfWar.getSelectedItemIndex());
    listBoxFogOfWar.setItems({text("Enabled"), text("Explored"), text("Disabled")});
    listBoxFogOfWar.setSelectedItemIndex(fog, false);
    buttonDeleteSetup.setText(text("Delete"));
    buttonLoadSetup.setText(text("Load"));
    buttonSaveSetup.setText(text("Save"));
    refreshSavedSetupNames();
    std::vector<std::string> controls;
    for (const char *key : controlKeys) controls.push_back(text(key));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int selected = std::max(0, listBoxControls[slot].getSelectedItemIndex());
        listBoxControls[slot].setItems(controls);
        listBoxControls[slot].setSelectedItemIndex(slot == 0 && !shownSettingsValid ? ctHuman : selected);
    }
}

void MenuStateConnectedGame::reloadUI() {
    console.resetFonts();
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

void MenuStateConnectedGame::setStatus(const std::string &status) { labelStatus.setText(status); }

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

bool MenuStateConnectedGame::showsContent(const GraphicListBox &list) const {
    return list.getItemCount() > 0 && list.getSelectedItemIndex() >= 0 &&
           list.getSelectedItem() != text("DataMissing");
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
    if (contentCheck.mapDiffers(shownSettings) && showsContent(listBoxMap)) {
        notice += " " + text("Map");
        announceMismatch(client, "DataNotSynchedMap", "The map differs from the host's:", listBoxMap,
                         sentMapSynchNotice, false);
    }
    if (contentCheck.tilesetDiffers(shownSettings) && showsContent(listBoxTileset)) {
        notice += " " + text("Tileset");
        announceMismatch(client, "DataNotSynchedTileset", "The tileset differs from the host's:", listBoxTileset,
                         sentTilesetSynchNotice, false);
    }
    if (contentCheck.techDiffers(shownSettings) && showsContent(listBoxTechTree)) {
        notice += " " + text("TechTree");
        announceMismatch(client, "DataNotSynchedTechtree", "The tech tree differs from the host's:", listBoxTechTree,
                         sentTechtreeSynchNotice, true);
    }
    synchTextsPending = false;
    labelDataSynchInfo.setText(notice);
}

// Language files come with downloaded content: each text is filled through
// the checked format and never used as a format itself.
void MenuStateConnectedGame::announceMismatch(ClientInterface &client, const char *key, const std::string &english,
                                              const GraphicListBox &list, std::string &sentNotice,
                                              bool withFactionReport) {
    if (!synchTextsPending) return;
    Lang &lang = Lang::getInstance();
    const std::string notice = CheckedTextFormat::format(text(key), english, {}) + " " + list.getSelectedItem();
    if (notice == sentNotice) return;
    sentNotice = notice;
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        const std::string translated =
            CheckedTextFormat::formatLanguageText(lang, key, language, english, {}) + " " + list.getSelectedItem();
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
    if (downloads == nullptr || downloads->isRunning(kind) || ftpMessageBox.getEnabled()) return;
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
    ftpMessageBox.setHeader(text("Question"));
    ftpMessageBox.setText(text(kindTexts[kind].question) + " " + name + " ?");
    ftpMessageBox.setEnabled(true);
}

bool MenuStateConnectedGame::findCatalogueEntry(LobbyDownloads::Kind kind, const std::string &name,
                                                ModCatalogEntry &entry) const {
    switch (kind) {
    case LobbyDownloads::tileset:
        return modLookup->find(ModCatalogue::Kind::tilesets, name, entry);
    case LobbyDownloads::techTree:
        return modLookup->find(ModCatalogue::Kind::techTrees, name, entry);
    case LobbyDownloads::map:
        break;
    case LobbyDownloads::scenario:
        // The lookup leaves the mod server's scenario list unread: a
        // scenario comes from the host.
        return false;
    }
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
        case LobbyDownloads::Event::extractLine:
            console.addLine(event.text);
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
        console.addLine(event.text.empty() ? text(texts.failed) : event.text, true);
        downloads->discardArchive(event.kind, event.name);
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

// What differs from the host's content, as the client interface's check of
// the host's checksums found it; built once per check, not every frame.
void MenuStateConnectedGame::showDataSynch(const ClientInterface &client) {
    dataSynchShown = true;
    std::string info;
    if (!client.getMapCRCMatches()) info += text("DataNotSynchedMap") + " " + shownSettings.getMap() + "\n";
    if (!client.getTilesetCRCMatches()) {
        info += text("DataNotSynchedTileset") + " " + shownSettings.getTileset() + "\n";
    }
    if (!client.getTechCRCMatches()) {
        info += text("DataNotSynchedTechtree") + " " + shownSettings.getTech() + "\n" + client.getTechMismatchReport();
    }
    labelDataSynchInfo.setText(info);
}

bool MenuStateConnectedGame::updateJoinInProgress(ClientInterface &client) {
    if (joinInProgress == nullptr) {
        if (!client.isJoiningGameInProgress() || !shownSettingsValid) return false;
        joinInProgress = std::make_unique<JoinInProgress>(client);
        sendJoinWelcome(client);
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
            refuseJoin(client, error.what());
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

void MenuStateConnectedGame::takeOverSettings(const GameSettings &settings) {
    std::string problem;
    if (!HostSettingsCheck::isUsable(settings, &problem)) {
        // The last good settings stay on screen.
        logRefusal("the host's settings were not taken over: " + problem);
        return;
    }
    shownSettings = settings;
    shownSettingsValid = true;
    hostError.clear();
    synchTextsPending = true;
    contentCheckDue = true;
    showContentName(listBoxMap, settings.getMap());
    showContentName(listBoxTileset, settings.getTileset());
    showContentName(listBoxTechTree, settings.getTech());
    listBoxFogOfWar.setSelectedItemIndex(!settings.getFogOfWar()                          ? 2
                                         : (settings.getFlagTypes1() & flagMapExplored) ? 1
                                                                                         : 0);
    checkBoxAllowObservers.setValue(settings.getAllowObservers());
    reloadFactions(settings.getTech());
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxControls[slot].setSelectedItemIndex(ctClosed);
        listBoxFactions[slot].setSelectedItemIndex(listBoxFactions[slot].getItemCount() > 0 ? 0 : -1, false);
        labelPlayerNames[slot].setText("");
    }
    for (int factionIndex = 0; factionIndex < settings.getFactionCount(); ++factionIndex) {
        if (!HostSettingsCheck::isSlotUsable(settings, factionIndex, &problem)) {
            logRefusal("a faction of the host's settings was skipped: " + problem);
            continue;
        }
        showSlot(settings, factionIndex);
    }
    // Only the random pick (and the observer entry): the tech tree is missing.
    if (factionFiles.size() <= (factionsWithObserver ? 2u : 1u)) {
        listBoxTechTree.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::techTree, settings.getTech());
    }
    if (!HostSettingsCheck::isPlainContentName(settings.getTileset()) ||
        !hasContentFolder(ptTilesets, settings.getTileset())) {
        listBoxTileset.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::tileset, settings.getTileset());
    }
    if (Config::getMapPath(settings.getMap(), "", false).empty()) {
        listBoxMap.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::map, settings.getMap());
    }
    showScenario(settings);
    showAdminLists(settings);
    showMapPreview(settings.getMap());
    showFactionPreview(settings);
}

// Looked up only for a faction of a tech tree this player has: the names come
// from the host, and only a listed one is a folder here. The random pick has
// no picture of its own.
void MenuStateConnectedGame::showFactionPreview(const GameSettings &settings) {
    std::string picture;
    const int own = settings.getThisFactionIndex();
    if (factionPreviewEnabled && own >= 0 && own < settings.getFactionCount()) {
        const std::string &faction = settings.getFactionTypeName(own);
        const auto listed = std::find(factionFiles.begin(), factionFiles.end(), faction);
        if (listed != factionFiles.end() && faction != randomFactionName) {
            picture = Game::chooseLoadingScreenFile(&settings, nullptr, "preview_screen*.*");
            if (picture.empty()) picture = Game::chooseLoadingScreenFile(&settings, nullptr, "loading_screen*.*");
        }
    }
    if (picture == factionPreviewFile) return;
    factionPreviewFile = picture;
    factionTexture = picture.empty() ? nullptr : Renderer::getInstance().findTexture(picture);
}

void MenuStateConnectedGame::renderMapPreview(Renderer &renderer) {
    if (previewMapFile.empty()) return;
    // Without a texture (a driver that cannot draw into one) the picture is
    // drawn onto the screen on every frame.
    if (mapPreviewTexture == nullptr) {
        renderer.renderMapPreview(&mapPreview, true, mapPreviewX, mapPreviewY, &mapPreviewTexture);
    }
    if (mapPreviewTexture != nullptr) {
        renderer.renderTexturedQuad(mapPreviewX, mapPreviewY - mapPreviewSize, mapPreviewSize, mapPreviewSize,
                                    mapPreviewTexture, 1.0f);
    }
}

void MenuStateConnectedGame::forgetMapPreviewTexture() {
    if (mapPreviewTexture == nullptr) return;
    Renderer::getInstance().endTexture(Shared::Graphics::rsGlobal, mapPreviewTexture, false);
    mapPreviewTexture = nullptr;
}

// A map file is read once, when the shown map changes; a map this player
// lacks shows no picture.
void MenuStateConnectedGame::showMapPreview(const std::string &map) {
    const std::string file = mapPreviewEnabled ? Config::getMapPath(map, "", false) : std::string();
    if (file == previewMapFile) return;
    previewMapFile.clear();
    forgetMapPreviewTexture();
    if (file.empty()) return;
    try {
        mapPreview.readMapFile(file);
        previewMapFile = file;
    } catch (const std::exception &error) {
        logRefusal("the map picture could not be read: " + std::string(error.what()));
    }
}

bool MenuStateConnectedGame::isHeadlessAdmin() const {
    ClientInterface *client = clientInterface();
    return client != nullptr && client->isConnected() && client->getGameSettingsReceived() &&
           client->isMasterserverAdmin();
}

// The administrator picks from the local content; everyone else only sees
// the host's choice.
void MenuStateConnectedGame::showAdminLists(const GameSettings &settings) {
    const bool admin = isHeadlessAdmin();
    for (GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        list->setEditable(admin);
    }
    checkBoxAllowObservers.setEditable(admin);
    for (bool &edited : adminFactionEdited) edited = false;
    if (!admin) {
        showAdminSlotControls(settings);
        return;
    }
    const Config &config = Config::getInstance();
    mapFiles = Shared::Map::MapPreview::listMapFiles(config.getPathListForType(ptMaps, ""), "", false, true);
    tilesetFiles.clear();
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTilesets, ""), tilesetFiles, false);
    techTreeFiles.clear();
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTechs, ""), techTreeFiles, false);
    showLocalList(listBoxMap, mapFiles, settings.getMap());
    showLocalList(listBoxTileset, tilesetFiles, settings.getTileset());
    showLocalList(listBoxTechTree, techTreeFiles, settings.getTech());
    const int own = settings.getThisFactionIndex();
    for (int faction = 0; faction < settings.getFactionCount(); ++faction) {
        if (faction == own || !HostSettingsCheck::isSlotUsable(settings, faction, nullptr)) continue;
        const int slot = settings.getStartLocationIndex(faction);
        listBoxFactions[slot].setEditable(true);
        listBoxTeams[slot].setEditable(true);
    }
    showAdminSlotControls(settings);
}

// The local names with the host's choice selected; a choice this player
// lacks stays shown as missing, after the local names.
void MenuStateConnectedGame::showLocalList(GraphicListBox &list, const std::vector<std::string> &names,
                                           const std::string &chosen) {
    std::vector<std::string> display;
    for (const std::string &name : names) display.push_back(formatNameForDisplay(name));
    const auto found = std::find(names.begin(), names.end(), chosen);
    if (found == names.end()) display.push_back(text("DataMissing"));
    list.setItems(display);
    list.setSelectedItemIndex(found == names.end() ? static_cast<int>(names.size())
                                                   : static_cast<int>(found - names.begin()));
}

void MenuStateConnectedGame::markAdminChange() {
    adminSettingsPending = true;
    adminChangeTime = std::time(nullptr);
}

// An administrator's click on the shared choices or on another player's row.
bool MenuStateConnectedGame::mouseClickAdmin(int x, int y) {
    if (listBoxMap.mouseClick(x, y, "") || listBoxTileset.mouseClick(x, y, "") ||
        listBoxFogOfWar.mouseClick(x, y, "")) {
        showSlotControlsEditable();
        markAdminChange();
        return true;
    }
    if (checkBoxAllowObservers.mouseClick(x, y)) {
        // The faction lists gain or lose the observer entry; an observer
        // row nobody changed goes back to the server's faction.
        const std::string tech = currentFactionName;
        std::vector<int> selected;
        for (const GraphicListBox &list : listBoxFactions) selected.push_back(list.getSelectedItemIndex());
        reloadFactions(tech);
        for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
            if (selected[slot] >= 0 && selected[slot] < static_cast<int>(factionFiles.size())) {
                listBoxFactions[slot].setSelectedItemIndex(selected[slot]);
            }
        }
        markAdminChange();
        return true;
    }
    if (listBoxTechTree.mouseClick(x, y, "")) {
        const int chosen = listBoxTechTree.getSelectedItemIndex();
        if (chosen >= 0 && chosen < static_cast<int>(techTreeFiles.size())) reloadFactions(techTreeFiles[chosen]);
        for (bool &edited : adminFactionEdited) edited = true;
        markAdminChange();
        return true;
    }
    if (mouseClickAdminControls(x, y)) return true;
    const int own = shownSettings.getThisFactionIndex();
    for (int faction = 0; faction < shownSettings.getFactionCount(); ++faction) {
        if (faction == own || !HostSettingsCheck::isSlotUsable(shownSettings, faction, nullptr)) continue;
        const int slot = shownSettings.getStartLocationIndex(faction);
        if (listBoxFactions[slot].mouseClick(x, y, "")) {
            // A computer player cannot observe.
            const ControlType control = shownSettings.getFactionControl(faction);
            if (listBoxFactions[slot].getSelectedItem() == observerFactionName && control >= ctCpuEasy &&
                control <= ctCpuMega) {
                listBoxFactions[slot].setSelectedItemIndex(0);
            }
            adminFactionEdited[slot] = true;
            markAdminChange();
            return true;
        }
        if (listBoxTeams[slot].mouseClick(x, y, "")) {
            markAdminChange();
            return true;
        }
    }
    return false;
}

void MenuStateConnectedGame::sendAdminSettingsToServer(ClientInterface &client) {
    adminSettingsPending = false;
    if (!isHeadlessAdmin()) return;
    GameSettings settings = loadedSetup != nullptr ? *loadedSetup : *client.getGameSettings();
    loadedSetup.reset();
    fitSlotControlsToMap();
    copyToGameSettings(settings);
    client.broadcastGameSetup(&settings);
    // The host's answer is compared afresh.
    contentCheck.forget();
}

// The administrator's start: the server launches with the screen's choices.
// The screen stays a lobby until the server's launch arrives, so that a start
// the server refuses (too few players yet) leaves it working.
void MenuStateConnectedGame::playNow() {
    ClientInterface *client = clientInterface();
    if (client == nullptr || !isHeadlessAdmin()) return;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    // The start goes out at once, with the slots fitted to the chosen map.
    fitSlotControlsToMap();
    GameSettings settings = loadedSetup != nullptr ? *loadedSetup : *client->getGameSettings();
    copyToGameSettings(settings);
    if (adminSettingsPending) sendAdminSettingsToServer(*client);
    CoreData::getInstance().saveGameSettingsToFile("lastHeadlessGameSettings.qvg", settings, 1);
    client->broadcastGameStart(&settings);
}

void MenuStateConnectedGame::copyToGameSettings(GameSettings &settings) const {
    const auto chosen = [](const GraphicListBox &list, const std::vector<std::string> &names,
                           const std::string &kept) {
        const int index = list.getSelectedItemIndex();
        return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : kept;
    };
    if (isHeadlessAdmin()) {
        settings.setMap(chosen(listBoxMap, mapFiles, settings.getMap()));
        settings.setDescription(formatNameForDisplay(settings.getMap()));
        settings.setTileset(chosen(listBoxTileset, tilesetFiles, settings.getTileset()));
        settings.setTech(chosen(listBoxTechTree, techTreeFiles, settings.getTech()));
        const int fog = listBoxFogOfWar.getSelectedItemIndex();
        settings.setFogOfWar(fog == 0 || fog == 1);
        const uint32_t flags = settings.getFlagTypes1() & ~static_cast<uint32_t>(flagMapExplored);
        settings.setFlagTypes1(fog == 1 || fog == 2 ? flags | flagMapExplored : flags);
        settings.setAllowObservers(checkBoxAllowObservers.getValue());
    }
    copySlotsToGameSettings(settings);
    LobbyContentCheck named;
    named.refresh(settings, factionFiles);
    settings.setMapCRC(named.getMapCRC());
    settings.setTilesetCRC(named.getTilesetCRC());
    settings.setTechCRC(named.getTechCRC());
    settings.setFactionCRCList(named.getFactionCRCList());
}

void MenuStateConnectedGame::showSlot(const GameSettings &settings, int factionIndex) {
    const int slot = settings.getStartLocationIndex(factionIndex);
    const bool own = factionIndex == settings.getThisFactionIndex();
    ControlType control = settings.getFactionControl(factionIndex);
    if (own && control == ctNetwork) control = ctHuman;
    listBoxControls[slot].setSelectedItemIndex(control);
    listBoxTeams[slot].setSelectedItemIndex(settings.getTeam(factionIndex));
    labelPlayerNames[slot].setText(settings.getNetworkPlayerName(factionIndex));
    const std::string faction = settings.getFactionTypeName(factionIndex);
    const auto found = std::find(factionFiles.begin(), factionFiles.end(), faction);
    if (found != factionFiles.end()) {
        listBoxFactions[slot].setSelectedItemIndex(static_cast<int>(found - factionFiles.begin()));
    }
    listBoxFactions[slot].setEditable(own);
    listBoxTeams[slot].setEditable(own);
}

void MenuStateConnectedGame::showContentName(GraphicListBox &list, const std::string &name) {
    const bool present = !name.empty() && HostSettingsCheck::isPlainContentName(name);
    list.setItems({present ? formatNameForDisplay(name) : text("DataMissing")});
    list.setSelectedItemIndex(0);
}

void MenuStateConnectedGame::reloadFactions(const std::string &tech) {
    const bool withObserver = checkBoxAllowObservers.getValue();
    if (tech == currentFactionName && withObserver == factionsWithObserver) return;
    currentFactionName = tech;
    factionsWithObserver = withObserver;
    factionFiles.clear();
    // A tech tree name that is not one plain folder name is never looked up:
    // "../x" would list factions outside the data folders.
    if (HostSettingsCheck::isPlainContentName(tech)) {
        for (std::string folder : Config::getInstance().getPathListForType(ptTechs, "")) {
            if (!folder.empty() && folder.back() != '/') folder += '/';
            Shared::PlatformCommon::findFoldersInPath(folder + tech + "/factions/", factionFiles, false);
            if (!factionFiles.empty()) break;
        }
    }
    std::vector<std::string> display;
    for (const std::string &faction : factionFiles) display.push_back(formatNameForDisplay(faction));
    factionFiles.push_back(randomFactionName);
    display.push_back("*" + text("Random") + "*");
    if (withObserver) {
        factionFiles.push_back(observerFactionName);
        display.push_back("*" + text("Observer") + "*");
    }
    for (GraphicListBox &list : listBoxFactions) {
        list.setItems(factionFiles, display);
        list.setSelectedItemIndex(0);
    }
}

int MenuStateConnectedGame::getSelectedPlayerStatus() const {
    switch (listBoxPlayerStatus.getSelectedItemIndex()) {
    case 0:
        return npstSetup;
    case 1:
        return npstBeRightBack;
    case 2:
        return npstReady;
    default:
        return npstNone;
    }
}

// Red while setting up, yellow while away, green and unlit once ready.
void MenuStateConnectedGame::showPlayerStatusColour() {
    switch (listBoxPlayerStatus.getSelectedItemIndex()) {
    case 0:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
        listBoxPlayerStatus.setLighted(true);
        break;
    case 1:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 1.0f, 0.0f));
        listBoxPlayerStatus.setLighted(true);
        break;
    case 2:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
        listBoxPlayerStatus.setLighted(false);
        break;
    default:
        break;
    }
}

// A new status goes to the host with the own slot's faction and team.
bool MenuStateConnectedGame::mouseClickPlayerStatus(int x, int y) {
    if (!listBoxPlayerStatus.mouseClick(x, y, "")) return false;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    showPlayerStatusColour();
    const int own = shownSettings.getThisFactionIndex();
    if (own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return true;
    }
    const int slot = shownSettings.getStartLocationIndex(own);
    requestOwnSlotChange(slot, listBoxTeams[slot].getSelectedItemIndex());
    return true;
}

void MenuStateConnectedGame::requestOwnSlotChange(int slot, int toTeam) {
    ClientInterface *client = clientInterface();
    if (client == nullptr || !shownSettingsValid) return;
    // The host's faction list holds the names as they are shown
    // ("Highguard" for the folder "highguard"): the request names the
    // faction as that list does, or the host finds no such entry and drops
    // the whole request, the team with it.
    const int faction = listBoxFactions[slot].getSelectedItemIndex();
    const std::string factionName = faction >= 0 && faction < static_cast<int>(factionFiles.size())
                                        ? formatNameForDisplay(factionFiles[faction])
                                        : std::string();
    const int own = shownSettings.getThisFactionIndex();
    const std::string name = own >= 0 && own < shownSettings.getFactionCount()
                                 ? shownSettings.getNetworkPlayerName(own)
                                 : client->getHumanPlayerName();
    client->sendSwitchSetupRequest(factionName, slot, -1, toTeam, name, getSelectedPlayerStatus(), 0,
                                   Lang::getInstance().getLanguage());
}

void MenuStateConnectedGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (mouseClickErrorBox(x, y)) return;
    if (ftpMessageBox.getEnabled()) {
        int button = -1;
        if (ftpMessageBox.mouseClick(x, y, button)) {
            SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
            answerDownload(button);
        }
        return;
    }
    if (hasRunningDownloads() && buttonCancelDownloads.mouseClick(x, y)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        cancelDownloads();
        return;
    }
    if (buttonDisconnect.mouseClick(x, y)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        returnToJoinMenu();
        return;
    }
    if (!shownSettingsValid) return;
    if (mouseClickPlayerStatus(x, y)) return;
    if (isHeadlessAdmin() && buttonPlayNow.mouseClick(x, y)) {
        playNow();
        return;
    }
    if (isHeadlessAdmin() && (mouseClickSetups(x, y) || mouseClickAdmin(x, y))) return;
    const int own = shownSettings.getThisFactionIndex();
    if (own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return;
    }
    const int slot = shownSettings.getStartLocationIndex(own);
    if (listBoxFactions[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, -1);
    } else if (listBoxTeams[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, listBoxTeams[slot].getSelectedItemIndex());
    }
}

void MenuStateConnectedGame::mouseMove(int x, int y, const void *) {
    if (ftpMessageBox.getEnabled()) ftpMessageBox.mouseMove(x, y);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    buttonDisconnect.mouseMove(x, y);
    buttonPlayNow.mouseMove(x, y);
    buttonCancelDownloads.mouseMove(x, y);
    listBoxPlayerStatus.mouseMove(x, y);
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxFactions[slot].mouseMove(x, y);
        listBoxTeams[slot].mouseMove(x, y);
    }
}

bool MenuStateConnectedGame::textInput(const std::string &typed) {
    if (chatManager.getEditEnabled()) return chatManager.textInput(typed);
    return activeInputLabel != nullptr && editLabelTextInput(typed, &activeInputLabel);
}

// The setup name being typed takes the keys first, then an open chat line;
// otherwise the exit key leaves and the chat key opens the chat line.
void MenuStateConnectedGame::keyDown(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        editLabelKeyDown(key, &activeInputLabel);
        return;
    }
    if (chatManager.getEditEnabled()) {
        chatManager.keyDown(key);
        return;
    }
    if (isBoundKey("ExitKey", key)) {
        returnToJoinMenu();
        return;
    }
    if (handleLayoutSaveKey(key)) return;
    chatManager.keyDown(key);
}

void MenuStateConnectedGame::keyPress(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        editLabelKeyPress(key, &activeInputLabel);
        return;
    }
    chatManager.keyPress(key);
}

void MenuStateConnectedGame::keyUp(SDL_KeyboardEvent key) {
    if (activeInputLabel == nullptr) chatManager.keyUp(key);
}

void MenuStateConnectedGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (joinInProgress == nullptr) renderer.renderListBox(&listBoxPlayerStatus);
    renderer.renderButton(&buttonDisconnect);
    for (const GraphicLabel *label :
         {&labelMap, &labelTechTree, &labelTileset, &labelStatus, &labelInfo, &labelDataSynchInfo}) {
        renderer.renderLabel(label);
    }
    for (const GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        renderer.renderListBox(list);
    }
    renderer.renderLabel(&labelFogOfWar);
    renderer.renderLabel(&labelAllowObservers);
    renderer.renderCheckBox(&checkBoxAllowObservers);
    renderMapPreview(renderer);
    if (factionTexture != nullptr) {
        renderer.renderTexturedQuad(factionPreviewX, factionPreviewY, factionPreviewWidth, factionPreviewHeight,
                                    factionTexture, 1.0f);
    }
    const int shownSlots = shownSettingsValid ? GameSettings::slotCount : 1;
    for (int slot = 0; slot < shownSlots; ++slot) {
        renderer.renderLabel(&labelPlayers[slot]);
        renderer.renderLabel(&labelPlayerNames[slot]);
        renderer.renderListBox(&listBoxControls[slot]);
        if (listBoxControls[slot].getSelectedItemIndex() != ctClosed) {
            renderer.renderListBox(&listBoxFactions[slot]);
            renderer.renderListBox(&listBoxTeams[slot]);
        }
    }
    if (isHeadlessAdmin()) {
        renderer.renderButton(&buttonPlayNow);
        renderer.renderButton(&buttonSaveSetup);
        renderer.renderButton(&buttonLoadSetup);
        renderer.renderButton(&buttonDeleteSetup);
        renderer.renderLabel(&labelSaveSetupName);
        renderer.renderComboBox(&comboBoxLoadSetup);
    }
    renderScenario();
    renderDownloads();
    renderer.renderChatManager(&chatManager);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (ftpMessageBox.getEnabled()) renderer.renderMessageBox(&ftpMessageBox);
    if (mainMessageBox.getEnabled()) renderer.renderMessageBox(&mainMessageBox);
    if (program != nullptr) program->renderProgramMessageBox();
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

// One bar per running download, under the status lines.
void MenuStateConnectedGame::renderDownloads() {
    if (downloads == nullptr) return;
    downloads->copyProgress(shownProgress);
    if (!shownProgress.empty()) Renderer::getInstance().renderButton(&buttonCancelDownloads);
    // The menus draw with 2D or 3D fonts, as the settings choose.
    Shared::Graphics::Font *font = CoreData::getInstance().getDisplayFontSmall();
    auto *font2D = dynamic_cast<Shared::Graphics::Font2D *>(font);
    auto *font3D = dynamic_cast<Shared::Graphics::Font3D *>(font);
    Renderer &renderer = Renderer::getInstance();
    int y = downloadBarsTop;
    for (const LobbyDownloads::Progress &running : shownProgress) {
        if (font2D != nullptr) {
            renderer.renderProgressBar(running.percent, downloadBarsLeft, y, font2D, downloadBarWidth, running.name,
                                       false);
        } else if (font3D != nullptr) {
            renderer.renderProgressBar3D(running.percent, downloadBarsLeft, y, font3D, downloadBarWidth,
                                         running.name, false);
        }
        y -= downloadBarStep;
    }
}

bool MenuStateConnectedGame::hasNetworkGameSettings() const {
    for (const GraphicListBox &list : listBoxControls) {
        const int control = list.getSelectedItemIndex();
        if (control == ctNetwork || control == ctNetworkUnassigned) return true;
    }
    return false;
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
            problem = error.what();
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

void MenuStateConnectedGame::returnToJoinMenu() {
    launchingNewGame = true;
    if (ClientInterface *client = clientInterface()) client->close();
    mainMenu->setState(new MenuStateJoinGame(program, mainMenu, false, "0.0.0.0", -1));
}

// ---- The administrator's saved setups ----

void MenuStateConnectedGame::refreshSavedSetupNames() {
    const std::string folder =
        MenuStateCustomGame::savedSetupFolderFor(Config::getInstance().getString("UserData_Root", ""));
    savedSetupNames.clear();
    if (Shared::PlatformCommon::isdir(folder)) {
        Shared::PlatformCommon::findAll(folder + "*.qvg", savedSetupNames, true, false);
    }
    std::sort(savedSetupNames.begin(), savedSetupNames.end());
    savedSetupNames.insert(savedSetupNames.begin(), text("LastSetup"));
    comboBoxLoadSetup.setItems(savedSetupNames);
}

void MenuStateConnectedGame::saveGameSettings(const std::string &fileName) const {
    ClientInterface *client = clientInterface();
    GameSettings settings = client != nullptr ? *client->getGameSettings() : shownSettings;
    copyToGameSettings(settings);
    CoreData::getInstance().saveGameSettingsToFile(fileName, settings, 1);
}

std::string MenuStateConnectedGame::unknownContentOf(const GameSettings &settings) const {
    const auto lacks = [](const std::vector<std::string> &list, const std::string &name) {
        return std::find(list.begin(), list.end(), name) == list.end();
    };
    if (lacks(mapFiles, settings.getMap())) return "map unknown ('" + settings.getMap() + "')";
    if (lacks(tilesetFiles, settings.getTileset())) return "tileset unknown ('" + settings.getTileset() + "')";
    if (lacks(techTreeFiles, settings.getTech())) return "techtree unknown ('" + settings.getTech() + "')";
    return "";
}

// A setup names only content of the local lists and indexes only rows that
// exist; anything else leaves the screen as it was, with one console line.
bool MenuStateConnectedGame::loadGameSettings(const std::string &fileName) {
    ClientInterface *client = clientInterface();
    if (client == nullptr) return false;
    GameSettings loaded = *client->getGameSettings();
    if (!CoreData::getInstance().loadGameSettingsFromFile(fileName, loaded)) {
        console.addLine("Cannot load '" + fileName + "'");
        return false;
    }
    if (loaded.getMap().empty()) copyToGameSettings(loaded);
    std::string problem = unknownContentOf(loaded);
    if (problem.empty() && !HostSettingsCheck::isUsable(loaded, &problem)) {
        problem = "settings refused (" + problem + ")";
    }
    if (!problem.empty()) {
        console.addLine("Cannot load '" + fileName + "', " + problem);
        return false;
    }
    loaded.setThisFactionIndex(client->getGameSettings()->getThisFactionIndex());
    takeOverSettings(loaded);
    loadedSetup = std::make_unique<GameSettings>(loaded);
    markAdminChange();
    return true;
}

bool MenuStateConnectedGame::mouseClickSetups(int x, int y) {
    // An open list takes every click: a pick, or a close.
    if (comboBoxLoadSetup.getDropDownOpen()) {
        comboBoxLoadSetup.mouseClick(x, y);
        return true;
    }
    if (comboBoxLoadSetup.mouseClick(x, y)) return true;
    if (labelSaveSetupName.mouseClick(x, y)) {
        switchActiveInputLabel(&labelSaveSetupName, &activeInputLabel);
        return true;
    }
    GraphicButton *const buttons[] = {&buttonSaveSetup, &buttonLoadSetup, &buttonDeleteSetup};
    for (GraphicButton *button : buttons) {
        if (!button->mouseClick(x, y)) continue;
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        if (activeInputLabel != nullptr) switchActiveInputLabel(nullptr, &activeInputLabel);
        if (button == &buttonSaveSetup) saveSetupFromLabel();
        if (button == &buttonLoadSetup) loadSelectedSetup();
        if (button == &buttonDeleteSetup) deleteSelectedSetup();
        return true;
    }
    return false;
}

void MenuStateConnectedGame::saveSetupFromLabel() {
    GameSettings settings = shownSettings;
    copyToGameSettings(settings);
    int players = 0;
    for (int faction = 0; faction < settings.getFactionCount(); ++faction) {
        const ControlType control = settings.getFactionControl(faction);
        if (control == ctNetwork || control == ctNetworkUnassigned || control == ctHuman) ++players;
    }
    const std::string typed = MenuStateCustomGame::safeSetupName(labelSaveSetupName.getText());
    labelSaveSetupName.setText(typed);
    const std::string name = typed.empty() ? std::to_string(players) + "_" + settings.getMap() : typed;
    if (name == text("LastSetup") || !Shared::Util::isSafePathComponent(name)) return;
    const std::string file = "setups/" + name + ".qvg";
    saveGameSettings(file);
    console.addLine("--> " + file);
    refreshSavedSetupNames();
    comboBoxLoadSetup.setSelectedItem(name, false);
}

void MenuStateConnectedGame::loadSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty()) return;
    const std::string file = name == text("LastSetup") ? "lastHeadlessGameSettings.qvg" : "setups/" + name + ".qvg";
    if (loadGameSettings(file)) console.addLine("<-- " + file);
}

void MenuStateConnectedGame::deleteSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty() || name == text("LastSetup") || !Shared::Util::isSafePathComponent(name)) return;
    const int index = comboBoxLoadSetup.getSelectedItemIndex();
    Shared::PlatformCommon::removeFile(
        MenuStateCustomGame::savedSetupFolderFor(Config::getInstance().getString("UserData_Root", "")) + name + ".qvg");
    refreshSavedSetupNames();
    if (index < comboBoxLoadSetup.getItemCount()) {
        comboBoxLoadSetup.setSelectedItemIndex(index);
    } else {
        comboBoxLoadSetup.setSelectedItem(text("LastSetup"), false);
    }
    console.addLine("X " + name + ".qvg");
}

}}  // namespace Zorvan::Game
