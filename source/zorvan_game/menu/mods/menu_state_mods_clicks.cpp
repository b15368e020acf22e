// The mod center's mouse presses: leaving, the message box's answers, the
// scroll bars, install and remove, and selecting a row.
#include "menu/mods/menu_state_mods.h"

#include "global/checked_text_format.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/posix/miniftpclient.h"
#include "sound/sound_renderer.h"
#include "util/error_reason.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The texts of one kind: nothing selected (install, remove), installed and
// equal, not installed (remove), and the removal question.
struct KindTexts {
    const char *selectToInstall;
    const char *selectToRemove;
    const char *alreadyInstalled;
    const char *notInstalled;
    const char *removeConfirm;
    int removeAction;
    int replaceAction;
};

const KindTexts &textsOf(ModCatalogue::Kind kind) {
    static const KindTexts techs = {"ModSelectTechToInstall",  "ModSelectTechToRemove", "ModTechAlreadyInstalled",
                                    "ModCannotRemoveTechNotInstalled", "ModRemoveTechConfirm", 3, 7};
    static const KindTexts tilesets = {"ModSelectTilesetToInstall", "ModSelectTilesetToRemove",
                                       "ModTilesetAlreadyInstalled", "ModCannotRemoveTilesetNotInstalled",
                                       "ModRemoveTilesetConfirm", 2, 6};
    static const KindTexts maps = {"ModSelectMapToInstall", "ModSelectMapToRemove", "ModMapAlreadyInstalled",
                                   "ModCannotRemoveMapNotInstalled", "ModRemoveMapConfirm", 1, 5};
    static const KindTexts scenarios = {"ModSelectScenarioToInstall", "ModSelectScenarioToRemove",
                                        "ModScenarioAlreadyInstalled", "ModCannotRemoveScenarioNotInstalled",
                                        "ModRemoveScenarioConfirm", 4, 8};
    switch (kind) {
    case ModCatalogue::Kind::techTrees:
        return techs;
    case ModCatalogue::Kind::tilesets:
        return tilesets;
    case ModCatalogue::Kind::maps:
        return maps;
    case ModCatalogue::Kind::scenarios:
        break;
    }
    return scenarios;
}

// The kind a removal (1-4) or replacement (5-8) answer is about.
bool kindOfAction(int action, ModCatalogue::Kind &kind) {
    const ModCatalogue::Kind kinds[] = {ModCatalogue::Kind::maps, ModCatalogue::Kind::tilesets,
                                        ModCatalogue::Kind::techTrees, ModCatalogue::Kind::scenarios};
    if (action < 1 || action > 8) return false;
    kind = kinds[(action - 1) % 4];
    return true;
}

void playClick(Shared::Sound::StaticSound *sound) { SoundRenderer::getInstance().playFx(sound); }

}  // namespace

void MenuStateMods::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    CoreData &coreData = CoreData::getInstance();
    if (buttonReturn.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        leaveScreen();
        return;
    }
    if (mainMessageBox.getEnabled()) {
        answerMessageBox(x, y);
        return;
    }
    for (Kind kind : {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios}) {
        if (column(kind).scrollBar.mouseClick(x, y)) {
            playClick(coreData.getClickSoundA());
            return;
        }
    }
    for (Kind kind : {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios}) {
        ModColumn &shown = column(kind);
        if (shown.buttonInstall.getEnabled() && shown.buttonInstall.mouseClick(x, y)) {
            playClick(coreData.getClickSoundB());
            install(kind);
            return;
        }
        if (shown.buttonRemove.getEnabled() && shown.buttonRemove.mouseClick(x, y)) {
            playClick(coreData.getClickSoundB());
            askRemoval(kind);
            return;
        }
    }
    selectRow(x, y);
}

void MenuStateMods::leaveScreen() {
    const std::size_t downloads = getDownloadCount();
    if (downloads == 0) {
        cleanUp();
        mainMenu->setState(makeMenuScreen("root", program, mainMenu));
        return;
    }
    messageBoxAction = 9;
    mainMessageBox.init2(text("Yes"), text("No"), 450);
    showMessageBox(mainMessageBox,
                   languageText("ModDownloadInProgressCancelQuestion", {static_cast<int>(downloads)}),
                   text("Question"), true);
}

bool MenuStateMods::answerMessageBox(int x, int y) {
    int button = -1;
    if (!mainMessageBox.mouseClick(x, y, button)) return false;
    playClick(CoreData::getInstance().getClickSoundA());
    mainMessageBox.setEnabled(false);
    mainMessageBox.init2(text("Yes"), text("No"), 450);
    if (button != 0) return true;
    const int action = messageBoxAction;
    messageBoxAction = 0;
    if (action == 9) {
        // The screen left behind lives on until the next switch: its
        // downloads are cancelled now, or they would install what the
        // player has just cancelled.
        cleanUp();
        mainMenu->setState(makeMenuScreen("root", program, mainMenu));
        return true;
    }
    Kind kind = Kind::maps;
    if (!kindOfAction(action, kind)) return true;
    if (action <= 4) {
        remove(kind);
    } else {
        // A replacement downloads over the installed copy, which the worker
        // replaces only once the new one is whole and checked: a failed
        // download leaves it as it was.
        queueDownload(kind);
    }
    return true;
}

// ---- Install ----

