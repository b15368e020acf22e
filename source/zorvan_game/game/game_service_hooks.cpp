// Small services of the match that other parts call: the faction previews the
// checksum pre-cache thread asks for, the note of a placed marker, the faction
// checksums of each world step for the network's synchronisation check, the
// mouse wheel and the choice of a free team.

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "global/config.h"
#include "graphics/renderer.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "platform/common/folder_listing.h"
#include "type_instances/faction.h"
#include "util/path_component.h"
#include "util/system_flags.h"
#include "world/world.h"
#include "menu/main_menu.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Details of every frame, or of every twentieth with the monitor alone.
const int synchMonitorFramePeriod = 20;

// The faction argument is also given "*" when the whole search failed, or a file path when a
// single texture did.
void logSkippedFaction(const std::string &techTreeName, const std::string &faction, const char *what) {
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d] faction [%s] of tech tree [%s] has no preview: %s\n", __FILE_NAME__,
                             __FUNCTION__, __LINE__, faction.c_str(), techTreeName.c_str(), what);
}

// Folders of a tech tree's factions, listed under every tech folder.
std::vector<std::string> factionNamesOf(const std::string &techFolder, const std::string &techTreeName) {
    std::vector<std::string> names;
    Shared::PlatformCommon::findAll(techFolder + techTreeName + "/factions/*.", names, false, false);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Gives no files when previews are switched off or the tree name is refused as a path component,
// since that name becomes part of the folders listed below.
std::vector<std::string> Game::findFactionPreviewFiles(const std::string &techTreeName) {
    std::vector<std::string> files;
    const Config &config = Config::getInstance();
    if (!config.getBool("FactionPreview", "true") || !Shared::Util::isSafePathComponent(techTreeName)) {
        return files;
    }
    for (std::string folder : config.getPathListForType(ptTechs)) {
        // The faction listing appends the tree name directly, so "techs" must become "techs/"
        // first. An empty folder stays empty, as a lone slash would point at the root.
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
            folder += '/';
        }
        for (const std::string &faction : factionNamesOf(folder, techTreeName)) {
            // A content maker's broken faction definition (read when the
            // faction links to another tree's pictures) costs that faction
            // its preview, never the thread that asked.
            try {
                bool used = false;
                // A loading screen picture is only the fallback for a faction without a preview
                // picture. The search gets no folder, so a faction listed under two tech folders
                // is looked up twice and its file can appear twice.
                std::string file = extractFactionLogoFile(used, faction, "", techTreeName, nullptr, "preview_screen*.*");
                if (file.empty()) {
                    file = extractFactionLogoFile(used, faction, "", techTreeName, nullptr, "loading_screen*.*");
                }
                if (!file.empty()) {
                    files.push_back(file);
                }
            } catch (const std::exception &error) {
                logSkippedFaction(techTreeName, faction, error.what());
            }
        }
    }
    return files;
}

// Works in two stages: a failed file search ends with an empty list, while a failed texture costs
// only that texture. The result can therefore be shorter than the file list and does not match it
// by position.
std::vector<Shared::Graphics::Texture2D *> Game::preloadFactionPreviews(const std::string &techTreeName) {
    std::vector<Shared::Graphics::Texture2D *> textures;
    std::vector<std::string> files;
    try {
        files = findFactionPreviewFiles(techTreeName);
    } catch (const std::exception &error) {
        logSkippedFaction(techTreeName, "*", error.what());
        return textures;
    }
    Renderer *renderer = Renderer::getInitialised();
    for (const std::string &file : files) {
        try {
            // Without an initialised renderer each file yields null and the returned list is
            // empty.
            Shared::Graphics::Texture2D *texture = renderer != nullptr ? renderer->preloadTexture(file) : nullptr;
            if (texture != nullptr) {
                textures.push_back(texture);
            }
        } catch (const std::exception &error) {
            logSkippedFaction(techTreeName, file, error.what());
        }
    }
    return textures;
}

// Only remembers the cell and marker while the note is awaited; markedCells is not touched yet. A
// second call replaces the pending marker, and a scenario change drops it by resetting the flag.
void Game::beginMarkerNote(const Vec2i &surfacePos, const NetworkMarkedCell &marker) {
    markCellPos = surfacePos;
    markCellData = marker;
    markCellTextPending = true;
}

// Hands the network one checksum per player slot, and on some frames has the factions record the
// details behind it. Does nothing without a network interface, a world or the world's settings.
void Game::updateFactionChecksums() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr || world == nullptr || world->getGameSettings() == nullptr) {
        return;
    }
    bool networkPlayers = false;
    for (int i = 0; i < GameConstants::maxPlayers && !networkPlayers; ++i) {
        const ControlType control = gameSettings.getFactionControl(i);
        // A disconnected slot still counts as a network player, so the checksums go on after a
        // player drops out.
        networkPlayers = control == ctNetwork || control == ctNetworkUnassigned ||
                         gameSettings.getNetworkPlayerStatuses(i) == npstDisconnected;
    }
    const uint32_t flags = gameSettings.getFlagTypes1();
    const bool everyFrame = (flags & flagSynchCheck) != 0;
    // Needs a network slot and at least one of the two flags. The check flag wins when both are
    // set.
    if (!networkPlayers || (!everyFrame && (flags & flagSynchMonitor) == 0)) {
        return;
    }
    const int frame = world->getFrameCount();
    // The sums go out on each call that gets this far; only the details are thinned. With the
    // monitor flag alone, frame 40 records them and frame 41 does not.
    const bool details = everyFrame || frame % synchMonitorFramePeriod == 0;
    const bool isServer = NetworkManager::getInstance().getRole() == nrServer;
    for (int j = 0; j < GameConstants::maxPlayers; ++j) {
        Faction *faction = world->getFaction(j);
        if (faction == nullptr) {
            // An empty slot is set to 0 explicitly, so no sum from an earlier call stays behind in
            // it.
            network->setLocalFactionCRC(j, 0);
            continue;
        }
        network->setLocalFactionCRC(j, faction->getCRC().getSum());
        if (details) {
            faction->addWorldFrameCRCDetails(frame, isServer);
        }
    }
}

void Game::eventMouseWheel(int x, int y, int zDelta) {
    if (headlessServerMode) {
        return;
    }
    try {
        // When the key setup takes the event, the camera must not zoom as well. Otherwise the
        // delta is divided as a float, so a small step of 30 still zooms by 0.5 where integer
        // division would give 0.
        if (routeToKeySetup([x, y, zDelta](MainMenu &menu) { menu.eventMouseWheel(x, y, zDelta); })) return;
        // One notch of 120 zooms by 2.
        zoomCamera(static_cast<float>(zDelta) / 60.0f);
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::eventMouseWheel", __LINE__, error.what());
    }
}

// Returns the lowest team number no faction uses: with teams 0, 1 and 3 taken it gives 2. Without
// a world nothing counts as taken and the answer is 0.
int Game::findFreeTeam() const {
    bool used[GameConstants::maxPlayers] = {};
    for (int i = 0; world != nullptr && i < world->getFactionCount(); ++i) {
        const int team = world->getFaction(i)->getTeam();
        // A team outside the range has no entry in the array; skipping it prevents a write out of
        // bounds, and it takes no number from the choice.
        if (team >= 0 && team < GameConstants::maxPlayers) {
            used[team] = true;
        }
    }
    for (int team = 0; team < GameConstants::maxPlayers; ++team) {
        if (!used[team]) {
            return team;
        }
    }
    // Reached only when factions hold each number from 0 to maxPlayers - 1, so callers must be
    // ready for -1.
    return -1;
}

}}  // namespace Zorvan::Game
