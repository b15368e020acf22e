// The lobby's saved setups, and the points where the clients' slot requests
// and the master-server announcement meet the lobby.
#include "menu/lobby/menu_state_custom_game.h"

#include "global/core_data.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

void MenuStateCustomGame::loadGameSettings(const std::string &fileName) {
    GameSettings settings;
    if (!CoreData::getInstance().loadGameSettingsFromFile(fileName, settings)) return;
    setupUIFromGameSettings(settings);
}

void MenuStateCustomGame::saveGameSettings(const std::string &fileName) {
    GameSettings settings;
    copyToGameSettings(&settings);
    CoreData::getInstance().saveGameSettingsToFile(fileName, settings, checkBoxAdvanced.getValue() ? 1 : 0);
}

void MenuStateCustomGame::refreshSavedSetupList() {
    savedSetupFilenames.clear();
    if (Shared::PlatformCommon::isdir(savedSetupFolder)) {
        Shared::PlatformCommon::findAll(savedSetupFolder + "*.qvg", savedSetupFilenames, true, false);
    }
    comboBoxLoadSetup.setItems(savedSetupFilenames);
}

// Clients' requests to move between slots are not taken: each stays with the
// server, and the client keeps the slot it has.
void MenuStateCustomGame::switchSetupForSlots(SwitchSetupRequest **, ServerInterface *, int, int, bool) {}

// The lobby announces nothing on the internet game list: the request stays
// pending and the running server publishes the match once it has started.
void MenuStateCustomGame::publishToMasterserver() {}

// A headless server keeps the setup its last administrator left.
void MenuStateCustomGame::resetHeadlessSetupWhenEmpty() {}

}}  // namespace Zorvan::Game
