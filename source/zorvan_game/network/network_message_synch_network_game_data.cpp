/*
 * Describes the host's content, either from values the caller has worked out or by summing the
 * folders and the map file that the game settings select. The names are stored first, since the
 * searches read them back through the getters. The tech tree's file list goes to the base class,
 * which keeps the entries and sets the count that closes the header.
 */
#include "network/network_message_synch_network_game_data.h"

#include "global/config.h"
#include "global/game_settings.h"
#include "network/scenario_folder.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"

using Shared::PlatformCommon::FileChecksumList;
using Shared::PlatformCommon::getFolderTreeContentsCheckSumListRecursively;
using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively;

namespace Zorvan { namespace Game {

namespace {

const char *const contentFileFilter = ".xml";

std::string contentSearchText(const std::string &name) { return "/" + name + "/*"; }

}  // namespace

NetworkMessageSynchNetworkGameData::NetworkMessageSynchNetworkGameData()
    : NetworkMessageSynchFileList(nmtSynchNetworkGameData) {}

NetworkMessageSynchNetworkGameData::NetworkMessageSynchNetworkGameData(
    const std::string &map, const std::string &tileset, const std::string &tech, uint32_t mapCRC,
    uint32_t tilesetCRC, uint32_t techCRC, const FileChecksumList &techFiles)
    : NetworkMessageSynchFileList(nmtSynchNetworkGameData) {
    copyToTextField(data.map, map);
    copyToTextField(data.tileset, tileset);
    copyToTextField(data.tech, tech);
    data.mapCRC = mapCRC;
    data.tilesetCRC = tilesetCRC;
    data.techCRC = techCRC;
    setEntries(techFiles);
}

NetworkMessageSynchNetworkGameData::NetworkMessageSynchNetworkGameData(const GameSettings *gameSettings)
    : NetworkMessageSynchFileList(nmtSynchNetworkGameData) {
    // Tested before the first use of the pointer, which is the copy of the map name just below.
    if (gameSettings == nullptr) {
        throw Shared::Platform::talvor_runtime_error("gameSettings == NULL");
    }
    copyToTextField(data.map, gameSettings->getMap());
    copyToTextField(data.tileset, gameSettings->getTileset());
    copyToTextField(data.tech, gameSettings->getTech());

    // Resolved once and used for the tileset roots, the tech roots and the map path, so that all
    // three are looked up for the same scenario.
    const std::string scenarioDir =
        scenarioFolderOfSetting(gameSettings->getScenarioDir(), gameSettings->getScenario());
    const Config &config = Config::getInstance();
    const std::vector<std::string> tilesetRoots = config.getPathListForType(ptTilesets, scenarioDir);
    const std::vector<std::string> techRoots = config.getPathListForType(ptTechs, scenarioDir);
    // The name comes from the record and not from the settings, so the sum belongs to the name
    // that travels.
    data.tilesetCRC = getFolderTreeContentsCheckSumRecursively(tilesetRoots, contentSearchText(getTileset()),
                                                               contentFileFilter, nullptr);
    data.techCRC = getFolderTreeContentsCheckSumRecursively(techRoots, contentSearchText(getTech()),
                                                            contentFileFilter, nullptr);
    // Takes the same roots, search text and filter as techCRC above. Keep the two calls alike, or
    // the CRC and the file list would describe different sets of files.
    setEntries(getFolderTreeContentsCheckSumListRecursively(techRoots, contentSearchText(getTech()),
                                                            contentFileFilter, nullptr));
    Shared::Util::Checksum checksum;
    // The map is summed as one file, without the XML filter used for the folders.
    checksum.addFile(Config::getMapPath(getMap(), scenarioDir, false));
    data.mapCRC = checksum.getSum();
}

NetworkMessageFields NetworkMessageSynchNetworkGameData::headerFields() {
    // Sending, receiving and the record size all follow this list, so a change of order or type
    // alters the wire layout for both peers. The count stays last, directly before the entries.
    return {NetworkMessageField(&messageType),     NetworkMessageField(data.map),
            NetworkMessageField(data.tileset),     NetworkMessageField(data.tech),
            NetworkMessageField(&data.mapCRC),     NetworkMessageField(&data.tilesetCRC),
            NetworkMessageField(&data.techCRC),    NetworkMessageField(&techCRCFileCount)};
}

}}  // namespace Zorvan::Game