void MenuStateMods::install(Kind kind) {
    ModColumn &shown = column(kind);
    const KindTexts &texts = textsOf(kind);
    if (shown.selected.empty()) {
        showNotice(text(texts.selectToInstall));
        return;
    }
    if (!shown.isInstalled(shown.selected)) {
        queueDownload(kind);
        return;
    }
    const ModCatalogEntry *entry = shown.catalogue.find(shown.selected);
    if (entry == nullptr) return;
    const bool differs = installedCopyDiffers(kind, *entry);
    if (differs && isShipped(kind, entry->name)) {
        // The game uses its own copy of a shipped name: a download into the
        // user's folder would be shown installed and never be used.
        showNotice(languageText("ModShippedItemKept", {shown.selected}));
    } else if (differs) {
        showQuestion(texts.replaceAction, languageText("ModLocalRemoteMismatch", {shown.selected}), text("Notice"));
    } else {
        showNotice(languageText(texts.alreadyInstalled, {shown.selected}));
    }
}

bool MenuStateMods::isShipped(Kind kind, const std::string &name) const {
    return ModCatalogue::isShipped(kind, name, folders[static_cast<int>(kind)]);
}

// The same rule as the row's icon: the server's CRC against the CRC of the
// ".xml" files of the copy the game uses (the shipped one, else the user's).
// A CRC the server does not give ("0", or a form that is no number) never
// differs.
bool MenuStateMods::installedCopyDiffers(Kind kind, const ModCatalogEntry &entry) {
    uint32_t serverCrc = 0;
    if (!ModCatalogue::serverCrc(entry.crc, serverCrc)) return false;
    const ModContentFolders kindFolders = contentFolders(kind);
    const std::string searchPath = ModCatalogue::itemFolderSearchPath(userFolder(kind), entry.name);
    const bool useCaches = crcCheckedPaths.count(searchPath) > 0;
    const std::string local = ModCatalogue::localCrc(kind, entry.name, kindFolders, useCaches);
    if (kind == Kind::techTrees) crcCheckedPaths[searchPath] = true;
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Install check of [%s]: server crc %u, local crc %s\n", entry.name.c_str(), serverCrc,
                    local.c_str());
    }
    return local != std::to_string(serverCrc);
}

// ---- Remove ----

void MenuStateMods::askRemoval(Kind kind) {
    ModColumn &shown = column(kind);
    const KindTexts &texts = textsOf(kind);
    if (shown.selected.empty()) {
        showNotice(text(texts.selectToRemove));
    } else if (!shown.isInstalled(shown.selected)) {
        showNotice(languageText(texts.notInstalled, {shown.selected}));
    } else {
        showQuestion(texts.removeAction, languageText(texts.removeConfirm, {shown.selected}), text("Question"));
    }
}

// Only the user's copy is ever deleted; the name is one the listing of the
// user folder gave, never one from the catalogue alone.
void MenuStateMods::remove(Kind kind) {
    ModColumn &shown = column(kind);
    const std::string name = shown.selected;
    const ModContentFolders &kindFolders = folders[static_cast<int>(kind)];
    if (kindFolders.user.empty() || name.empty() || !ModCatalogue::isPlainName(name)) return;
    std::string path = kindFolders.user;
    Shared::PlatformCommon::ensureTrailingSlash(path);
    path += name;
    if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("Removing [%s]\n", path.c_str());
    if (kind == Kind::maps) {
        Shared::PlatformCommon::removeFile(path);
    } else {
        Shared::PlatformCommon::removeFolder(path);
    }
    if (shown.catalogue.find(name) == nullptr) {
        for (std::size_t i = 0; i < shown.rows.size(); ++i) {
            if (shown.rowNames[i] != name) continue;
            shown.rows.erase(shown.rows.begin() + static_cast<long>(i));
            shown.rowNames.erase(shown.rowNames.begin() + static_cast<long>(i));
            if (shown.hasCountLabels && i < shown.countLabels.size()) {
                shown.countLabels.erase(shown.countLabels.begin() + static_cast<long>(i));
            }
            shown.scrollBar.setElementCount(static_cast<int>(shown.rows.size()));
            break;
        }
    }
    resetCrcCaches(kind, name);
    shown.selected.clear();
    reparseCatalogue(kind);
}

// ---- Row selection ----

bool MenuStateMods::selectRow(int x, int y) {
    for (Kind kind : {Kind::maps, Kind::techTrees, Kind::tilesets, Kind::scenarios}) {
        ModColumn &shown = column(kind);
        for (int i = shown.firstVisibleRow(); i < shown.endVisibleRow(); ++i) {
            GraphicButton &row = *shown.rows[i];
            if (!row.getEnabled() || !row.mouseClick(x, y)) continue;
            const std::string name = shown.rowNames[i];
            for (const auto &other : columns) other->selected.clear();
            if (name.empty()) return true;
            shown.selected = name;
            const ModCatalogEntry *entry = shown.catalogue.find(name);
            if (entry != nullptr) {
                showModDescription(*entry);
            } else {
                showLocalDescription(name);
            }
            if (kind == Kind::maps && (entry == nullptr || !entry->localCrc.empty())) {
                try {
                    loadMapPreview(name);
                } catch (const std::exception &error) {
                    addConsoleLine(Shared::Util::errorReason(error), true);
                }
            }
            return true;
        }
    }
    return false;
}

}}  // namespace Zorvan::Game
